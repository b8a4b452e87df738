#include "Core/NumFmtDecimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tabulor {
namespace {

// Reads "d.ddddde+XX" as produced by std::to_chars in scientific form.
TDecimal ParseScientific(const char* p, const char* end) {
  TDecimal d;
  const char* q = p;
  for (; q < end && *q != 'e'; ++q) {
    if (*q == '.') continue;
    if (d.Count < static_cast<int>(sizeof d.Digits)) d.Digits[d.Count++] = *q;
  }
  int exp = 0;
  if (q < end) {
    const bool neg = q[1] == '-';
    for (const char* r = q + 2; r < end; ++r) exp = exp * 10 + (*r - '0');
    if (neg) exp = -exp;
  }
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  d.HiPow = d.Count ? exp : 0;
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
  // Whole numbers of at most 15 digits are exact as they are (fraction parts, counts).
  if (v < 1e15 && v == std::floor(v)) return DecimalFromInteger(static_cast<unsigned long long>(v));
  // Sixteen digits decide the rounding to fifteen, except when the sixteenth reads '5': that
  // one may have been rounded up from a '4', and only the exact expansion can tell.
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 15);
  TDecimal d = ParseScientific(buf, r.ptr);
  if (d.Count == 16 && d.Digits[15] == '5') {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 40);
    TDecimal exact = ParseScientific(buf, r.ptr);
    if (exact.Count > 15) {
      if (exact.Digits[15] >= '5') IncrementLast(exact, 14);
      else exact.Count = 15;
    }
    while (exact.Count > 0 && exact.Digits[exact.Count - 1] == '0') --exact.Count;
    return exact;
  }
  if (d.Count > 15) {
    if (d.Digits[15] >= '5') IncrementLast(d, 14);
    else d.Count = 15;
  }
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  return d;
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
