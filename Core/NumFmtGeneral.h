#pragma once
// Number-to-text forms that number formats use without a digit template.
// TODO(core general form): switch to the shared general/fixed number-to-text form once it lands.

#include <string>

namespace tabulor {

// The shortest text of up to 15 significant digits; scientific ("1E20", "1E-5") when the value
// has more than 15 integer digits or its magnitude is below 0.0001.
void AppendGeneral15(double x, char16_t decimalSeparator, std::u16string& out);

// The General format: 10 significant digits below 10^10, 11 below 10^11, else 6; scientific
// with a signed exponent ("1.23457E+11", "1.234E-5") when the digits do not fit.
void AppendGeneralNumber(double x, char16_t decimalSeparator, std::u16string& out);

}  // namespace tabulor
