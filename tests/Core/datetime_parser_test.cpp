// The date-time text parser. Expected day numbers are days since 30 December 1899, computed
// with Python's datetime (date(2021, 3, 4) - date(1899, 12, 30) is 44259 days).

#include <gtest/gtest.h>

#include <cmath>

#include "Core/DateTimeParser.h"
#include "Core/Exceptions.h"
#include "numfmt_test_util.h"

namespace tabulor {
namespace {

using numfmt_test::U16;

constexpr double kMarch4 = 44259;
// Fraction of a day for a clock time: Time(18, 0, 0) is 64800 / 86400 = 0.75.
double Time(int h, int m, int s, int ms = 0) { return ((h * 60.0 + m) * 60.0 + s + ms / 1000.0) / 86400.0; }

struct TParseCase {
  const char* Text;
  double Expected;
};

// Each text must parse and land within 1e-9 of a day (under 0.1 ms) of its expected value; the
// text is streamed into the failure message.
void ExpectParses(const std::vector<TParseCase>& cases, const TFormatSettings& s, int32_t style) {
  for (const TParseCase& c : cases) {
    TDateTime v = 0;
    EXPECT_TRUE(TryParseDateTime(U16(c.Text), s, style, v)) << c.Text;
    EXPECT_NEAR(v, c.Expected, 1e-9) << c.Text;
  }
}

// Invariant settings, used by most tests as they stand.
const TFormatSettings& Invariant() { return TVevaRuzFormatSettings::GetInvariant().Settings(); }

TEST(DateTimeParser, IsoAndInvariantForms) {
  // Fractional seconds keep whole milliseconds, so .1234567 lands on 123 ms, within the 1e-9
  // tolerance. Texts with a 年月日 year, month and day marker, and with a designator before the time,
  // are read as well.
  ExpectParses({
      {"2021-03-04T10:20:30", kMarch4 + Time(10, 20, 30)},
      {"2021-03-04", kMarch4},
      {"2021-03-04T10:20:30.5", kMarch4 + Time(10, 20, 30, 500)},
      {"2021-03-04T10:20:30.1234567", kMarch4 + Time(10, 20, 30, 123)},
      {"2021-03-04T10:20", kMarch4 + Time(10, 20, 0)},
      {"10:20", Time(10, 20, 0)},
      {"3/4/21", kMarch4},
      {"3/4/2021 22:20:30", kMarch4 + Time(22, 20, 30)},
      {"4 Mar 2021", kMarch4},
      {"March 4, 2021", kMarch4},
      {"Thursday, March 4, 2021", kMarch4},
      {"2021\u5e743\u67084\u65e5", kMarch4},
      {"10 PM", Time(22, 0, 0)},
      {"PM 10:05", Time(22, 5, 0)},
      {"1/1/29", 47119},   // two-digit years below 30 are 20xx
      {"1/1/30", 10959},   // and from 30 on 19xx
      {"2024-02-29", 45351},
  }, Invariant(), kDateTimeNoCurrentDate);
  // ParseDateTimeInvariant returns the serial directly instead of a success flag.
  EXPECT_DOUBLE_EQ(ParseDateTimeInvariant(u"2021-03-04T10:20:30"), kMarch4 + Time(10, 20, 30));
}

// Writers end ISO texts with a zone; the zone is read and ignored.
TEST(DateTimeParser, TrailingZones) {
  ExpectParses({
      {"2021-03-04T10:20:30Z", kMarch4 + Time(10, 20, 30)},
      {"2021-03-04T10:20:30.250Z", kMarch4 + Time(10, 20, 30, 250)},
      {"2021-03-04T10:20:30+01:00", kMarch4 + Time(10, 20, 30)},
      {"2021-03-04T10:20:30-0500", kMarch4 + Time(10, 20, 30)},
      {"2021-03-04T10:20:30+01", kMarch4 + Time(10, 20, 30)},
      {"2021-03-04T10:20:30.5+05:30", kMarch4 + Time(10, 20, 30, 500)},
      {"2021-03-04 10:20:30 GMT", kMarch4 + Time(10, 20, 30)},
      {"2021-03-04T10:20Z", kMarch4 + Time(10, 20, 0)},
      {"2021-03-04Z", kMarch4},
      {"Thu, 04 Mar 2021 10:20:30 GMT", kMarch4 + Time(10, 20, 30)},
      {"2021-03-04 10:20:30 GMT+01:00", kMarch4 + Time(10, 20, 30)},
  }, Invariant(), kDateTimeNoCurrentDate);
}

TEST(DateTimeParser, Rejections) {
  // These fail: day-first text under invariant settings, 29 February of a non-leap year, month 13,
  // hour 25, minute 61, a weekday that doesn't match the date, junk after a zone, and eight
  // fraction digits.
  for (const char* text : {"29-02-2021", "", "2021-02-29", "2021-13-01", "2021-03-04T25:00", "10:61",
                           "abc", "2021-03-04T10:20:30 +", "2021-03-04T10:20:30ZZ", "Friday, March 4, 2021",
                           "2021-03-04T10:20:30 x", "12345", "2021-03-04T10:20:30.12345678",
                           "2021-03-04 -05"}) {
    TDateTime v = 0;
    EXPECT_FALSE(TryParseDateTime(U16(text), Invariant(), kDateTimeNoCurrentDate, v)) << text;
    // A failed parse still writes -657434 into the output, whatever it held before.
    EXPECT_EQ(v, -657434.0) << text;
  }
}

TEST(DateTimeParser, Errors) {
  // Parse failures throw EConvertError with a fixed message.
  try {
    ParseDateTimeInvariant(u"29-02-2021");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(numfmt_test::U8(e.Message()), "String was not recognized as a valid DateTime.");
  }
  EXPECT_THROW(ParseDateTimeInvariant(u""), EConvertError);
  // A short date format without a day gives no month and day order, so parsing throws a message
  // naming the format.
  TFormatSettings noDay = Invariant();
  noDay.ShortDateFormat = u"MM/yyyy";
  try {
    ParseDateTime(u"x", noDay, 0);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(numfmt_test::U8(e.Message()), "Order of month and date is not defined by MM/yyyy");
  }
}

// Day-first settings choose the day-first patterns; names of the settings and English both read.
TEST(DateTimeParser, DayFirstSettings) {
  // Month name arrays are zero-based, so index 2 is March.
  TFormatSettings german = Invariant();
  german.ShortDateFormat = u"dd.MM.yyyy";
  german.DateSeparator = u'.';
  german.LongMonthNames[2] = u"M\u00e4rz";
  german.ShortMonthNames[2] = u"M\u00e4r";
  ExpectParses({
      {"04.03.2021", kMarch4},
      {"04.03.2021 10:20", kMarch4 + Time(10, 20, 0)},
      {"4. M\u00e4rz 2021", kMarch4},
      {"4 March 2021", kMarch4},
  }, german, kDateTimeNoCurrentDate);
  TFormatSettings ymd = Invariant();
  ymd.ShortDateFormat = u"yyyy-MM-dd";
  // With year-first settings, "21/3/4" reads as year 21, month 3, day 4.
  ExpectParses({{"2021-03-04", kMarch4}, {"21/3/4", kMarch4}}, ymd, kDateTimeNoCurrentDate);
}

TEST(DateTimeParser, StylesTrimAndDefaultDate) {
  TDateTime v = 0;
  // A trailing space fails unless kDateTimeTrimTrailing is set; leading spaces need
  // kDateTimeTrimLeading.
  EXPECT_FALSE(TryParseDateTime(u"2021-03-04 ", Invariant(), kDateTimeNoCurrentDate, v));
  EXPECT_TRUE(TryParseDateTime(u"2021-03-04 ", Invariant(), kDateTimeNoCurrentDate | kDateTimeTrimTrailing, v));
  EXPECT_DOUBLE_EQ(v, kMarch4);
  EXPECT_TRUE(TryParseDateTime(u"  2021-03-04", Invariant(), kDateTimeTrimLeading, v));
  EXPECT_DOUBLE_EQ(v, kMarch4);
  // Without style 8 a time alone falls on today, and a date without year is of this year.
  PinDateTimeParserToday(2021, 3, 4);
  EXPECT_TRUE(TryParseDateTime(u"10:20", Invariant(), 0, v));
  EXPECT_DOUBLE_EQ(v, kMarch4 + Time(10, 20, 0));
  EXPECT_TRUE(TryParseDateTime(u"10:20", Invariant(), kDateTimeNoCurrentDate, v));
  EXPECT_DOUBLE_EQ(v, Time(10, 20, 0));
  // Even with kDateTimeNoCurrentDate, a date without a year takes the pinned year, giving 5 March
  // 2021 = kMarch4 + 1.
  EXPECT_TRUE(TryParseDateTime(u"March 5", Invariant(), kDateTimeNoCurrentDate, v));
  EXPECT_DOUBLE_EQ(v, kMarch4 + 1);
  UnpinDateTimeParserToday();
}

// A 12-hour time ends with its designator, as the regional long time format writes it; a
// designator belongs to hours 1 to 12 only.
TEST(DateTimeParser, TwelveHourTimes) {
  ExpectParses({
      {"10:20 PM", Time(22, 20, 0)},
      {"10:20:30 pm", Time(22, 20, 30)},
      {"12:05 AM", Time(0, 5, 0)},
      {"12:05 PM", Time(12, 5, 0)},
      {"3/4/2021 10:20:30 PM", kMarch4 + Time(22, 20, 30)},
      {"3/4/2021 6:00 AM", kMarch4 + Time(6, 0, 0)},
      {"2021-03-04 10:20:30 PM Z", kMarch4 + Time(22, 20, 30)},
      {"Thursday, March 4, 2021 10:20 PM", kMarch4 + Time(22, 20, 0)},
  }, Invariant(), kDateTimeNoCurrentDate);
  // These fail: hours outside 1 to 12 with a designator, junk or a second designator after it, and
  // a designator after a date with no time.
  for (const char* text : {"13:00 PM", "0:30 AM", "10:20 PMX", "10:20 PM PM", "3/4/2021 PM"}) {
    TDateTime v = 0;
    EXPECT_FALSE(TryParseDateTime(U16(text), Invariant(), kDateTimeNoCurrentDate, v)) << text;
  }
}

}  // namespace
}  // namespace tabulor
