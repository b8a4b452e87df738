/*
 * Reads date-time and number texts of the grid with explicit settings instead of the locale.
 * TryReadDateTime drives a Scanner, a cursor over the text, through ScanDate and then ScanTime. If
 * that fails it starts again from the beginning with a time alone, so a text that reads both ways
 * is taken as a date. ScanDate turns its numbers into days through TryEncodeDate, and ScanTime
 * adds the fraction of the day. TryReadNumber checks the number grammar by hand and only then
 * converts with from_chars, mapping out-of-range results to zero or infinity.
 */
#include "conversion/DateTimeText.h"
#include "conversion/QuotedInput.h"

#include <charconv>
#include <chrono>
#include <limits>

#include "platform/AsciiText.h"

namespace tabulor {

namespace {

// Each method moves pos only over what it matched, so a failed Literal or AmPm leaves the cursor
// where it was. SkipBlanks passes spaces only, not tabs.
struct Scanner {
    std::string_view s;
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= s.size(); }
    void SkipBlanks()
    {
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
    }
    // Digits as a number; `digits` tells how many were read. Large numbers saturate so that they
    // fail the range checks instead of wrapping.
    bool Number(int& value, int& digits)
    {
        std::size_t start = pos;
        long long v = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // Once the value reaches a billion it stops growing, but `digits` still counts every
            // digit.
            if (v < 1000000000)
                v = v * 10 + (s[pos] - '0');
            ++pos;
        }
        digits = static_cast<int>(pos - start);
        value = static_cast<int>(v);
        return digits > 0;
    }
    bool Literal(std::string_view lit)
    {
        // An empty literal never matches, so a date or time cannot be read when its separator is
        // empty.
        if (lit.empty() || s.substr(pos, lit.size()) != lit)
            return false;
        pos += lit.size();
        return true;
    }
    // Either case is accepted: "am" gives base hour 0 and "Pm" gives 12.
    bool AmPm(int& baseHour)
    {
        auto upper = [](char c) { return AsciiUpperChar(c); };
        if (pos + 1 < s.size() && upper(s[pos + 1]) == 'M' &&
            (upper(s[pos]) == 'A' || upper(s[pos]) == 'P')) {
            baseHour = upper(s[pos]) == 'A' ? 0 : 12;
            pos += 2;
            return true;
        }
        return false;
    }
};

bool ScanDate(Scanner& sc, const TDateTimeReadSettings& st, double& days)
{
    int n[3] = {0, 0, 0}, len[3] = {0, 0, 0};
    sc.SkipBlanks();
    if (!sc.Number(n[0], len[0]) || !sc.Literal(st.dateseparator) || !sc.Number(n[1], len[1]))
        return false;
    int count = 2;
    // If the second separator is not followed by digits, the cursor goes back to it, so the
    // separator is left for the caller and the date has two numbers.
    std::size_t mark = sc.pos;
    if (sc.Literal(st.dateseparator)) {
        if (sc.Number(n[2], len[2]))
            count = 3;
        else
            sc.pos = mark;
    }
    int year, month, day, yearLen;
    // With two numbers the year is the current one. YMD order then falls back to month first. For
    // example, DMY "5/3" is 5 March.
    if (count == 2) {
        year = st.currentYear;
        yearLen = 4;
        if (st.order == TDateOrder::DMY) {
            day = n[0];
            month = n[1];
        } else {
            month = n[0];
            day = n[1];
        }
    } else {
        switch (st.order) {
        case TDateOrder::MDY: month = n[0]; day = n[1]; year = n[2]; yearLen = len[2]; break;
        case TDateOrder::DMY: day = n[0]; month = n[1]; year = n[2]; yearLen = len[2]; break;
        default: year = n[0]; yearLen = len[0]; month = n[1]; day = n[2]; break;
        }
    }
    // This also covers one-digit years. With currentYear 2024 the base is 1974 and the century is
    // 1900, so "30" becomes 1930, which is below 1974 and so becomes 2030. "80" stays 1980.
    if (yearLen <= 2) {
        int centuryBase = st.currentYear - 50;
        year += centuryBase / 100 * 100;
        if (year < centuryBase)
            year += 100;
    }
    return TryEncodeDate(year, month, day, days);
}

bool ScanTime(Scanner& sc, const TDateTimeReadSettings& st, double& time)
{
    int baseHour = -1;
    sc.SkipBlanks();
    if (sc.AmPm(baseHour))
        sc.SkipBlanks();
    int hour, minute = 0, second = 0, msec = 0, digits;
    // Hours and minutes are required. Seconds are required once a second separator follows the
    // minutes, and a fraction is only read after the seconds.
    if (!sc.Number(hour, digits) || !sc.Literal(st.timeseparator) || !sc.Number(minute, digits))
        return false;
    if (sc.Literal(st.timeseparator)) {
        if (!sc.Number(second, digits))
            return false;
        if (sc.Literal(st.decimalseparator)) {
            std::size_t start = sc.pos;
            while (sc.pos < sc.s.size() && sc.s[sc.pos] >= '0' && sc.s[sc.pos] <= '9')
                ++sc.pos;
            if (sc.pos == start)
                return false;
            // A fraction of a second: ".5" is 500 ms and ".0123" is 12 ms; further digits
            // are below the millisecond and dropped.
            for (std::size_t i = 0; i < 3; ++i)
                msec = msec * 10 + (start + i < sc.pos ? sc.s[start + i] - '0' : 0);
        }
    }
    sc.SkipBlanks();
    if (baseHour < 0)
        sc.AmPm(baseHour);
    // A 12-hour clock allows only 1..12: "12 AM" gives 0, "12 PM" gives 12 and "1 PM" gives 13.
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        hour = hour % 12 + baseHour;
    }
    sc.SkipBlanks();
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // The time is milliseconds of the day over the milliseconds in a day. For example, 13:30 gives
    // 48600000 / 86400000 = 0.5625.
    time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    return true;
}

}  // namespace

// If the text has none of the letters, the order is MDY. For example, "yyyy-MM-dd" gives YMD.
TDateOrder DateOrderOf(std::string_view format)
{
    for (char c : format) {
        switch (c) {
        case 'D': case 'd': return TDateOrder::DMY;
        case 'M': case 'm': return TDateOrder::MDY;
        case 'Y': case 'y': return TDateOrder::YMD;
        default: break;
        }
    }
    return TDateOrder::MDY;
}

bool TryReadDateTime(std::string_view text, const TDateTimeReadSettings& settings, double& value)
{
    Scanner sc{text};
    double date = 0, time = 0;
    if (ScanDate(sc, settings, date)) {
        sc.SkipBlanks();
        if (sc.AtEnd()) {
            value = date;
            return true;
        }
        if (ScanTime(sc, settings, time) && sc.AtEnd()) {
            // Days before the epoch are negative, so the time is subtracted to keep the fraction
            // pointing away from zero.
            value = date >= 0 ? date + time : date - time;
            return true;
        }
    }
    // A fresh scanner is used because the failed date attempt may have moved the cursor.
    Scanner timeOnly{text};
    if (ScanTime(timeOnly, settings, time) && timeOnly.AtEnd()) {
        value = time;
        return true;
    }
    return false;
}

std::string NotADateTimeMessage(std::string_view text)
{
    return QuoteInput(text) + " is not a valid date and time";
}

namespace {

// Whether a number that does not fit a double is too big (else too small): the power of ten of
// its first significant digit, `mantissa` being digits with an optional point and `exponent`
// the digits after 'e' with their sign. The exponent saturates, so any length of it is read.
bool BeyondDoubleIsHuge(std::string_view mantissa, std::string_view exponent)
{
    std::size_t point = mantissa.find('.');
    if (point == std::string_view::npos)
        point = mantissa.size();
    std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false;  // all zeros: no magnitude at all
    // The power is that of the first nonzero digit. For "123.4" the point is at 3 and the first
    // digit at 0, giving power 2. For "0.005" it gives -3.
    const long long power = first < point ? static_cast<long long>(point - first) - 1
                                          : -static_cast<long long>(first - point);
    long long e = 0;
    bool negative = false;
    std::size_t i = 0;
    if (i < exponent.size() && (exponent[i] == '+' || exponent[i] == '-'))
        negative = exponent[i++] == '-';
    for (; i < exponent.size(); ++i)
        if (e < 1000000000)
            e = e * 10 + (exponent[i] - '0');
    // This is only reached on out_of_range. For "1e400" the sum is 400, so the number is huge; for
    // "1e-400" the sum is -400, so it is tiny.
    return power + (negative ? -e : e) > 0;
}

}  // namespace

bool TryReadNumber(std::string_view text, double& value)
{
    // The sign is taken here and applied at the end, because from_chars accepts no leading '+'.
    std::size_t i = 0, n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::size_t body = i, digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    // Digits on either side of the point count, so ".5" and "5." read but "." alone does not.
    if (digits == 0)
        return false;
    const std::size_t mantissaEnd = i;
    // When there is no exponent, expStart stays at the end, so the exponent passed on is empty.
    std::size_t expStart = n;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        expStart = i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t expDigits = i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == expDigits)
            return false;
    }
    // Trailing text, including blanks, makes the whole text fail.
    if (i != n)
        return false;
    // The grammar was checked above; from_chars only converts (it would also take "inf").
    double v = 0;
    auto res = std::from_chars(text.data() + body, text.data() + n, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != text.data() + n) {
        if (res.ec != std::errc::result_out_of_range)
            return false;
        // A number all the same: tiny magnitudes are zero, huge ones infinite.
        v = BeyondDoubleIsHuge(text.substr(body, mantissaEnd - body), text.substr(expStart))
                ? std::numeric_limits<double>::infinity()
                : 0;
    }
    value = negative ? -v : v;
    return true;
}

// The year is taken from the UTC date of the system clock, not the local one.
int CurrentYear()
{
    auto now = std::chrono::system_clock::now();
    std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(now)};
    return static_cast<int>(ymd.year());
}

}  // namespace tabulor
