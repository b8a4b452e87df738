#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tabulor {

// Decodes 8-bit (or double-byte) text of a Windows code page, as BIFF5/7 workbooks store it, into
// UTF-16 for the workbook code. A byte the code page leaves undefined becomes the character of the
// same number (U+0080..U+00FF), as Windows does; decoding never fails. An unknown code page is read
// as Windows-1252.
std::u16string DecodeCodePage(std::int32_t codePage, std::span<const std::uint8_t> bytes);

// The bytes that `chars` characters take from the start of `bytes`: one each, and two for a lead
// byte with its trail byte in the double-byte code pages (932, 936, 949, 950), whose workbooks
// count the characters of a string, not its bytes. Where `bytes` ends first, each character still
// missing counts one byte more (a lead byte at the end: two), so that a result above
// bytes.size() says by how much the text runs past them.
std::size_t CodePageTextBytes(std::int32_t codePage, std::span<const std::uint8_t> bytes, std::size_t chars);

}  // namespace tabulor
