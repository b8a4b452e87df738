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

}  // namespace tabulor
