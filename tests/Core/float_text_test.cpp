/*
 * Tests for the float-to-text routines. The general and fixed forms are checked against tabulated
 * cases from float_text_cases.inc, and hand examples check that the signed general form agrees
 * with the number format engine's AppendGeneralNumber. Separators, negative zero, rounding of tiny
 * negatives, infinities, NaN and exponent padding are checked as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/FloatText.h"
#include "Core/NumFmtGeneral.h"
#include "Core/Utf.h"

namespace tabulor {
namespace {

// One row of kGeneralCases: a value, a significant-digit precision and the expected UTF-8 text.
struct GeneralCase {
    double value;
    int precision;
    const char* expected;
};
// One row of kFixedCases, which adds the digit count after the separator.
struct FixedCase {
    double value;
    int precision;
    int decimals;
    const char* expected;
};
#include "float_text_cases.inc"

TEST(FloatText, GeneralFormMatchesDecimalModule) {
    for (const auto& c : kGeneralCases) {
        EXPECT_EQ(Utf16ToUtf8(FloatToGeneral(c.value, c.precision, 0, u'.')), c.expected)
            << "value " << c.value << " precision " << c.precision;
    }
}

TEST(FloatText, FixedFormMatchesDecimalModule) {
    for (const auto& c : kFixedCases) {
        EXPECT_EQ(Utf16ToUtf8(FloatToFixed(c.value, c.precision, c.decimals, u'.')), c.expected)
            << "value " << c.value << " precision " << c.precision << " decimals " << c.decimals;
    }
}

TEST(FloatText, GeneralFormExamples) {
    // General number text of a cell: 10, 11 or 6 digits, '+' after the E. The general form with
    // the sign and the number format engine's General are one implementation; both must agree.
    struct Case { double value; int precision; const char16_t* expected; };
    const Case cases[] = {
        {1234.5, 10, u"1234.5"},
        {1.0 / 3, 10, u"0.3333333333"},
        {12345678901.0, 11, u"12345678901"},
        {123456789012.0, 6, u"1.23457E+11"},
        {0.00001234, 10, u"1.234E-5"},
        {1e20, 10, u"1E+20"},
    };
    for (const Case& c : cases) {
        // The extra true argument gives the '+' after the E; AppendGeneralNumber must produce the
        // same text.
        EXPECT_EQ(FloatToGeneral(c.value, c.precision, 0, u'.', true), c.expected) << c.value;
        std::u16string general;
        AppendGeneralNumber(c.value, u'.', general);
        EXPECT_EQ(general, c.expected) << c.value;
    }
}

TEST(FloatText, SeparatorSignAndSpecialValues) {
    EXPECT_EQ(FloatToGeneral(-1234.5, 15, 0, u','), u"-1234,5");
    EXPECT_EQ(FloatToGeneral(-0.0, 15, 0, u'.'), u"0");
    EXPECT_EQ(FloatToGeneral(-1e-20, 3, 0, u'.'), u"-1E-20");
    // -0.001 rounds to zero at two decimals and loses its minus, while -0.005 rounds away from
    // zero to -0.01.
    EXPECT_EQ(FloatToFixed(-0.001, 15, 2, u'.'), u"0.00");  // no "-0.00"
    EXPECT_EQ(FloatToFixed(-0.005, 15, 2, u'.'), u"-0.01");
    EXPECT_EQ(FloatToGeneral(std::numeric_limits<double>::infinity(), 15, 0, u'.'), u"INF");
    EXPECT_EQ(FloatToGeneral(-std::numeric_limits<double>::infinity(), 15, 0, u'.'), u"-INF");
    EXPECT_EQ(FloatToGeneral(std::nan(""), 15, 0, u'.'), u"NAN");
    // With 2 as the third argument, the exponent is padded to two digits: 1E-07.
    EXPECT_EQ(FloatToGeneral(1e-7, 15, 2, u'.'), u"1E-07");  // minimum exponent digits
    EXPECT_EQ(FloatToExponent(1234.5, 3, 2, u'.'), u"1.23E+03");
    EXPECT_EQ(FloatToExponent(0.0, 2, 0, u'.'), u"0.0E+0");
}

TEST(FloatText, FixedFallsBackToScientificForHugeValues) {
    // At two decimals, 1e20 switches to E form, with no sign after the E.
    EXPECT_EQ(FloatToFixed(1e20, 15, 2, u'.'), u"1E20");
}

}  // namespace
}  // namespace tabulor
