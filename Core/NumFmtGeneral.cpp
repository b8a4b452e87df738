/*
 * Lays out General number text. AppendGeneralNumber picks 10, 11 or 6 significant digits by
 * magnitude, rounds the 15-digit decimal expansion to them, and hands the digits to
 * AppendGeneralDigits, which chooses fixed or scientific layout.
 */
#include "Core/NumFmtGeneral.h"

#include <cmath>

#include "Core/NumFmtDecimal.h"

namespace tabulor {
namespace {

// Writes |e| in decimal with at least minDigits digits, padding with leading zeros; the caller
// writes the sign. Example: e = -5 with minDigits 2 gives "05".
void AppendExponent(int e, int minDigits, std::u16string& out) {
  char16_t buf[12];
  int n = 0;
  unsigned v = static_cast<unsigned>(e < 0 ? -e : e);
  do {
    buf[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int i = n; i < minDigits; ++i) out += u'0';
  while (n > 0) out += buf[--n];
}

}  // namespace

void AppendGeneralDigits(const TGeneralDigits& d, int precision, int expDigits, bool plusSign, char16_t sep,
                         std::u16string& out) {
  if (d.Count == 0) {
    out += u'0';
    return;
  }
  if (d.Negative) out += u'-';
  const int n = d.Count;
  // Scientific when there are more integer digits than precision allows, or when the leading digit
  // lies below 10^-4: 0.00001234 has HiPow -5.
  if (d.HiPow >= precision || d.HiPow < -4) {
    out += static_cast<char16_t>(d.Digits[0]);
    if (n > 1) {
      out += sep;
      for (int i = 1; i < n; ++i) out += static_cast<char16_t>(d.Digits[i]);
    }
    out += u'E';
    if (d.HiPow < 0) out += u'-';
    else if (plusSign) out += u'+';
    AppendExponent(d.HiPow, expDigits, out);
    return;
  }
  if (d.HiPow < 0) {
    out += u'0';
    out += sep;
    // HiPow -3 (0.00123) gives "0." and then two zeros before the digits.
    out.append(static_cast<std::size_t>(-d.HiPow - 1), u'0');
    for (int i = 0; i < n; ++i) out += static_cast<char16_t>(d.Digits[i]);
    return;
  }
  const int intDigits = d.HiPow + 1;
  // Positions past the last stored digit are zeros: digits "12" with HiPow 3 give "1200".
  for (int i = 0; i < intDigits; ++i) out += i < n ? static_cast<char16_t>(d.Digits[i]) : u'0';
  if (n > intDigits) {
    out += sep;
    for (int i = intDigits; i < n; ++i) out += static_cast<char16_t>(d.Digits[i]);
  }
}

void AppendGeneralNumber(double x, char16_t sep, std::u16string& out) {
  const double ax = std::fabs(x);
  const int precision = ax < 1e10 ? 10 : ax < 1e11 ? 11 : 6;
  TDecimal d = ToDecimal15(x);
  RoundToSignificant(d, precision);
  AppendGeneralDigits(TGeneralDigits{x < 0, d.Digits, d.Count, d.HiPow}, precision, 0, true, sep, out);
}

}  // namespace tabulor
