#pragma once
// Calendar fields of a date-time value (days since 30 December 1899, time of day as the
// fraction), the time of day taken to the nearest millisecond.

#include <cstdint>

namespace tabulor {

struct TDateTimeFields {
  int Year = 1899, Month = 12, Day = 30;
  int DayOfWeek = 6;  // 0 = Sunday
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
  bool HasTime() const { return Hour || Minute || Second || Millisecond; }
};

// dt must be finite and within the representable years 1 to 9999.
TDateTimeFields DecodeDateTime(double dt);

// Days since 30 December 1899 of a valid civil date.
int64_t DaysFromCivil(int year, int month, int day);

int DaysInMonth(int year, int month);

}  // namespace tabulor
