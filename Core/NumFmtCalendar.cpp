#include "Core/NumFmtCalendar.h"

#include <cmath>
#include <cstdlib>

namespace tabulor {
namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixToBase = 25569;  // days from 30 December 1899 to 1 January 1970

}  // namespace

int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kUnixToBase;
}

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return 29;
  return kDays[(m - 1) % 12];
}

TDateTimeFields DecodeDateTime(double dt) {
  // As the platform does: the rounded milliseconds decide both the day and the time of day,
  // and for days before the base the time of day is the fraction's magnitude.
  const int64_t total = std::llround(dt * static_cast<double>(kMsPerDay));
  int64_t days = total / kMsPerDay;
  const int64_t ms = std::llabs(total) % kMsPerDay;
  TDateTimeFields f;
  f.Hour = static_cast<int>(ms / 3600000);
  f.Minute = static_cast<int>(ms / 60000 % 60);
  f.Second = static_cast<int>(ms / 1000 % 60);
  f.Millisecond = static_cast<int>(ms % 1000);
  f.DayOfWeek = static_cast<int>(((days + 6) % 7 + 7) % 7);
  const int64_t z = days - kUnixToBase + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  f.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  f.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  f.Year = static_cast<int>(yoe + era * 400 + (f.Month <= 2));
  return f;
}

}  // namespace tabulor
