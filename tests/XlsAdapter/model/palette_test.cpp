/*
 * Tests the PALETTE record model: a short palette is completed to 56 entries from the default,
 * entries read back as ARGB, as raw stored values and as L*a*b*, writes raise a palette version
 * counter, out-of-range positions raise reader errors, and fixture palettes match xlrd. Positions
 * here are zero-based; xlrd numbers the same entries from 8.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/Palette.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;

TEST(Palette, ShortPaletteIsCompletedFromTheDefault) {
  // A count of 16, then 16 four-byte entries with red 0x12, green 0x34 and blue equal to the
  // position.
  TRecordBytes body = Bytes({16, 0});
  for (int i = 0; i < 16; ++i)
    for (int b : {0x12, 0x34, i, 0}) body.push_back(static_cast<std::uint8_t>(b));
  TPaletteRecord palette(kPaletteRecordId, body);
  // Completed to 56 entries: 2 count bytes plus 56 * 4 = 226, and the count word now reads 56.
  EXPECT_EQ(palette.DataSize(), 226);
  EXPECT_EQ(palette.GetWord(0), 56);
  EXPECT_EQ(palette.GetColor(0).ToArgb(), 0xFF123400u);
  EXPECT_EQ(palette.GetColor(15).ToArgb(), 0xFF12340Fu);
  EXPECT_EQ(palette.GetColor(16).ToArgb(), 0xFF9999FFu) << "position 17 of the default palette";
  EXPECT_EQ(palette.GetColor(55).ToArgb(), 0xFF333333u);
  EXPECT_EQ(palette.GetColorValue(0), 0x00003412u);  // red, green, blue, reserved as stored
  // One differing entry makes the palette non-default; an empty body is completed entirely from
  // the default.
  EXPECT_FALSE(palette.IsDefault());
  TPaletteRecord empty(kPaletteRecordId, {});
  EXPECT_TRUE(empty.IsDefault());
  EXPECT_TRUE(TPaletteRecord::Default().IsDefault());
}

TEST(Palette, EntriesAndErrors) {
  TRecordBytes body = TPaletteRecord::Default().Data;
  // Bytes 2 to 4 are red, green and blue of entry 0, right after the count word.
  body[2] = 0x12;
  body[3] = 0x34;
  body[4] = 0x56;
  TPaletteRecord palette(kPaletteRecordId, body);
  EXPECT_EQ(palette.GetColor(0).ToArgb(), 0xFF123456u);
  EXPECT_TRUE(palette.ContainsColor(TUIColor::FromRgb(0x12, 0x34, 0x56)));
  EXPECT_FALSE(palette.ContainsColor(TUIColor::FromRgb(0, 0, 0)));
  // Valid positions are 0 to 55; reading outside them gives reader error 31, while SetColor
  // outside them gives error 1.
  EXPECT_EQ(testing::ReaderErrorOf([&] { palette.GetColor(56); }), 31);
  EXPECT_EQ(testing::ReaderErrorOf([&] { palette.GetColorValue(-1); }), 31);
  EXPECT_EQ(testing::ReaderErrorOf([&] { palette.SetColor(56, TUIColor::FromRgb(1, 2, 3)); }), 1);
  std::int32_t version = PaletteVersion();
  palette.SetColor(1, TUIColor::FromRgb(1, 2, 3));
  // Each SetColor raises the value PaletteVersion returns by one.
  EXPECT_EQ(PaletteVersion(), version + 1);
  EXPECT_EQ(palette.GetColor(1).ToArgb(), 0xFF010203u);
  // Entry 1 starts at byte 2 + 4 = 6, which now holds red 1.
  EXPECT_EQ(palette.Data[6], 1);
  // White, entry 1 of the default, is gone once that entry is overwritten.
  EXPECT_FALSE(palette.ContainsColor(TUIColor::FromRgb(255, 255, 255)));
  // Two entries of one colour: changing one keeps the colour a member.
  palette.SetColor(2, TUIColor::FromRgb(1, 2, 3));
  palette.SetColor(1, TUIColor::FromRgb(9, 9, 9));
  EXPECT_TRUE(palette.ContainsColor(TUIColor::FromRgb(1, 2, 3)));
}

// L*a*b* values of the sRGB colours under D65 as the published colour calculators give them
// (Lindbloom's sRGB matrix and the CIE constants).
TEST(Palette, LabColorsOfEntries) {
  TRecordBytes body = TPaletteRecord::Default().Data;
  TPaletteRecord palette(kPaletteRecordId, body);
  struct Case {
    int Position;
    double L, A, B;
  } cases[] = {
      {0, 0.0, 0.0, 0.0},             // black
      {1, 100.0, 0.0, 0.0},           // white
      {2, 53.2408, 80.0925, 67.2032},  // red
      {4, 32.2970, 79.1875, -107.8602},  // blue
      {15, 53.5850, 0.0, 0.0},          // 808080
  };
  for (const Case& c : cases) {
    const TLabColor lab = palette.GetLabColor(c.Position);
    EXPECT_NEAR(lab.L, c.L, 0.02) << c.Position;
    EXPECT_NEAR(lab.A, c.A, 0.02) << c.Position;
    EXPECT_NEAR(lab.B, c.B, 0.02) << c.Position;
  }
  // The L*a*b* value follows the entry's current colour, not the default's.
  palette.SetColor(1, TUIColor::FromRgb(255, 0, 0));
  EXPECT_NEAR(palette.GetLabColor(1).A, 80.0925, 0.02) << "a set entry has its new L*a*b* value";
  EXPECT_EQ(testing::ReaderErrorOf([&] { palette.GetLabColor(56); }), 31);
  EXPECT_EQ(testing::ReaderErrorOf([&] { palette.GetLabColor(-1); }), 31);
}

// The palette of each fixture (its PALETTE record, else the default) as xlrd reads it.
TEST(Palette, RealFilesAgreeWithXlrd) {
  for (const char* name : {"lo_records", "gnumeric_records", "xf_class", "formula_test_sjmachin"}) {
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    std::unique_ptr<TPaletteRecord> palette;
    for (auto& rec : records)
      if (rec->Id == kPaletteRecordId) palette = std::make_unique<TPaletteRecord>(rec->Id, rec->Data);
    // Without a PALETTE record the default applies; with several, the last one walked wins.
    const TPaletteRecord& used = palette ? *palette : TPaletteRecord::Default();
    auto expected = testing::ReadExpected(testing::RecordsFixture(std::string(name) + ".expected.tsv")).Of("palette");
    ASSERT_EQ(expected.size(), 56u) << name;
    for (const auto& row : expected) {
      int index = std::stoi(row[0]);
      // Index - 8 turns xlrd's number into a position; alpha is masked off because the expectation
      // is plain RGB hex.
      EXPECT_EQ(used.GetColor(index - 8).ToArgb() & 0xFFFFFFu, std::stoul(row[1], nullptr, 16)) << name << " " << index;
    }
  }
}

}  // namespace
}  // namespace tabulor
