/*
 * Builds a single-quoted copy of input text for messages. Printable ASCII and valid UTF-8 pass
 * through, NUL, tab, CR and LF get short escapes, and other control bytes and bad or C1 sequences
 * get one \xNN escape per byte.
 */
#include "conversion/QuotedInput.h"

#include "Core/Utf.h"

namespace tabulor {

namespace {

void AppendHexEscape(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

}  // namespace

std::string QuoteInput(std::string_view text, std::size_t maxChars)
{
    std::string out = "'";
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // The test comes before each character, so a text of exactly maxChars characters gets no
        // "..."; an escape or a multi-byte character counts as one.
        if (chars == maxChars) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        ++chars;
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        switch (c) {
        case 0: out += "\\0"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        default: break;
        }
        // Control bytes below 0x80 and DEL (0x7F) get length 0 here, and so does a byte that the
        // call finds to start no sequence.
        const std::size_t n = c >= 0x80 ? Utf8SequenceLength(text, i) : 0;
        // C1 control characters (U+0080 to U+009F) act on a terminal like the C0 ones.
        if (n == 0 || (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
            // C2 85, for example, becomes \xC2\x85.
            for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k)
                AppendHexEscape(out, static_cast<unsigned char>(text[i + k]));
            i += n == 0 ? 1 : n;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    out += "'";
    return out;
}

}  // namespace tabulor
