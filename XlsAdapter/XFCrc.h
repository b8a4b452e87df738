#pragma once

#include <cstdint>
#include <span>

namespace tabulor {

// Folds bytes into the XF check sum that an XFCRC record states for the XF records before it
// (the CRC of the published MS-OSHARED specification, polynomial 0xAF in a 16-bit table).
void UpdateXFCrc(std::span<const std::uint8_t> bytes, std::uint32_t& crc);

}  // namespace tabulor
