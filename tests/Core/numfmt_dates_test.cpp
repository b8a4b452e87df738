// Dates, times, elapsed times, AM/PM and locale tags, in both date systems.

#include <gtest/gtest.h>

#include "numfmt_test_util.h"

namespace tabulor {
namespace {

using numfmt_test::FormatNumber;
using numfmt_test::RunTable;
using numfmt_test::TCase;


const std::string kHashes(19, '#');

TEST(NumFmtDates, Dates1900) {
  RunTable({
      {44197, "dd/mm/yyyy", "01/01/2021"},
      {44197, "d-mmm-yy", "1-Jan-21"},
      {44197, "mmmmm", "J"},
      {44197, "dddd, mmmm d, yyyy", "Friday, January 1, 2021"},
      {44197, "ddd", "Fri"},
      {59, "yyyy-mm-dd", "1900-02-28"},
      {60, "yyyy-mm-dd", "1900-02-28"},
      {61, "yyyy-mm-dd", "1900-03-01"},
      {1, "yyyy-mm-dd", "1900-01-01"},
      {0, "yyyy-mm-dd", "1899-12-31"},
      {2958465, "yyyy-mm-dd", "9999-12-31"},
      {2958466, "yyyy-mm-dd", kHashes},
      {-1, "yyyy-mm-dd", kHashes},
      {-1, "yyyy-mm-dd;yyyy-mm-dd", kHashes},
      {44197.5, "yyyy-mm-dd hh:mm:ss.000", "2021-01-01 12:00:00.000"},
      // 30730354.4998 ms into the day (Python's decimal): rounds down to .354.
      {41577.3556753993, "yyyy-mm-dd hh:mm:ss.000", "2013-10-30 08:32:10.354"},
  });
}

TEST(NumFmtDates, Dates1904) {
  RunTable({
      {0, "yyyy-mm-dd", "1904-01-01"},
      {-1, "yyyy-mm-dd", "-1904-01-02"},
      {1, "yyyy-mm-dd", "1904-01-02"},
      {42735, "d mmm yyyy", "1 Jan 2021"},
      {1.5, "[h]:mm", "36:00"},
  }, true);
}

TEST(NumFmtDates, Times) {
  RunTable({
      {44197.75, "h:mm AM/PM", "6:00 PM"},
      {0.5, "hh:mm:ss", "12:00:00"},
      {0.000694444, "mm:ss", "01:00"},
      {0.25, "h:mm a/p", "6:00 A"},
      {0.75, "h AM/PM", "6 PM"},
      {0, "h AM/PM", "12 AM"},
      {0.75, "H:MM", "18:00"},
      {12.3456 / 86400, "ss.000", "12.346"},
      {0.75, "am/pm h", "PM 6"},
      {0.3, "h \"h\" m \"min\"", "7 h 12 min"},
  });
}

// "ss.0" shows tenths of a second, as the spreadsheet does, not the milliseconds; the shown
// fraction is rounded at its last digit and carries into the seconds.
TEST(NumFmtDates, SecondFractions) {
  RunTable({
      {12.3456 / 86400, "ss.0", "12.3"},
      {12.3456 / 86400, "ss.00", "12.35"},
      {(60 + 5.25) / 86400, "mm:ss.00", "01:05.25"},
      {12.96 / 86400, "ss.0", "13.0"},
      {59.96 / 86400, "mm:ss.0", "01:00.0"},
      {12.9996 / 86400, "ss.000", "13.000"},
      {12.6 / 86400, "hh:mm:ss", "00:00:12"},
  });
}

// Two fractions in one format show one instant, rounded at the wider one (0.70707 is
// 16:58:10.848 by hand): the wider never shows digits of the narrower's rounding.
TEST(NumFmtDates, TwoSecondFractionsRoundAtTheWider) {
  RunTable({
      {0.70707, "hh .00 .000", "16 .84 .848"},
      {0.70707, "ss.0 .00", "10.8 .85"},
      {59.996 / 86400, "ss.00 .000", "59.99 .996"},
      {59.9996 / 86400, "ss.00 .000", "00.00 .000"},
  });
}

TEST(NumFmtDates, ElapsedTimes) {
  RunTable({
      {1.5, "[h]:mm", "36:00"},
      {0.5, "[mm]", "720"},
      {0.5, "[ss]", "43200"},
      {0.9999999, "[h]:mm", "23:59"},
      {0.999999999, "[h]:mm", "24:00"},
      {1.5, "[hh]", "36"},
      {0.04166, "[hhh]", "000"},
      {-1.5, "[h]", "-36"},
      {2.75, "[h]:mm:ss", "66:00:00"},
  });
}

TEST(NumFmtDates, SystemLongDateAndTime) {
  RunTable({
      {44197, "[$-F800]dddd, mmmm dd, yyyy", "Friday, January 01, 2021"},
      {44197.75, "[$-F400]h:mm:ss AM/PM", "6:00:00 PM"},
      {-5, "[$-F800]", kHashes},
  });
  // In the 1904 system a negative serial shows as a minus before the date of its magnitude.
  EXPECT_EQ(FormatNumber(-1, "[$-F800]", true), "-Saturday, January 02, 1904");
}

TEST(NumFmtDates, LocaleTags) {
  RunTable({
      {44197, "[$-409]mmmm", "January"},
      {44197, "[$-407]mmmm", "Januar"},
      {44197, "[$-40C]mmmm", "janvier"},
      {44197, "[$-407]dddd", "Freitag"},
      {44197, "[$-FFFF]mmmm", "January"},
      {44197, "[$-12345]mmmm", "January"},
      {44197, "[$-zz]mmmm", "January"},
  });
}

}  // namespace
}  // namespace tabulor
