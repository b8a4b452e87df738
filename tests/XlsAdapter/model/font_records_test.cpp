/*
 * Tests TFontRecord decoding of BIFF8 and BIFF5/7 FONT bodies into size, style flags, colour,
 * underline, family, character set and name. It also tests TFontRecordList, which numbers its
 * records while skipping number 4. In that list, lookups out of range fall back to font 0, AddFont
 * reuses an equal font's number or appends, and SetFont, SetColor and TakeFontsFrom change
 * entries. Real FONT records are checked against expected fixture data.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;

// A BIFF8 FONT body with the given fields and an 8-bit name.
TRecordBytes FontBody(int height, int options, int color, int weight, int escapement, int underline,
                      const std::string& name) {
  // The height, option, colour, weight and escapement fields are 16-bit little-endian. They are
  // followed by the underline byte, family 2, character set 1 and a zero byte, then a 1-byte name
  // length and a 0x00 option byte for an 8-bit name.
  TRecordBytes b = Bytes({height & 0xFF, height >> 8, options & 0xFF, options >> 8, color & 0xFF, color >> 8,
                          weight & 0xFF, weight >> 8, escapement & 0xFF, escapement >> 8, underline, 2, 1, 0,
                          static_cast<int>(name.size()), 0});
  b.insert(b.end(), name.begin(), name.end());
  return b;
}

// Starts from the default font, so two results differ only in name and size.
TVrzFont Named(const std::u16string& name, int size = 200) {
  TVrzFont f = TVrzFont::Default();
  f.Name = name;
  f.Size = size;
  return f;
}

TEST(FontRecords, DecodesTheBiff8Body) {
  // Option bit 0x0002 gives italic and weight 700 gives bold. Colour index 10 reads back as 3,
  // matching the 8-and-above rule of minus 7 used in the fixture test.
  TFontRecord boldItalic(kFontRecordId, 0, FontBody(240, 0x0002, 10, 700, 0, 0, "Arial"));
  EXPECT_EQ(boldItalic.Style, TVrzFontStyle::Bold | TVrzFontStyle::Italic);
  EXPECT_EQ(boldItalic.Size, 240);
  EXPECT_EQ(boldItalic.Name, u"Arial");
  EXPECT_EQ(boldItalic.Color.GetIndex(), 3);
  EXPECT_EQ(boldItalic.Family, 2);
  EXPECT_EQ(boldItalic.CharSet, 1);
  // Options 0x0003 set italic and the low bit kept as ReservedBit. Colour 0x7FFF reads as
  // automatic, escapement 2 as subscript, and underline 0x21 as single accounting.
  TFontRecord heavy(kFontRecordId, 0, FontBody(200, 0x0003, 0x7FFF, 800, 2, 0x21, "X"));
  EXPECT_EQ(heavy.Style, TVrzFontStyle::Italic | TVrzFontStyle::Subscript) << "weight 800 is not bold";
  EXPECT_TRUE(heavy.ReservedBit);
  EXPECT_EQ(heavy.Underline, TVrzUnderline::SingleAccounting);
  EXPECT_TRUE(heavy.Color.IsAutomatic());
  // Options 0x00F8 set five more style bits, escapement 1 adds superscript, and an unknown
  // underline code 0x05 becomes None.
  TFontRecord other(kFontRecordId, 0, FontBody(200, 0x00F8, 8, 400, 1, 0x05, "Y"));
  EXPECT_EQ(other.Style, TVrzFontStyle::StrikeOut | TVrzFontStyle::Outline | TVrzFontStyle::Shadow |
                             TVrzFontStyle::Condense | TVrzFontStyle::Extend | TVrzFontStyle::Superscript);
  EXPECT_EQ(other.Underline, TVrzUnderline::None);
  TRecordBytes cut = FontBody(200, 0, 8, 400, 0, 0, "");
  // Cutting the body to 13 bytes removes part of the fixed fields, which raises a range error.
  cut.resize(13);
  EXPECT_TRUE(testing::RaisesRangeError([&] { TFontRecord(kFontRecordId, 0, cut); }));
  // BIFF5/7: the name is 8-bit text of the workbook's code page.
  TRecordBytes biff5 = FontBody(200, 0, 8, 400, 0, 0, "");
  // Cutting to 14 bytes drops the BIFF8 length and option bytes. The name is then a length byte of
  // 3 followed by three bytes decoded through code page 1251.
  biff5.resize(14);
  for (int b : {3, 0xD2, 0xE5, 0xF1}) biff5.push_back(static_cast<std::uint8_t>(b));
  EXPECT_EQ(TFontRecord(kFontRecordId, 1251, biff5).Name, u"\u0422\u0435\u0441");
}

TEST(FontRecords, NumbersSkipFour) {
  TFontRecordList list;
  // The six records get numbers 0, 1, 2, 3, 5 and 6, so number 5 is the fifth record (size 104).
  // Numbers 4, 9 and -1 fall back to font 0 (size 100).
  for (int i = 0; i < 6; ++i) list.AddFontRecord(TFontRecord::CreateFromFont(Named(u"F", 100 + i)));
  EXPECT_EQ(list.GetFont(5).Size, 104);
  EXPECT_EQ(list.GetFont(4).Size, 100);
  EXPECT_EQ(list.GetFont(9).Size, 100);
  EXPECT_EQ(list.GetFont(3).Size, 103);
  EXPECT_EQ(list.GetFont(-1).Size, 100);
  // An equal font returns its existing number 5, while a new font takes number 7 and Count becomes
  // 7 records.
  EXPECT_EQ(list.AddFont(Named(u"F", 104)), 5);
  EXPECT_EQ(list.AddFont(Named(u"New")), 7);
  EXPECT_EQ(list.Count(), 7);
  EXPECT_EQ(list.AddFont(Named(u"new")), 8) << "names compare case-sensitively";
  // Number 4 has no record, so SetFont on it changes nothing.
  list.SetFont(4, Named(u"ignored"));
  EXPECT_EQ(list.GetFont(0).Size, 100);
  list.SetFont(6, Named(u"Set", 300));
  EXPECT_EQ(list.GetFont(6).Size, 300);
}

TEST(FontRecords, DefaultFontIsNotShared) {
  TFontRecordList list;
  // A record made with false is never matched by AddFont. An equal default font is therefore added
  // as number 1, and a later add matches that new record.
  list.AddFontRecord(TFontRecord::CreateFromFontEx(TVrzFont::Default(), false));
  EXPECT_EQ(list.AddFont(TVrzFont::Default()), 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.AddFont(TVrzFont::Default()), 1);
}

TEST(FontRecords, ColourChangesAreSeenByTheLookup) {
  TFontRecordList list;
  list.AddFont(Named(u"A"));
  list.AddFont(Named(u"B"));
  TVrzFont red = Named(u"A");
  red.Color = TExcelColor::FromArgb(0xFFFF0000);
  // SetColor is given the list so that the list's lookup sees the new colour: red "A" then matches
  // number 0, while a plain "A" is new and becomes number 2.
  list.GetFontRecord(0)->SetColor(list, red.Color);
  EXPECT_EQ(list.AddFont(red), 0);
  EXPECT_EQ(list.AddFont(Named(u"A")), 2);
}

TEST(FontRecords, TakeFontsFrom) {
  TFontRecordList target;
  target.AddFont(Named(u"T0"));
  target.AddFont(Named(u"T1"));
  TFontRecordList source;
  source.AddFont(Named(u"S0"));
  source.AddFont(Named(u"S1"));
  // The source ends empty, and the target holds the source's first font, its own second font and
  // then the source's second font.
  target.TakeFontsFrom(source);
  EXPECT_EQ(source.Count(), 0);
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(target.GetFont(0).Name, u"S0");
  EXPECT_EQ(target.GetFont(1).Name, u"T1");
  EXPECT_EQ(target.GetFont(2).Name, u"S1");
}

// Every FONT record of the fixtures decodes as xlrd decodes it (xlrd numbers fonts the same way,
// with a placeholder at 4).
TEST(FontRecords, RealFilesAgreeWithXlrd) {
  // FONT records are added in file order with code page 0, so the list numbers match the fixture's
  // numbering with its gap at 4.
  for (const char* name : {"lo_records", "gnumeric_records", "xf_class", "formula_test_sjmachin"}) {
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    TFontRecordList list;
    for (auto& rec : records)
      if (rec->Id == kFontRecordId) list.AddFontRecord(std::make_unique<TFontRecord>(rec->Id, 0, rec->Data));
    auto expected = testing::ReadExpected(testing::RecordsFixture(std::string(name) + ".expected.tsv")).Of("font");
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size())) << name;
    for (const auto& row : expected) {
      int number = std::stoi(row[0]);
      const TFontRecord& f = *list.GetFontRecord(number);
      SCOPED_TRACE(std::string(name) + " font " + row[0]);
      EXPECT_EQ(f.Size, std::stoi(row[1]));
      EXPECT_EQ((f.Style & TVrzFontStyle::Italic) != 0, row[2] == "1");
      EXPECT_EQ((f.Style & TVrzFontStyle::StrikeOut) != 0, row[3] == "1");
      EXPECT_EQ((f.Style & TVrzFontStyle::Outline) != 0, row[4] == "1");
      EXPECT_EQ((f.Style & TVrzFontStyle::Shadow) != 0, row[5] == "1");
      int colour = std::stoi(row[6]);
      // Expected indices of 64 and above mean automatic. Below 8 they are shifted up by 1 and from
      // 8 down by 7, so 10 gives 3 and 2 gives 3.
      if (colour >= 64) EXPECT_TRUE(f.Color.IsAutomatic());
      else EXPECT_EQ(f.Color.GetIndex(), colour >= 8 ? colour - 7 : colour + 1);
      // Only a weight of exactly 700 counts as bold.
      EXPECT_EQ((f.Style & TVrzFontStyle::Bold) != 0, row[7] == "700");
      int escapement = std::stoi(row[8]);
      EXPECT_EQ((f.Style & TVrzFontStyle::Superscript) != 0, escapement == 1);
      EXPECT_EQ((f.Style & TVrzFontStyle::Subscript) != 0, escapement == 2);
      const int underline = std::stoi(row[9]);
      const TVrzUnderline expectedUnderline = underline == 1 ? TVrzUnderline::Single
                                              : underline == 2 ? TVrzUnderline::Double
                                              : underline == 0x21 ? TVrzUnderline::SingleAccounting
                                              : underline == 0x22 ? TVrzUnderline::DoubleAccounting
                                                                  : TVrzUnderline::None;
      EXPECT_EQ(f.Underline, expectedUnderline);
      EXPECT_EQ(f.Family, std::stoi(row[10]));
      EXPECT_EQ(f.CharSet, std::stoi(row[11]));
      EXPECT_EQ(f.Name, testing::Utf8HexToU16(row[12]));
    }
  }
}

}  // namespace
}  // namespace tabulor
