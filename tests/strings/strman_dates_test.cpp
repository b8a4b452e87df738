/*
 * Checks conversions between date serial numbers and text. In a serial number, the whole part
 * counts days and the fraction is the time of day. PinnedUsDates installs US month/day/year and
 * 12-hour AM/PM settings for one test and restores the process settings in its destructor. Both
 * tests then compare formatted text and parsed values against fixed dates, including the range
 * limits and invalid input.
 */
#include "strings/StrMan.h"

#include "Core/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tabulor;

namespace {

const TStringManager& SM = StringManager;

// US English date and time settings, pinned for one test.
class PinnedUsDates {
public:
    // The saved copy is both the base for the changes and what the destructor puts back.
    PinnedUsDates() : saved_(ProcessFormatSettings())
    {
        TFormatSettings s = saved_;
        s.ShortDateFormat = u"M/d/yyyy";
        s.LongTimeFormat = u"h:mm:ss AMPM";
        s.TimeAMString = u"AM";
        s.TimePMString = u"PM";
        s.DateSeparator = u'/';
        s.TimeSeparator = u':';
        s.DecimalSeparator = u'.';
        SetProcessFormatSettings(s);
    }
    ~PinnedUsDates() { SetProcessFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

}  // namespace

// Expected texts from Python's datetime (1899-12-30 plus the days).
TEST(StrManDates, ToText)
{
    PinnedUsDates pin;
    EXPECT_EQ(SM.StrDate(45000), "3/15/2023");
    EXPECT_EQ(SM.StrDate(45000.75), "3/15/2023");
    EXPECT_EQ(SM.StrDateTime(45000), "3/15/2023");
    // 0.75 of a day is 18:00, which shows as 6:00:00 PM; a zero fraction, as on the line before,
    // leaves the time out.
    EXPECT_EQ(SM.StrDateTime(45000.75), "3/15/2023 6:00:00 PM");
    EXPECT_EQ(SM.StrDateTime(1.5), "12/31/1899 12:00:00 PM");
    EXPECT_EQ(SM.StrDate(45351.545219907406, "yyyy-MM-dd HH:mm:ss"), "2024-02-29 13:05:07");
    EXPECT_EQ(SM.StrDateTime(45000, "dddd d MMMM"), SM.StrDate(45000, "dddd d MMMM"));
    // Negative values count days backwards; the fraction is the time of that day.
    EXPECT_EQ(SM.StrDateTime(-1.25), "12/29/1899 6:00:00 AM");
    // 2958465 is the last day accepted; 1e9 days lies beyond it and raises.
    EXPECT_EQ(SM.StrDate(2958465), "12/31/9999");
    EXPECT_THROW(SM.StrDate(1e9), EConvertError);
    EXPECT_THROW(SM.StrDateTime(std::nan("")), EConvertError);
}

TEST(StrManDates, FromText)
{
    PinnedUsDates pin;
    EXPECT_DOUBLE_EQ(SM.ToDate("3/15/2023"), 45000);
    // Surrounding blanks are trimmed, and a 24-hour time is accepted after the date.
    EXPECT_DOUBLE_EQ(SM.ToDate(" 3/15/2023 18:00 "), 45000.75);
    EXPECT_DOUBLE_EQ(SM.ToDate("2023-03-15"), 45000);
    EXPECT_DOUBLE_EQ(SM.ToDate("3/15/2023 6:00:00 PM"), 45000.75);
    // A time alone is a fraction of day 0: 12:00 is 0.5, "12:00 am" is midnight, and 12:30 PM adds
    // 30 minutes, 1/48 of a day.
    EXPECT_DOUBLE_EQ(SM.ToDate("12:00"), 0.5);
    EXPECT_DOUBLE_EQ(SM.ToDate("12:00 am"), 0.0);
    EXPECT_DOUBLE_EQ(SM.ToDate("12:30 PM"), 0.5 + 1.0 / 48);
    EXPECT_DOUBLE_EQ(SM.ToDate("3/15/2023 6:00 AM"), 45000.25);
    // Hour 13 with PM and a PM with no time are both rejected, as is a February 30.
    EXPECT_THROW(SM.ToDate("13:00 PM"), EConvertError);
    EXPECT_THROW(SM.ToDate("PM"), EConvertError);
    EXPECT_THROW(SM.ToDate("2/30/2023"), EConvertError);
    EXPECT_THROW(SM.ToDate("tomorrow"), EConvertError);
    EXPECT_THROW(SM.ToDate(""), EConvertError);
    // The round trip through the default text keeps the value to the second.
    for (double v : {1.0, 36526.25, 45000.5, 2958465.75})
        EXPECT_DOUBLE_EQ(SM.ToDate(SM.StrDateTime(v)), v);

    // These settings are changed without a new pin; pin's destructor still restores the original
    // settings at the end of the test.
    TFormatSettings s = ProcessFormatSettings();
    s.ShortDateFormat = u"dd.MM.yyyy";
    s.DateSeparator = u'.';
    SetProcessFormatSettings(s);
    EXPECT_DOUBLE_EQ(SM.ToDate("15.03.2023"), 45000);
}
