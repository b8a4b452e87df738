/*
 * Exercises the reading of XF (cell and style format) records into a TFormatTables: bodies built
 * by XFBody or taken from real workbooks go through AddBiff8 or CreateBiff5, land in the style or
 * cell list, and the shared map turns file XF numbers into positions in those lists. The tests
 * also cover font-number translation, fill pattern decoding, linked-style flags, default records
 * created when none were read, and moving Pocket Excel XFs into a template. Most tests build a
 * fresh table per case so that list positions start at zero.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/XFRecords.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/format_tables.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;

using testing::TFormatTables;

// A BIFF8 XF body: font, format, the word at 4 (flags and parent), and the rest as given.
TRecordBytes XFBody(int font, int format, int w4, std::initializer_list<int> tail = {}) {
  // Each 16-bit value is written low byte first, so font 0x0105 gives the bytes 0x05, 0x01; tail
  // bytes follow from offset 6.
  TRecordBytes b = Bytes({font & 0xFF, font >> 8, format & 0xFF, format >> 8, w4 & 0xFF, w4 >> 8});
  for (int v : tail) b.push_back(static_cast<std::uint8_t>(v));
  // Pads with zeros to the 20 bytes AddBiff8 needs; a tail longer than 14 bytes is cut off.
  b.resize(20, 0);
  return b;
}

// 0xFFF4 sets bit 0x04 of the word at 4, which puts the record in the style list with 0xFFF in the
// upper twelve bits as parent; the cell XFs get parent 3 only for i == 5, via 3 << 4.
TEST(XFRecords, FileNumbersMapToStyleAndCellLists) {
  TFormatTables t;
  for (int i = 0; i < 15; ++i) t.AddBiff8(XFBody(0, 0, 0xFFF4));
  for (int i = 0; i < 6; ++i) t.AddBiff8(XFBody(0, i, 0x0000 | (i == 5 ? (3 << 4) : 0)));
  EXPECT_EQ(t.styleXFs.Count(), 15);
  EXPECT_EQ(t.cellXFs.Count(), 6);
  EXPECT_EQ(t.map.XFCount(), 21);
  // Style XFs take file numbers 0 to 14, so file number 15 is the first cell XF (position 0) and
  // 20 is position 5.
  EXPECT_EQ(t.map.GetCellXF(15), 0);
  EXPECT_EQ(t.map.GetCellXF(20), 5);
  // Asking for a cell XF with a style number, a number past the end or a negative number gives
  // position 0.
  EXPECT_EQ(t.map.GetCellXF(3), 0) << "a style XF";
  EXPECT_EQ(t.map.GetCellXF(21), 0) << "beyond the XFs read";
  EXPECT_EQ(t.map.GetCellXF(-1), 0);
  EXPECT_EQ(t.map.GetStyleXF(3), 3);
  EXPECT_EQ(t.map.GetStyleXF(16), 0);
  bool isStyle = true;
  // GetXF returns the position in whichever list holds the number and reports which one: 17 is the
  // third cell XF.
  EXPECT_EQ(t.map.GetXF(17, isStyle), 2);
  EXPECT_FALSE(isStyle);
  // The cell parent is file number 3, which is style position 3 because all style XFs come first.
  EXPECT_EQ(t.cellXFs[5]->ParentXF, 3);
  EXPECT_EQ(t.styleXFs[0]->ParentXF, 0xFFF) << "a style XF keeps the number it was given";
}

TEST(XFRecords, FontNumbersSkipFour) {
  TFormatTables t;
  for (int i = 0; i < 6; ++i) {
    TVrzFont f = TVrzFont::Default();
    f.Size = 100 + i;
    t.fonts.AddFontRecord(TFontRecord::CreateFromFont(f));
  }
  struct Case {
    int number, position;
  } cases[] = {{5, 4}, {4, 3}, {0, 0}, {3, 3}, {7, 0}, {60, 0}};
  for (const auto& c : cases) {
    // A fresh table per case keeps the single XF at cell position 0; only the fonts of t are used
    // to resolve it.
    TFormatTables local;
    local.AddBiff8(XFBody(c.number, 0, 0));
    EXPECT_EQ(local.cellXFs[0]->GetFontIndex(t.fonts), c.position) << c.number;
  }
}

TEST(XFRecords, FillPatternsAboveEighteenReadAsNone) {
  struct Case {
    int biffPattern;
    TVrzPatternStyle pattern;
  } cases[] = {{0, 1}, {1, 2}, {17, 18}, {18, 19}, {19, 1}, {39, 1}, {63, 1}};
  for (const auto& c : cases) {
    TFormatTables t;
    TRecordBytes body = XFBody(0, 0, 0);
    // The pattern sits in byte 17 from bit 2 upward, so pattern 17 is written as 68.
    body[17] = static_cast<std::uint8_t>(c.biffPattern << 2);
    t.AddBiff8(body);
    EXPECT_EQ(t.fills.Get_Item(t.cellXFs[0]->FillIndex).Pattern, c.pattern) << c.biffPattern;
  }
}

TEST(XFRecords, OwnFormatIsReportedWhateverTheFlags) {
  TFormatTables t;
  t.formats.Add(TFormatRecord::CreateFromString(u"0.000", 164));
  t.AddBiff8(XFBody(0, 0, 0xFFF4));
  // Attribute-used bit for the number format clear: the format comes from the style in theory.
  TRecordBytes body = XFBody(0, 164, 0x0000, {0, 0, 0, 0xF8 & ~0x04});
  t.AddBiff8(body);
  const TXFRecord& xf = *t.cellXFs[0];
  EXPECT_TRUE(xf.LinkedStyle.LinkedNumericFormat);
  EXPECT_FALSE(xf.LinkedStyle.LinkedFont);
  TVrzFormat format;
  // Naming style XF 0 "Normal" lets FillFormat resolve the parent name from ParentXF 0.
  t.styles.SetStyle(u"Normal", 0);
  xf.FillFormat(&t.styles, t.fonts, format, t.fills, t.borders, t.formats);
  EXPECT_EQ(format.Format, u"0.000");
  EXPECT_EQ(format.Parent, u"Normal");
  EXPECT_TRUE(format.LinkedStyle.AutomaticChoose);
}

TEST(XFRecords, Biff5Bodies) {
  TFormatTables t;
  // Orientation 2 (90 degrees), pattern 1 (solid), locked.
  TRecordBytes body = Bytes({1, 0, 2, 0, 1, 0, 0, 0x02, 0x0A, 0x00, 0x01, 0, 0, 0, 0, 0});
  // CreateBiff5 takes code page 1252 and decodes the 16-byte BIFF5 layout, whose orientation,
  // pattern and lock bits differ from BIFF8.
  t.map.AddXF(TXFRecord::CreateBiff5(kXFRecordId, 1252, &t.map, t.fills, t.borders, body));
  const TXFRecord& xf = *t.cellXFs[0];
  EXPECT_EQ(xf.Rotation, 90);
  EXPECT_TRUE(xf.Locked);
  EXPECT_EQ(xf.FormatIndex, 2);
  EXPECT_EQ(t.fills.Get_Item(xf.FillIndex).Pattern, kPatternSolid);
  EXPECT_EQ(t.fills.Get_Item(xf.FillIndex).FgColor.GetIndex(), 3);
  // Changing only the orientation bits in byte 7 turns the rotation into 255.
  body[7] = 0x01;
  t.map.AddXF(TXFRecord::CreateBiff5(kXFRecordId, 1252, &t.map, t.fills, t.borders, body));
  EXPECT_EQ(t.cellXFs[1]->Rotation, 255);
  // Bodies shorter than their layout raise a range error: 2 bytes for BIFF5, 16 bytes for BIFF8,
  // which needs 20.
  EXPECT_TRUE(testing::RaisesRangeError([&] { TXFRecord::CreateBiff5(kXFRecordId, 0, nullptr, t.fills, t.borders, Bytes({1, 0})); }));
  EXPECT_TRUE(testing::RaisesRangeError([&] { t.AddBiff8(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})); }));
}

TEST(XFRecords, MissingRecordsAreCreated) {
  TFormatTables t;
  // On empty tables the default XF also creates the default font, and the Normal style links to a
  // style XF that becomes the cell XF's parent.
  t.cellXFs.EnsureDefaultXF(t);
  t.cellXFs.EnsureNormalStyle(t.styles);
  ASSERT_EQ(t.cellXFs.Count(), 1);
  ASSERT_EQ(t.fonts.Count(), 1);
  EXPECT_EQ(t.fonts.GetFont(0).Name, u"Calibri");
  EXPECT_EQ(t.fonts.GetFont(0).Size, 220);
  EXPECT_EQ(t.styles.GetStyleXF(u"Normal"), 0);
  EXPECT_EQ(t.styleXFs.Count(), 1);
  EXPECT_EQ(t.cellXFs[0]->ParentXF, 0);
  EXPECT_EQ(t.cellXFs.IndexOf(*t.cellXFs[0]), 0);
  // A second call finds the default present and adds nothing.
  t.cellXFs.EnsureDefaultXF(t);
  EXPECT_EQ(t.cellXFs.Count(), 1);
}

// Every XF of the fixtures (LibreOffice, Gnumeric and files of the spreadsheet application) against xlrd.
TEST(XFRecords, RealFilesAgreeWithXlrd) {
  // Reading stops at the first 0x000A record, so only XFs before it are compared with the expected
  // rows.
  for (const char* name : {"lo_records", "gnumeric_records", "xf_class", "formula_test_sjmachin"}) {
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    TFormatTables t;
    for (auto& rec : records) {
      if (rec->Id == 0x000A) break;
      if (rec->Id == kXFRecordId) t.AddBiff8(rec->Data);
    }
    auto expected = testing::ReadExpected(testing::RecordsFixture(std::string(name) + ".expected.tsv")).Of("xf");
    ASSERT_EQ(t.map.PositionCount(), static_cast<int>(expected.size())) << name;
    std::vector<int> styleIndexOf;
    int styles = 0;
    // Maps each file XF number to its position in the style list, or -1 for a cell XF: flags
    // 1,1,0,1 give 0,1,-1,2.
    for (const auto& row : expected) styleIndexOf.push_back(row[3] == "1" ? styles++ : -1);
    auto color = [](const TExcelColor& c, const std::string& field) {
      int ci = std::stoi(field);
      if (ci >= 64) return c.IsAutomatic();
      // An xlrd index of 64 or more means automatic; indices 8 and up shift down by 7 and those
      // below 8 up by 1, so 10 becomes 3 and 0 becomes 1.
      return c.ColorType == TColorType::Indexed && c.GetIndex() == (ci >= 8 ? ci - 7 : ci + 1);
    };
    for (const auto& row : expected) {
      int n = std::stoi(row[0]);
      SCOPED_TRACE(std::string(name) + " xf " + row[0]);
      bool isStyle = false;
      int index = t.map.GetXF(n, isStyle);
      ASSERT_EQ(isStyle, row[3] == "1");
      const TXFRecord& xf = *t.map.ListOf(isStyle)[index];
      EXPECT_EQ(xf.FontIndex, std::stoi(row[1]));
      EXPECT_EQ(xf.FormatIndex, std::stoi(row[2]));
      int parent = std::stoi(row[4]);
      if (isStyle) EXPECT_EQ(xf.ParentXF, parent);
      else EXPECT_EQ(xf.ParentXF, parent < static_cast<int>(styleIndexOf.size()) && styleIndexOf[parent] >= 0 ? styleIndexOf[parent] : 0);
      EXPECT_EQ(xf.Locked, row[5] == "1");
      EXPECT_EQ(xf.Hidden, row[6] == "1");
      EXPECT_EQ(static_cast<int>(xf.HAlignment), std::stoi(row[7]));
      EXPECT_EQ(static_cast<int>(xf.VAlignment), std::stoi(row[8]));
      EXPECT_EQ(xf.WrapText, row[9] == "1");
      EXPECT_EQ(xf.Rotation, std::stoi(row[10]));
      EXPECT_EQ(xf.Indent, std::stoi(row[11]));
      EXPECT_EQ(xf.ShrinkToFit, row[12] == "1");
      EXPECT_EQ(static_cast<int>(xf.ReadingOrder), std::stoi(row[13]));
      TVrzBorders b = t.borders.Get_Item(xf.BorderIndex);
      EXPECT_EQ(b.Left.Style, std::stoi(row[14]));
      EXPECT_EQ(b.Right.Style, std::stoi(row[15]));
      EXPECT_EQ(b.Top.Style, std::stoi(row[16]));
      EXPECT_EQ(b.Bottom.Style, std::stoi(row[17]));
      EXPECT_EQ(b.Diagonal.Style, std::stoi(row[18]));
      // Colours of sides without a line are not kept apart by the table (equal sets are shared).
      if (b.Left.Style) {
          EXPECT_TRUE(color(b.Left.Color, row[19]));
      }
      if (b.Right.Style) {
          EXPECT_TRUE(color(b.Right.Color, row[20]));
      }
      if (b.Top.Style) {
          EXPECT_TRUE(color(b.Top.Color, row[21]));
      }
      if (b.Bottom.Style) {
          EXPECT_TRUE(color(b.Bottom.Color, row[22]));
      }
      if (b.Diagonal.Style) {
          EXPECT_TRUE(color(b.Diagonal.Color, row[23]));
      }
      // The two diagonal flags combine into one value, the first as bit 1 and the second as bit 2.
      EXPECT_EQ(static_cast<int>(b.DiagonalStyle), (row[24] == "1" ? 1 : 0) | (row[25] == "1" ? 2 : 0));
      TVrzFillPattern fill = t.fills.Get_Item(xf.FillIndex);
      int pattern = std::stoi(row[26]);
      // The same mapping as FillPatternsAboveEighteenReadAsNone: p + 1 up to 18, otherwise 1.
      EXPECT_EQ(fill.Pattern, pattern <= 18 ? pattern + 1 : 1);
      // With no pattern the colours are not checked, and a solid fill does not compare its
      // background colour.
      if (fill.Pattern != kPatternNone) {
        EXPECT_TRUE(color(fill.FgColor, row[27]));
        if (fill.Pattern != kPatternSolid) {
            EXPECT_TRUE(color(fill.BgColor, row[28]));
        }
      }
      // xlrd reports 0 in an attribute-used column where the XF takes that attribute from its
      // style.
      EXPECT_EQ(xf.LinkedStyle.LinkedNumericFormat, row[29] == "0");
      EXPECT_EQ(xf.LinkedStyle.LinkedFont, row[30] == "0");
      EXPECT_EQ(xf.LinkedStyle.LinkedAlignment, row[31] == "0");
      EXPECT_EQ(xf.LinkedStyle.LinkedBorder, row[32] == "0");
      EXPECT_EQ(xf.LinkedStyle.LinkedPattern, row[33] == "0");
      EXPECT_EQ(xf.LinkedStyle.LinkedProtection, row[34] == "0");
    }
  }
}

}  // namespace
}  // namespace tabulor

namespace tabulor {
namespace {

// CopyFrom empties the source list and rebuilds each XF against the target's tables: font, format,
// border and fill indices are all renumbered.
TEST(XFRecords, PocketExcelFormatsMoveIntoTheTemplate) {
  TFormatTables source, target;
  TVrzBorders thick = TVrzBorders::Create();
  thick.Top.Style = 5;
  int thickIndex = source.borders.AddOrGet(thick);
  TXFRecord::TXlsxAttributes a;
  a.FontIndex = 3;
  a.FormatIndex = 39;  // "@" in the Pocket Excel table
  a.BorderIndex = thickIndex;
  a.FillIndex = 1;
  source.cellXFs.Add(TXFRecord::CreateFromXlsx(a));
  a.FontIndex = 0;
  a.FormatIndex = 25;
  a.BorderIndex = 0;
  source.cellXFs.Add(TXFRecord::CreateFromXlsx(a));
  // The target already holds a plain border set, so the copied thick border has to land on a
  // different index.
  target.borders.AddOrGet(TVrzBorders::Create());
  target.cellXFs.CopyFrom(source.cellXFs, 1, source, target);
  EXPECT_EQ(source.cellXFs.Count(), 0);
  ASSERT_EQ(target.cellXFs.Count(), 2);
  EXPECT_EQ(target.cellXFs[0]->FontIndex, 5) << "1 + 3 is above 3: one more";
  EXPECT_EQ(target.cellXFs[1]->FontIndex, 0);
  // Pocket Excel number 39 becomes built-in 49, and 25 becomes a format whose string is a long
  // date.
  EXPECT_EQ(target.cellXFs[0]->FormatIndex, 49) << "\"@\" is built-in 49";
  EXPECT_EQ(target.formats.GetFormatString(target.cellXFs[1]->FormatIndex), u"mmmm d\\, yyyy");
  EXPECT_EQ(target.borders.Get_Item(target.cellXFs[0]->BorderIndex).Top.Style, 5);
  EXPECT_EQ(target.fills.Get_Item(target.cellXFs[0]->FillIndex).Pattern, 18);
}

}  // namespace
}  // namespace tabulor
