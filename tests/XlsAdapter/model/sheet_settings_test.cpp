/*
 * Exercises per-sheet view and print settings and the workbook-wide window settings, built either
 * from raw record bodies or by loading a record stream. The streams are assembled with PutRecord
 * and closed by a 0x000A record. The loader reads its header before LoadFromStream reads the
 * records. FixMissingRecords supplies what a sheet or the globals read when no record was loaded.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/biff_stream_loader.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::ReaderErrorOf;

TEST(SheetSettings, Zoom) {
  // Each case is the scale fraction's numerator and denominator and the expected percent. 3/4
  // gives 75, and 1/3 is 33.3, giving 33. The exact halves 12.5, 37.5 and 62.5 give 12, 38 and 62,
  // each time the even neighbour. A zero denominator gives 100.
  const struct {
    int num, den, zoom;
  } cases[] = {{3, 4, 75}, {1, 3, 33}, {5, 0, 100}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {1, 1, 100}};
  for (const auto& c : cases) {
    TSCLRecord scl(TSCLRecord::kId, Bytes({c.num, 0, c.den, 0}));
    EXPECT_EQ(scl.GetZoom(), c.zoom) << c.num << "/" << c.den;
  }
  // Zoom 5 is written as 10/100 and zoom 1000 as 0x0190/100, that is 400/100, so the percent is
  // stored over 100 and these two values end up inside 10..400.
  EXPECT_EQ(TSCLRecord::CreateFromZoom(5)->Data, Bytes({10, 0, 100, 0}));
  EXPECT_EQ(TSCLRecord::CreateFromZoom(1000)->Data, Bytes({0x90, 0x01, 100, 0}));
  // A two-byte body holds no denominator, so reading the zoom raises a reader error.
  EXPECT_NE(ReaderErrorOf([] { TSCLRecord(TSCLRecord::kId, Bytes({1, 0})).GetZoom(); }), -1);
}

TEST(SheetSettings, Window2) {
  TWindow2Record hidden(TWindow2Record::kId, Bytes({0xA6, 0x06, 0, 0, 0, 0, 0x40, 0, 0, 0}));
  EXPECT_TRUE(hidden.GetHideZeroValues());
  EXPECT_TRUE(hidden.GetSelected());
  TWindow2Record shown(TWindow2Record::kId, Bytes({0xB6, 0x06, 2, 0, 3, 0, 8, 0, 0, 0, 0, 0, 0x4B, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(shown.GetHideZeroValues());
  EXPECT_EQ(shown.TopRow, 2);
  EXPECT_EQ(shown.LeftCol, 3);
  EXPECT_EQ(shown.NormalZoom, 75);
  hidden.IsChart = true;  // a chart always shows zeros
  EXPECT_FALSE(hidden.GetHideZeroValues());
  // Bodies of 10 and 18 bytes load above, but one of 14 bytes is refused with reader error 4.
  EXPECT_EQ(ReaderErrorOf([] { TWindow2Record(TWindow2Record::kId, TRecordBytes(14)); }), 4);
  auto def = TWindow2Record::CreateDefault(false);
  EXPECT_EQ(def->Options, 0xB6);
  EXPECT_FALSE(def->GetHideZeroValues());
  EXPECT_EQ(def->BodySize, 18);
  EXPECT_EQ(TWindow2Record::CreateDefault(true)->BodySize, 10);
  // Selecting the window adds bits 0x600 to the options, so 0xB6 becomes 0x6B6.
  def->SetSelected(true);
  EXPECT_EQ(def->Options, 0x6B6);
}

TEST(SheetSettings, SetupOrientation) {
  auto setup = [](int options) {
    TRecordBytes body = TSetupRecord::CreateDefault()->Data;
    // Byte 10 of the default body holds the option bits, so each record built here differs from
    // the default only there.
    body[10] = static_cast<uint8_t>(options);
    return TSetupRecord(TSetupRecord::kId, body);
  };
  EXPECT_FALSE(setup(0x04).GetLandscape(false));
  EXPECT_TRUE(setup(0x04).GetLandscape(true));
  EXPECT_TRUE(setup(0x00).GetLandscape(false));
  EXPECT_FALSE(setup(0x02).GetLandscape(true));
  TSetupRecord s = setup(0x04);
  s.SetLandscape(true);
  EXPECT_TRUE(s.GetLandscape(false));
  EXPECT_EQ(s.GetScale(), 100);
  EXPECT_EQ(s.GetPaperSize(), 1);
  EXPECT_EQ(s.GetHorizontalResolution(), 600);
  // 70000 does not fit in an unsigned 16-bit word and is refused with reader error 31.
  EXPECT_EQ(ReaderErrorOf([&] { s.SetScale(70000); }), 31);
  // The page start is a signed 16-bit word at offset 4. -1 is stored as 0xFFFF and read back as
  // -1. 40000 is above 32767 and is refused. nullopt reads back as no value.
  s.SetPageStart(-1);
  EXPECT_EQ(s.GetWord(4), 0xFFFF);
  EXPECT_EQ(s.GetPageStart().value(), -1);
  EXPECT_EQ(ReaderErrorOf([&] { s.SetPageStart(40000); }), 31);
  s.SetPageStart(std::nullopt);
  EXPECT_FALSE(s.GetPageStart().has_value());
  EXPECT_EQ(TSetupRecord::CreateDefault()->GetHeaderMargin(), 0.5);
}

TEST(SheetSettings, SheetDefaults) {
  TWorkbookGlobals globals;
  TWorkSheet sheet(&globals);
  sheet.FixMissingRecords();
  EXPECT_EQ(sheet.GetZoom(), 100);
  EXPECT_FALSE(sheet.GetHideZeroValues());
  EXPECT_FALSE(sheet.GetPrintLandscape());
  EXPECT_EQ(sheet.GetDefaultRowHeight(), 255);
  EXPECT_EQ(sheet.GetDefaultRowOptions(), 0);
  // A column that no record covers has no format, reported as -1.
  EXPECT_EQ(sheet.GetColFormat(3), -1);
  EXPECT_EQ(sheet.GetCodeName(), u"");
  sheet.SetCodeName(u"Tabelle1");
  EXPECT_EQ(sheet.GetCodeName(), u"Tabelle1");
}

TEST(SheetSettings, RecordsOfASheetFindTheirPlace) {
  std::vector<uint8_t> s;
  auto put = [&](int id, TRecordBytes body) { testing::PutRecord(s, id, body); };
  put(0x0225, Bytes({2, 0, 0x2C, 1}));                         // DEFAULTROWHEIGHT 300, hidden
  put(0x007D, Bytes({2, 0, 4, 0, 0, 9, 17, 0, 0, 0, 0, 0}));   // COLINFO C:E xf 17
  put(0x00A0, Bytes({3, 0, 4, 0}));                            // SCL 75 %
  put(0x023E, Bytes({0xA6, 0x06, 0, 0, 0, 0, 0x40, 0, 0, 0})); // WINDOW2, zeros hidden
  put(0x01AA, Bytes({0}));                                     // custom view with its own SETUP
  put(0x00A1, Bytes({0, 0, 100, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  put(0x01AB, Bytes({0}));
  put(0x00A1, Bytes({0, 0, 100, 0, 1, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0}));  // portrait
  put(0x0208, Bytes({1, 0, 0, 0, 0, 0, 0x2C, 1, 0, 0, 0, 0, 0x20, 1, 0x0F, 0}));  // hidden, default
  put(0x0208, Bytes({4, 0, 0, 0, 0, 0, 0x2C, 1, 0, 0, 0, 0, 0x00, 1, 0x0F, 0}));  // visible: not default
  put(0x000A, {});
  TWorkbookGlobals globals;
  // The stream begins after the sheet's BOF, so that BOF record is handed to LoadFromStream
  // separately.
  testing::TXlsStreamLoader loader(s, globals);
  loader->ReadHeader();
  TWorkSheet sheet(&globals);
  sheet.LoadFromStream(*loader, std::make_unique<TBOFRecord>(0x0809, Bytes({0, 6, 0x10, 0})));
  EXPECT_EQ(sheet.GetDefaultRowHeight(), 300);
  EXPECT_EQ(sheet.GetDefaultRowOptions(), 2);
  // COLINFO covers columns 2 to 4, so column 1 stays unformatted and both ends of the range get XF
  // 17.
  EXPECT_EQ(sheet.GetColFormat(1), -1);
  EXPECT_EQ(sheet.GetColFormat(2), 17);
  EXPECT_EQ(sheet.GetColFormat(4), 17);
  EXPECT_EQ(sheet.GetZoom(), 75);
  EXPECT_TRUE(sheet.GetHideZeroValues());
  EXPECT_FALSE(sheet.GetPrintLandscape());  // the custom view's SETUP is the view's own
  // A ROW record that only repeats the sheet's default height and options is dropped here, so row
  // 1 loses its record and row 4 keeps its own.
  sheet.NormalizeRowRecords();
  EXPECT_EQ(sheet.Cells().Count(), 5);
  EXPECT_FALSE(sheet.Cells().HasRowRecord(1));
  EXPECT_TRUE(sheet.Cells().HasRowRecord(4));
}

TEST(WorkbookGlobals, WindowAndDateSettings) {
  TWorkbookGlobals globals;
  globals.FixMissingRecords();
  EXPECT_EQ(globals.GetActiveSheetIndex(), 0);
  EXPECT_EQ(globals.Window1().front()->GetWindowWidth(), 20985);
  std::vector<uint8_t> s;
  auto put = [&](int id, TRecordBytes body) { testing::PutRecord(s, id, body); };
  // The two WINDOW1 bodies differ only at offset 10, 2 against 5. The active sheet index comes
  // from the first of them.
  put(0x003D, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x38, 0, 2, 0, 0, 0, 1, 0, 0x58, 2}));
  put(0x003D, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x38, 0, 5, 0, 0, 0, 1, 0, 0x58, 2}));
  put(0x0022, Bytes({2, 0}));
  // 0x04E4 is 1252, the code page expected back.
  put(0x0042, Bytes({0xE4, 0x04}));
  put(0x000A, {});
  TWorkbookGlobals loaded;
  testing::TXlsStreamLoader loader(s, loaded);
  loader->ReadHeader();
  // No BOF is passed in, yet GetBOF is set once loading ends.
  loaded.LoadFromStream(*loader, nullptr);
  ASSERT_EQ(loaded.Window1().size(), 2u);
  EXPECT_EQ(loaded.GetActiveSheetIndex(), 2);
  EXPECT_EQ(loaded.Window1().front()->GetWindowWidth(), 1);  // width 0 reads as 1
  EXPECT_FALSE(loaded.Dates1904());
  EXPECT_EQ(loaded.CodePage()->CodePage(), 1252);
  EXPECT_NE(loaded.GetBOF(), nullptr);
  // SetActiveSheetIndex writes to the first WINDOW1, whose selected tabs then read 1.
  loaded.SetActiveSheetIndex(1);
  EXPECT_EQ(loaded.GetActiveSheetIndex(), 1);
  EXPECT_EQ(loaded.Window1().front()->GetSelectedTabs(), 1);
}

}  // namespace
}  // namespace tabulor
