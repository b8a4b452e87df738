/*
 * Hashes bytes to 32 bits by mixing them into three state words in 12-byte blocks, then running a
 * final mix over the last block, zero padded. The text hashes turn each UTF-16 code unit into two
 * little-endian bytes and hash those, after optionally upper-casing the ASCII letters so that
 * names differing only in their case hash alike.
 */
#include "XlsAdapter/model/StringHash.h"

#include <vector>

namespace tabulor {
namespace {

// Rotates left; every call here passes k between 4 and 25, so neither shift reaches 32.
constexpr std::uint32_t Rot(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

void Mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
  a -= c; a ^= Rot(c, 4);  c += b;
  b -= a; b ^= Rot(a, 6);  a += c;
  c -= b; c ^= Rot(b, 8);  b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4);  b += a;
}

void Final(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
  c ^= b; c -= Rot(b, 14);
  a ^= c; a -= Rot(c, 11);
  b ^= a; b -= Rot(a, 25);
  c ^= b; c -= Rot(b, 16);
  a ^= c; a -= Rot(c, 4);
  b ^= a; b -= Rot(a, 14);
  c ^= b; c -= Rot(b, 24);
}

// Assembles up to four bytes little-endian whatever the host's byte order; the bytes past n stay
// zero, which pads the last block. For example {0x01, 0x02} with n 2 gives 0x0201.
std::uint32_t Word(const std::uint8_t* k, std::size_t n) {
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < n && i < 4; ++i) w |= static_cast<std::uint32_t>(k[i]) << (8 * i);
  return w;
}

std::int32_t HashUtf16(std::u16string_view text, bool foldAscii) {
  if (text.empty()) return 0;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t ch : text) {
    // Only a-z moves, by 32 to A-Z; every other code unit, non-ASCII ones included, is left as it
    // is.
    if (foldAscii && ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
    bytes.push_back(static_cast<std::uint8_t>(ch & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(ch >> 8));
  }
  // The unsigned result is reinterpreted as signed.
  return static_cast<std::int32_t>(HashLittle(bytes, 0));
}

}  // namespace

std::uint32_t HashLittle(std::span<const std::uint8_t> data, std::uint32_t initval) {
  std::size_t length = data.size();
  std::uint32_t a = 0xDEADBEEFu + static_cast<std::uint32_t>(length << 2) + initval;
  std::uint32_t b = a;
  std::uint32_t c = a;
  const std::uint8_t* k = data.data();
  // The test is strictly greater than 12, so a last block of exactly 12 bytes goes through Final
  // and not Mix. For example, 24 bytes take one Mix and leave 12 for the tail.
  while (length > 12) {
    a += Word(k, 4);
    b += Word(k + 4, 4);
    c += Word(k + 8, 4);
    Mix(a, b, c);
    length -= 12;
    k += 12;
  }
  // Only empty input gets here, and its c is returned without the final mix.
  if (length == 0) return c;
  // The last 1 to 12 bytes, zero padded.
  a += Word(k, length);
  // For length 6, a takes bytes 0 to 3 and b takes bytes 4 and 5; c gets nothing.
  if (length > 4) b += Word(k + 4, length - 4);
  if (length > 8) c += Word(k + 8, length - 8);
  Final(a, b, c);
  return c;
}

std::int32_t TextHash(std::u16string_view text) { return HashUtf16(text, false); }

std::int32_t TextHashAsciiUpper(std::u16string_view text) { return HashUtf16(text, true); }

}  // namespace tabulor
