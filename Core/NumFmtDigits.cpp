/*
 * Compiles the digit part of a number-format section into a template and renders values into it.
 * BuildTemplate scans the section text once, recording where mantissa and exponent placeholders
 * fall in the template text, plus the decimal point, percent signs, commas and, for fractions, the
 * positions of the slash, numerator and denominator in the section text. CompileDigitPart either
 * keeps that template as a plain number or cuts the text at those positions into integer,
 * numerator, denominator and suffix pieces, each compiled again by CompilePiece. RenderDigitPart
 * sends a value to RenderTemplate, which rounds on decimal digits from ToDecimal15, or to
 * RenderFraction, which picks the numerator and denominator and renders each piece through
 * RenderTemplate.
 */
#include "Core/NumFmtDigits.h"

#include <algorithm>
#include <cmath>

#include "Core/NumFmtDecimal.h"
#include "Core/NumFmtLocale.h"

namespace tabulor {
namespace {

// Template plus what a fraction needs to know, in positions of the section text.
struct TBuild {
  TDigitTemplate T;
  // Placeholders seen so far in each part; a '.' uses the count to fix how many of them are
  // integer places.
  int MantCount = 0, ExpCount = 0;
  // Template positions of every comma; only after the scan is each one judged a grouping or a
  // scaling comma.
  std::vector<uint32_t> Commas;
  // Positions in the section text, -1 until seen. PrevPh is the last placeholder before the slash:
  // a gap between two of them starts the numerator and means an integer part precedes it.
  int SlashPos = -1, DenFirst = -1, DenLast = -1, NumStart = -1, PrevPh = -1;
  // DenOpen stays true while the denominator placeholders are adjacent to each other.
  bool HasInteger = false, DenOpen = false;
  // A denominator written as digits, such as the 16 in "# ?/16"; -1 when none is written.
  double FixedDen = -1;
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Locale tags met in the text update s, which is why CompilePiece hands this function a copy.
void BuildTemplate(std::u16string_view t, size_t p, TFormatSettings& s, TBuild& b) {
  const size_t n = t.size();
  bool inExp = false;
  size_t i = p;
  while (i < n) {
    char16_t c = t[i];
    if (c == u'[') {
      TLocaleTag tag;
      // A bracket that is not a locale tag falls through and is copied as literal text.
      if (ReadLocaleTag(t, i, tag)) {
        ApplyLocaleTag(tag, s);
        b.T.Tmpl += tag.Currency;
        i = tag.End;
        continue;
      }
    }
    const bool denSeen = b.DenFirst >= 0;
    // The first digit from 1 to 9 after the slash, before any denominator placeholder, starts a
    // fixed denominator of up to 15 digits. Its digits are not added to the template, and DenFirst
    // and DenLast span them.
    if (b.SlashPos >= 0 && !denSeen && c >= u'1' && c <= u'9') {
      double f = 0;
      size_t j = i;
      while (j < n && j - i < 15 && t[j] >= u'0' && t[j] <= u'9') f = f * 10 + (t[j++] - u'0');
      b.FixedDen = f;
      b.DenFirst = static_cast<int>(i);
      b.DenLast = static_cast<int>(j - 1);
      i = j;
      continue;
    }
    switch (c) {
      case u'"': {
        size_t close = t.find(u'"', i + 1);
        // An unclosed quote makes the rest of the text literal.
        size_t end = close == std::u16string_view::npos ? n : close;
        b.T.Tmpl.append(t.substr(i + 1, end - i - 1));
        i = close == std::u16string_view::npos ? n : close + 1;
        break;
      }
      case u'0': case u'#': case u'?': {
        uint32_t pos = static_cast<uint32_t>(b.T.Tmpl.size());
        if (inExp) { b.T.Exponent.Positions.push_back(pos); ++b.ExpCount; }
        else { b.T.Mantissa.Positions.push_back(pos); ++b.MantCount; }
        b.T.Tmpl += c;
        const int ti = static_cast<int>(i);
        if (b.SlashPos < 0) {
          if (b.PrevPh < 0) b.NumStart = ti;
          else if (b.PrevPh != ti - 1) { b.HasInteger = true; b.NumStart = ti; }
          b.PrevPh = ti;
        } else if (b.DenFirst < 0) {
          b.DenFirst = b.DenLast = ti;
          b.DenOpen = true;
        } else if (b.DenOpen && b.DenLast == ti - 1) {
          b.DenLast = ti;
        } else {
          // A placeholder that does not follow the denominator directly closes it; later ones are
          // not added to it.
          b.DenOpen = false;
        }
        ++i;
        break;
      }
      case u'%':
        ++b.T.PercentCount;
        b.T.Tmpl += u'%';
        ++i;
        break;
      case u'*':
        // The character after '*' is copied once; no fill is done here.
        if (i + 1 < n) b.T.Tmpl += t[i + 1];
        i += 2;
        break;
      case u',':
        // Commas are left out of the template; only their positions are kept.
        b.Commas.push_back(static_cast<uint32_t>(b.T.Tmpl.size()));
        ++i;
        break;
      case u'.':
        if (inExp) {
          // Only the first '.' of each part sets the integer count; every '.' still writes the
          // decimal separator.
          if (b.T.Exponent.IntegerCount < 0) {
            b.T.Exponent.IntegerCount = b.ExpCount;
            b.T.Exponent.DecimalPos = static_cast<uint32_t>(b.T.Tmpl.size());
          }
        } else if (b.T.Mantissa.IntegerCount < 0) {
          b.T.Mantissa.IntegerCount = b.MantCount;
          b.T.Mantissa.DecimalPos = static_cast<uint32_t>(b.T.Tmpl.size());
        }
        b.T.Tmpl += s.DecimalSeparator;
        ++i;
        break;
      case u'/':
        if (b.SlashPos < 0) b.SlashPos = static_cast<int>(i);
        b.T.Tmpl += u'/';
        ++i;
        break;
      case u'E': case u'e':
        if (i + 1 < n) {
          // The character after the exponent mark is consumed as its sign request: '-' shows only
          // negative signs, anything else shows both. A trailing 'E' is dropped.
          b.T.MinusOnly = t[i + 1] == u'-';
          b.T.ExpPos = static_cast<int>(b.T.Tmpl.size());
          b.T.Tmpl += c;
          inExp = true;
          i += 2;
        } else {
          ++i;
        }
        break;
      case u'\\':
        if (i + 1 < n) {
          b.T.Tmpl += t[i + 1];
          if (IsHighSurrogate(t[i + 1]) && i + 2 < n) {
            b.T.Tmpl += t[i + 2];
            ++i;
          }
        }
        i += 2;
        break;
      case u'_':
        // '_' stands for the width of the next character and writes one space in its place.
        b.T.Tmpl += u' ';
        i += 2;
        break;
      default:
        b.T.Tmpl += c;
        ++i;
        break;
    }
  }
  // Exponent digits are all integer places.
  b.T.Exponent.IntegerCount = b.ExpCount;
  // With no decimal point, every mantissa placeholder is an integer place.
  if (b.T.Mantissa.IntegerCount < 0) {
    b.T.Mantissa.IntegerCount = b.MantCount;
    if (b.T.ExpPos >= 0) b.T.Mantissa.DecimalPos = b.T.ExpPos > 0 ? b.T.ExpPos - 1 : 0;
    else b.T.Mantissa.DecimalPos = static_cast<uint32_t>(b.T.Tmpl.size());
  }
  // Commas right of the last mantissa placeholder scale; one left of it groups thousands.
  const long long lastPh = b.T.Mantissa.Positions.empty() ? -1 : b.T.Mantissa.Positions.back();
  // From the right, commas at or after the last mantissa placeholder each divide by 1000, and the
  // first one before it turns on grouping. In "#,##0,," the two trailing commas divide by 10^6 and
  // the leading one groups.
  for (auto it = b.Commas.rbegin(); it != b.Commas.rend(); ++it) {
    if (static_cast<long long>(*it) < lastPh) {
      b.T.Grouping = true;
      break;
    }
    ++b.T.CommaDivs;
  }
  b.T.ThousandSeparator = s.ThousandSeparator;
}

// The settings are copied so that locale tags inside a piece, already applied during the first
// scan, do not change the caller's settings again.
TDigitTemplate CompilePiece(std::u16string_view text, const TFormatSettings& s) {
  TFormatSettings copy = s;
  TBuild b;
  BuildTemplate(text, 0, copy, b);
  return std::move(b.T);
}

bool IsBlank(char16_t c) { return c <= u' '; }

bool OnlyBlanks(const std::u16string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (!IsBlank(s[i])) return false;
  return true;
}

// Floor division for positive b: FloorDiv(-1, 3) is -((1 + 2) / 3) = -1, where plain division
// gives 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

double Pow100(int n) {
  double f = 1;
  for (int i = 0; i < n; ++i) f *= 100;
  return f;
}

// Renders one compiled template with value x (its magnitude). leftAlignQ: a "?" that shows no
// digit is dropped and a space added at the end instead (fraction denominators).
bool RenderTemplate(const TDigitTemplate& t, double x, std::u16string& out, bool leftAlignQ = false) {
  if (!std::isfinite(x)) return false;
  const double ax = std::fabs(x);
  const bool hasExp = t.ExpPos >= 0;
  const int mantCount = static_cast<int>(t.Mantissa.Positions.size());
  // The decimals are the placeholders after the point, capped at 15 to match the precision of
  // ToDecimal15.
  const int decimals = std::min(std::max(mantCount - t.Mantissa.IntegerCount, 0), 15);
  TDecimal m;
  int e = 0;
  if (hasExp) {
    TDecimal d = ToDecimal15(ax);
    // The exponent is a multiple of the integer-place count k. With "##0.0E+0", 12345 has HiPow 4,
    // so e = 3 and it shows "12.3E+3".
    const int k = std::max(1, t.Mantissa.IntegerCount);
    e = d.IsZero() ? 0 : FloorDiv(d.HiPow, k) * k;
    // When rounding the mantissa reaches 10^k, the exponent moves on and the mantissa is
    // rounded again from the unrounded digits.
    for (int pass = 0; pass < 3; ++pass) {
      m = d;
      m.Shift(-e);
      RoundAtPower(m, -decimals);
      if (m.IsZero() || m.HiPow < k) break;
      e += k;
    }
  } else {
    // False when the value times 100 per percent sign overflows the double range.
    if (t.PercentCount > 0 && ax != 0 && !std::isfinite(ax * Pow100(t.PercentCount))) return false;
    m = ToDecimal15(ax);
    // Percent signs and scaling commas move the decimal point on the digits themselves, so no
    // division of doubles enters the rounding.
    m.Shift(2 * t.PercentCount - 3 * t.CommaDivs);
    RoundAtPower(m, -decimals);
  }
  const bool zero = m.IsZero();
  const int hi = m.HiPow, lo = m.LoPow();
  auto significant = [&](int pow) {
    if (zero) return false;
    // An integer power is shown up to the leading digit and a fractional power down to the last
    // kept digit; DigitAt gives 0 for the places between them.
    return pow >= 0 ? pow <= hi : pow >= lo;
  };
  // Zero in scientific form shows every placeholder as a digit, so "#.##E+0" gives "0.00E+0".
  const bool forceDigits = hasExp && x == 0;
  const char16_t sep = t.Grouping ? t.ThousandSeparator : 0;

  TDecimal ed = DecimalFromInteger(static_cast<unsigned long long>(e < 0 ? -e : e));
  const int expCount = t.Exponent.IntegerCount;

  const uint32_t len = static_cast<uint32_t>(t.Tmpl.size());
  // Integer digits beyond the placeholders go before the first mantissa placeholder. With "0" and
  // 12345, digits 1234 come first and the placeholder writes the 5.
  uint32_t insertPos = t.Mantissa.DecimalPos;
  if (!t.Mantissa.Positions.empty()) insertPos = std::min(insertPos, t.Mantissa.Positions.front());
  const uint32_t expInsertPos = t.Exponent.Positions.empty() ? UINT32_MAX : t.Exponent.Positions.front();
  size_t mi = 0, xi = 0;
  int trailingSpaces = 0;

  // Written into a buffer sized for the worst case: every template character with what it may
  // bring along (a digit placeholder its group separator, the exponent mark its sign), every
  // integer digit beyond the placeholders with a separator, the exponent's extra digits.
  const size_t intDigits = zero || hi < 0 ? 0 : static_cast<size_t>(hi) + 1;
  const size_t bound = 2 * static_cast<size_t>(len) + 2 * intDigits + 2 * static_cast<size_t>(ed.Count) + 8;
  char16_t local[256];
  std::u16string heap;
  char16_t* buf = local;
  if (bound > sizeof local / sizeof local[0]) {
    heap.resize(bound);
    buf = heap.data();
  }
  char16_t* w = buf;

  auto emitExtraDigits = [&]() {
    for (int pow = zero ? -1 : hi; pow >= t.Mantissa.IntegerCount && pow >= 0; --pow) {
      *w++ = static_cast<char16_t>(u'0' + m.DigitAt(pow));
      if (sep && pow > 0 && pow % 3 == 0) *w++ = sep;
    }
  };
  auto emitExtraExpDigits = [&]() {
    if (ed.IsZero()) return;
    for (int pow = ed.HiPow; pow >= expCount; --pow) *w++ = static_cast<char16_t>(u'0' + ed.DigitAt(pow));
  };

  for (uint32_t j = 0; j <= len; ++j) {
    if (j == insertPos) emitExtraDigits();
    if (j == expInsertPos) emitExtraExpDigits();
    if (j == len) break;
    const char16_t c = t.Tmpl[j];
    if (mi < t.Mantissa.Positions.size() && t.Mantissa.Positions[mi] == j) {
      // Placeholder index maps to a power of ten: in "0.00" the three placeholders take powers 0,
      // -1 and -2.
      const int pow = t.Mantissa.IntegerCount - static_cast<int>(mi) - 1;
      ++mi;
      if (significant(pow) || forceDigits) {
        *w++ = static_cast<char16_t>(u'0' + m.DigitAt(pow));
        if (sep && pow > 0 && pow % 3 == 0) *w++ = sep;
      } else if (c == u'0') {
        *w++ = u'0';
        if (sep && pow > 0 && pow % 3 == 0) *w++ = sep;
      } else if (c == u'?') {
        if (leftAlignQ) ++trailingSpaces;
        else *w++ = u' ';
      }
      continue;
    }
    if (xi < t.Exponent.Positions.size() && t.Exponent.Positions[xi] == j) {
      const int pow = expCount - static_cast<int>(xi) - 1;
      ++xi;
      const bool sig = !ed.IsZero() && pow <= ed.HiPow;
      if (sig) *w++ = static_cast<char16_t>(u'0' + ed.DigitAt(pow));
      else if (c == u'0') *w++ = u'0';
      else if (c == u'?') *w++ = u' ';
      continue;
    }
    *w++ = c;
    // The exponent sign is written right after the exponent mark.
    if (static_cast<int>(j) == t.ExpPos) {
      if (e < 0) *w++ = u'-';
      else if (!t.MinusOnly) *w++ = u'+';
    }
  }
  out.append(buf, static_cast<size_t>(w - buf));
  out.append(static_cast<size_t>(trailingSpaces), u' ');
  return true;
}

// The last convergent of v's continued fraction whose denominator stays within maxDen.
void Approximate(double v, double maxDen, double& num, double& den) {
  // Standard convergent recurrence h/k. For 0.75 with maxDen 9 the convergents are 0/1, 1/1 and
  // 3/4; the next denominator exceeds 9, so the result is 3/4.
  double h1 = 1, k1 = 0, h0 = 0, k0 = 1;
  num = 0;
  den = 1;
  double r = v;
  // Convergent denominators at least double every two steps, so 100 steps pass any maxDen
  // below 10^15; the bound only guards against a remainder that never settles.
  for (int step = 0; step < 100; ++step) {
    const double a = std::floor(r);
    const double h = a * h1 + h0, k = a * k1 + k0;
    // The negated test also stops when k is NaN.
    if (!(k <= maxDen)) break;
    num = h;
    den = k;
    h0 = h1; k0 = k1; h1 = h; k1 = k;
    const double rest = r - a;
    if (rest <= 0) break;
    r = 1 / rest;
    if (!std::isfinite(r)) break;
  }
}

bool RenderFraction(const TFraction& f, double x, std::u16string& out) {
  double v = x == 0 ? 0 : std::fabs(x) * Pow100(f.PercentCount);
  if (!std::isfinite(v)) return false;
  double ip = 0, num = 0, den = 1;
  // A fixed denominator rounds the numerator with nearbyint; a numerator that reaches the
  // denominator carries one into the integer part.
  if (f.FixedDenominator > 0) {
    den = f.FixedDenominator;
    if (f.HasInteger) {
      ip = std::floor(v);
      num = std::nearbyint((v - ip) * den);
      if (num >= den) { ip += 1; num -= den; }
    } else {
      num = std::nearbyint(v * den);
    }
  } else if (f.HasInteger) {
    ip = std::floor(v);
    Approximate(v - ip, f.MaxDenominator, num, den);
    // A fraction that rounds to a whole one belongs to the integer part ("1 1/1" is "2").
    if (num >= den) { ip += 1; num = 0; den = 1; }
  } else {
    Approximate(v, f.MaxDenominator, num, den);
  }
  if (!std::isfinite(num) || !std::isfinite(ip)) return false;
  if (f.HasInteger) {
    size_t start = out.size();
    RenderTemplate(f.IntPiece, ip, out);
    // A zero whose integer piece printed only blanks gets a "0".
    if (x == 0 && OnlyBlanks(out, start)) out += u'0';
  }
  size_t numStart = out.size();
  RenderTemplate(f.NumPiece, num, out);
  if (!f.HasInteger && OnlyBlanks(out, numStart)) out += u'0';
  // The slash and denominator appear only when the numerator printed something; with "# ?/?" the
  // value 3 prints "3" and a blank numerator with no slash.
  if (!OnlyBlanks(out, numStart)) {
    out += u'/';
    RenderTemplate(f.DenPiece, den, out, true);
  }
  // The suffix begins with a '#' placeholder rendered at 0, which prints nothing, so only its
  // literal text shows.
  if (f.HasSuffix) RenderTemplate(f.Suffix, 0, out);
  return true;
}

}  // namespace

bool CompileDigitPart(std::u16string_view t, size_t pos, TFormatSettings& s, TDigitPart& out) {
  TBuild b;
  BuildTemplate(t, pos, s, b);
  // Returns false when the template reports no placeholders, leaving out unchanged.
  if (!b.T.HasPlaceholders()) return false;
  out = TDigitPart{};
  if (b.SlashPos < 0) {
    out.Number = std::move(b.T);
    return true;
  }
  out.IsFraction = true;
  TFraction& f = out.Fraction;
  f.PercentCount = b.T.PercentCount;
  f.HasInteger = b.HasInteger;
  const size_t slash = static_cast<size_t>(b.SlashPos);
  // Without a placeholder before the slash, the numerator starts at pos; it never starts past the
  // slash.
  size_t numStart = b.NumStart >= 0 ? static_cast<size_t>(b.NumStart) : pos;
  if (numStart > slash) numStart = slash;
  if (f.HasInteger) {
    f.IntPiece = CompilePiece(t.substr(pos, numStart - pos), s);
    f.NumPiece = CompilePiece(t.substr(numStart, slash - numStart), s);
  } else {
    f.NumPiece = CompilePiece(t.substr(pos, slash - pos), s);
  }
  size_t denLast = b.DenLast >= 0 ? static_cast<size_t>(b.DenLast) : slash;
  if (b.FixedDen > 0) {
    f.FixedDenominator = b.FixedDen;
    // The denominator piece is the literal text between the slash and the fixed digits, plus one
    // '#' to print the number.
    std::u16string piece(t.substr(slash + 1, static_cast<size_t>(b.DenFirst) - slash - 1));
    piece += u'#';
    f.DenPiece = CompilePiece(piece, s);
  } else {
    int digits = b.DenFirst >= 0 ? b.DenLast - b.DenFirst + 1 : 1;
    digits = std::min(digits, 15);
    f.MaxDenominator = std::pow(10.0, digits) - 1;
    f.DenPiece = CompilePiece(t.substr(slash + 1, denLast - slash), s);
  }
  // Everything after the denominator becomes a suffix piece.
  if (denLast + 1 < t.size()) {
    std::u16string suffix = u"#";
    suffix.append(t.substr(denLast + 1));
    f.Suffix = CompilePiece(suffix, s);
    f.HasSuffix = true;
  }
  return true;
}

bool RenderDigitPart(const TDigitPart& part, double x, std::u16string& out) {
  if (!std::isfinite(x)) return false;
  if (part.IsFraction) return RenderFraction(part.Fraction, x, out);
  return RenderTemplate(part.Number, x, out);
}

}  // namespace tabulor
