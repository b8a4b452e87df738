// The end of a BIFF8 globals load, through the loader and the load steps the reading API uses:
// XFEXT colours where the XFCRC check passes, STYLEEX flags, the outline styles, the reserved
// fills and the string numbering dropped once the cells hold their strings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/XFCrc.h"
#include "XlsAdapter/biff_stream_loader.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::PutRecord;

TRecordBytes Bof(int type) { return Bytes({0, 6, type & 0xFF, type >> 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

// A cell XF (parent style XF 0) with a solid fill in palette colour `fgIndex`.
TRecordBytes SolidCellXF(int fgIndex) {
  TRecordBytes body(20, 0);
  body[17] = 1 << 2;
  body[18] = static_cast<std::uint8_t>(fgIndex);
  return body;
}

TRecordBytes StyleXF() {
  TRecordBytes body(20, 0);
  body[4] = 0xF4;  // style XF, parent 0xFFF
  body[5] = 0xFF;
  return body;
}

TRecordBytes XFCrcBody(int count, std::uint32_t crc) {
  TRecordBytes body(20, 0);
  body[14] = static_cast<std::uint8_t>(count);
  for (int i = 0; i < 4; ++i) body[16 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return body;
}

// An XFEXT that gives XF `xf` a fill foreground of RGB 12 34 56.
TRecordBytes XFExtFillBody(int xf) {
  TRecordBytes body(20, 0);
  body[14] = static_cast<std::uint8_t>(xf);
  body[18] = 1;
  for (int b : {4, 0, 12, 0, 2, 0, 0, 0, 0x12, 0x34, 0x56, 0}) body.push_back(static_cast<std::uint8_t>(b));
  return body;
}

// A user STYLE naming style XF `xf`.
TRecordBytes UserStyle(int xf, const std::string& name) {
  TRecordBytes body = Bytes({xf, 0, static_cast<int>(name.size()), 0, 0});
  body.insert(body.end(), name.begin(), name.end());
  return body;
}

TRecordBytes StyleEx(int flags, int category, const std::u16string& name) {
  TRecordBytes body(12, 0);
  for (int b : {flags, category, 0, 0xFF, static_cast<int>(name.size()), 0}) body.push_back(static_cast<std::uint8_t>(b));
  for (char16_t c : name) {
    body.push_back(static_cast<std::uint8_t>(c));
    body.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return body;
}

struct TGlobalsStream {
  std::vector<TRecordBytes> xfs{StyleXF(), SolidCellXF(10)};
  bool withXFCrc = true;
  int statedCount = -1;  // -1: the number of XFs
  std::vector<std::pair<int, TRecordBytes>> extra;

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> s;
    PutRecord(s, 0x0809, Bof(5));
    std::uint32_t crc = 0;
    for (const auto& xf : xfs) {
      PutRecord(s, 0x00E0, xf);
      UpdateXFCrc(xf, crc);
    }
    if (withXFCrc) PutRecord(s, 0x087C, XFCrcBody(statedCount < 0 ? static_cast<int>(xfs.size()) : statedCount, crc));
    for (const auto& [id, body] : extra) PutRecord(s, id, body);
    PutRecord(s, 0x0085, Bytes({0, 0, 0, 0, 0, 0, 1, 0, 'A'}));
    PutRecord(s, 0x000A, {});
    PutRecord(s, 0x0809, Bof(0x10));
    PutRecord(s, 0x000A, {});
    return s;
  }
};

TVrzFillPattern FillOfCellXF(TWorkbook& workbook, int xf) {
  TVrzFormat format;
  workbook.Globals().GetCellFormat(xf, format);
  return format.FillPattern;
}

TEST(XlsGlobalsLoad, XFExtAppliesOnlyWhenTheXFCrcMatches) {
  const TExcelColor rgb = TExcelColor::FromArgb(0xFF123456);
  struct Case {
    const char* what;
    bool withXFCrc;
    int statedCount;
    bool applied;
  } cases[] = {
      {"matching count and check sum", true, -1, true},
      {"count differs from the XF records read", true, 3, false},
      {"no XFCRC record", false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGlobalsStream g;
    g.withXFCrc = c.withXFCrc;
    g.statedCount = c.statedCount;
    g.extra.push_back({0x087D, XFExtFillBody(1)});
    TWorkbook workbook;
    testing::LoadXlsStream(g.Build(), workbook);
    const TXFRecord& xf = *workbook.Globals().CellXFs()[0];
    EXPECT_EQ(FillOfCellXF(workbook, 0).FgColor == rgb, c.applied);
    EXPECT_EQ(xf.ExtColors[kExtFillFg].Used, c.applied);
    if (c.applied) {
      // What the full colour replaced: palette position 3 (colour index 10), red in the default palette.
      EXPECT_EQ(xf.ExtColors[kExtFillFg].OldIndex, 3);
      EXPECT_EQ(xf.ExtColors[kExtFillFg].OldArgb, 0xFFFF0000u);
      EXPECT_EQ(xf.ExtColors[kExtFillFg].PaletteVersion, 0) << "no PALETTE record: the default palette";
    }
  }
}

TEST(XlsGlobalsLoad, ChangedXFBodyStopsEveryXFExt) {
  TGlobalsStream g;
  g.extra.push_back({0x087D, XFExtFillBody(1)});
  std::vector<uint8_t> stream = g.Build();
  // Byte 18 of the second XF body (its pattern colour) changes after the check sum was taken.
  const std::size_t secondXFBody = 4 + 16 + 4 + 20 + 4;
  stream[secondXFBody + 18] = 11;
  TWorkbook workbook;
  testing::LoadXlsStream(stream, workbook);
  EXPECT_FALSE(workbook.Globals().CellXFs()[0]->ExtColors[kExtFillFg].Used);
  EXPECT_EQ(FillOfCellXF(workbook, 0).FgColor.GetIndex(), 4);
}

TEST(XlsGlobalsLoad, ReservedFillsComeBeforeTheFirstXF) {
  TGlobalsStream g;
  TWorkbook workbook;
  testing::LoadXlsStream(g.Build(), workbook);
  TWorkbookGlobals& globals = workbook.Globals();
  ASSERT_GE(globals.Fills().Count(), 3);
  EXPECT_EQ(globals.Fills().Get_Item(0).Pattern, kPatternNone);
  EXPECT_EQ(globals.Fills().Get_Item(1).Pattern, 18) << "12.5% grey";
  EXPECT_EQ(globals.CellXFs()[0]->FillIndex, 2) << "the first fill an XF adds follows the reserved two";
}

TEST(XlsGlobalsLoad, StyleExAndOutlineStyles) {
  TGlobalsStream g;
  g.extra = {{0x0293, UserStyle(0, "Mine")},  // user style "Mine" on style XF 0
             {0x0892, StyleEx(0x06, 2, u"Mine")},
             {0x0293, UserStyle(0, "Other")},
             {0x0892, StyleEx(0x02, 3, u"other")}};  // differs in case: ignored
  TWorkbook workbook;
  testing::LoadXlsStream(g.Build(), workbook);
  const TStyleRecordList& styles = workbook.Globals().Styles();
  const TStyleRecord* mine = styles.Find(u"Mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->Hidden);
  EXPECT_TRUE(mine->CustomBuiltIn);
  EXPECT_EQ(mine->Category, 2);
  const TStyleRecord* other = styles.Find(u"Other");
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->Hidden);
  EXPECT_EQ(other->Category, 0);
  // The file names no outline style: all fourteen are added, on style XFs 1 to 14.
  for (int i = 1; i <= 14; ++i) {
    const std::u16string name = GetBuiltInStyleName(i % 2 == 1 ? 1 : 2, (i - 1) / 2);
    SCOPED_TRACE(Utf16ToUtf8(name));
    const TStyleRecord* outline = styles.Find(name);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->XF, i);
    EXPECT_TRUE(outline->NotSaved);
  }
  EXPECT_NE(styles.Find(u"RowLevel_1"), nullptr);
  EXPECT_NE(styles.Find(u"ColLevel_7"), nullptr);
}

TEST(XlsGlobalsLoad, StringNumberingIsDroppedAfterTheLoad) {
  TGlobalsStream g;
  // SST: total 1, unique 1, "a".
  g.extra.push_back({0x00FC, Bytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 'a'})});
  std::vector<uint8_t> stream = g.Build();
  stream.resize(stream.size() - 4);  // the sheet's EOF goes after its cell
  PutRecord(stream, 0x00FD, Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));  // LABELSST A1: string 0
  PutRecord(stream, 0x000A, {});
  TWorkbook workbook;
  testing::LoadXlsStream(stream, workbook);
  int32_t xf;
  TCellValue value;
  workbook.Sheet(0).Cells().GetValue(0, xf, value, -1, 0);
  EXPECT_EQ(value.AsString().Value, u"a");
  EXPECT_EQ(testing::ReaderErrorOf([&] { workbook.Globals().SST().GetEntryForCell(0); }), 4)
      << "no index lookup once the load finished";
}

// ---- Real files: the .xls of a workbook against the spreadsheet's own .xlsx of it ----

// Palette colours as the reading API gives them; the reading path keeps no theme part.
class TFileColours : public IColorSource {
 public:
  explicit TFileColours(const TXlsFile& file) : file_(file) {}
  TUIColor GetColorPalette(std::int32_t index) const override { return file_.GetColorPalette(index); }
  TUIColor GetThemeColor(std::int32_t) const override { return TUIColor::Empty(); }

 private:
  const TXlsFile& file_;
};

std::string ColourText(const TExcelColor& colour, const IColorSource& colours) {
  char text[40];
  if (colour.ColorType == TColorType::Theme) std::snprintf(text, sizeof text, "theme:%d:%.6f", colour.Theme, colour.Tint);
  else std::snprintf(text, sizeof text, "rgb:%08X", colour.ToColor(&colours).ToArgb());
  return text;
}

// Read through the reading API: what the .xls keeps in XFEXT and STYLE records shows as the
// .xlsx states it.
TEST(XlsGlobalsLoad, ExtendedFormatsMatchTheSpreadsheetsOwnXlsx) {
  for (const char* name : {"cell_style_simple", "formula_stress_test", "text_and_numbers"}) {
    SCOPED_TRACE(name);
    TXlsFile file;
    file.Open(std::string(TABULOR_CORPUS) + "/sheetjs/" + name + ".xls");
    const TFileColours colours(file);
    const auto rows = testing::ReadTsvRows(std::string(TABULOR_FIXTURES) + "/xfext/" + name + ".tsv");
    ASSERT_GT(rows.size(), 10u);
    int themed = 0;
    for (const auto& r : rows) {
      if (r[0][0] == '#') continue;
      SCOPED_TRACE("sheet " + r[0] + " row " + r[1] + " col " + r[2]);
      file.SetActiveSheet(std::stoi(r[0]) + 1);
      const TVrzFormat format = file.GetFormat(file.GetCellFormat(std::stoi(r[1]), std::stoi(r[2])));
      EXPECT_EQ(Utf16ToUtf8(format.GetParent()), r[3]);
      EXPECT_EQ(format.FillPattern.Pattern, std::stoi(r[4]));
      if (r[5] != "-") {
        EXPECT_EQ(ColourText(format.FillPattern.FgColor, colours), r[5]);
      }
      EXPECT_EQ(format.Indent, std::stoi(r[6]));
      if (r[7] != "-") {
        EXPECT_EQ(ColourText(format.Font.Color, colours), r[7]);
      }
      themed += r[5].rfind("theme:", 0) == 0 || r[7].rfind("theme:", 0) == 0;
    }
    if (std::string(name) != "text_and_numbers") {
      EXPECT_GT(themed, 0) << "theme colours come only from XFEXT records";
    }
  }
}

// Built-in styles store their name in STYLEEX too, as every writer does: the extended
// properties start after it. 1900.styleex.tsv decodes each record of the file on its own
// (tests/fixtures/xfext/make_styleex_expected.py); its built-in styles are named as in English.
TEST(XlsGlobalsLoad, StyleExOfBuiltInStylesAsTheFileHoldsThem) {
  TXlsFile file;
  file.Open(std::string(TABULOR_CORPUS) + "/sheetjs/1904/1900.xls");
  const TStyleRecordList& styles = file.Globals().Styles();
  const auto rows = testing::ReadTsvRows(std::string(TABULOR_FIXTURES) + "/xfext/1900.styleex.tsv");
  ASSERT_EQ(rows.size(), 47u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r[0]);
    const TStyleRecord* style = styles.Find(Utf8ToUtf16(r[0]));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->Hidden, r[2] == "1");
    EXPECT_EQ(style->CustomBuiltIn, r[3] == "1");
    EXPECT_EQ(style->Category, std::stoi(r[4]));
    EXPECT_EQ(style->BuiltInId, std::stoi(r[5]));
    ASSERT_TRUE(style->XFProps.has_value());
    std::string props;
    for (std::uint8_t b : *style->XFProps) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b);
      props += hex;
    }
    EXPECT_EQ(props, r[6]);
  }
}

}  // namespace
}  // namespace tabulor
