#pragma once
// Calendar fields of date-time values.
#include <cstdint>
#include <string>
#include <string_view>

#include "Core/SerialDates.h"

namespace tabulor {

struct TDateTimeParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    int DayOfWeek = 7;  // 1 Sunday to 7 Saturday
};

// Proleptic Gregorian calendar. The integer part counts days from 30 December 1899 (backwards
// for negative values) and the fraction's magnitude is the time of day, rounded to the
// millisecond. False for NaN, infinities and values beyond year 9999 or before year 1.
bool DecodeDateTime(TDateTime value, TDateTimeParts& parts);
// A non-negative number of days (at most 3e6) in whole units of which a day has unitsPerDay
// (86,400,000 for milliseconds), rounded half up from the double's exact value.
std::int64_t RoundedUnitsOfDays(double days, std::int64_t unitsPerDay);
// Days since 30 December 1899 of a calendar date; false for an invalid date or year outside 1..9999.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value);

}  // namespace tabulor
