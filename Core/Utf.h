#pragma once
// Conversions between the workbook code's UTF-16 text and UTF-8 (messages, file names,
// text that comes from or goes to the platform layer).
#include <string>
#include <string_view>

namespace tabulor {

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);
// The same appended to `out`, for callers that convert text after text into one buffer.
void AppendUtf16AsUtf8(std::u16string_view s, std::string& out);
// Malformed sequences become U+FFFD, one per offending byte.
std::u16string Utf8ToUtf16(std::string_view s);
// The length in bytes of the well-formed UTF-8 sequence at `i` (1 for an ASCII byte), 0 when
// the bytes there are none: a stray or cut sequence, an overlong form, a surrogate, a code
// point above U+10FFFF. `i` is within `s`.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);
// ASCII-only text to UTF-16, for literals in code.
std::u16string AsciiToUtf16(std::string_view s);

}  // namespace tabulor
