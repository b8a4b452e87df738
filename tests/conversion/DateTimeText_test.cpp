/*
 * Tests the text readers used by the conversion: TryReadDateTime, DateOrderOf, NotADateTimeMessage
 * and TryReadNumber. TryReadDateTime turns a date, a time, or a date followed by a time into one
 * number: days counted from 30 December 1899, plus the time as a fraction of a day. Its settings
 * give the date order, the separators and the year used for short or missing years. Each test
 * walks a table of cases and tags any failure with the input text.
 */
#include "conversion/DateTimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tabulor {
namespace {

// Day numbers from Python: (date(y, m, d) - date(1899, 12, 30)).days.
constexpr double k24Dec2020 = 44189;

// Turns a clock time into the fraction of a day that the reader adds to the day number, e.g.
// Time(12, 0) = 43200000 / 86400000 = 0.5.
double Time(int h, int n, int s = 0, int ms = 0)
{
    return (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

// Fixes the current year at 2026, so the two-digit-year and no-year cases give the same results
// whatever year the tests run in.
TDateTimeReadSettings Settings(TDateOrder order, const char* dateSep, const char* decimal = ".")
{
    TDateTimeReadSettings s;
    s.order = order;
    s.dateseparator = dateSep;
    s.timeseparator = ":";
    s.decimalseparator = decimal;
    s.currentYear = 2026;
    return s;
}

TEST(DateTimeText, ReadsDatesTimesAndBoth)
{
    // With currentYear 2026, two-digit years fall in a window around it: 20 reads as 2020, 76 as
    // 1976 and 75 as 2075.
    const auto dmy = Settings(TDateOrder::DMY, ".");
    struct Case {
        const char* text;
        TDateTimeReadSettings settings;
        double expected;
    } cases[] = {
        {"24.12.2020", dmy, k24Dec2020},
        {"12/24/2020", Settings(TDateOrder::MDY, "/"), k24Dec2020},
        {"2020-12-24", Settings(TDateOrder::YMD, "-"), k24Dec2020},
        {"24.12.20", dmy, k24Dec2020},            // two-digit years around 2026
        {"1.1.76", dmy, 27760},                   // 1976
        {"1.1.75", dmy, 63920},                   // 2075
        {"24.12", dmy, 46380},                    // no year: the current one
        {"29.02.2000", dmy, 36585},
        {"1.1.0001", dmy, -693593},
        {"10:20", dmy, Time(10, 20)},
        {"10:20:30.5", dmy, Time(10, 20, 30, 500)},
        {"10:20:30.0123", dmy, Time(10, 20, 30, 12)},  // digits after the third are dropped
        {"10:20:30.9999", dmy, Time(10, 20, 30, 999)},
        {"24.12.2020 10:20:30", dmy, k24Dec2020 + Time(10, 20, 30)},
        {"  24.12.2020   10:20  ", dmy, k24Dec2020 + Time(10, 20)},
        {"24.12.2020 10:20:30,25", Settings(TDateOrder::DMY, ".", ","), k24Dec2020 + Time(10, 20, 30, 250)},
        {"10:20 PM", dmy, Time(22, 20)},
        {"12:00 am", dmy, 0},
        {"12:30 PM", dmy, Time(12, 30)},
        {"PM 1:05", dmy, Time(13, 5)},
    };
    for (const Case& c : cases) {
        // Starts from a value that no case expects, so a read that reports success without writing
        // its output still fails the equality check.
        double v = -1e9;
        EXPECT_TRUE(TryReadDateTime(c.text, c.settings, v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.expected) << c.text;
    }
}

TEST(DateTimeText, RefusesWhatDoesNotRead)
{
    const auto dmy = Settings(TDateOrder::DMY, ".");
    // The refused cases include fields out of range, 24:00, hours 0 and 13 with an AM/PM marker,
    // and a trailing decimal separator. They also include a bare hour after a date, a time before
    // a date and a tab between date and time.
    const char* cases[] = {"",           "   ",        "abc",         "10",           "24.12.2020x",
                           "24.13.2020", "0.1.2020",   "29.02.2021",  "1.1.10000",    "24:00",
                           "10:60",      "10:20:60",   "0:30 AM",     "13:00 PM",     "10:20:30.",
                           "99999999999999.1.2020",   "24.12.2020 10", "10:20:30.5 24.12.2020",
                           "24.12.2020\t10:20"};
    for (const char* text : cases) {
        double v = 0;
        EXPECT_FALSE(TryReadDateTime(text, dmy, v)) << text;
    }
    // A date separator of none (a format such as "YYYYMMDD") reads no date.
    double v = 0;
    EXPECT_FALSE(TryReadDateTime("20201224", Settings(TDateOrder::YMD, ""), v));
    EXPECT_EQ(NotADateTimeMessage("x y"), "'x y' is not a valid date and time");
}

TEST(DateTimeText, DateOrderFromTheFormat)
{
    EXPECT_EQ(DateOrderOf("dd.mm.yyyy"), TDateOrder::DMY);
    EXPECT_EQ(DateOrderOf("M/d/yyyy"), TDateOrder::MDY);
    EXPECT_EQ(DateOrderOf("yyyy-mm-dd hh:nn"), TDateOrder::YMD);
    // A format with no date part falls back to MDY.
    EXPECT_EQ(DateOrderOf("hh:nn"), TDateOrder::MDY);
}

// TryReadNumber accepts only a signed decimal with an optional fraction and exponent, and takes
// the whole string. It refuses surrounding blanks, a comma, hex, inf and nan, while magnitudes
// past a double's range still read, as infinity or signed zero.
TEST(NumberText, Grammar)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},     {"-2", true, -2},        {"+3", true, 3},     {".5", true, 0.5},
        {"5.", true, 5},        {"1e3", true, 1000},     {"-1.5E-2", true, -0.015},
        {"1e-400", true, 0},    {"", false, 0},          {" 1", false, 0},    {"1 ", false, 0},
        {"1,5", false, 0},      {"1.2.3", false, 0},     {"inf", false, 0},   {"nan", false, 0},
        {"0x10", false, 0},     {"e5", false, 0},        {"1e", false, 0},    {"-", false, 0},
        {".", false, 0},        {"--1", false, 0},       {"-inf", false, 0},  {"Infinity", false, 0},
        {"1e+", false, 0},      {"abc", false, 0},
        // Beyond a double: a number still, infinite or zero with its sign (the values python3's
        // float() gives for the same texts).
        {"1e400", true, kInf},  {"-1e400", true, -kInf}, {"1E+400", true, kInf},
        {"-1e-400", true, -0.0},
        {"1e99999999999999999999", true, kInf},          {"1e-99999999999999999999", true, 0},
        {"0.00001e310", true, 1e305},
        // The digits decide as much as the exponent: 10^390 and 10^-391.
        {"1" + std::string(400, '0') + "e-10", true, kInf},
        {"-0." + std::string(400, '0') + "1e10", true, -0.0},
    };
    for (const Case& c : cases) {
        // Set to a value no case expects, so a success that leaves the output untouched is caught.
        double v = -7;
        EXPECT_EQ(TryReadNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            // EXPECT_DOUBLE_EQ treats 0.0 and -0.0 as equal, so the sign bit is compared
            // separately to tell the negative-zero cases apart.
            EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
        }
    }
}

}  // namespace
}  // namespace tabulor
