#pragma once
// The one place where a double becomes decimal text. A double stands for its value to 15
// significant digits, as a spreadsheet shows it (2.675 is 2.67500000000000), and is rounded
// from there half away from zero; asking for more than 15 digits starts from the exact binary
// value. Results never depend on the C library's rounding mode or the process locale.
#include <string>

namespace tabulor {

// value = 0.Digits x 10^Exponent; Digits has no trailing zeros and is empty for zero.
struct TDecimalDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
    bool IsZero() const { return Digits.empty(); }
};

// x (finite) rounded to `precision` significant digits.
TDecimalDigits RoundToSignificant(double x, int precision);
// x (finite) rounded to `decimals` places after the point and to at most `maxSignificant`
// significant digits, whichever keeps fewer.
TDecimalDigits RoundToDecimals(double x, int decimals, int maxSignificant);

// General form: up to `precision` significant digits, trailing zeros dropped; fixed notation
// unless the value has more than `precision` integer digits or is below 0.0001 in magnitude,
// then d.dddE-x (exponent without leading zeros unless `expDigits` asks for more; a '+' before
// a non-negative exponent only with `plusSign`: "1E+10"). A value that rounds to zero prints
// "0", never "-0". Infinities and NaN print "INF", "-INF" and "NAN".
std::u16string FloatToGeneral(double x, int precision, int expDigits, char16_t decimalSeparator,
                              bool plusSign = false);

// Fixed form: exactly `decimals` places after the separator (none and no separator for 0),
// at most `precision` significant digits, the rest zeros; values with more than `precision`
// integer digits fall back to the general form's scientific notation.
std::u16string FloatToFixed(double x, int precision, int decimals, char16_t decimalSeparator);

// Scientific form d.dddE+xx with `precision` significant digits and at least `expDigits`
// exponent digits; the exponent always carries its sign.
std::u16string FloatToExponent(double x, int precision, int expDigits, char16_t decimalSeparator);

}  // namespace tabulor
