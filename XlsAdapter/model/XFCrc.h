#pragma once

#include <cstdint>
#include <span>

namespace tabulor {

// Folds bytes into the XF check sum that an XFCRC record states for the XF records before it:
// a 16-bit CRC with polynomial 0xAF, table driven, as the spreadsheet application computes it
// when it writes the record.
void UpdateXFCrc(std::span<const std::uint8_t> bytes, std::uint32_t& crc);

}  // namespace tabulor
