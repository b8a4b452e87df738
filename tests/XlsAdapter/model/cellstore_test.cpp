/*
 * Tests the cell store. TCell packs a column, an XF and either an inline value or a record pointer
 * into 12 bytes. TCellAndRowRecordList keeps a row's cells sorted by column and finds a column or
 * its insertion point. TCellList creates rows on demand, checks row and column bounds, and
 * attaches ROW data. It also sizes new rows after the row above and trims row records during
 * normalization. Shared records such as SST entries and the blank record are reference-counted
 * rather than freed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/CellStore.h"
#include "XlsAdapter/model/SST.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::ReaderErrorOf;

// Builds a row with one number cell per listed column, each holding its column as its value.
TCellAndRowRecordList RowWithColumns(std::initializer_list<int> cols) {
  TCellAndRowRecordList row;
  for (int c : cols) row.AddOrReplace(TCell::CreateNumber(c, 0, c));
  return row;
}

TEST(CellStore, CellIsCompactAndPacksItsFields) {
  // Column 16383 and XF 65535 are the largest values stored. An RK cell has no record pointer yet
  // still reports HasRecord.
  const TCell cell = TCell::CreateRK(16383, 65535, 0x3FF00000);
  EXPECT_EQ(sizeof(TCell), 12u);
  EXPECT_EQ(cell.GetCol(), 16383);
  EXPECT_EQ(cell.GetXF(), 65535);
  EXPECT_TRUE(cell.IsRK());
  EXPECT_EQ(cell.GetRecord(), nullptr);
  EXPECT_TRUE(cell.HasRecord());
  EXPECT_TRUE(TCell().IsEmpty());
  EXPECT_FALSE(TCell::CreateNumber(0, 0, 0).IsEmpty());
  // XF indexes that do not fit are stored as 0, never cut to 16 bits.
  EXPECT_EQ(TCell::CreateNumber(1, 65536, 1).GetXF(), 0);
  EXPECT_EQ(TCell::CreateNumber(1, 70000, 1).GetXF(), 0);
  EXPECT_EQ(TCell::CreateNumber(1, -1, 1).GetXF(), 0);
  EXPECT_EQ(TCell::WithXF(cell, 7).GetXF(), 7);
  EXPECT_EQ(TCell::WithXF(cell, 7).GetRK(), 0x3FF00000u);
}

TEST(CellStore, NumberAndRKRecordsLiveInTheCell) {
  TCellList list;
  // NUMBER and RK records are turned into inline values, so GetRecord is null. The values and XFs
  // still read back through GetValue.
  list.AddCell(TCell::Create(0, 3, new TNumberRecord(0.1)), 0);
  list.AddCell(TCell::Create(1, 4, new TRKRecord(0x3FF00001)), 0);
  const TCell& number = list.GetRow(0).GetItem(0);
  const TCell& rk = list.GetRow(0).GetItem(1);
  EXPECT_TRUE(number.IsInlineNumber());
  EXPECT_EQ(number.GetRecord(), nullptr);
  EXPECT_TRUE(rk.IsRK());
  int32_t xf;
  TCellValue value;
  list.GetValue(0, xf, value, -1, 0);
  EXPECT_EQ(value.AsNumber(), 0.1);
  EXPECT_EQ(xf, 3);
  list.GetValue(0, xf, value, -1, 1);
  EXPECT_EQ(value.AsNumber(), 0.01);
  EXPECT_EQ(xf, 4);
}

TEST(CellStore, FindGuessesByColumnThenHalves) {
  const struct {
    std::initializer_list<int> cols;
    int col;
    bool found;
    int index;
  } cases[] = {
      {{0, 1, 2, 3}, 2, true, 2},   {{100, 200}, 200, true, 1},  {{100, 200}, 100, true, 0},
      {{100, 200}, 150, false, 1},  {{100, 200}, 300, false, 2}, {{100, 200}, 5, false, 0},
      {{}, 7, false, 0},            {{0, 1000, 1001, 1002, 1003, 1004}, 5, false, 1},
      {{0, 1000, 1001, 1002, 1003, 1004}, 1003, true, 4},
  };
  // Find sets index to the match, or to the insertion point when the column is missing. For
  // example, 150 in {100, 200} gives 1, and 300 gives 2.
  for (const auto& c : cases) {
    TCellAndRowRecordList row = RowWithColumns(c.cols);
    int32_t index = -1;
    EXPECT_EQ(row.Find(c.col, index), c.found) << c.col;
    EXPECT_EQ(index, c.index) << c.col;
  }
  // A long row with gaps: every column is found where it is, and every gap where it belongs.
  TCellAndRowRecordList row;
  // Every third column from 0 to 2997 gives 1000 cells. Column c belongs at index (c + 2) / 3:
  // column 4 is missing and gets index 2, between column 3 at index 1 and column 6 at index 2.
  for (int c = 0; c < 3000; c += 3) row.AddOrReplace(TCell::CreateNumber(c, 0, c));
  for (int c = 0; c < 3000; ++c) {
    int32_t index;
    EXPECT_EQ(row.Find(c, index), c % 3 == 0);
    EXPECT_EQ(index, (c + 2) / 3);
  }
}

TEST(CellStore, CellsStaySortedAndLaterCellsReplace) {
  TCellList list;
  // Cells added out of order end up sorted. A second cell at column 5 replaces the first and
  // brings XF 1 and value 55.
  for (int col : {5, 2, 9}) list.AddCell(TCell::CreateNumber(col, 0, col), 0);
  list.AddCell(TCell::CreateNumber(5, 1, 55), 0);
  const auto& row = list.GetRow(0);
  ASSERT_EQ(row.Count(), 3);
  EXPECT_EQ(row.GetItem(0).GetCol(), 2);
  EXPECT_EQ(row.GetItem(1).GetCol(), 5);
  EXPECT_EQ(row.GetItem(2).GetCol(), 9);
  int32_t xf;
  TCellValue value;
  list.GetValue(0, xf, value, -1, 5);
  EXPECT_EQ(value.AsNumber(), 55);
  EXPECT_EQ(xf, 1);
}

TEST(CellStore, AddingChecksRowAndColumn) {
  TCellList list;
  // Rows outside 0 to 1048575 give error 37, and columns outside 0 to 16383 give error 38. A cell
  // in the last row creates every row below it, so Count is 1048576.
  EXPECT_EQ(ReaderErrorOf([&] { list.AddCell(TCell::CreateNumber(0, 0, 1), 1048576); }), 37);
  EXPECT_EQ(ReaderErrorOf([&] { list.AddCell(TCell::CreateNumber(0, 0, 1), -1); }), 37);
  EXPECT_EQ(ReaderErrorOf([&] { TCell::CreateNumber(16384, 0, 1); }), 38);
  EXPECT_EQ(ReaderErrorOf([&] { TCell::CreateRK(-1, 0, 2); }), 38);
  // A refused cell's record is freed (the sanitizers see a leak otherwise).
  EXPECT_EQ(ReaderErrorOf([&] { TCell::Create(20000, 0, new TBoolErrRecord(1, 0)); }), 38);
  EXPECT_EQ(ReaderErrorOf([&] { list.AddCell(TCell::Create(1, 0, new TBoolErrRecord(1, 0)), 2000000); }), 37);
  EXPECT_EQ(list.Count(), 0);
  list.AddCell(TCell::CreateNumber(16383, 0, 1), 1048575);
  EXPECT_EQ(list.Count(), 1048576);
  EXPECT_EQ(list.ColCount(), 16384);
}

TEST(CellStore, GetValueOfMissingRowsAndCells) {
  TCellList list;
  list.AddCell(TCell::CreateNumber(3, 9, 42), 5);
  EXPECT_EQ(list.Count(), 6);
  int32_t xf = 0;
  TCellValue value;
  // A missing row or cell gives an empty value and XF -1. A non-negative last argument to GetXF
  // looks up by position instead of column, and position 1 in a one-cell row raises 38.
  list.GetValue(2, xf, value, -1, 3);
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_EQ(xf, -1);
  list.GetValue(5, xf, value, -1, 3);
  EXPECT_EQ(value.AsNumber(), 42);
  EXPECT_EQ(xf, 9);
  list.GetValue(9, xf, value, -1, 0);
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_EQ(xf, -1);
  EXPECT_EQ(list.GetXF(5, 3, -1), 9);
  EXPECT_EQ(list.GetXF(5, 4, -1), -1);
  EXPECT_EQ(list.GetXF(5, 0, 0), 9);  // by position in the row
  EXPECT_EQ(ReaderErrorOf([&] { list.GetValue(-1, xf, value, -1, 0); }), 37);
  EXPECT_EQ(ReaderErrorOf([&] { list.GetValue(1048576, xf, value, -1, 0); }), 37);
  EXPECT_EQ(ReaderErrorOf([&] { list.GetValue(0, xf, value, -1, -1); }), 38);
  EXPECT_EQ(ReaderErrorOf([&] { list.GetValue(0, xf, value, -1, 16384); }), 38);
  EXPECT_EQ(ReaderErrorOf([&] { list.GetXF(5, 3, 1); }), 38);
}

TEST(CellStore, ColCountLooksAtCellsOnly) {
  TCellList list;
  // ColCount is the highest column holding a cell plus 1, so column 9 gives 10. ROW data alone
  // leaves it at 0.
  EXPECT_EQ(list.ColCount(), 0);
  list.AttachRowData(3, TRowData::Standard(300));
  EXPECT_EQ(list.ColCount(), 0);
  list.AddCell(TCell::CreateNumber(4, 0, 1), 0);
  list.AddCell(TCell::CreateNumber(9, 0, 1), 1);
  EXPECT_EQ(list.ColCount(), 10);
}

TEST(CellStore, NewRowsReserveThePreviousRowsWidthAndArePackedWhenLeft) {
  TCellList list;
  // Row 0 is packed to 7 once row 1 starts. Each new row reserves as many cells as the row above
  // holds: row 2 gets 1 from row 1, and row 3 gets 0 from the empty row 2.
  for (int c = 0; c < 7; ++c) list.AddCell(TCell::CreateNumber(c, 0, c), 0);
  EXPECT_GE(list.GetRow(0).Capacity(), 7);
  list.AddCell(TCell::CreateNumber(0, 0, 1), 1);
  EXPECT_EQ(list.GetRow(0).Capacity(), 7);  // packed when loading moved on
  EXPECT_EQ(list.GetRow(1).Capacity(), 7);  // sized after the row above
  list.AddCell(TCell::CreateNumber(0, 0, 1), 4);
  EXPECT_EQ(list.GetRow(2).Capacity(), 1);
  EXPECT_EQ(list.GetRow(3).Capacity(), 0);
}

TEST(CellStore, FirstRowRecordOfARowStays) {
  TCellList list;
  TRowData first = TRowData::Standard(400);
  first.Options = 0x13;
  TRowData second = TRowData::Standard(100);
  // The second ROW data for row 2 is ignored. GetRowOptions adds 256 to the options of a row that
  // has a record, so it returns 0x13 + 256. Rows without a record give 0.
  list.AttachRowData(2, first);
  list.AttachRowData(2, second);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetRow(2).RowRecord()->Height, 400);
  EXPECT_EQ(list.GetRowOptions(2), 0x13 + 256);
  EXPECT_EQ(list.GetRowOptions(2) & 7, 3);
  EXPECT_EQ(list.GetRowOptions(1), 0);
  EXPECT_EQ(list.GetRowOptions(7), 0);
}

TEST(CellStore, NormalizeKeepsRowsThatSaySomething) {
  TCellList list;
  TRowData hidden = TRowData::Standard(255);
  hidden.Options = 0x20;
  list.AddCell(TCell::CreateNumber(0, 0, 1), 0);       // cells, no ROW record
  list.AttachRowData(1, TRowData::Standard(255));      // default ROW, no cells: loses it
  list.AddCell(TCell::CreateNumber(0, 0, 1), 2);
  list.AttachRowData(4, hidden);                       // hidden: stays
  list.AttachRowData(5, TRowData::Standard(255));      // trailing default rows: removed
  list.AttachRowData(6, TRowData::Standard(255));
  // Rows 5 and 6 are dropped, leaving 5 rows. Row 0 gains a record of the given height 255.
  list.NormalizeRowRecords(255, 0, {});
  EXPECT_EQ(list.Count(), 5);
  EXPECT_TRUE(list.HasRowRecord(0));
  EXPECT_EQ(list.GetRow(0).RowRecord()->Height, 255);
  EXPECT_FALSE(list.HasRowRecord(1));
  EXPECT_TRUE(list.HasRowRecord(2));
  EXPECT_FALSE(list.HasRowRecord(3));
  EXPECT_TRUE(list.HasRowRecord(4));

  // Rows hidden by default: a hidden ROW record is then the default one; a note keeps its row.
  TCellList byDefault;
  byDefault.AttachRowData(0, hidden);
  byDefault.AttachRowData(1, hidden);
  // With 2 as the second argument, the hidden record counts as the default. Row 1 is removed, and
  // row 0 keeps its record because it is in the note list.
  byDefault.NormalizeRowRecords(255, 2, {0});
  EXPECT_EQ(byDefault.Count(), 1);
  EXPECT_TRUE(byDefault.HasRowRecord(0));
}

TEST(CellStore, RowRecordDefaultTest) {
  // A standard row is default only when its height matches and the second argument is false.
  // Setting Options 0x40 makes it non-default, and Standard caps 9000 at 8192.
  TRowData d = TRowData::Standard(300);
  EXPECT_TRUE(d.IsDefault(300, false));
  EXPECT_FALSE(d.IsDefault(255, false));
  EXPECT_FALSE(d.IsDefault(300, true));
  d.Options = 0x40;  // custom height
  EXPECT_FALSE(d.IsDefault(300, false));
  EXPECT_EQ(TRowData::Standard(9000).Height, 8192);
}

TEST(CellStore, SharedRecordsAreCountedNotFreed) {
  TSST sst;
  // The SST entry starts with one reference, which the cell takes over. Replacing the cell drops
  // it to 0, but the entry stays in the SST.
  TSSTEntry* entry = sst.AddRichString(u"x");  // one reference for the cell below
  {
    TCellList list;
    list.AddCell(TCell::Create(0, 0, entry), 0);
    list.AddCell(TCell::CreateBlank(1, 0), 0);
    // A newly allocated blank record is exchanged for the shared instance.
    list.AddCell(TCell::Create(2, 0, new TBlankRecord()), 0);
    EXPECT_EQ(list.GetRow(0).GetItem(2).GetRecord(), TBlankRecord::Shared());
    EXPECT_EQ(entry->Refs, 1);
    list.AddCell(TCell::CreateNumber(0, 0, 1), 0);  // replaces the text cell
    EXPECT_EQ(entry->Refs, 0);
  }
  EXPECT_EQ(sst.EntryCount(), 1);
}

TEST(CellStore, TakeRowsFromMovesEveryRow) {
  TCellList source, target;
  source.AddCell(TCell::CreateNumber(1, 0, 5), 2);
  // All 3 rows move to the target, and the source is left with none.
  target.TakeRowsFrom(source);
  EXPECT_EQ(source.Count(), 0);
  EXPECT_EQ(target.Count(), 3);
  EXPECT_EQ(target.GetXF(2, 1, -1), 0);
}

}  // namespace
}  // namespace tabulor
