#include "Core/NumFmtDecimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tabulor {
namespace {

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

namespace {

constexpr unsigned long long kPow10_14 = 100000000000000ULL;
constexpr unsigned long long kPow10_15 = 1000000000000000ULL;

// 5^0 .. 5^27, the powers that fit 63 bits.
constexpr int kMaxPow5 = 27;
constexpr std::array<unsigned long long, kMaxPow5 + 1> kPow5 = [] {
  std::array<unsigned long long, kMaxPow5 + 1> t{};
  t[0] = 1;
  for (int i = 1; i <= kMaxPow5; ++i) t[i] = t[i - 1] * 5;
  return t;
}();
unsigned long long Pow5(int n) { return kPow5[static_cast<size_t>(n)]; }

// 10^-20 .. 10^50 as doubles: a first guess of a value's decade that rarely needs correcting.
constexpr int kLowestDecade = -20;
constexpr std::array<double, 71> kDecades = [] {
  std::array<double, 71> t{};
  // Built from exact integer powers so that the guesses are as good as the literals would be.
  double up = 1;
  for (int k = 0; k <= 50; ++k, up *= 10) t[static_cast<size_t>(k - kLowestDecade)] = up;
  double down = 1;
  for (int k = 1; k <= 20; ++k) {
    down /= 10;
    t[static_cast<size_t>(-k - kLowestDecade)] = down;
  }
  return t;
}();

// Two digits at a time, for writing fifteen of them.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes n (< 10^digits) as exactly `digits` digits ending at `end`.
void WriteDigits(uint32_t n, int digits, char* end) {
  while (digits >= 2) {
    const uint32_t pair = n % 100;
    n /= 100;
    end -= 2;
    end[0] = kDigitPairs[2 * pair];
    end[1] = kDigitPairs[2 * pair + 1];
    digits -= 2;
  }
  if (digits == 1) end[-1] = static_cast<char>('0' + n);
}

// The fifteen digits of a magnitude as an integer q (10^14 <= q < 10^15 before rounding):
// q = m x 2^e x 10^scale, rounded half up from the exact value. False when the scale needs a
// power of five beyond 5^27 or a shift beyond 127 bits; the caller then takes the long way.
enum class TScaled { Done, TooSmall, TooLarge, OutOfReach };

TScaled ScaleToFifteenDigits(unsigned long long m, int e, int scale, unsigned long long& q) {
  using u128 = unsigned __int128;
  if (scale > kMaxPow5 || -scale > kMaxPow5) return TScaled::OutOfReach;
  u128 num;
  u128 whole, rest, den;
  if (scale >= 0) {
    // m x 5^scale x 2^(e + scale): an integer product, shifted.
    num = static_cast<u128>(m) * Pow5(scale);
    const int shift = e + scale;
    if (shift >= 0) {
      if (shift > 127 - 116) return TScaled::OutOfReach;
      whole = num << shift;
      rest = 0;
      den = 1;
    } else {
      if (-shift > 127) return TScaled::OutOfReach;
      whole = num >> -shift;
      rest = num - (whole << -shift);
      den = static_cast<u128>(1) << -shift;
    }
  } else {
    // m x 2^(e - t) / 5^t with t = -scale.
    const int t = -scale;
    const int shift = e - t;
    den = Pow5(t);
    if (shift >= 0) {
      if (shift > 127 - 53) return TScaled::OutOfReach;
      num = static_cast<u128>(m) << shift;
    } else {
      if (-shift > 127 - 63) return TScaled::OutOfReach;
      num = m;
      den <<= -shift;
    }
    whole = num / den;
    rest = num - whole * den;
  }
  if (whole < kPow10_14) return TScaled::TooSmall;
  if (whole >= kPow10_15) return TScaled::TooLarge;
  q = static_cast<unsigned long long>(whole);
  // Half up on the magnitude: half away from zero for the value.
  if (rest != 0 && rest >= den - rest) ++q;
  return TScaled::Done;
}

// Fifteen digits of q (10^14 <= q <= 10^15) whose first digit stands at 10^hiPow.
TDecimal FromFifteenDigits(unsigned long long q, int hiPow) {
  TDecimal d;
  if (q == kPow10_15) {  // 9.99...95 rounded up to the next power of ten
    d.Digits[0] = '1';
    d.Count = 1;
    d.HiPow = hiPow + 1;
    return d;
  }
  // Two independent halves of seven and eight digits.
  WriteDigits(static_cast<uint32_t>(q / 100000000), 7, d.Digits + 7);
  WriteDigits(static_cast<uint32_t>(q % 100000000), 8, d.Digits + 15);
  d.Count = 15;
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  d.HiPow = hiPow;
  return d;
}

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

// Magnitudes beyond the reach of 128-bit arithmetic (below about 1e-13 and from about 1e42,
// subnormals included): seventeen correctly rounded digits decide, unless the two dropped ones
// read exactly "50"; then the sixteenth digit of the double's full expansion does.
TDecimal FifteenDigitsFromText(double v) {
  char buf[1100];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
  TDecimal d = ParseScientific(buf, r.ptr);
  if (d.Count == 16 && d.Digits[15] == '5') {
    // Seventeen digits may have carried a ...4999 up to ...50; the first fifteen stay the same.
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 800);
    const TDecimal exact = ParseScientific(buf, r.ptr);
    d.Count = 15;
    if (exact.Count > 15 && exact.Digits[15] >= '5') IncrementLast(d, 14);
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
    return d;
  }
  if (d.Count > 15) {
    if (d.Digits[15] >= '5') IncrementLast(d, 14);
    else d.Count = 15;
  }
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  return d;
}

}  // namespace

TDecimal ToDecimal15(double v) {
  v = std::fabs(v);
  if (v == 0 || !std::isfinite(v)) return TDecimal{};
  // Whole numbers of at most 15 digits are exact as they are (fraction parts, counts).
  if (v < 1e15 && v == std::floor(v)) return DecimalFromInteger(static_cast<unsigned long long>(v));
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return FifteenDigitsFromText(v);  // subnormal
  // v = m x 2^e exactly.
  const unsigned long long m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int e = biased - 1075;
  // floor(log10(v)) is this estimate or one more (log10(2) ~ 78913 / 2^18); the table of
  // decades settles which, and the scaling corrects a rare wrong guess.
  int hiPow = ((e + 52) * 78913) >> 18;
  if (hiPow + 1 >= kLowestDecade && hiPow + 1 - kLowestDecade < static_cast<int>(kDecades.size()) &&
      v >= kDecades[static_cast<size_t>(hiPow + 1 - kLowestDecade)])
    ++hiPow;
  for (int attempt = 0; attempt < 3; ++attempt) {
    unsigned long long q;
    switch (ScaleToFifteenDigits(m, e, 14 - hiPow, q)) {
      case TScaled::Done: return FromFifteenDigits(q, hiPow);
      case TScaled::TooSmall: --hiPow; break;
      case TScaled::TooLarge: ++hiPow; break;
      case TScaled::OutOfReach: return FifteenDigitsFromText(v);
    }
  }
  return FifteenDigitsFromText(v);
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
