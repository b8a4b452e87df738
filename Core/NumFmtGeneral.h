#pragma once
// The General number text, the one implementation behind the number format engine's General
// format and the general form of Core/FloatText. It lays out digits that are already rounded
// to the wanted precision, and it is the hottest path of sheet display, so it writes straight
// into the output.

#include <string>

namespace tabulor {

// value = 0.d1d2d3... x 10^(HiPow + 1): Digits[0] stands at 10^HiPow. Count 0 is zero.
struct TGeneralDigits {
  bool Negative = false;
  const char* Digits = nullptr;  // '0'..'9', no trailing zeros
  int Count = 0;
  int HiPow = 0;
};

// Fixed notation unless the value has more than `precision` integer digits or lies below
// 0.0001, then d.dddE-x, with '+' before a non-negative exponent when `plusSign` is set and the
// exponent padded with zeros to `expDigits`. Zero is "0", never "-0".
void AppendGeneralDigits(const TGeneralDigits& d, int precision, int expDigits, bool plusSign, char16_t decimalSeparator,
                         std::u16string& out);

// The General format: 10 significant digits below 10^10, 11 below 10^11, else 6, rounded from
// the value's 15-digit decimal expansion; scientific with a signed exponent ("1.23457E+11",
// "1.234E-5") when the digits do not fit. x must be finite.
void AppendGeneralNumber(double x, char16_t decimalSeparator, std::u16string& out);

}  // namespace tabulor
