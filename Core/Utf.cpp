/*
 * Converts text between UTF-16 and UTF-8. DecodeUtf8 checks one UTF-8 sequence, and both
 * Utf8ToUtf16 and Utf8SequenceLength use it. AppendUtf8 and AppendUtf16 each encode one code
 * point. Unpaired surrogates and malformed bytes come out as U+FFFD rather than raising an error.
 */
#include "Core/Utf.h"

#include <cstdint>

namespace tabulor {

namespace {
// Example: U+00E9 takes the two-byte branch and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The well-formed sequence at `i`: its length and code point, 0 when the bytes are none.
inline std::size_t DecodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t min = 0;
    if (b < 0x80) { cp = b; return 1; }
    if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
    // A zero length means a continuation byte, or a lead byte of 0xF8 or above, stands at i.
    if (len == 0 || i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above U+10FFFF. Example: C0 80 decodes to 0,
    // which is below min 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

void AppendUtf16(std::u16string& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Example: U+1F600 minus 0x10000 is 0xF600, which gives the pair 0xD83D 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}
}  // namespace

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    // Only a lower bound: every unit gives at least one byte.
    out.reserve(s.size());
    AppendUtf16AsUtf8(s, out);
    return out;
}

void AppendUtf16AsUtf8(std::u16string_view s, std::string& out) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t c = s[i];
        // A high surrogate becomes a code point only when a low surrogate follows it at once.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // ASCII bytes skip the call to DecodeUtf8.
        if (b < 0x80) { out += static_cast<char16_t>(b); ++i; continue; }
        std::uint32_t cp = 0;
        const std::size_t len = DecodeUtf8(s, i, cp);
        // Moving on by one byte makes each bad byte give its own U+FFFD.
        if (len == 0) { out += u'\uFFFD'; ++i; continue; }
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    std::uint32_t cp;
    return DecodeUtf8(s, i, cp);
}

// Each byte becomes one unit.
std::u16string AsciiToUtf16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace tabulor
