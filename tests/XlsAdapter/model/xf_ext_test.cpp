/*
 * Tests how XFEXT records extend XFs. A record names an XF by number and carries typed properties.
 * ApplyXFExt writes fill and border colours, font scheme and indent into the XF and into the
 * shared fill, border and font lists, and notes each replaced colour in the XF's ExtColors.
 * XFExtApplies decides whether the records apply at all by comparing the XFCRC record's XF count
 * and check sum with the loader's.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/XFCrc.h"
#include "XlsAdapter/model/XFExt.h"
#include "XlsAdapter/model/XFRecords.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/biff_stream_loader.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/format_tables.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;

using TTables = testing::TFormatTables;

// An XFEXT body for XF `xf` with the given properties (type, data).
TRecordBytes XFExtBody(int xf, std::vector<std::pair<int, TRecordBytes>> props) {
  // The 20-byte header holds the target XF in byte 14 and the property count in byte 18. Each
  // property follows as a type word, a size word that counts its own 4 header bytes, then the
  // data.
  TRecordBytes b(20, 0);
  b[14] = static_cast<std::uint8_t>(xf);
  b[18] = static_cast<std::uint8_t>(props.size());
  for (auto& [type, data] : props) {
    int size = static_cast<int>(data.size()) + 4;
    for (int v : {type & 0xFF, type >> 8, size & 0xFF, size >> 8}) b.push_back(static_cast<std::uint8_t>(v));
    b.insert(b.end(), data.begin(), data.end());
  }
  return b;
}

// A full colour: type 2 (RGB) with the given bytes and no tint.
TRecordBytes RgbColor(int r, int g, int bl) { return Bytes({2, 0, 0, 0, r, g, bl, 0}); }

// Byte 18 holds the foreground colour index of the solid fill.
TRecordBytes SolidXF(int fgIndex) {
  TRecordBytes body(20, 0);
  body[17] = 1 << 2;  // solid
  body[18] = static_cast<std::uint8_t>(fgIndex);
  return body;
}

TEST(XFExt, SharedFillGetsANewEntry) {
  TTables t;
  t.map.AddXF(TXFRecord::Create(kXFRecordId, &t.map, t.fills, t.borders, SolidXF(10)));
  t.map.AddXF(TXFRecord::Create(kXFRecordId, &t.map, t.fills, t.borders, SolidXF(10)));
  ASSERT_EQ(t.cellXFs[0]->FillIndex, t.cellXFs[1]->FillIndex);
  TMiscRecordList list;
  list.Add(std::make_unique<TXFExtRecord>(kXFExtRecordId, XFExtBody(1, {{4, RgbColor(0x12, 0x34, 0x56)}})));
  // Changing the fill colour of XF 1 gives it a fill entry of its own instead of altering the one
  // both XFs shared.
  t.map.ApplyXFExt(list, t);
  const TXFRecord& changed = *t.cellXFs[1];
  EXPECT_NE(changed.FillIndex, t.cellXFs[0]->FillIndex);
  EXPECT_EQ(t.fills.Get_Item(changed.FillIndex).FgColor, TExcelColor::FromArgb(0xFF123456));
  EXPECT_EQ(t.fills.Get_Item(t.cellXFs[0]->FillIndex).FgColor.GetIndex(), 3) << "the other XF keeps its fill";
  EXPECT_TRUE(changed.ExtColors[kExtFillFg].Used);
  // The slot keeps the colour index the fill had before, here 3.
  EXPECT_EQ(changed.ExtColors[kExtFillFg].OldIndex, 3);
}

TEST(XFExt, FontSchemeIndentBordersAndSkippedNumbers) {
  TTables t;
  t.fonts.AddFontRecord(TFontRecord::CreateFromFont(TVrzFont::Default()));
  t.map.AddXF(TXFRecord::Create(kXFRecordId, &t.map, t.fills, t.borders, SolidXF(8)));
  // Property 99 has no known type and is passed over.
  TMiscRecordList list;
  list.Add(std::make_unique<TXFExtRecord>(kXFExtRecordId, XFExtBody(0, {{14, Bytes({1})}, {15, Bytes({3, 0})},
                                                                        {7, RgbColor(255, 0, 0)}, {99, Bytes({1, 2})}})));
  // XF 7 does not exist, so this record changes nothing and raises no error.
  list.Add(std::make_unique<TXFExtRecord>(kXFExtRecordId, XFExtBody(7, {{15, Bytes({9, 0})}})));
  t.map.ApplyXFExt(list, t);
  // Property 14 set the font's scheme, 15 the indent and 7 the top border colour.
  EXPECT_EQ(t.fonts[0]->Scheme, TFontScheme::Major);
  EXPECT_EQ(t.cellXFs[0]->Indent, 3);
  EXPECT_EQ(t.borders.Get_Item(t.cellXFs[0]->BorderIndex).Top.Color, TExcelColor::FromArgb(0xFFFF0000));
}

TEST(XFExt, HostilePropertiesFailCleanly) {
  TTables t;
  t.map.AddXF(TXFRecord::Create(kXFRecordId, &t.map, t.fills, t.borders, SolidXF(8)));
  TRecordBytes zeroSize = XFExtBody(0, {});
  // The header now claims one property although the helper wrote none.
  zeroSize[18] = 1;
  for (int v : {4, 0, 0, 0}) zeroSize.push_back(static_cast<std::uint8_t>(v));  // size 0 would never advance
  TMiscRecordList list;
  list.Add(std::make_unique<TXFExtRecord>(kXFExtRecordId, zeroSize));
  EXPECT_TRUE(testing::RaisesRangeError([&] { t.map.ApplyXFExt(list, t); }));
  TMiscRecordList cut;
  // Two data bytes are shorter than a colour, so reading the property runs off the body and raises
  // a range error.
  cut.Add(std::make_unique<TXFExtRecord>(kXFExtRecordId, XFExtBody(0, {{4, Bytes({2, 0})}})));
  EXPECT_TRUE(testing::RaisesRangeError([&] { t.map.ApplyXFExt(cut, t); }));
}

// Builds gradient data: the type at byte 0, a 45-degree angle at byte 4, four edge values at byte
// 12, and the stop count at byte 44 unless statedCount overrides it. Then come 22-byte stops, each
// red with its position at byte 6.
TRecordBytes GradientData(int type, std::vector<double> positions, std::int64_t statedCount = -1) {
  TRecordBytes d(48, 0);
  d[0] = static_cast<std::uint8_t>(type);
  double angle = 45;
  std::memcpy(&d[4], &angle, 8);
  double edges[4] = {0.1, 0.2, 0.3, 0.4};
  std::memcpy(&d[12], edges, 32);
  std::int64_t count = statedCount >= 0 ? statedCount : static_cast<std::int64_t>(positions.size());
  for (int i = 0; i < 4; ++i) d[44 + i] = static_cast<std::uint8_t>(count >> (8 * i));
  for (double p : positions) {
    TRecordBytes stop(22, 0);
    stop[0] = 2;  // RGB
    stop[2] = 0xFF;
    std::memcpy(&stop[6], &p, 8);
    d.insert(d.end(), stop.begin(), stop.end());
  }
  return d;
}

TEST(XFExt, Gradients) {
  IExcelGradient linear = ReadXFExtGradient(GradientData(0, {0, 1}));
  ASSERT_TRUE(linear);
  EXPECT_EQ(linear->GetGradientType(), TGradientType::Linear);
  EXPECT_EQ(std::static_pointer_cast<TExcelLinearGradient>(linear)->GetAngle(), 45);
  ASSERT_EQ(linear->GetStops().size(), 2u);
  EXPECT_EQ(linear->GetStops()[0].Color, TExcelColor::FromArgb(0xFFFF0000));
  IExcelGradient rect = ReadXFExtGradient(GradientData(1, {0.5}));
  ASSERT_TRUE(rect);
  // The right edge is the second of the four edge values, 0.2.
  EXPECT_DOUBLE_EQ(std::static_pointer_cast<TExcelRectangularGradient>(rect)->GetRight(), 0.2);
  EXPECT_FALSE(ReadXFExtGradient(GradientData(2, {0})));
  // A stop position of 1.5 is refused with core error 5.
  EXPECT_EQ(testing::CoreErrorOf([] { ReadXFExtGradient(GradientData(0, {1.5})); }), 5);
  // A stated count of 0xFFFFFFFF with only one stop present raises a range error.
  EXPECT_TRUE(testing::RaisesRangeError([] { ReadXFExtGradient(GradientData(0, {0}, 0xFFFFFFFFll)); }));

  TTables t;
  t.map.AddXF(TXFRecord::Create(kXFRecordId, &t.map, t.fills, t.borders, SolidXF(8)));
  TMiscRecordList list;
  list.Add(std::make_unique<TXFExtRecord>(kXFExtRecordId, XFExtBody(0, {{6, GradientData(0, {0, 1})}})));
  t.map.ApplyXFExt(list, t);
  TVrzFillPattern fill = t.fills.Get_Item(t.cellXFs[0]->FillIndex);
  EXPECT_EQ(fill.Pattern, kPatternGradient);
  EXPECT_TRUE(fill.GetGradient());
  EXPECT_EQ(fill.FgColor.GetIndex(), 1) << "the stops hold the gradient's colours, the foreground stays";
  EXPECT_TRUE(t.cellXFs[0]->ExtColors[kExtFillFg].Used);
  // The note keeps the first stop's colour as the new fill colour.
  EXPECT_EQ(t.cellXFs[0]->ExtColors[kExtFillFg].NewColor, TExcelColor::FromArgb(0xFFFF0000));
}

// A loader with no records, used only for its XF count, check sum and XFEXT setting fields.
struct TStubLoader : TBaseRecordLoader {
  TStubLoader() : TBaseRecordLoader(nullptr, nullptr) {}
  bool IsBiff8() const override { return true; }
  std::unique_ptr<TBaseRecord> DoLoadRecord(TRCX*, bool) override { return nullptr; }
  std::unique_ptr<TBaseRecord> DoLoadUnparsedRecord() override { return nullptr; }
  void ReadHeader() override {}
  bool Eof() const override { return true; }
};

TEST(XFExt, AppliedOnlyWhenTheCheckSumMatches) {
  TStubLoader loader;
  loader.XFCount = 21;
  loader.XFCrc = 0x1234;
  TTables t;
  TWorkbookLoader context(&loader);
  // XFExtApplies needs an XFCRC record, at least one XFEXT record, a matching count and check sum,
  // and a setting other than 1. Each check below breaks one of these.
  EXPECT_FALSE(XFExtApplies(context, loader)) << "no XFCRC record";
  TRecordBytes crcBody(20, 0);
  // Count 21 at byte 14 and check sum 0x1234 little-endian at byte 16, the values the loader
  // holds.
  crcBody[14] = 21;
  crcBody[16] = 0x34;
  crcBody[17] = 0x12;
  auto crc = std::make_unique<TXFCRCRecord>(crcBody);
  TBaseRecord* raw = crc.get();
  TWorkbookGlobals globals;
  // The record goes through LoadIntoWorkbook with the context, and XFExtApplies then sees it
  // through that context.
  EXPECT_EQ(raw->LoadIntoWorkbook(std::move(crc), globals, &context), nullptr);
  EXPECT_FALSE(XFExtApplies(context, loader)) << "no XFEXT record";
  auto ext = std::make_unique<TXFExtRecord>(kXFExtRecordId, XFExtBody(0, {}));
  raw = ext.get();
  EXPECT_EQ(raw->LoadIntoWorkbook(std::move(ext), globals, &context), nullptr);
  EXPECT_TRUE(XFExtApplies(context, loader));
  loader.XFCount = 20;
  EXPECT_FALSE(XFExtApplies(context, loader)) << "count differs";
  loader.XFCount = 21;
  loader.XFCrc = 0x1235;
  EXPECT_FALSE(XFExtApplies(context, loader)) << "one changed XF byte changes the check sum";
  loader.XFCrc = 0x1234;
  loader.XFExtSetting = 1;
  EXPECT_FALSE(XFExtApplies(context, loader)) << "switched off";
}

// Workbook streams of the spreadsheet application, loaded as the reading API loads them: their
// XFEXT records pass the check and leave their colours on the XFs.
TEST(XFExt, RealFilesApply) {
  for (const char* name : {"formula_test_sjmachin", "invalid_formula", "xf_class"}) {
    TWorkbook workbook;
    testing::LoadXlsStream(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")),
                           workbook);
    TWorkbookGlobals& globals = workbook.Globals();
    int noted = 0;
    // Counts every colour slot the loaded XFEXT records marked as used, over cell and style XFs.
    for (int i = 0; i < globals.CellXFs().Count(); ++i)
      for (const auto& slot : globals.CellXFs()[i]->ExtColors) noted += slot.Used;
    for (int i = 0; i < globals.StyleXFs().Count(); ++i)
      for (const auto& slot : globals.StyleXFs()[i]->ExtColors) noted += slot.Used;
    EXPECT_GT(noted, 0) << name;
  }
}

}  // namespace
}  // namespace tabulor
