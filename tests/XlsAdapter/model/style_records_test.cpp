/*
 * Checks STYLE records and the style list. It covers how a body decodes into a name, built-in id
 * and level, how names map back to built-in ids, how the list looks styles up by XF and by name,
 * how STYLEEX records add to matching styles, and what formats built-in styles have. The real-file
 * test reads XF and STYLE records in stream order up to 0x000A and compares them with rows from a
 * TSV file.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/XFRecords.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::CoreErrorOf;

TEST(StyleRecords, BuiltInNames) {
  // Level 2 is named RowLevel_3, since the name counts levels from 1 and the Level field counts
  // from 0.
  TStyleRecord rowLevel(0, nullptr, Bytes({0x00, 0x80, 1, 2}));
  EXPECT_EQ(rowLevel.Name, u"RowLevel_3");
  EXPECT_EQ(rowLevel.BuiltInId, 1);
  EXPECT_EQ(rowLevel.Level, 2);
  EXPECT_EQ(TStyleRecord(0, nullptr, Bytes({0x00, 0x80, 60, 0})).Name, u"INTERNAL__60");
  EXPECT_EQ(TStyleRecord(0, nullptr, Bytes({0x10, 0x80, 3, 0xFF})).Name, u"Comma");
  TStyleRecord user(0, nullptr, Bytes({0x15, 0x00, 4, 0, 0x00, 'M', 'i', 'n', 'e'}));
  EXPECT_EQ(user.Name, u"Mine");
  EXPECT_EQ(user.XF, 0x15);
  EXPECT_EQ(user.BuiltInId, -1);
  EXPECT_EQ(user.Level, -1);
  // With code page 1251 the single bytes 0xC0 and 0xC1 decode to Cyrillic A and Be.
  TStyleRecord biff5(1251, nullptr, Bytes({0x15, 0x00, 2, 0xC0, 0xC1}));
  EXPECT_EQ(biff5.Name, u"\u0410\u0411");
  // A one-byte body cannot hold the XF word, so construction raises a range error.
  EXPECT_TRUE(testing::RaisesRangeError([] { TStyleRecord(0, nullptr, Bytes({0x00})); }));
}

TEST(StyleRecords, BuiltInIdFromName) {
  // Names match regardless of case and surrounding spaces. Outline names take levels 1 to 7 and
  // store them from 0, so ColLevel_7 gives level 6, while ColLevel_0 and RowLevel_10 give no id.
  struct Case {
    std::u16string name;
    int id, level;
  } cases[] = {{u" heading 1 ", 16, 0}, {u"ColLevel_7", 2, 6}, {u"rowlevel_1", 1, 0}, {u"ColLevel_0", -1, 0},
               {u"RowLevel_10", -1, 0}, {u"", 0, 0},           {u"   ", -1, 0},       {u"NORMAL", 0, 0},
               {u"Explanatory Text", 53, 0}, {u"Custom", -1, 0}};
  for (const auto& c : cases) {
    // Starting at -9 shows that the level is written whenever an id is found.
    int level = -9;
    EXPECT_EQ(BuiltInStyleIdFromName(c.name, level), c.id);
    if (c.id >= 0) {
        EXPECT_EQ(level, c.level);
    }
  }
  EXPECT_EQ(BuiltInStyleCategory(23), 2);
  EXPECT_EQ(BuiltInStyleCategory(60), 0);
}

TEST(StyleRecords, ListNamesAndOutlineStyles) {
  TStyleRecordList list;
  list.Add(TStyleRecord::Make(u"Normal", 0, 0, 0));
  list.Add(TStyleRecord::Make(u"Mine", 7, -1, 0));
  EXPECT_EQ(list.GetStyleName(0), u"Normal");
  EXPECT_EQ(list.GetStyleName(7), u"Mine");
  // GetStyleName looks up by XF and gives an empty name when no style uses that XF. GetStyleXF
  // matches names regardless of case and gives -1 when none matches.
  EXPECT_EQ(list.GetStyleName(9), u"");
  EXPECT_EQ(list.GetStyleXF(u"mine"), 7);
  EXPECT_EQ(list.GetStyleXF(u"none"), -1);
  // GetStyleNameByIndex goes by position, and position 2 of a two-entry list is refused with core
  // error 143.
  EXPECT_EQ(CoreErrorOf([&] { list.GetStyleNameByIndex(2); }), 143);
  // Appends fourteen styles, RowLevel and ColLevel alternating for levels 1 to 7, on XFs 1 to 14
  // and marked not saved. The second call below adds none.
  list.AddOutlineStyles();
  ASSERT_EQ(list.Count(), 16);
  EXPECT_EQ(list[2]->Name, u"RowLevel_1");
  EXPECT_EQ(list[2]->XF, 1);
  EXPECT_EQ(list[3]->Name, u"ColLevel_1");
  EXPECT_EQ(list[15]->Name, u"ColLevel_7");
  EXPECT_EQ(list[15]->XF, 14);
  EXPECT_TRUE(list[15]->NotSaved);
  list.AddOutlineStyles();
  EXPECT_EQ(list.Count(), 16);
  // SetStyle changes the XF of a style found by name regardless of case. A built-in name not yet
  // present is added with its built-in id.
  list.SetStyle(u"mine", 9);
  EXPECT_EQ(list.GetStyleXF(u"Mine"), 9);
  list.SetStyle(u"Heading 1", 11);
  EXPECT_EQ(list.GetStyleXF(u"HEADING 1"), 11);
  EXPECT_EQ(list.Find(u"heading 1")->BuiltInId, 16);
  // An empty name is refused with 141 and a 256-character name with 142.
  EXPECT_EQ(CoreErrorOf([&] { list.SetStyle(u"", 1); }), 141);
  EXPECT_EQ(CoreErrorOf([&] { list.SetStyle(std::u16string(256, u'n'), 1); }), 142);
}

// Builds a STYLEEX body: 12 zero bytes, then the flags, category and built-in id, a zero byte, the
// name length as a little-endian word, the name in UTF-16LE, and the raw property bytes. The
// length is written in one byte, so names must stay under 256 characters.
TRecordBytes StyleEx(int flags, int category, int builtIn, const std::u16string& name, std::initializer_list<int> props) {
  TRecordBytes b(12, 0);
  for (int v : {flags, category, builtIn, 0, static_cast<int>(name.size()), 0}) b.push_back(static_cast<std::uint8_t>(v));
  for (char16_t ch : name) {
    b.push_back(static_cast<std::uint8_t>(ch & 0xFF));
    b.push_back(static_cast<std::uint8_t>(ch >> 8));
  }
  for (int v : props) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

TEST(StyleRecords, StyleExAppliesToExactNamesOnly) {
  TStyleRecordList list;
  list.Add(TStyleRecord::Make(u"Normal", 0, 0, 0));
  list.Add(TStyleRecord::Make(u"Mine", 3, -1, 0));
  // Only an exact name reaches a style, so normal leaves Normal visible.
  list.ApplyStyleEx(TStyleExRecord(kStyleExRecordId, StyleEx(0x02, 4, 0, u"normal", {1, 2})));
  EXPECT_FALSE(list.Find(u"Normal")->Hidden);
  list.ApplyStyleEx(TStyleExRecord(kStyleExRecordId, StyleEx(0x06, 4, 0, u"Mine", {1, 2, 3})));
  const TStyleRecord& mine = *list.Find(u"Mine");
  EXPECT_TRUE(mine.Hidden);
  EXPECT_TRUE(mine.CustomBuiltIn);
  EXPECT_EQ(mine.Category, 4);
  ASSERT_TRUE(mine.XFProps.has_value());
  EXPECT_EQ(*mine.XFProps, Bytes({1, 2, 3}));
  // A record with an empty name and no properties still reaches Normal: it sets the category and
  // leaves XFProps empty.
  list.ApplyStyleEx(TStyleExRecord(kStyleExRecordId, StyleEx(0x01, 1, 0, u"", {})));
  EXPECT_EQ(list.Find(u"Normal")->Category, 1);
  EXPECT_FALSE(list.Find(u"Normal")->XFProps.has_value());
}

TEST(StyleRecords, BuiltInFormats) {
  TVrzFormat standard = TVrzFormat::CreateStandard();
  TVrzFormat percent = GetBuiltInStyleFormat(5);
  EXPECT_TRUE(percent.IsStyle);
  EXPECT_EQ(percent.Font, standard.Font);
  EXPECT_EQ(percent.Format, standard.Format);
  TVrzFormat check = GetBuiltInStyleFormat(23);
  EXPECT_TRUE(check.Font.Style & TVrzFontStyle::Bold);
  EXPECT_EQ(check.Font.Color, TExcelColor::FromTheme(0));
  EXPECT_EQ(check.FillPattern.Pattern, kPatternSolid);
  EXPECT_EQ(check.FillPattern.FgColor, TExcelColor::FromRgbTint(165, 165, 165, 0));
  EXPECT_EQ(check.Borders.Left.Style, 6);
  EXPECT_EQ(check.Borders.Bottom.Color, TExcelColor::FromRgbTint(63, 63, 63, 0));
  EXPECT_EQ(GetBuiltInStyleFormat(47).FillPattern.FgColor, TExcelColor::FromThemeTint(8, 0.599993896298105));
  EXPECT_EQ(GetBuiltInStyleFormat(48).FillPattern.FgColor, TExcelColor::FromThemeTint(8, 0.399975585192419));
  EXPECT_EQ(GetBuiltInStyleFormat(-1).Font.Size, -1);
  EXPECT_EQ(GetBuiltInStyleFormat(3).Format, u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)");
}

// STYLE records of the fixtures: names, built-in flag and style XF as xlrd reads them.
TEST(StyleRecords, RealFilesAgreeWithXlrd) {
  for (const char* name : {"lo_records", "gnumeric_records", "xf_class", "formula_test_sjmachin"}) {
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    TXFRecordList styleXFs, cellXFs;
    TBiff8XFMap map(styleXFs, cellXFs);
    TBorderList borders;
    TPatternList fills;
    TStyleRecordList styles;
    // Holds, for each XF position, its index among style XFs, or 0 for a cell XF, so a STYLE
    // record's XF can be checked against the position in the expected row.
    std::vector<int> styleIndexOf;
    for (auto& rec : records) {
      if (rec->Id == 0x000A) break;
      if (rec->Id == kXFRecordId) {
        map.AddXF(TXFRecord::Create(kXFRecordId, &map, fills, borders, rec->Data));
        bool isStyle = false;
        int index = map.GetXF(map.PositionCount() - 1, isStyle);
        styleIndexOf.push_back(isStyle ? index : 0);
      }
      if (rec->Id == kStyleRecordId) styles.Add(std::make_unique<TStyleRecord>(0, &map, rec->Data));
    }
    auto expected = testing::ReadExpected(testing::RecordsFixture(std::string(name) + ".expected.tsv")).Of("style");
    ASSERT_FALSE(expected.empty()) << name;
    for (const auto& row : expected) {
      // Each row gives the style name as hex UTF-8, whether it is built in, and the position of
      // its XF among all XF records.
      std::u16string styleName = testing::Utf8HexToU16(row[0]);
      const TStyleRecord* style = styles.Find(styleName);
      ASSERT_NE(style, nullptr) << name;
      EXPECT_EQ(style->Name, styleName);
      EXPECT_EQ(style->BuiltInId >= 0, row[1] == "1") << name;
      EXPECT_EQ(style->XF, styleIndexOf.at(std::stoi(row[2]))) << name;
    }
  }
}

}  // namespace
}  // namespace tabulor

namespace tabulor {
namespace {

TEST(StyleRecords, RemovingStylesKeepsNamesAndNormalInStep) {
  TStyleRecordList list;
  list.Add(TStyleRecord::Make(u"Normal", 0, 0, 0));
  list.Add(TStyleRecord::Make(u"Mine", 3, -1, 0));
  list.Add(TStyleRecord::Make(u"MINE", 4, -1, 0));
  list.Add(TStyleRecord::Make(u"Other", 0, -1, 0));
  // When two records share a name regardless of case, the later one answers. Likewise Other
  // answers for XF 0 ahead of Normal.
  EXPECT_EQ(list.GetStyleXF(u"mine"), 4);
  EXPECT_EQ(list.GetStyleName(0), u"Other");
  list.Delete(2);
  EXPECT_EQ(list.GetStyleXF(u"mine"), 3) << "the other record of the name takes over";
  list.Delete(2);
  EXPECT_EQ(list.GetStyleName(0), u"Normal");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetStyleName(0), u"");
  EXPECT_FALSE(list.HasStyle(u"Normal"));
  // A large list clears at once.
  for (int i = 0; i < 60000; ++i) list.Add(TStyleRecord::Make(u"S" + std::u16string(1, static_cast<char16_t>(0x4E00 + i % 20000)) + u"x", i, -1, 0));
  // The names repeat every 20000 entries, so many records share each name when this Clear runs.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace tabulor
