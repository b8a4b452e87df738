/*
 * Expands numbered placeholders in UTF-16 message text. FormatPlaceholders scans the format once
 * and sends each well-formed "{n}" or "{n:spec}" to ArgText. ArgText picks decimal, hexadecimal,
 * boolean, float or plain text output from the argument's kind. Floats read the current format
 * settings for the decimal separator and for custom formats, so the output depends on those
 * settings at the time of the call.
 */
#include "Core/Placeholders.h"

#include <charconv>
#include <cstdint>

#include "Core/FloatCustomFormat.h"
#include "Core/FloatText.h"
#include "Core/FormatSettings.h"
#include "Core/Utf.h"

namespace tabulor {

// UTF-8 input is converted once, when the argument is built, and not on each formatting.
TFormatArg::TFormatArg(std::string_view s) : kind_(Kind::String), text_(Utf8ToUtf16(s)) {}

namespace {

std::u16string DecimalText(const TFormatArg& a) {
    char buf[32];
    std::to_chars_result r;
    // A 64-bit unsigned argument is printed through uint64_t, so values above the int64 range show
    // as large positive numbers rather than negatives. The 32-char buffer holds the 20 digits and
    // a sign.
    if (a.IsUnsigned() && a.Bits() == 64)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(a.Integer()));
    else
        r = std::to_chars(buf, buf + sizeof buf, a.Integer());
    return std::u16string(buf, r.ptr);
}

std::u16string HexText(const TFormatArg& a, int minDigits, bool lower) {
    std::uint64_t v = static_cast<std::uint64_t>(a.Integer());
    // A 32-bit argument keeps only its low 32 bits, so -1 prints as FFFFFFFF rather than as
    // sixteen F digits.
    if (a.Bits() == 32) v &= 0xFFFFFFFFu;
    static const char* const upperDigits = "0123456789ABCDEF";
    static const char* const lowerDigits = "0123456789abcdef";
    const char* digits = lower ? lowerDigits : upperDigits;
    std::u16string out;
    // Digits are produced from the lowest nibble up and prepended. The do-while emits a single 0
    // for the value 0.
    do {
        out.insert(out.begin(), static_cast<char16_t>(digits[v & 0xF]));
        v >>= 4;
    } while (v != 0);
    // Padding is capped at 64 digits. For example, 255 with minDigits 4 becomes 00FF.
    if (minDigits > 64) minDigits = 64;
    if (static_cast<int>(out.size()) < minDigits) out.insert(0, minDigits - out.size(), u'0');
    return out;
}

std::u16string IntegerText(const TFormatArg& a, std::u16string_view spec) {
    if (!spec.empty() && (spec[0] == u'X' || spec[0] == u'x')) {
        int minDigits = 0;
        // A lone X, a non-digit after it, or X0 all fall back to a minimum of 1 digit. The count
        // stops growing past 1000, so it cannot overflow before HexText caps it. Any spec that
        // does not start with X or x prints decimal, and the spec is ignored.
        bool number = spec.size() > 1;
        for (std::size_t i = 1; i < spec.size() && number; ++i) {
            if (spec[i] < u'0' || spec[i] > u'9') number = false;
            else if (minDigits < 1000) minDigits = minDigits * 10 + (spec[i] - u'0');
        }
        if (!number || minDigits < 1) minDigits = 1;
        return HexText(a, minDigits, spec[0] == u'x');
    }
    return DecimalText(a);
}

std::u16string ArgText(const TFormatArg& a, std::u16string_view spec) {
    switch (a.GetKind()) {
        case TFormatArg::Kind::Integer:
            return IntegerText(a, spec);
        case TFormatArg::Kind::Boolean:
            // Any nonzero stored integer counts as true.
            return a.Integer() ? u"TRUE" : u"FALSE";
        case TFormatArg::Kind::Float: {
            const TFormatSettings& fs = TVevaRuzFormatSettings::GetCurrent().Settings();
            // With no spec, the float is written in general form with 15 significant digits and
            // the current decimal separator.
            if (spec.empty()) return FloatToGeneral(a.Float(), 15, 0, fs.DecimalSeparator);
            return FormatFloatCustom(a.Float(), spec, fs);
        }
        case TFormatArg::Kind::Char:
        case TFormatArg::Kind::String:
            // Char and String arguments ignore any spec.
            return a.Text();
    }
    // Reached only for a kind value outside the listed enumerators.
    return {};
}

}  // namespace

std::u16string FormatArgText(const TFormatArg& arg) { return ArgText(arg, {}); }

std::u16string FormatPlaceholders(std::u16string_view format, std::span<const TFormatArg> args) {
    std::u16string out;
    out.reserve(format.size() + 16);
    const std::size_t len = format.size();
    std::size_t i = 0;
    while (i < len) {
        const char16_t c = format[i];
        if (c != u'{') {
            out += c;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t n = 0;
        bool valid = true;
        // A digit that ends the format is not read, so "{0" is invalid and prints "0".
        while (j < len && j + 1 < len && format[j] >= u'0' && format[j] <= u'9') {
            // The check runs before each step, so n stays at most 1009. An over-long index such as
            // {99999} is rejected instead of wrapping.
            if (n > 100) { valid = false; break; }
            n = n * 10 + (format[j] - u'0');
            ++j;
        }
        // An empty index, as in {}, leaves n at 0. An index at or past the argument count makes
        // the placeholder invalid: {5} with two arguments prints 5}.
        if (valid && n >= args.size()) valid = false;
        std::u16string_view spec;
        if (valid && j < len && format[j] == u':') {
            // The spec runs to the next closing brace. If there is none, j lands on len and the
            // check below rejects the placeholder, so {0:X4 prints 0:X4 as written.
            const std::size_t close = format.find(u'}', j + 1);
            const std::size_t end = close == std::u16string_view::npos ? len : close;
            spec = format.substr(j + 1, end - j - 1);
            j = end;
        }
        if (valid && (j >= len || format[j] != u'}')) valid = false;
        if (!valid) {
            // Only the brace is consumed, and the scan resumes on the next unit.
            ++i;
            continue;
        }
        out += ArgText(args[n], spec);
        i = j + 1;
    }
    return out;
}

// The list outlives this call, so viewing it as a span is enough.
std::u16string FormatPlaceholders(std::u16string_view format, std::initializer_list<TFormatArg> args) {
    return FormatPlaceholders(format, std::span<const TFormatArg>(args.begin(), args.size()));
}

}  // namespace tabulor
