#include "Core/NumFmtGeneral.h"

#include <charconv>
#include <cmath>

#include "Core/NumFmtDecimal.h"

namespace tabulor {
namespace {

void AppendInt(int v, std::u16string& out) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  for (char* p = buf; p < r.ptr; ++p) out += static_cast<char16_t>(*p);
}

// d rounded to at most `digits` significant digits; fixed unless it has more integer digits
// than that or lies below 0.0001.
void AppendDigits(double x, const TDecimal& d, int digits, char16_t sep, std::u16string& out) {
  if (x < 0 && !d.IsZero()) out += u'-';
  if (d.IsZero()) {
    out += u'0';
    return;
  }
  if (d.HiPow >= digits || d.HiPow < -4) {
    out += static_cast<char16_t>(d.Digits[0]);
    if (d.Count > 1) {
      out += sep;
      for (int i = 1; i < d.Count; ++i) out += static_cast<char16_t>(d.Digits[i]);
    }
    out += u'E';
    if (d.HiPow < 0) out += u'-';
    else out += u'+';
    AppendInt(d.HiPow < 0 ? -d.HiPow : d.HiPow, out);
    return;
  }
  if (d.HiPow < 0) {
    out += u'0';
    out += sep;
    for (int p = -1; p > d.HiPow; --p) out += u'0';
    for (int i = 0; i < d.Count; ++i) out += static_cast<char16_t>(d.Digits[i]);
    return;
  }
  for (int p = d.HiPow; p >= 0; --p) out += static_cast<char16_t>(u'0' + d.DigitAt(p));
  if (d.LoPow() < 0) {
    out += sep;
    for (int p = -1; p >= d.LoPow(); --p) out += static_cast<char16_t>(u'0' + d.DigitAt(p));
  }
}

}  // namespace

void AppendGeneralNumber(double x, char16_t sep, std::u16string& out) {
  const double ax = std::fabs(x);
  const int precision = ax < 1e10 ? 10 : ax < 1e11 ? 11 : 6;
  TDecimal d = ToDecimal15(x);
  RoundToSignificant(d, precision);
  AppendDigits(x, d, precision, sep, out);
}

}  // namespace tabulor
