#include <gtest/gtest.h>

#include <cmath>

#include "Core/DateTimeText.h"
#include "Core/FormatSettings.h"
#include "Core/NumFmtDates.h"

namespace tabulor {
namespace {

// Expected calendar fields come from Python's datetime(1899, 12, 30) + timedelta(days=v).
TEST(DateTimeText, Decodes) {
    struct Case { double v; int y, mo, d, h, mi, s, ms, dow; };
    const Case cases[] = {
        {0, 1899, 12, 30, 0, 0, 0, 0, 7},
        {1, 1899, 12, 31, 0, 0, 0, 0, 1},
        {45351.75, 2024, 2, 29, 18, 0, 0, 0, 5},
        {2958465.999988426, 9999, 12, 31, 23, 59, 59, 0, 6},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0, 6},  // negative: days backwards, time as magnitude
        {-657434, 100, 1, 1, 0, 0, 0, 0, 6},
        {0.5 + 1.0 / 86400000, 1899, 12, 30, 12, 0, 0, 1, 7},
        {0.99999999999, 1899, 12, 31, 0, 0, 0, 0, 1},  // rounds up into the next day
    };
    for (const auto& c : cases) {
        TDateTimeParts p;
        ASSERT_TRUE(DecodeDateTime(c.v, p)) << c.v;
        EXPECT_EQ(p.Year, c.y) << c.v;
        EXPECT_EQ(p.Month, c.mo) << c.v;
        EXPECT_EQ(p.Day, c.d) << c.v;
        EXPECT_EQ(p.Hour, c.h) << c.v;
        EXPECT_EQ(p.Minute, c.mi) << c.v;
        EXPECT_EQ(p.Second, c.s) << c.v;
        EXPECT_EQ(p.Millisecond, c.ms) << c.v;
        EXPECT_EQ(p.DayOfWeek, c.dow) << c.v;
    }
    TDateTimeParts p;
    EXPECT_FALSE(DecodeDateTime(std::nan(""), p));
    EXPECT_FALSE(DecodeDateTime(3e6, p));
    EXPECT_FALSE(DecodeDateTime(-700000, p));
}

// Serials whose millisecond part lies just below a half: the exact value of the double decides.
// Expected fields: Python's decimal module (Decimal(v) * 86400000, rounded half up) added as
// milliseconds to datetime(1899, 12, 30).
TEST(DateTimeText, MillisecondsRoundFromTheExactValue) {
    struct Case { double v; int y, mo, d, h, mi, s, ms; };
    const Case cases[] = {
        {41577.3556753993, 2013, 10, 30, 8, 32, 10, 354},  // 3592283530354.49981... ms
        {53366.9792020544, 2046, 2, 8, 23, 30, 3, 57},     // ...003057.49992... ms
        {41690.9758126331, 2014, 2, 20, 23, 25, 10, 211},  // ...310211.49982... ms
        {29306.8947426331, 1980, 3, 26, 21, 28, 25, 763},  // ...705763.49981... ms
        {-41577.3556753993, 1786, 2, 28, 8, 32, 10, 354},  // negative: days back, the magnitude's time
    };
    for (const auto& c : cases) {
        TDateTimeParts p;
        ASSERT_TRUE(DecodeDateTime(c.v, p)) << c.v;
        EXPECT_EQ(p.Year, c.y) << c.v;
        EXPECT_EQ(p.Month, c.mo) << c.v;
        EXPECT_EQ(p.Day, c.d) << c.v;
        EXPECT_EQ(p.Hour, c.h) << c.v;
        EXPECT_EQ(p.Minute, c.mi) << c.v;
        EXPECT_EQ(p.Second, c.s) << c.v;
        EXPECT_EQ(p.Millisecond, c.ms) << c.v;
    }
    // Whole units of a day, rounded half up from the exact value.
    EXPECT_EQ(RoundedUnitsOfDays(41577.3556753993, 86400000), 3592283530354);
    EXPECT_EQ(RoundedUnitsOfDays(0.5, 86400000), 43200000);
    EXPECT_EQ(RoundedUnitsOfDays(0.75 / 86400000 * 2, 2), 0);  // far below half a unit
    EXPECT_EQ(RoundedUnitsOfDays(0.25, 2), 1);                 // exactly half a unit rounds up
    EXPECT_EQ(RoundedUnitsOfDays(0, 86400000), 0);
}

TEST(DateTimeText, Encodes) {
    TDateTime v = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 2, 29, v));
    EXPECT_EQ(v, 45351);
    ASSERT_TRUE(TryEncodeDate(1, 1, 1, v));
    EXPECT_EQ(v, -693593);
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));  // the real calendar has no such day
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, v));
    ASSERT_TRUE(TryEncodeTime(18, 0, 0, 0, v));
    EXPECT_EQ(v, 0.75);
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
}

TEST(DateTimeText, FormatsPatterns) {
    const TFormatSettings& inv = TVevaRuzFormatSettings::GetInvariant().Settings();
    TDateTimeParts p;
    ASSERT_TRUE(DecodeDateTime(45351.75 + 5.5 / 86400, p));  // 2024-02-29 18:00:05.500, a Thursday
    EXPECT_EQ(FormatDateTimePattern(inv.LongDateFormat, p, inv), u"Thursday, February 29, 2024");
    EXPECT_EQ(FormatDateTimePattern(inv.LongTimeFormat, p, inv), u"6:00:05 PM");
    EXPECT_EQ(FormatDateTimePattern(u"dd.MM.yy HH:mm:ss.zzz", p, inv), u"29.02.24 18:00:05.500");
    EXPECT_EQ(FormatDateTimePattern(u"ddd d MMM yyyy h am/pm", p, inv), u"Thu 29 Feb 2024 6 pm");
    EXPECT_EQ(FormatDateTimePattern(u"'at' h a/p", p, inv), u"at 6 p");
    TFormatSettings german = inv;
    german.DateSeparator = u'.';
    german.TimeSeparator = u'-';
    EXPECT_EQ(FormatDateTimePattern(u"d/M/yyyy h:mm", p, german), u"29.2.2024 18-00");
    ASSERT_TRUE(DecodeDateTime(0.01, p));  // 00:14:24
    EXPECT_EQ(FormatDateTimePattern(u"hh:mm AMPM", p, inv), u"12:14 AM");
}

}  // namespace
}  // namespace tabulor
