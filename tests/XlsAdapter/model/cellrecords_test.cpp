/*
 * Tests cell records: how BOOLERR, NUMBER, RK and ROW bodies are parsed, and how short bodies are
 * refused. Through the SheetLoad fixture, records pass to LoadIntoSheet, which hands them to a
 * TWorkSheet. There multi-cell records expand into single cells, labels become shared-string
 * entries, and ROW records join their rows. A final test loads a real workbook and checks that
 * each of its blank cells points to the one shared blank record.
 */
#include <gtest/gtest.h>

#include "Core/FileStream.h"
#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/SST.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/biff_stream_loader.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::ReaderErrorOf;

// Reads a record's value using the fonts of an empty cell list.
TCellValue ValueOf(const TCellRecord& record) {
  TCellList list;
  TCellValue value;
  record.GetValue(list.Fonts(), value);
  return value;
}

TEST(CellRecords, BoolErrValues) {
  const struct {
    int value, flag;
    bool isError;
    int expected;
  } cases[] = {{1, 0, false, 1}, {0, 0, false, 0}, {2, 0, false, 1},  {7, 1, true, 7},
               {42, 1, true, 42}, {99, 1, true, 42}, {0, 3, true, 0}};
  // Flag 0 gives a boolean that is true for any nonzero value. Flag 1 gives the error code, and
  // per the cases 99 comes back as 42. Flag 3 also gives an error. A 7-byte body, missing its flag
  // byte, is refused.
  for (const auto& c : cases) {
    auto record = TBoolErrRecord::Create(Bytes({0, 0, 0, 0, 0, 0, c.value, c.flag}));
    const TCellValue v = ValueOf(*record);
    EXPECT_EQ(v.IsError(), c.isError) << c.value;
    if (c.isError) EXPECT_EQ(v.AsError(), c.expected);
    else EXPECT_EQ(v.AsBoolean(), c.expected != 0);
  }
  EXPECT_NE(ReaderErrorOf([] { TBoolErrRecord::Create(Bytes({0, 0, 0, 0, 0, 0, 1})); }), -1);
  EXPECT_TRUE(ValueOf(*TBoolErrRecord::CreateError(15)).IsError());
  EXPECT_TRUE(ValueOf(*TBoolErrRecord::CreateBoolean(true)).AsBoolean());
}

TEST(CellRecords, NumberAndRKBodies) {
  // A NUMBER body needs 14 bytes and an RK body 10; the shorter ones below are refused.
  auto number = TNumberRecord::Create(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x45, 0x40}));
  EXPECT_EQ(number->Value, 42.0);
  EXPECT_EQ(TRKRecord::Create(Bytes({0, 0, 0, 0, 0, 0, 0x06, 0, 0, 0}))->RK, 6u);
  // Bodies too short for their value are refused rather than read past.
  EXPECT_NE(ReaderErrorOf([] { TNumberRecord::Create(Bytes({0, 0, 0, 0, 0, 0, 0, 0})); }), -1);
  EXPECT_NE(ReaderErrorOf([] { TRKRecord::Create(Bytes({0, 0, 0, 0, 0, 0, 1})); }), -1);
  // CreateFromNumber(0.5) gives RK 0x3FE00000, while 0.3333 is refused with core error 1.
  EXPECT_EQ(TRKRecord::CreateFromNumber(0.5)->RK, 0x3FE00000u);
  EXPECT_EQ(testing::CoreErrorOf([] { TRKRecord::CreateFromNumber(0.3333); }), 1);
}

TEST(CellRecords, RowRecordFields) {
  //                 row    first  last   height      resv   kept        opt   1     xf+flags
  auto row = TRowRecord::Create(Bytes({2, 0, 0, 0, 5, 0, 0xFF, 0xC0, 0, 0, 0x34, 0x12, 0x93, 1, 0x05, 0x70}), nullptr);
  EXPECT_EQ(row->Data.Height, 0x00FF);  // bits 14-15 dropped
  EXPECT_EQ(row->Data.Reserved, 0x1234);
  EXPECT_EQ(row->Data.Options, 0x93);
  EXPECT_EQ(row->Data.OutlineLevel(), 3);
  EXPECT_TRUE(row->Data.IsCollapsed());
  EXPECT_TRUE(row->Data.IsFormatted());
  EXPECT_EQ(row->Data.XF, 5);
  EXPECT_EQ(row->Data.ExtraFlags, 2 | 4 | 16);
  // A raw height of 0x3FFF is capped at 8192, and a 7-byte body is refused with error 14.
  auto tall = TRowRecord::Create(Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0x3F, 0, 0, 0, 0, 0, 1, 0, 0}), nullptr);
  EXPECT_EQ(tall->Data.Height, 8192);
  EXPECT_EQ(ReaderErrorOf([] { TRowRecord::Create(Bytes({0, 0, 0, 0, 0, 0, 0xFF}), nullptr); }), 14);
  // Height 9000 is capped at 8192 here too, and the XF comes out as 0.
  auto xlsx = TRowRecord::CreateFromXlsx(70000, true, false, true, 9, true, false, true, 9000, true);
  EXPECT_EQ(xlsx->Data.XF, 0);
  EXPECT_EQ(xlsx->Data.Height, 8192);
  EXPECT_EQ(xlsx->Data.Options, 0x20 | 0x40 | 0x80 | 1);
  EXPECT_EQ(xlsx->Data.ExtraFlags, 4 | 16);
}

// Cells go through LoadIntoSheet as a loader hands them over.
class SheetLoad : public ::testing::Test {
 protected:
  // The sheet is bound to these globals, so shared strings loaded into the globals are what
  // LoadIntoSheet finds.
  TWorkbookGlobals globals;
  TWorkSheet sheet{&globals};
  TLoaderInfo info;
  testing::TXlsStreamLoader loader{{}, globals};

  // Passes ownership of the record to LoadIntoSheet and expects nothing to be handed back, so the
  // sheet keeps or frees the record.
  void Load(std::unique_ptr<TBaseRecord> record, int row, int col = 0, int xf = 0) {
    TRCX rcx{row, col, xf};
    TBaseRecord* raw = record.get();
    auto rest = raw->LoadIntoSheet(std::move(record), sheet, rcx, info, &*loader);
    EXPECT_EQ(rest, nullptr);
  }
  // Looks the cell up by column through GetValue with -1, and reports its XF when asked.
  TCellValue At(int row, int col, int32_t* xf = nullptr) {
    int32_t x;
    TCellValue v;
    sheet.Cells().GetValue(row, x, v, -1, col);
    if (xf) *xf = x;
    return v;
  }
};

TEST_F(SheetLoad, MulRKAndMulBlankExpandInColumnOrder) {
  // row 1, first column 2, three items (xf, rk), last column 4
  Load(std::make_unique<TMulRKRecord>(nullptr, Bytes({1, 0, 2, 0, 7, 0, 0x06, 0, 0, 0, 8, 0, 0x0A, 0, 0, 0,
                                                      9, 0, 0, 0, 0xF0, 0x3F, 4, 0})), 1);
  const auto& row = sheet.Cells().GetRow(1);
  ASSERT_EQ(row.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row.GetItem(i).GetCol(), 2 + i);
    EXPECT_EQ(row.GetItem(i).GetXF(), 7 + i);
    EXPECT_TRUE(row.GetItem(i).IsRK());
  }
  EXPECT_EQ(At(1, 2).AsNumber(), 1);
  EXPECT_EQ(At(1, 3).AsNumber(), 2);
  EXPECT_EQ(At(1, 4).AsNumber(), 1);
  // The MULBLANK at row 3 gives column 5 XF 1 and column 6 XF 2, and each blank refers to the
  // shared blank record.
  Load(std::make_unique<TMulBlankRecord>(nullptr, Bytes({3, 0, 5, 0, 1, 0, 2, 0, 6, 0})), 3);
  int32_t xf;
  EXPECT_TRUE(At(3, 6, &xf).IsEmpty());
  EXPECT_EQ(xf, 2);
  EXPECT_EQ(sheet.Cells().GetRow(3).GetItem(0).GetRecord(), TBlankRecord::Shared());
  // The first and last column are both 5, so no cell and no row is added, and the count stays at 4
  // for rows 0 to 3.
  Load(std::make_unique<TMulBlankRecord>(nullptr, Bytes({4, 0, 5, 0, 5, 0})), 4);  // no items
  EXPECT_EQ(sheet.Cells().Count(), 4);
  // A run that walks past the last column is refused, and the record does not leak.
  TRCX rcx{0, 0, 0};
  std::unique_ptr<TBaseRecord> far = std::make_unique<TMulRKRecord>(
      nullptr, Bytes({0, 0, 0xFF, 0x3F, 0, 0, 6, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}));
  TBaseRecord* raw = far.get();
  // The record is moved into the call, so LoadIntoSheet itself must free it when it raises error
  // 38.
  EXPECT_EQ(ReaderErrorOf([&] { raw->LoadIntoSheet(std::move(far), sheet, rcx, info, &*loader); }), 38);
}

TEST_F(SheetLoad, LabelsBecomeSharedStrings) {
  // LABEL "x" and RSTRING "x" without runs; a LABELSST of the same text from the table.
  Load(std::make_unique<TLabelRecord>(Bytes({0, 0, 0, 0, 0, 0, 1, 0, 0, 'x'})), 0, 0);
  // An RSTRING with zero runs shares the LABEL's plain entry.
  Load(std::make_unique<TRStringRecord>(Bytes({0, 0, 1, 0, 0, 0, 1, 0, 0, 'x', 0, 0})), 0, 1);
  // One formatting run makes the text rich, so it gets a separate entry.
  Load(std::make_unique<TRStringRecord>(Bytes({0, 0, 2, 0, 0, 0, 1, 0, 0, 'x', 1, 0, 0, 0, 5, 0})), 0, 2);
  TSSTRecord sst(TSSTRecord::kId, Bytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 'x'}));
  globals.SST().LoadFromSSTRecord(sst);
  // SST index 0 is the same plain text, so the three cells share one entry with Refs 3.
  Load(TLabelSSTRecord::Create(Bytes({0, 0, 3, 0, 0, 0, 0, 0, 0, 0})), 0, 3);
  const auto& row = sheet.Cells().GetRow(0);
  TSSTEntry* plain = row.GetItem(0).GetSSTEntry();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(row.GetItem(1).GetSSTEntry(), plain);
  EXPECT_EQ(row.GetItem(3).GetSSTEntry(), plain);
  EXPECT_EQ(plain->Refs, 3);
  TSSTEntry* rich = row.GetItem(2).GetSSTEntry();
  ASSERT_NE(rich, plain);
  EXPECT_EQ(At(0, 2).AsString().RTFRuns.size(), 1u);
  EXPECT_EQ(At(0, 0).AsString().Value, u"x");
  // Text or runs that run past the body: reader error 14.
  EXPECT_EQ(ReaderErrorOf([&] { Load(std::make_unique<TLabelRecord>(Bytes({0, 0, 0, 0, 0, 0, 5, 0, 0, 'x'})), 5); }),
            14);
  EXPECT_EQ(ReaderErrorOf([&] {
              Load(std::make_unique<TRStringRecord>(Bytes({0, 0, 0, 0, 0, 0, 1, 0, 0, 'x', 3, 0, 0, 0})), 5);
            }),
            14);
}

TEST_F(SheetLoad, RowRecordsJoinTheirRows) {
  // The first ROW record of row 4 stays, so height 500 wins over 100. GetRowFormat returns the XF
  // only when Options has 0x80, as for row 6 with 17. Rows without a ROW record, 5 and 60, give
  // -1.
  TRowData first = TRowData::Standard(500);
  Load(std::make_unique<TRowRecord>(first), 4);
  Load(std::make_unique<TRowRecord>(TRowData::Standard(100)), 4);
  EXPECT_EQ(sheet.Cells().GetRow(4).RowRecord()->Height, 500);
  EXPECT_EQ(sheet.GetRowFormat(4), -1);
  TRowData formatted = TRowData::Standard(255);
  formatted.Options = 0x80;
  formatted.XF = 17;
  Load(std::make_unique<TRowRecord>(formatted), 6);
  EXPECT_EQ(sheet.GetRowFormat(6), 17);
  EXPECT_EQ(sheet.GetRowFormat(5), -1);
  EXPECT_EQ(sheet.GetRowFormat(60), -1);
}

}  // namespace
}  // namespace tabulor

namespace tabulor {
namespace {

// Every blank cell of a real file shares the one BLANK record: formats_lo.xls holds one BLANK
// record (counted in its Workbook stream with python3-olefile) and MULBLANK runs.
TEST(CellRecords, BlankCellsOfAFileShareOneRecord) {
  TFileStream file(std::string(TABULOR_FIXTURES) + "/xls/formats_lo.xls");
  TOle2File ole(file, false);
  ole.SelectStream(u"Workbook");
  TWorkbook workbook;
  // Loads the whole workbook from the Workbook stream before walking every sheet, row and cell.
  LoadXlsWorkbook(ole, true, workbook);
  int blanks = 0;
  for (int s = 0; s < workbook.SheetCount(); ++s) {
    const TCellList& cells = workbook.Sheet(s).Cells();
    for (int r = 0; r < cells.Count(); ++r) {
      const TCellAndRowRecordList& row = cells.GetRow(r);
      for (int i = 0; i < row.Count(); ++i) {
        const TCellRecord* record = row.GetItem(i).GetRecord();
        // Only blank records are checked: each must be the shared instance and report IsBlank.
        if (!dynamic_cast<const TBlankRecord*>(record)) continue;
        EXPECT_EQ(record, TBlankRecord::Shared()) << "row " << r << " cell " << i;
        EXPECT_TRUE(row.GetItem(i).IsBlank());
        ++blanks;
      }
    }
  }
  // At least one blank must have been seen; otherwise the loop proved nothing.
  EXPECT_GE(blanks, 1);
}

}  // namespace
}  // namespace tabulor
