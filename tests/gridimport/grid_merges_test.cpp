// Merged ranges on the grid import's road: which cells a range hides, which ranges reach the grid,
// and how the lookups of a sheet of many ranges grow with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/xls_test_util.h"
#include "gridimport/GridExcelImport.h"
#include "gridimport/MergedRangeFinder.h"

using namespace tabulor;
using namespace tabulor::xlstest;

namespace {

struct TNumberCell {
    std::uint16_t row, col;  // 0-based, as stored
    double value;
};
struct TStoredRange {
    std::uint16_t firstRow, lastRow, firstCol, lastCol;  // 0-based, as stored
};

// A one-sheet BIFF8 workbook, hand-made: NUMBER cells, then each group of ranges as one
// MERGEDCELLS record, in the order given.
std::vector<std::uint8_t> SheetWithMerges(const std::vector<TNumberCell>& cells,
                                          const std::vector<std::vector<TStoredRange>>& records) {
    std::vector<std::uint8_t> stream;
    AddRecord(stream, 0x0809, BofBody(0x0005));
    AddRecord(stream, 0x0085, BoundSheetBody("S"));
    AddRecord(stream, 0x000A, {});
    AddRecord(stream, 0x0809, BofBody(0x0010));
    for (const TNumberCell& c : cells) {
        std::vector<std::uint8_t> b(14, 0);
        PutU16(b, 0, c.row);
        PutU16(b, 2, c.col);
        std::memcpy(b.data() + 6, &c.value, 8);
        AddRecord(stream, 0x0203, b);
    }
    for (const auto& ranges : records) {
        std::vector<std::uint8_t> b(2 + 8 * ranges.size(), 0);
        PutU16(b, 0, std::uint32_t(ranges.size()));
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            PutU16(b, 2 + 8 * k, ranges[k].firstRow);
            PutU16(b, 4 + 8 * k, ranges[k].lastRow);
            PutU16(b, 6 + 8 * k, ranges[k].firstCol);
            PutU16(b, 8 + 8 * k, ranges[k].lastCol);
        }
        AddRecord(stream, 0x00E5, b);
    }
    AddRecord(stream, 0x000A, {});
    return MakeCompoundFile(u"Workbook", stream);
}

struct TImported {
    TDataGrid grid;
    const std::vector<TGridMerge>& merges() const { return grid.Layout().Merges; }
};

void ImportIntoDataGrid(const std::vector<std::uint8_t>& bytes, TImported& out) {
    TMemoryStream memory(bytes);
    TXlsFile file;
    file.OpenStream(memory, 0);
    TGridExcelImport import;
    import.ImportOptions = TImportOptions::Wizard();
    import.ImportOptions.IgnoreNumericFormat = true;
    import.SetDataGrid(&out.grid);
    import.ImportFromFile(file);
}

}  // namespace

TEST(GridMerges, OverlappingRangesTheFirstOneWins) {
    // A damaged file's A1:B2 and B2:C3, in two MERGEDCELLS records in that order, over numbers in
    // A1:D4 (value 10 * row + column). B2 belongs to A1:B2; C2, B3 and C3 belong to B2:C3, which
    // starts in a cell that is not its own and so never reaches the grid. By hand: the cells left
    // are A1, C1, D1..D4, A3, A4..C4.
    std::vector<TNumberCell> cells;
    for (std::uint16_t r = 0; r < 4; ++r)
        for (std::uint16_t c = 0; c < 4; ++c) cells.push_back({r, c, 10.0 * (r + 1) + (c + 1)});
    TImported got;
    ImportIntoDataGrid(SheetWithMerges(cells, {{{0, 1, 0, 1}}, {{1, 2, 1, 2}}}), got);
    ASSERT_EQ(got.merges().size(), 1u);
    EXPECT_EQ(std::tuple(got.merges()[0].Col, got.merges()[0].Row, got.merges()[0].Width, got.merges()[0].Height),
              std::tuple(1, 1, 2, 2));
    const char* expected[4][4] = {
        {"11", "", "13", "14"},
        {"", "", "", "24"},
        {"31", "", "", "34"},
        {"41", "42", "43", "44"},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(got.grid.CellText(c + 1, r + 1), expected[r][c]) << "row " << r + 1 << " col " << c + 1;
}

TEST(GridMerges, RangesThatHoldNoCellOrOneAreLeftOut) {
    // Out of order (C1:A1 and A3:A2), one cell (B1), and a range that starts in a column past
    // the sheet's last are kept as stored and hide nothing; A2:B2 is one record later than them.
    const std::vector<TNumberCell> cells = {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {1, 0, 4}, {1, 1, 5}, {2, 0, 6}};
    TImported got;
    ImportIntoDataGrid(SheetWithMerges(cells, {{{0, 0, 2, 0}, {2, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 20000, 30000}},
                                               {{1, 1, 0, 1}}}),
                       got);
    ASSERT_EQ(got.merges().size(), 1u);
    EXPECT_EQ(std::tuple(got.merges()[0].Col, got.merges()[0].Row, got.merges()[0].Width, got.merges()[0].Height),
              std::tuple(1, 2, 2, 1));
    EXPECT_EQ(got.grid.CellText(1, 1), "1");
    EXPECT_EQ(got.grid.CellText(2, 1), "2");
    EXPECT_EQ(got.grid.CellText(3, 1), "3");
    EXPECT_EQ(got.grid.CellText(1, 2), "4");
    EXPECT_EQ(got.grid.CellText(2, 2), "");
    EXPECT_EQ(got.grid.CellText(1, 3), "6");
}

TEST(GridMerges, TheLookupsOfASheetOfMergedRowsGrowAsItsRows) {
    // Sheets of two numbers a row with a merged range over each row's pair, up to the most a
    // BIFF8 sheet holds, in records of 1,000 ranges. Looking every range up for every cell
    // costs the cells times the ranges: twice the rows, four times the steps. A finder that
    // keeps only the ranges over the rows at hand takes twice the steps.
    auto sheet = [](std::uint16_t rows, bool merged) {
        std::vector<TNumberCell> cells;
        std::vector<std::vector<TStoredRange>> records;
        for (std::uint16_t r = 0; r < rows; ++r) {
            cells.push_back({r, 0, double(r)});
            cells.push_back({r, 1, -double(r)});
            if (!merged) continue;
            if (r % 1000 == 0) records.emplace_back();
            records.back().push_back({r, r, 0, 1});
        }
        return SheetWithMerges(cells, records);
    };
    auto stepsOfImport = [](const std::vector<std::uint8_t>& bytes, TImported& got) {
        const std::uint64_t before = TMergedRangeFinder::StepsTakenOnThisThread();
        ImportIntoDataGrid(bytes, got);
        return TMergedRangeFinder::StepsTakenOnThisThread() - before;
    };
    TImported half, full, without;
    const std::uint64_t halfSteps = stepsOfImport(sheet(32500, true), half);
    const std::uint64_t fullSteps = stepsOfImport(sheet(65000, true), full);
    ASSERT_EQ(stepsOfImport(sheet(65000, false), without), 0u);

    ASSERT_EQ(half.merges().size(), 32500u);
    ASSERT_EQ(full.merges().size(), 65000u);
    EXPECT_EQ(std::tuple(full.merges()[64999].Col, full.merges()[64999].Row, full.merges()[64999].Width),
              std::tuple(1, 65000, 2));
    EXPECT_EQ(full.grid.CellText(1, 65000), "64999");
    EXPECT_EQ(full.grid.CellText(2, 65000), "");
    EXPECT_EQ(without.grid.CellText(2, 65000), "-64999");
    EXPECT_GT(halfSteps, 0u);
    EXPECT_LT(double(fullSteps), 2.2 * double(halfSteps)) << fullSteps << " steps against " << halfSteps;
    // A question looks at one node on each level of a tree over the sheet's 16,384 columns (15
    // levels), and each range goes into at most two nodes a level and leaves each once: a few
    // dozen steps for each cell and range, however many there are.
    EXPECT_LT(fullSteps, 64u * (2 * 65000 + 65000)) << fullSteps << " steps";
}
