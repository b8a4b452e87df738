/*
 * Formats a number with a spreadsheet-style custom pattern. FormatFloatCustom picks the section
 * for the sign, and Analyse counts that section's placeholders. Render rounds the absolute value
 * through FloatText into integer and decimal digit strings, then walks the section again, putting
 * digits at placeholders and copying everything else. A minus sign, when due, always goes first,
 * before any literal text.
 */
#include "Core/FloatCustomFormat.h"

#include <cmath>
#include <vector>

#include "Core/FloatText.h"
#include "Core/FormatSettings.h"

namespace tabulor {

namespace {

// There are at most three sections: text after a third unquoted ';' stays in the last one, and an
// empty format still yields one empty section, so sections[0] always exists.
std::vector<std::u16string_view> SplitSections(std::u16string_view f) {
    std::vector<std::u16string_view> out;
    std::size_t start = 0;
    char16_t quote = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char16_t c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';' && out.size() < 2) {
            out.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(f.substr(start));
    return out;
}

struct Layout {
    int intPlaceholders = 0;
    int intZeros = 0;  // '0' placeholders from the first '0' of the integer part on
    int decZeros = 0;
    int decAll = 0;
    bool thousands = false;
    bool scientific = false;
    bool expPlus = false;
    int expDigits = 0;
};

// For #,#00 this gives four integer placeholders, two of them zeros, and grouping; quoted text is
// ignored, and so is everything after E+ or E- other than the exponent zeros.
Layout Analyse(std::u16string_view s) {
    Layout l;
    bool inDecimals = false;
    bool seenZero = false;
    char16_t quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == u'"' || c == u'\'') { quote = c; continue; }
        if (l.scientific) continue;
        if (c == u'0' || c == u'#') {
            if (inDecimals) {
                ++l.decAll;
                if (c == u'0') l.decZeros = l.decAll;
            } else {
                ++l.intPlaceholders;
                if (c == u'0') seenZero = true;
                if (seenZero) ++l.intZeros;
            }
        } else if (c == u'.') {
            inDecimals = true;
        } else if (c == u',') {
            if (!inDecimals) l.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            l.scientific = true;
            l.expPlus = s[i + 1] == u'+';
            for (std::size_t k = i + 2; k < s.size() && s[k] == u'0'; ++k) ++l.expDigits;
        }
    }
    return l;
}

std::u16string Render(double ax, std::u16string_view s, const TFormatSettings& fs, bool minus) {
    const Layout l = Analyse(s);
    std::string intDigits, decDigits;
    int exponent = 0;
    if (l.scientific) {
        // The mantissa gets one digit per integer placeholder, at least one: 12345 with 0.0E+00
        // rounds to 12 with d.Exponent 5, so the exponent is 4 and the text 1.2E+04.
        const int mantInt = l.intPlaceholders < 1 ? 1 : l.intPlaceholders;
        TDecimalDigits d = RoundToSignificant(ax, mantInt + l.decAll);
        if (!d.IsZero()) exponent = d.Exponent - mantInt;
        std::string all = d.Digits;
        all.resize(mantInt + l.decAll, '0');
        intDigits = all.substr(0, mantInt);
        decDigits = all.substr(mantInt);
        while (!intDigits.empty() && intDigits[0] == '0' && static_cast<int>(intDigits.size()) > l.intZeros)
            intDigits.erase(0, 1);
    } else {
        TDecimalDigits d = RoundToDecimals(ax, l.decAll, 15);
        if (!d.IsZero()) {
            // 0.05 with 0.00 has digits 5 and exponent -1: there are no integer digits, and
            // decimal indexes -1 and 0 give 05.
            for (int i = 0; i < d.Exponent; ++i)
                intDigits += i < static_cast<int>(d.Digits.size()) ? d.Digits[i] : '0';
            for (int k = 0; k < l.decAll; ++k) {
                const int idx = d.Exponent + k;
                decDigits += idx >= 0 && idx < static_cast<int>(d.Digits.size()) ? d.Digits[idx] : '0';
            }
        } else {
            decDigits.assign(l.decAll, '0');
            // -0.001 with 0.00 rounds to zero and shows 0.00 without a minus.
            minus = false;
        }
    }
    while (static_cast<int>(intDigits.size()) < l.intZeros) intDigits.insert(intDigits.begin(), '0');
    // Only zeros beyond the last '0' placeholder are dropped: 1.5 with 0.0## keeps the decimal 5.
    while (static_cast<int>(decDigits.size()) > l.decZeros && !decDigits.empty() && decDigits.back() == '0')
        decDigits.pop_back();

    std::u16string out;
    if (minus) out += u'-';
    int intSeen = 0;
    int decSeen = 0;
    bool inDecimals = false;
    char16_t quote = 0;
    auto emitInt = [&](int from, int to) {  // digits [from, to) of intDigits
        for (int k = from; k < to; ++k) {
            out += static_cast<char16_t>(intDigits[k]);
            const int rest = static_cast<int>(intDigits.size()) - 1 - k;
            // Groups by the digits left in the whole integer part; commas in the pattern are
            // skipped below.
            if (l.thousands && rest > 0 && rest % 3 == 0) out += fs.ThousandSeparator;
        }
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') { quote = c; continue; }
        if (c == u'0' || c == u'#') {
            if (!inDecimals) {
                const int n = static_cast<int>(intDigits.size());
                // Extra leading digits all go at the first placeholder, and with fewer digits the
                // leftmost placeholders print nothing: 5 with #,##0 prints 5, and 1234567 prints
                // 1,234,567.
                const int lead = n - l.intPlaceholders;  // digits beyond the placeholders
                const int idx = lead + intSeen;
                if (intSeen == 0 && lead > 0) emitInt(0, lead);
                if (idx >= 0) emitInt(idx, idx + 1);
                ++intSeen;
            } else {
                if (decSeen < static_cast<int>(decDigits.size())) out += static_cast<char16_t>(decDigits[decSeen]);
                ++decSeen;
            }
            continue;
        }
        if (c == u'.') {
            // Without integer placeholders the integer digits go at the point, and the separator
            // appears only if a decimal digit survives, so 3 with 0.## prints 3.
            if (!inDecimals && l.intPlaceholders == 0 && !intDigits.empty()) emitInt(0, static_cast<int>(intDigits.size()));
            if (!inDecimals && !decDigits.empty()) out += fs.DecimalSeparator;
            inDecimals = true;
            continue;
        }
        if (c == u',') continue;
        // E keeps its case; E+ shows either sign and E- only a minus. The digits are padded to the
        // pattern's zeros, which are then skipped.
        if ((c == u'E' || c == u'e') && l.scientific && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            out += c;
            if (exponent < 0) out += u'-';
            else if (l.expPlus) out += u'+';
            std::u16string e;
            int v = exponent < 0 ? -exponent : exponent;
            do { e.insert(e.begin(), static_cast<char16_t>(u'0' + v % 10)); v /= 10; } while (v);
            while (static_cast<int>(e.size()) < l.expDigits) e.insert(e.begin(), u'0');
            out += e;
            i += 1;
            while (i + 1 < s.size() && s[i + 1] == u'0') ++i;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

std::u16string FormatFloatCustom(double x, std::u16string_view format, const TFormatSettings& fs) {
    if (!std::isfinite(x)) return FloatToGeneral(x, 15, 0, fs.DecimalSeparator);
    const auto sections = SplitSections(format);
    std::u16string_view s = sections[0];
    bool minus = x < 0;
    // A non-empty negative section brings its own sign, so 0;(0) prints -5 as (5); the zero
    // section needs an exact zero, not one reached by rounding.
    if (x < 0 && sections.size() >= 2 && !sections[1].empty()) {
        s = sections[1];
        minus = false;
    } else if (x == 0 && sections.size() >= 3 && !sections[2].empty()) {
        s = sections[2];
    }
    return Render(std::fabs(x), s, fs, minus);
}

}  // namespace tabulor
