/*
 * Converts between UTF-16 text and integers or floats, and packs short tag names into integer
 * keys. Integer parsing uses one bounded unsigned accumulator shared by the 32-bit and 64-bit
 * entry points. Float parsing rewrites the text into a plain ASCII form and hands it to
 * std::from_chars, so the settings' decimal separator matters only in that rewrite. The raising
 * variants wrap the Try variants and quote the rejected text in EConvertError.
 */
#include "Core/TextConvert.h"

#include <charconv>
#include <limits>
#include <string>

#include "Core/Exceptions.h"
#include "Core/FloatText.h"
#include "Core/FormatSettings.h"

namespace tabulor {

namespace {

[[noreturn]] void BadInteger(std::u16string_view s) {
    throw EConvertError(u"'" + std::u16string(s) + u"' is not a valid integer value");
}

[[noreturn]] void BadFloat(std::u16string_view s) {
    throw EConvertError(u"'" + std::u16string(s) + u"' is not a valid floating point value");
}

// Only space and tab count as blanks; any other whitespace makes the text invalid.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Leading blanks are skipped but trailing ones are not, so "12 " fails because the blank is not a
// digit.
bool ParseInteger(std::u16string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    int base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "$", is rejected.
    if (i >= s.size()) return false;
    // Magnitude in unsigned arithmetic, checked against the bound before every step.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(-(lo + 1)) + 1 : static_cast<std::uint64_t>(hi);
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = base == 10 ? (s[i] >= u'0' && s[i] <= u'9' ? s[i] - u'0' : -1) : HexValue(s[i]);
        if (d < 0) return false;
        // The check rejects before multiplying. With limit 2147483647, "2147483648" reaches v =
        // 214748364 with d = 8, and (2147483647 - 8) / 10 = 214748363 is smaller, so it fails. The
        // negative limit lets -2147483648 through. "$FFFFFFFF" likewise fails for the int32 range.
        if (v > (limit - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) return false;
        v = v * base + d;
    }
    // Negating in unsigned arithmetic and then casting yields the two's-complement value,
    // including the minimum.
    out = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

}  // namespace

std::u16string IntToText(std::int64_t n) {
    // 24 chars hold the 20 characters of the int64 minimum.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::u16string(buf, r.ptr);
}

bool TryTextToInt(std::u16string_view s, std::int32_t& value) {
    std::int64_t v = 0;
    if (!ParseInteger(s, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), v))
        return false;
    // The bounds passed to ParseInteger make this narrowing exact.
    value = static_cast<std::int32_t>(v);
    return true;
}

bool TryTextToInt64(std::u16string_view s, std::int64_t& value) {
    return ParseInteger(s, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), value);
}

std::int32_t TextToInt(std::u16string_view s) {
    std::int32_t v = 0;
    if (!TryTextToInt(s, v)) BadInteger(s);
    return v;
}

std::int64_t TextToInt64(std::u16string_view s) {
    std::int64_t v = 0;
    if (!TryTextToInt64(s, v)) BadInteger(s);
    return v;
}

bool TryParseFloatText(std::u16string_view s, const TFormatSettings& fs, double& value) {
    std::size_t i = 0, end = s.size();
    while (i < end && IsBlank(s[i])) ++i;
    while (end > i && IsBlank(s[end - 1])) --end;
    // The number is rebuilt in the form from_chars expects: a leading "+" is dropped and the
    // settings' separator becomes ".". For example, "1,5" with a comma separator becomes "1.5".
    std::string ascii;
    if (i < end && (s[i] == u'-' || s[i] == u'+')) {
        if (s[i] == u'-') ascii += '-';
        ++i;
    }
    std::size_t digits = 0;
    bool point = false;
    for (; i < end; ++i) {
        const char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            ascii += static_cast<char>(c);
            ++digits;
        } else if (c == fs.DecimalSeparator && !point) {
            ascii += '.';
            point = true;
        } else {
            break;
        }
    }
    // The separator does not count as a digit, so "." or "-" alone is rejected while ".5" and "5."
    // pass.
    if (digits == 0) return false;
    if (i < end && (s[i] == u'E' || s[i] == u'e')) {
        ascii += 'e';
        ++i;
        if (i < end && (s[i] == u'-' || s[i] == u'+')) ascii += static_cast<char>(s[i++]);
        std::size_t expDigits = 0;
        for (; i < end && s[i] >= u'0' && s[i] <= u'9'; ++i, ++expDigits) ascii += static_cast<char>(s[i]);
        // An "E" with no exponent digits, as in "1E" or "1E+", is rejected.
        if (expDigits == 0) return false;
    }
    // Anything left over, such as a thousands separator, makes the whole text invalid.
    if (i != end) return false;
    double v = 0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not a number the platform can hold.
        const auto e = ascii.find('e');
        // A "-" after the "e" marks a negative exponent. So "1e-400" yields a zero carrying the
        // mantissa's sign, while "1e400" fails.
        if (e != std::string::npos && ascii.find('-', e) != std::string::npos) {
            value = ascii[0] == '-' ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    // from_chars must consume the whole rebuilt string.
    if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) return false;
    value = v;
    return true;
}

double ParseFloatText(std::u16string_view s, const TFormatSettings& settings) {
    double v = 0;
    if (!TryParseFloatText(s, settings, v)) BadFloat(s);
    return v;
}

double ParseFloatText(std::u16string_view s, int mode) {
    return ParseFloatText(s, mode == 1 ? TVevaRuzFormatSettings::GetCurrent().Settings()
                                       : TVevaRuzFormatSettings::GetInvariant().Settings());
}

std::u16string FloatToText(int mode, double x) {
    const TFormatSettings& fs = mode == 1 ? TVevaRuzFormatSettings::GetCurrent().Settings()
                                          : TVevaRuzFormatSettings::GetInvariant().Settings();
    // Unlike FloatToGeneralText, this call passes no fifth argument to FloatToGeneral.
    return FloatToGeneral(x, 15, 0, fs.DecimalSeparator);
}

std::u16string FloatToGeneralText(double x, int precision, int digits, const TFormatSettings& settings) {
    return FloatToGeneral(x, precision, digits, settings.DecimalSeparator, true);
}

char16_t SingleCharOf(std::u16string_view s) {
    if (s.empty()) RaiseRangeError(u"SingleCharOf of an empty string");
    // 65535 marks a string longer than one unit.
    return s.size() == 1 ? s[0] : char16_t(65535);
}

std::int64_t PackTagChars(std::u16string_view s) {
    const std::size_t n = s.size() < 8 ? s.size() : 8;
    std::int64_t key = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        // Only the low byte of each unit is used, and the shift wraps at 32. For "sst" (n = 3),
        // the first s lands in bits 16-23, the second in bits 8-15 and t in bits 0-7. With 8
        // characters, characters 1 and 5 share bits 24-31, and their sum can carry above bit 31.
        const std::uint32_t shifted = static_cast<std::uint32_t>(s[i - 1] & 0xFF) << ((8 * (n - i)) % 32);
        key += shifted;
    }
    return key;
}

}  // namespace tabulor
