/*
 * Checks merged-cell ranges three ways: finding the merged block that holds a cell across several
 * entries, the checks AddRange applies to each new range, and decoding MERGEDCELLS bodies that may
 * run on into a CONTINUE record, with real fixtures compared against xlrd. Ranges are written {R1,
 * R2, C1, C2}, zero-based, rows first.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/MergedCells.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;

// Pushes ranges straight into the list, bypassing AddRange's checks, so one-cell and out-of-order
// ranges can be stored on purpose.
std::unique_ptr<TMergedCells> Entry(std::initializer_list<TExcelRange> ranges) {
  auto entry = std::make_unique<TMergedCells>();
  for (auto r : ranges) entry->RangeValuesList.Ranges.push_back(r);
  return entry;
}

bool Same(const TExcelRange& a, const TExcelRange& b) { return a.R1 == b.R1 && a.R2 == b.R2 && a.C1 == b.C1 && a.C2 == b.C2; }

TEST(MergedCells, BoundsOfCells) {
  TRangeList<TMergedCells> list;
  // With an empty list a cell is its own one-cell range: (4, 7) gives {4, 4, 7, 7}.
  EXPECT_TRUE(Same(CellMergedBounds(list, 4, 7), {4, 4, 7, 7}));
  list.Add(Entry({{0, 1, 0, 1}, {1, 2, 1, 2}}));  // A1:B2 then B2:C3, overlapping as a damaged file may hold them
  list.Add(Entry({{9, 9, 9, 9}, {5, 3, 0, 0}, {10, 12, 4, 4}}));
  EXPECT_TRUE(list.Changed);
  EXPECT_TRUE(Same(CellMergedBounds(list, 1, 1), {0, 1, 0, 1})) << "the first range found wins";
  EXPECT_TRUE(Same(CellMergedBounds(list, 2, 2), {1, 2, 1, 2}));
  EXPECT_TRUE(Same(CellMergedBounds(list, 9, 9), {9, 9, 9, 9})) << "a one-cell range answers the cell";
  // The stored {5, 3, 0, 0} has R1 above R2, so no row falls inside it and (4, 0) gets its own
  // bounds.
  EXPECT_TRUE(Same(CellMergedBounds(list, 4, 0), {4, 4, 0, 0})) << "an out-of-order range holds no cell";
  EXPECT_TRUE(Same(CellMergedBounds(list, 11, 4), {10, 12, 4, 4})) << "found in the second entry";
}

TEST(MergedCells, AddRangeDropsInvalidRanges) {
  TMergedCells entry;
  entry.AddRange(0, 0, 0, 0);          // one cell
  entry.AddRange(3, 0, 1, 2);          // rows out of order
  entry.AddRange(0, 2, 1, 0);          // columns out of order
  entry.AddRange(-1, 0, 1, 1);         // negative
  entry.AddRange(0, 0, 16384, 1);      // beyond the last column
  entry.AddRange(0, 0, 1, 1048576);    // beyond the last row
  EXPECT_EQ(entry.Count(), 0);
  // The arguments run R1, C1, C2, R2, as the result below shows; the last valid rows and columns
  // are accepted.
  entry.AddRange(1048574, 16382, 16383, 1048575);
  ASSERT_EQ(entry.Count(), 1);
  EXPECT_TRUE(Same(entry.GetRange(0), {1048574, 1048575, 16382, 16383}));
  EXPECT_TRUE(testing::RaisesRangeError([&] { entry.GetRange(1); }));
  // GetCellRange gives the same range one-based: each bound is one higher, so R2 1048575 becomes
  // Bottom 1048576.
  TXlsCellRange oneBased = entry.GetCellRange(0);
  EXPECT_EQ(oneBased.Top, 1048575);
  EXPECT_EQ(oneBased.Left, 16383);
  EXPECT_EQ(oneBased.Bottom, 1048576);
  EXPECT_EQ(oneBased.Right, 16384);
}

TEST(MergedCells, RecordBodiesAcrossContinuePieces) {
  // After the count word 2, each range is four little-endian words R1, R2, C1, C2; the second
  // range starts with 7 here and finishes in the CONTINUE piece, which ToMergedCells reads as one
  // body.
  TCellMergingRecord rec(kMergedCellsRecordId, Bytes({2, 0, 1, 0, 3, 0, 2, 0, 4, 0, 7, 0}));
  rec.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes({8, 0, 9, 0, 0, 0, 1, 0})));
  auto entry = rec.ToMergedCells();
  ASSERT_EQ(entry->Count(), 2);
  EXPECT_TRUE(Same(entry->GetRange(0), {1, 3, 2, 4}));
  // Decoding keeps a range whose C1 exceeds C2, where AddRange would drop it.
  EXPECT_TRUE(Same(entry->GetRange(1), {7, 8, 9, 0}));
  // A count of 65535 backed by only one range of data raises reader error 14.
  TCellMergingRecord cut(kMergedCellsRecordId, Bytes({0xFF, 0xFF, 1, 0, 3, 0, 2, 0, 4, 0}));
  EXPECT_EQ(testing::ReaderErrorOf([&] { cut.ToMergedCells(); }), 14);
}

// The merged ranges of every sheet of the fixtures, as xlrd reads them.
TEST(MergedCells, RealFilesAgreeWithXlrd) {
  for (const char* name : testing::kRecordFixtures) {
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    std::vector<std::vector<TExcelRange>> sheets;
    // Section 0 is the globals and each later BOF opens a sheet, so merged records are gathered
    // per sheet and any before the first sheet are ignored.
    int section = -1;
    for (auto& rec : records) {
      if (rec->Id == 0x0809) {
        ++section;
        if (section > 0) sheets.emplace_back();
      } else if (rec->Id == kMergedCellsRecordId && section > 0) {
        TCellMergingRecord merged(rec->Id, rec->Data);
        auto entry = merged.ToMergedCells();
        for (int i = 0; i < entry->Count(); ++i) sheets.back().push_back(entry->GetRange(i));
      }
    }
    std::vector<std::vector<TExcelRange>> expected(sheets.size());
    for (const auto& row : testing::ReadExpected(testing::RecordsFixture(std::string(name) + ".expected.tsv")).Of("merged"))
      expected.at(std::stoi(row[0])).push_back({std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[4])});
    ASSERT_EQ(sheets.size(), 4u) << name;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
      ASSERT_EQ(sheets[s].size(), expected[s].size()) << name << " sheet " << s;
      for (std::size_t i = 0; i < sheets[s].size(); ++i) EXPECT_TRUE(Same(sheets[s][i], expected[s][i])) << name;
    }
  }
}

}  // namespace
}  // namespace tabulor
