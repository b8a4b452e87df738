/*
 * Converts between serial date-times (days from 30 December 1899, with the time of day as the
 * fraction) and calendar fields. It does this through a day count from 1 January 1970 in the
 * proleptic Gregorian calendar. DecodeDateTime rounds the magnitude to whole milliseconds with
 * RoundedUnitsOfDays before splitting it.
 */
#include "Core/DateTimeText.h"

#include <cmath>


namespace tabulor {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years start on 1 March so that the leap day ends a year, and each 400-year era holds 146097
    // days. Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 584388
    // + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // This is the inverse of DaysFromCivil. Months count from March, so January and February fall
    // in the following calendar year, which is why m <= 2 adds one.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr std::int64_t kDaysTo1970 = 25569;  // from 30 December 1899
constexpr std::int64_t kMsPerDay = 86400000;

}  // namespace

std::int64_t RoundedUnitsOfDays(double days, std::int64_t unitsPerDay) {
    // days = mantissa / 2^shift exactly; the product with unitsPerDay stays exact in 128 bits,
    // so the half that decides the rounding is seen as it is. Multiplying in doubles would
    // round a serial of 41577 days to about half a microsecond first.
    if (!(days > 0)) return 0;
    int exponent = 0;
    const double fraction = std::frexp(days, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * static_cast<std::uint64_t>(unitsPerDay);
    if (shift <= 0) return INT64_MAX;  // 2^53 days and more: beyond every calendar
    // The product stays below 2^116, so from a shift of 117 upward the result is 0 anyway.
    // Stopping at 127 keeps every shift below the 128-bit width.
    if (shift >= 127) return 0;
    const unsigned __int128 whole = product >> shift;
    const unsigned __int128 rest = product - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    return static_cast<std::int64_t>(whole) + (rest >= half ? 1 : 0);
}

bool DecodeDateTime(TDateTime value, TDateTimeParts& p) {
    if (!std::isfinite(value) || std::fabs(value) > 3e6) return false;
    const std::int64_t total = RoundedUnitsOfDays(std::fabs(value), kMsPerDay);
    std::int64_t days = total / kMsPerDay;
    std::int64_t ms = total % kMsPerDay;
    // The sign applies only to the day count, and the time comes from the magnitude. For example,
    // -1.25 gives 29 December 1899 06:00.
    if (value < 0) days = -days;
    CivilFromDays(days - kDaysTo1970, p.Year, p.Month, p.Day);
    if (p.Year < 1 || p.Year > 9999) return false;
    p.Hour = static_cast<int>(ms / 3600000);
    ms %= 3600000;
    p.Minute = static_cast<int>(ms / 60000);
    ms %= 60000;
    p.Second = static_cast<int>(ms / 1000);
    p.Millisecond = static_cast<int>(ms % 1000);
    // Day 0, 30 December 1899, gives 6 + 1 = 7 (Saturday). The added 7 keeps negative day counts
    // in range.
    p.DayOfWeek = static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
    return true;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
    value = static_cast<double>(DaysFromCivil(year, month, day) + kDaysTo1970);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
    return true;
}

}  // namespace tabulor
