/*
 * Builds a 256-entry lookup table once, at static initialisation, and folds each byte into a
 * running value that the caller holds, so the XF bodies can be fed in one call or in several.
 */
#include "XlsAdapter/model/XFCrc.h"

#include <array>

namespace tabulor {
namespace {

std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i << 24;
    for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) ? ((value << 1) ^ 0xAFu) : (value << 1);
    table[i] = value & 0xFFFFu;
  }
  return table;
}

const std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

void UpdateXFCrc(std::span<const std::uint8_t> bytes, std::uint32_t& crc) {
  for (std::uint8_t b : bytes) crc = (crc << 8) ^ kTable[((crc >> 24) ^ b) & 0xFFu];
}

}  // namespace tabulor
