#pragma once
// Decimal digits of a display value. Display rounding works on the value's decimal expansion
// taken to 15 significant digits, never on a quotient of doubles, so that 2.675 with two
// decimals shows "2.68" as the spreadsheet does.

namespace tabulor {

struct TDecimal {
  char Digits[24];  // '0'..'9', no leading zeros, no trailing zeros
  int Count = 0;    // 0 means the value zero
  int HiPow = 0;    // power of ten of Digits[0]

  bool IsZero() const { return Count == 0; }
  int LoPow() const { return HiPow - Count + 1; }
  int DigitAt(int pow) const {
    int i = HiPow - pow;
    return (i >= 0 && i < Count) ? Digits[i] - '0' : 0;
  }
  // Moves the decimal point: the value times 10^n.
  void Shift(int n) {
    if (Count) HiPow += n;
  }
};

// The magnitude of a finite value to 15 significant digits, halves away from zero.
TDecimal ToDecimal15(double v);

// Drops every digit below 10^pow, rounding halves away from zero.
void RoundAtPower(TDecimal& d, int pow);

// Keeps at most sig significant digits, rounding halves away from zero.
void RoundToSignificant(TDecimal& d, int sig);

// Non-negative integer value of at most 18 digits.
TDecimal DecimalFromInteger(unsigned long long n);

}  // namespace tabulor
