/*
 * Turns doubles into decimal digits and text. Rounding starts from BaseDigits, which is the
 * 15-digit value from ToDecimal15 or the exact to_chars expansion for more digits. It then cuts
 * that value with KeepDigits or with the keep-zero case in RoundToDecimals. The three FloatTo
 * functions lay out the resulting 0.Digits x 10^Exponent form.
 */
#include "Core/FloatText.h"

#include <charconv>
#include <cmath>

#include "Core/NumFmtDecimal.h"
#include "Core/NumFmtGeneral.h"

namespace tabulor {

namespace {

// Parses to_chars scientific output "d.ddde+xx" into digits and a 0.d-based exponent.
TDecimalDigits FromScientific(const char* first, const char* last) {
    TDecimalDigits r;
    const char* p = first;
    if (p < last && *p == '-') { r.Negative = true; ++p; }
    // to_chars writes 1.2340e+02: the digits become 12340 and the exponent 2 + 1 = 3, as 0.1234 x
    // 10^3; trailing zeros are cut, and all-zero digits become the empty zero form.
    while (p < last && *p != 'e') {
        if (*p != '.') r.Digits += *p;
        ++p;
    }
    int e = 0;
    if (p < last) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), last, e);
    r.Exponent = e + 1;
    while (!r.Digits.empty() && r.Digits.back() == '0') r.Digits.pop_back();
    std::size_t lead = 0;
    while (lead < r.Digits.size() && r.Digits[lead] == '0') ++lead;
    if (lead == r.Digits.size()) r.Digits.clear();
    return r;
}

// Every significant digit of the double's exact binary value (at most 767 of them).
TDecimalDigits ExactDigits(double x) {
    char buf[1100];
    // Precision 800 covers the up to 767 digits, so the text is exact and fits the buffer.
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 800);
    return FromScientific(buf, res.ptr);
}

// Keeps `keep` digits of d, rounding half away from zero on the dropped ones.
void KeepDigits(TDecimalDigits& d, int keep) {
    if (d.IsZero()) return;
    // A negative keep means the value lies wholly below the last kept place, so it rounds to zero.
    if (keep < 0) { d.Digits.clear(); return; }
    if (static_cast<std::size_t>(keep) >= d.Digits.size()) return;
    // Only the first dropped digit decides; a carry through nines adds a digit: 999 kept to 2
    // becomes 1 with the exponent one higher.
    const bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9') { d.Digits[i] = '0'; --i; }
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            d.Exponent += 1;
        } else {
            d.Digits[i] += 1;
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

std::u16string NonFinite(double x) {
    if (std::isnan(x)) return u"NAN";
    return x < 0 ? u"-INF" : u"INF";
}

void AppendInt(std::u16string& out, int v, int minDigits) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    for (int n = static_cast<int>(res.ptr - buf); n < minDigits; ++n) out += u'0';
    out.append(buf, res.ptr);
}

std::u16string Scientific(const TDecimalDigits& d, int minMantissaDigits, bool plusSign, int expDigits,
                          char16_t sep) {
    std::u16string out;
    if (d.Negative) out += u'-';
    std::string digits = d.Digits;
    // Short digits are padded with zeros to minMantissaDigits; the separator appears only when
    // there is more than one digit.
    if (static_cast<int>(digits.size()) < minMantissaDigits) digits.resize(minMantissaDigits, '0');
    out += static_cast<char16_t>(digits[0]);
    if (digits.size() > 1) {
        out += sep;
        out.append(digits.begin() + 1, digits.end());
    }
    const int e = d.Exponent - 1;
    out += u'E';
    if (e < 0) out += u'-';
    else if (plusSign) out += u'+';
    AppendInt(out, e, expDigits);
    return out;
}

}  // namespace

namespace {
// x to 15 significant digits: the decimal value a spreadsheet sees in a double, from the one
// fifteen-digit rounding that the number format engine uses too.
TDecimalDigits Decimal15(double x) {
    TDecimalDigits d;
    if (x == 0) return d;
    const TDecimal fifteen = ToDecimal15(x);
    d.Negative = x < 0;
    d.Digits.assign(fifteen.Digits, static_cast<std::size_t>(fifteen.Count));
    // HiPow 2 with digits 123 becomes 0.123 x 10^3, that is 123.
    d.Exponent = fifteen.HiPow + 1;
    return d;
}

// The digits that later rounding starts from: the 15-digit value for up to 15 digits, the
// exact expansion beyond.
TDecimalDigits BaseDigits(double x, int precision) { return precision <= 15 ? Decimal15(x) : ExactDigits(x); }
}  // namespace

TDecimalDigits RoundToSignificant(double x, int precision) {
    if (precision < 1) precision = 1;
    if (x == 0) return {};
    TDecimalDigits d = BaseDigits(x, precision);
    KeepDigits(d, precision);
    return d;
}

TDecimalDigits RoundToDecimals(double x, int decimals, int maxSignificant) {
    if (maxSignificant < 1) maxSignificant = 1;
    if (x == 0) return {};
    TDecimalDigits d = BaseDigits(x, maxSignificant);
    // Counts the places kept before the cut: 2.675 with 2 decimals has digits 2675 and exponent 1,
    // so 3 are kept and the dropped 5 rounds up to 2.68.
    const int byDecimals = d.Exponent + decimals;
    const int keep = byDecimals < maxSignificant ? byDecimals : maxSignificant;
    // 0.006 with 2 decimals becomes digits 1 with exponent -1 (0.01), and 0.004 becomes zero; a
    // zero result keeps Negative, so callers test IsZero.
    if (keep == 0) {
        // Only the rounding of the first digit decides between zero and one unit.
        const bool up = d.Digits[0] >= '5';
        d.Digits = up ? "1" : "";
        d.Exponent += 1;
        return d;
    }
    KeepDigits(d, keep);
    return d;
}

std::u16string FloatToGeneral(double x, int precision, int expDigits, char16_t sep, bool plusSign) {
    if (!std::isfinite(x)) return NonFinite(x);
    const TDecimalDigits d = RoundToSignificant(x, precision);
    std::u16string out;
    // The general writer takes the power of ten of the first digit, one below the 0.d exponent.
    AppendGeneralDigits(TGeneralDigits{d.Negative, d.Digits.data(), static_cast<int>(d.Digits.size()), d.Exponent - 1},
                        precision, expDigits, plusSign, sep, out);
    return out;
}

std::u16string FloatToFixed(double x, int precision, int decimals, char16_t sep) {
    if (!std::isfinite(x)) return NonFinite(x);
    if (decimals < 0) decimals = 0;
    TDecimalDigits d = RoundToDecimals(x, decimals, precision);
    // 1e20 at precision 15 has 21 integer digits and prints 1E20, without a plus sign or exponent
    // padding.
    if (d.Exponent > precision) return Scientific(RoundToSignificant(x, precision), 1, false, 0, sep);
    std::u16string out;
    if (d.Negative && !d.IsZero()) out += u'-';
    const int n = static_cast<int>(d.Digits.size());
    auto digitAt = [&](int i) { return i >= 0 && i < n ? static_cast<char16_t>(d.Digits[i]) : u'0'; };
    if (d.IsZero() || d.Exponent <= 0) {
        out += u'0';
    } else {
        for (int i = 0; i < d.Exponent; ++i) out += digitAt(i);
    }
    if (decimals > 0) {
        out += sep;
        // 0.05 with 2 decimals has digits 5 and exponent -1, so indexes -1 and 0 give 05.
        const int start = d.IsZero() ? 0 : d.Exponent;  // digit index of the first decimal
        for (int k = 0; k < decimals; ++k) out += d.IsZero() ? u'0' : digitAt(start + k);
    }
    return out;
}

std::u16string FloatToExponent(double x, int precision, int expDigits, char16_t sep) {
    if (!std::isfinite(x)) return NonFinite(x);
    if (precision < 1) precision = 1;
    TDecimalDigits d = RoundToSignificant(x, precision);
    // Zero prints as 0 padded to precision digits, with exponent 0 and no minus: precision 3 and 2
    // exponent digits give 0.00E+00.
    if (d.IsZero()) {
        d.Negative = false;
        d.Exponent = 1;
        d.Digits = "0";
    }
    return Scientific(d, precision, true, expDigits, sep);
}

}  // namespace tabulor
