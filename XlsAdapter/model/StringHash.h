#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tabulor {

// Bob Jenkins' lookup3 "hashlittle" in a variant of our own: the three state words start at
// 0xDEADBEEF + 4 * length + initval (the length shifted by two bits, not added as it is). The
// hashes of texts kept in string tables and sheet-name lists are this variant's; a different
// one would compute other values for the same texts.
std::uint32_t HashLittle(std::span<const std::uint8_t> data, std::uint32_t initval = 0);

// The hash of a text: HashLittle over its UTF-16LE bytes with initial value 0; 0 for an empty text.
std::int32_t TextHash(std::u16string_view text);

// TextHash of the text with the ASCII letters a-z folded to A-Z (sheet names).
std::int32_t TextHashAsciiUpper(std::u16string_view text);

// Mixes a value into a hash seed (for hashing records by several fields).
inline std::size_t HashCombine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

}  // namespace tabulor
