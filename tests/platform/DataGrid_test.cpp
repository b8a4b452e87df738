/*
 * Checks TDataGrid against fixed expectations and against a plain vector-of-strings model. It
 * covers cells set, read and moved by row and column inserts and removals, reads outside the grid
 * that return empty text while writes there throw std::out_of_range, a 17 MB text, spans over an
 * adopted text, and memory use for a million rows. The random test drives the grid and ModelGrid
 * through the same seeded sequence of edits and compares every cell every 5000 steps and at the
 * end, so a mismatch is caught within that step range.
 */
#include "platform/DataGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulor {
namespace {

// A plain model of the grid, to compare the packed storage against.
struct ModelGrid {
    // Each inner vector is one row of exactly cols strings; setRows and setCols keep that width so
    // the model can be indexed like the grid.
    std::vector<std::vector<std::string>> rows;
    int cols = 0;
    // New rows come in as cols empty strings, matching the empty cells a grown grid reads;
    // shrinking drops the rows past n.
    void setRows(int n) { rows.resize(n, std::vector<std::string>(cols)); }
    void setCols(int n)
    {
        // cols is set first so rows added later by setRows get the new width; existing rows are
        // padded with empty strings or cut, so a shrink loses those texts as the grid does.
        cols = n;
        for (auto& r : rows)
            r.resize(n);
    }
};

// Counts are asserted first because the cell loop indexes the model by the grid's counts; ASSERT
// ends the comparison at the first differing cell.
void ExpectSame(const TDataGrid& g, const ModelGrid& m)
{
    ASSERT_EQ(g.RowCount(), static_cast<int>(m.rows.size()));
    ASSERT_EQ(g.ColCount(), m.cols);
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c)
            ASSERT_EQ(g.CellText(c, r), m.rows[r][c]) << "cell " << c << "," << r;
}

TEST(DataGrid, SetAndReadCellsAndCounts)
{
    TDataGrid g;
    EXPECT_EQ(g.RowCount(), 0);
    g.SetColCount(3);
    g.SetRowCount(2);
    g.SetCell(2, 1, "x;y");
    g.SetCellInt(0, 0, -42);
    EXPECT_EQ(g.CellText(2, 1), "x;y");
    EXPECT_EQ(g.CellText(0, 0), "-42");
    EXPECT_EQ(g.CellText(1, 1), "");
    EXPECT_EQ(g.CellText(2, 1), "x;y");
}

TEST(DataGrid, OutsideReadsEmptyAndWritesRaise)
{
    TDataGrid g;
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetCell(1, 1, "v");
    for (auto [c, r] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {1000, 1000}})
        EXPECT_EQ(g.CellText(c, r), "") << c << "," << r;
    // Column 2 or row 2 of a 2 by 2 grid lies past the end: CellText gave empty text there, but
    // SetCell throws.
    EXPECT_THROW(g.SetCell(2, 0, "a"), std::out_of_range);
    EXPECT_THROW(g.SetCell(0, 2, "a"), std::out_of_range);
    EXPECT_THROW(g.SetCell(-1, 0, "a"), std::out_of_range);
    // InsertRows at 3 is past the end position 2, RemoveRows(1, 2) reaches row 2, and
    // RemoveCols(0, 3) asks for one column more than exist; the last read shows the failed calls
    // left cell 1,1 untouched.
    EXPECT_THROW(g.InsertRows(3, 1), std::out_of_range);
    EXPECT_THROW(g.RemoveRows(1, 2), std::out_of_range);
    EXPECT_THROW(g.RemoveCols(0, 3), std::out_of_range);
    EXPECT_THROW(g.SetRowCount(-1), std::out_of_range);
    EXPECT_EQ(g.CellText(1, 1), "v");
}

TEST(DataGrid, InsertAndRemoveRowsAndColumnsKeepTheOtherCells)
{
    TDataGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetCell(c, r, std::to_string(r) + std::to_string(c));
    // After one row and one column go in at 0, old cell c,r sits at c+1,r+1, so "00" is read at
    // 1,1 and "22" at 3,3.
    g.InsertRows(0, 1);
    g.InsertCols(0, 1);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.CellText(0, 0), "");
    EXPECT_EQ(g.CellText(1, 1), "00");
    EXPECT_EQ(g.CellText(3, 3), "22");
    g.RemoveRows(1, 2);  // rows "0x" and "1x" go
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.CellText(2, 1), "21");
    // Column 1 now holds old column 0, so removing it moves old columns 1 and 2 to 1 and 2 of the
    // remaining row, which is old row 2.
    g.RemoveCols(1, 1);
    EXPECT_EQ(g.CellText(1, 1), "21");
    EXPECT_EQ(g.CellText(2, 1), "22");
    g.SetColCount(1);
    g.SetColCount(3);
    EXPECT_EQ(g.CellText(1, 1), "");  // shrinking dropped it for good
    g.ClearAll();
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_EQ(g.ColCount(), 0);
    EXPECT_EQ(g.CellText(0, 0), "");
}

TEST(DataGrid, LongTextsAndAdoptedSpans)
{
    TDataGrid g;
    g.SetColCount(2);
    g.SetRowCount(2);
    std::string big(17u << 20, 'z');  // longer than the packed length field
    big[5] = 'a';
    g.SetCell(0, 0, big);
    EXPECT_EQ(g.CellText(0, 0).size(), big.size());
    EXPECT_EQ(g.CellText(0, 0), big);
    // The returned block number identifies the adopted text; spans name it with an offset and
    // length, "alpha" at 0 for 5 and "beta" at 6 for 4 in the 10-byte text.
    int block = g.AdoptText(std::string("alpha;beta"));
    g.SetCellSpan(1, 0, block, 0, 5);
    g.SetCellSpan(1, 1, block, 6, 4);
    EXPECT_EQ(g.CellText(1, 0), "alpha");
    EXPECT_EQ(g.CellText(1, 1), "beta");
    // Offset 6 plus length 5 ends at 11, one past the text, and block + 7 names no adopted block;
    // both throw.
    EXPECT_THROW(g.SetCellSpan(0, 1, block, 6, 5), std::out_of_range);
    EXPECT_THROW(g.SetCellSpan(0, 1, block + 7, 0, 1), std::out_of_range);
    g.SetCell(1, 0, "edited");  // an adopted cell can be overwritten
    EXPECT_EQ(g.CellText(1, 0), "edited");
    EXPECT_EQ(g.CellText(1, 1), "beta");
}

// Random edits against the plain model, heavy enough to run the compaction several times.
TEST(DataGrid, RandomEditsMatchAPlainModel)
{
    std::mt19937 rng(7);
    TDataGrid g;
    ModelGrid m;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 60000; ++step) {
        // The fixed seed keeps the sequence repeatable: draws below 2 resize rows, below 4
        // columns, then row inserts, row removals, column inserts, column removals, and the
        // remaining 90 in 100 write a cell.
        int op = pick(100);
        if (op < 2) {
            int n = pick(40);
            g.SetRowCount(n);
            m.setRows(n);
        } else if (op < 4) {
            int n = pick(12);
            g.SetColCount(n);
            m.setCols(n);
        } else if (op < 6 && !m.rows.empty()) {
            // at may equal the row count, which appends, and n may be 0, an empty insert.
            int at = pick(static_cast<int>(m.rows.size()) + 1), n = pick(3);
            g.InsertRows(at, n);
            m.rows.insert(m.rows.begin() + at, n, std::vector<std::string>(m.cols));
        } else if (op < 8 && !m.rows.empty()) {
            int at = pick(static_cast<int>(m.rows.size()));
            // n never exceeds the rows from at to the end, so the removal stays in range.
            int n = pick(static_cast<int>(m.rows.size()) - at + 1);
            g.RemoveRows(at, n);
            m.rows.erase(m.rows.begin() + at, m.rows.begin() + at + n);
        } else if (op < 9) {
            int at = pick(m.cols + 1), n = pick(3);
            g.InsertCols(at, n);
            m.cols += n;
            for (auto& r : m.rows)
                r.insert(r.begin() + at, n, std::string());
        } else if (op < 10 && m.cols > 0) {
            int at = pick(m.cols), n = pick(m.cols - at + 1);
            g.RemoveCols(at, n);
            m.cols -= n;
            for (auto& r : m.rows)
                r.erase(r.begin() + at, r.begin() + at + n);
        } else if (!m.rows.empty() && m.cols > 0) {
            int r = pick(static_cast<int>(m.rows.size())), c = pick(m.cols);
            // About 5 writes in 3000 are up to 2,000,000 bytes and the rest under 20 bytes, the
            // large ones making the run heavy enough to compact.
            std::string text(static_cast<std::size_t>(pick(3000) < 5 ? pick(2000000) : pick(20)),
                             static_cast<char>('a' + pick(26)));
            g.SetCell(c, r, text);
            m.rows[r][c] = text;
        }
        if (step % 5000 == 0)
            ExpectSame(g, m);
    }
    ExpectSame(g, m);
}

TEST(DataGrid, MillionRowsByTenColumnsStayCompact)
{
    TDataGrid g;
    g.SetColCount(11);
    // Row 0 and column 0 stay empty; 10 million cells hold the same 9-byte text.
    g.SetRowCount(1000001);
    for (int r = 1; r <= 1000000; ++r)
        for (int c = 1; c <= 10; ++c)
            g.SetCell(c, r, "12345.678");
    EXPECT_EQ(g.CellText(10, 1000000), "12345.678");
    // 10 million cells of 9 bytes: about 90 MB of text and 88 MB of references.
    EXPECT_LT(g.MemoryUsed(), 250u << 20);
}

}  // namespace
}  // namespace tabulor
