#include "Core/NumFmtDecimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tabulor {
namespace {

// Reads "d.ddddde+XX" as produced by std::to_chars in scientific form.
TDecimal ParseScientific(const char* p, const char* end) {
  TDecimal d;
  int exp = 0;
  const char* e = static_cast<const char*>(std::memchr(p, 'e', end - p));
  if (e) {
    bool neg = e[1] == '-';
    for (const char* q = e + 2; q < end; ++q) exp = exp * 10 + (*q - '0');
    if (neg) exp = -exp;
    end = e;
  }
  for (const char* q = p; q < end; ++q) {
    if (*q == '.') continue;
    if (d.Count < static_cast<int>(sizeof d.Digits)) d.Digits[d.Count++] = *q;
  }
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  d.HiPow = exp;
  if (d.Count == 0) d.HiPow = 0;
  return d;
}

// Adds one unit at the last kept digit; a carry out of the first digit raises HiPow.
void IncrementLast(TDecimal& d, int last) {
  int i = last;
  while (i >= 0) {
    if (d.Digits[i] == '9') {
      d.Digits[i] = '0';
      --i;
    } else {
      ++d.Digits[i];
      break;
    }
  }
  d.Count = last + 1;
  if (i < 0) {
    std::memmove(d.Digits + 1, d.Digits, d.Count < 23 ? d.Count : 23);
    d.Digits[0] = '1';
    if (d.Count < 24) ++d.Count;
    ++d.HiPow;
  }
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
}

}  // namespace

TDecimal ToDecimal15(double v) {
  v = std::fabs(v);
  if (v == 0 || !std::isfinite(v)) return TDecimal{};
  char buf[64];
  // The shortest round-trip form, when it has at most 15 digits, is the 15-digit rounding.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  TDecimal d = ParseScientific(buf, r.ptr);
  if (d.Count <= 15) return d;
  // A tie at the 16th digit is only possible when the shortest form is that tie; to_chars
  // rounds exact ties to even, and the spreadsheet rounds them away from zero.
  bool maybeTie = d.Count == 16 && d.Digits[15] == '5';
  if (maybeTie) {
    char wide[128];
    auto w = std::to_chars(wide, wide + sizeof wide, v, std::chars_format::scientific, 60);
    // wide is "d." then 60 digits; the tie is exact when every digit after the 16th is 0.
    bool exact = true;
    for (const char* q = wide + 17; q < w.ptr && *q != 'e'; ++q) exact = exact && *q == '0';
    if (exact) {
      IncrementLast(d, 14);
      return d;
    }
  }
  r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  return ParseScientific(buf, r.ptr);
}

void RoundAtPower(TDecimal& d, int pow) {
  if (d.Count == 0 || d.LoPow() >= pow) return;
  // Index of the first dropped digit.
  int drop = d.HiPow - pow + 1;
  if (drop < 0) {  // every digit lies below half a unit at pow
    d.Count = 0;
    d.HiPow = 0;
    return;
  }
  bool up = d.Digits[drop] >= '5';
  if (drop == 0) {
    if (up) {
      d.Digits[0] = '1';
      d.Count = 1;
      d.HiPow = pow;
    } else {
      d.Count = 0;
      d.HiPow = 0;
    }
    return;
  }
  if (up) {
    IncrementLast(d, drop - 1);
  } else {
    d.Count = drop;
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  }
  if (d.Count == 0) d.HiPow = 0;
}

void RoundToSignificant(TDecimal& d, int sig) {
  if (d.Count > sig) RoundAtPower(d, d.HiPow - sig + 1);
}

TDecimal DecimalFromInteger(unsigned long long n) {
  TDecimal d;
  if (n == 0) return d;
  char buf[24] = {};
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  int len = static_cast<int>(r.ptr - buf);
  std::memcpy(d.Digits, buf, len);
  d.Count = len;
  d.HiPow = len - 1;
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  return d;
}

}  // namespace tabulor
