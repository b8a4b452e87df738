#pragma once
// The General format's number text. It rounds the value's 15-digit decimal expansion, as the
// digit templates do, rather than the exact binary value, and it is the hottest path of sheet
// display, so it writes straight into the output.

#include <string>

namespace tabulor {

// The General format: 10 significant digits below 10^10, 11 below 10^11, else 6; scientific
// with a signed exponent ("1.23457E+11", "1.234E-5") when the digits do not fit.
void AppendGeneralNumber(double x, char16_t decimalSeparator, std::u16string& out);

}  // namespace tabulor
