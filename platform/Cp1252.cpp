/*
 * Converts between Windows-1252 bytes, Unicode code points and UTF-8. A byte maps to a code point
 * through the kHigh table for 0x80..0x9F and to its own value otherwise; the reverse lookup
 * searches that table. The UTF-8 side rests on SequenceLength, which accepts only well-formed
 * sequences; IsValidUtf8 and NextUtf8 both use it, and AppendUtf8 encodes. Utf8ToCp1252 chains
 * NextUtf8 and UnicodeToCp1252, so invalid UTF-8 and unmapped characters both end up as the
 * replacement byte.
 */
#include "platform/Cp1252.h"

#include <cstring>

namespace tabulor {

namespace {
// One entry per byte 0x80..0x9F, indexed by byte - 0x80; every other byte is its own code point.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of a well-formed sequence at `pos`, 0 when it is not one.
std::size_t SequenceLength(std::string_view s, std::size_t pos, char32_t& cp)
{
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(pos);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // 0xC0 and 0xC1 are left out because they can only start overlong two-byte forms; overlong
    // three- and four-byte forms are caught by `min` below.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, not read past.
    if (pos + len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(pos + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(pos + i) & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates; for example F4 90 80 80
    // decodes to 0x110000 and gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}
}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

int UnicodeToCp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Linear search over the 32 table entries; a code point in 0x80..0x9F is found only where the
    // table holds it.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Bytes of 0x80 and above grow to two or three UTF-8 bytes; the extra eighth is only a
    // reservation guess.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // NextUtf8 gives U+FFFD for an invalid byte, which the table does not hold, so it becomes
        // `replacement`.
        int b = UnicodeToCp1252(NextUtf8(utf8, pos));
        out.push_back(b < 0 ? replacement : static_cast<char>(b));
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII runs dominate measurement files; step over them 32 bytes, then 8, at a time
        // (whole words loaded at once: this scan runs over every byte of a file on one core).
        constexpr unsigned long long kHighBits = 0x8080808080808080ull;
        // memcpy loads unaligned words; any byte with its high bit set stops the fast skip.
        while (pos + 32 <= text.size()) {
            unsigned long long w[4];
            std::memcpy(w, text.data() + pos, sizeof w);
            if ((w[0] | w[1] | w[2] | w[3]) & kHighBits)
                break;
            pos += 32;
        }
        while (pos + 8 <= text.size()) {
            unsigned long long w;
            std::memcpy(&w, text.data() + pos, sizeof w);
            if (w & kHighBits)
                break;
            pos += 8;
        }
        // Here pos is at a non-ASCII byte or in the last few bytes; SequenceLength handles both,
        // taking ASCII one byte at a time.
        if (pos >= text.size())
            break;
        char32_t cp;
        std::size_t len = SequenceLength(text, pos, cp);
        if (len == 0)
            return false;
        pos += len;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Surrogates cannot be encoded in UTF-8, so they become U+FFFD, as do values above U+10FFFF
    // below.
    if (cp >= 0xD800 && cp <= 0xDFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        AppendUtf8(out, 0xFFFD);
    }
}

char32_t NextUtf8(std::string_view text, std::size_t& pos)
{
    char32_t cp;
    std::size_t len = SequenceLength(text, pos, cp);
    if (len == 0) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}

}  // namespace tabulor
