#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/CodePages.h"

namespace tabulor {
namespace {

std::u16string Decode(int cp, std::vector<std::uint8_t> bytes) { return DecodeCodePage(cp, bytes); }

// Expected texts from Python's codecs (cp1250, cp1253, cp932, cp1252, mac_roman).
TEST(CodePages, DecodesWindowsCodePages) {
  EXPECT_EQ(Decode(1250, {0x8A, 0xB9, 0xE8}), u"\u0160\u0105\u010d");
  EXPECT_EQ(Decode(1253, {0xC1, 0xE2}), u"\u0391\u03b2");
  EXPECT_EQ(Decode(932, {0x82, 0xA0, 'A', 0x93, 0xFA}), u"\u3042A\u65e5");
  EXPECT_EQ(Decode(1252, {0x80, 0x9F}), u"\u20ac\u0178");
  EXPECT_EQ(Decode(32768, {0x8A}), u"\u00e4");
  EXPECT_EQ(Decode(1251, {}), u"");
}

TEST(CodePages, UndefinedBytesKeepTheirOwnNumber) {
  // 0x81 is undefined in Windows-1252 and 0xAA in Windows-1253: never an error.
  EXPECT_EQ(Decode(1252, {'a', 0x81, 'b', 0x8D, 0x8F, 0x90, 0x9D}), u"a\u0081b\u008d\u008f\u0090\u009d");
  EXPECT_EQ(Decode(1253, {0xAA, 0xC1}), u"\u00aa\u0391");
  // A double-byte lead without its trail byte at the end of the text.
  EXPECT_EQ(Decode(932, {'x', 0x82}), u"x\u0082");
}

// The numbers CODEPAGE records of old writers carry for Mac Roman, "ANSI Latin I", ASCII and UTF-16.
TEST(CodePages, NumbersOfOldWriters) {
  EXPECT_EQ(Decode(32768, {'M', 0x8E}), u"M\u00e9");
  EXPECT_EQ(Decode(32769, {0x80, 0xE9}), u"\u20ac\u00e9");
  EXPECT_EQ(Decode(367, {'A', 'z', 0x80}), u"Az\u0080");
  EXPECT_EQ(Decode(1200, {'A', 0, 0x14, 0x04}), u"A\u0414");
}

// Strings of the double-byte code pages count characters: the bytes they take follow the lead
// bytes; a text that ends early says by how much.
TEST(CodePages, BytesOfCharacters) {
  const struct {
    int codePage;
    std::vector<std::uint8_t> bytes;
    std::size_t chars, taken;
  } cases[] = {
      {932, {0x8A, 0xBF, 0x8E, 0x9A, 'w'}, 3, 5},
      {932, {0x81, 0x40, 0x9F, 0x40, 0xA0, 0xDF, 0xE0, 0x40, 0xFC, 0x40, 0xFD}, 6, 10},
      {936, {0x81, 0x40, 0xFE, 0xFE, 0x80}, 3, 5},
      {949, {0xB0, 0xA1, 'a'}, 2, 3},
      {950, {0xA4, 0x40, 0xFF}, 2, 3},
      {1252, {0x8A, 0xBF, 0x8E}, 3, 3},
      {10000, {0x8A, 0xBF}, 2, 2},
      {932, {'a', 0x82}, 2, 3},
      {932, {'a', 'b'}, 5, 5},
      {932, {0x8A, 0xBF}, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CodePageTextBytes(c.codePage, c.bytes, c.chars), c.taken) << c.codePage << " " << c.chars;
}

// Code page 1258 holds a letter back in case a combining mark follows: the last one must arrive.
TEST(CodePages, Vietnamese1258KeepsTheLastLetter) {
  EXPECT_EQ(Decode(1258, {'I', 'm', 'p', 'l', 'i', 'e', 'd'}), u"Implied");
  EXPECT_EQ(Decode(1258, {'a', 0xD0, 'b'}), u"a\u0110b");
}

TEST(CodePages, UnknownCodePageReadsAsWindows1252) {
  EXPECT_EQ(Decode(12345, {'o', 0x80}), u"o\u20ac");
}

}  // namespace
}  // namespace tabulor
