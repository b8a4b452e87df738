// Digit placeholders, grouping, scaling, percent, exponents and fractions. Expected texts are
// the spreadsheet's own examples and hand calculations.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numfmt_test_util.h"

namespace tabulor {
namespace {

using numfmt_test::FormatNumber;
using numfmt_test::RunTable;
using numfmt_test::TCase;


TEST(NumFmtDigits, PlaceholdersAndDecimals) {
  RunTable({
      {1234.567, "0.00", "1234.57"},
      {0, "0.00", "0.00"},
      {0, "#.##", "."},
      {1.5, "0.0??", "1.5  "},
      {5, "???.?", "  5. "},
      {42, "00000", "00042"},
      {123, "0", "123"},
      {5, "0.##", "5."},
      {0.012, "0.000", "0.012"},
      {0.00012, "0.00", "0.00"},
      {-0.5, "0", "-1"},
      {105, "###", "105"},
      {1.5, ".00", "1.50"},
  });
}

// Rounding works on the 15-digit decimal expansion, halves away from zero.
TEST(NumFmtDigits, RoundingOnDecimalExpansion) {
  RunTable({
      {1234.5, "0", "1235"},
      {2.675, "0.00", "2.68"},
      {1.005, "0.00", "1.01"},
      {-2.5, "0", "-3"},
      {0.5, "0", "1"},
      {1.0000000000000002, "0.000000000000000", "1.000000000000000"},
      {0.1 + 0.2, "0.0000000000000000", "0.3000000000000000"},
      {1e300, "0", "1" + std::string(300, '0')},
  });
}

TEST(NumFmtDigits, GroupingAndScaling) {
  RunTable({
      {1234567, "#,##0", "1,234,567"},
      {1234567, "#,##0,", "1,235"},
      {123456789, "0,,", "123"},
      {1234.5, "#,##0.00", "1,234.50"},
      {5, "#,##0", "5"},
      {-1234567.891, "#,##0.00", "-1,234,567.89"},
      {123, "$#,##0", "$123"},
      {1234, "(#,##0)", "(1,234)"},
  });
}

TEST(NumFmtDigits, Percent) {
  RunTable({
      {0.256, "0%", "26%"},
      {0.001, "0.0%%", "10.0%%"},
      {0.0125, "0.0%", "1.3%"},
      {-0.5, "0%", "-50%"},
  });
}

TEST(NumFmtDigits, Exponents) {
  RunTable({
      {12345, "0.00E+00", "1.23E+04"},
      {0.00012, "0.00E+00", "1.20E-04"},
      {12345, "0.00E-00", "1.23E04"},
      {12345, "##0.0E+0", "12.3E+3"},
      {0, "0.00E+00", "0.00E+00"},
      {1e100, "0.00E+00", "1.00E+100"},
      {-12345, "0.00E+00", "-1.23E+04"},
      {0.001, "##0.0E+0", "1.0E-3"},
  });
}

// When rounding the mantissa reaches the next power of ten, the exponent moves on.
TEST(NumFmtDigits, ExponentCarry) {
  RunTable({
      {9.999, "0.00E+00", "1.00E+01"},
      {999.96, "##0.0E+0", "1.0E+3"},
      {99999, "0.0E+0", "1.0E+5"},
      {0.099999, "0.00E+00", "1.00E-01"},
  });
}

TEST(NumFmtDigits, Fractions) {
  RunTable({
      {1.5, "# ?/?", "1 1/2"},
      {0.25, "# ?/?", " 1/4"},
      {0.75, "?/?", "3/4"},
      {1.3, "# ?/8", "1 2/8"},
      {0.3333, "# ?\?/?\?", "  1/3 "},
      {0, "# ?/?", " 0 "},
      {1.5, "# ?/8 kg", "1 4/8 kg"},
      {-1.5, "# ?/?", "-1 1/2"},
      {3.14159265, "# ?\?\?/?\?\?", "3  16/113"},
      {1.96, "# ?/8", "2  "},
  });
}

// Long runs of grouped zero placeholders write a separator after every third digit, more text
// than the template holds (found by the number format fuzz target: the text overran its buffer).
TEST(NumFmtDigits, LongGroupedTemplates) {
  for (int zeros : {240, 300, 1000}) {
    std::string digits(zeros - 1, '0');
    digits += '1';
    std::string grouped;
    for (int i = 0; i < zeros; ++i) {
      if (i > 0 && (zeros - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    EXPECT_EQ(FormatNumber(1, "#," + std::string(zeros, '0')), grouped) << zeros;
    EXPECT_EQ(FormatNumber(1.5, "#," + std::string(zeros, '0') + " ?/2"), grouped + " 1/2") << zeros;
  }
}

// Values that cannot be shown are checked before any rounding or integer conversion.
TEST(NumFmtDigits, NonFiniteValuesShowOverflowText) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const char* f : {"0.00", "", "# ?/?", "0.00E+00", "yyyy-mm-dd", "[h]:mm", "0%"}) {
    EXPECT_EQ(FormatNumber(inf, f), "#NUM!") << f;
    EXPECT_EQ(FormatNumber(-inf, f), "#NUM!") << f;
    EXPECT_EQ(FormatNumber(nan, f), "#NUM!") << f;
  }
  // Finite, but not after percent scaling.
  EXPECT_EQ(FormatNumber(1e307, "0%"), "#NUM!");
  EXPECT_EQ(FormatNumber(1e307, "# ?/?%"), "#NUM!");
  // Zero stays zero however many percent signs scale it.
  EXPECT_EQ(FormatNumber(0, "0" + std::string(200, '%')), "0" + std::string(200, '%'));
  EXPECT_EQ(FormatNumber(1, "0" + std::string(200, '%')), "#NUM!");
}

}  // namespace
}  // namespace tabulor
