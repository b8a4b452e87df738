// Rows filled by writers (several threads at once, compact rows over an adopted text) read and
// edit like rows filled cell by cell.
#include "platform/DataGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tabulor {
namespace {

using Table = std::vector<std::vector<std::string>>;

void ExpectSame(const TDataGrid& g, const Table& m, int cols, const char* when)
{
    ASSERT_EQ(g.RowCount(), static_cast<int>(m.size())) << when;
    ASSERT_EQ(g.ColCount(), cols) << when;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < cols; ++c)
            ASSERT_EQ(g.CellText(c, r), c < static_cast<int>(m[r].size()) ? m[r][c] : "")
                << when << ": cell " << c << "," << r;
}

// With room for column 0 or without: rows whose first field is empty then keep no reference for
// it until column 0 is set.
void CompactAndFullRowsThenRandomEdits(bool roomForColumnZero)
{
    // Each line: fields separated by ';'. Some rows cannot be compact: a text of the writer's
    // own, a field of more than 64 KB, fields further apart than 64 KB.
    std::mt19937 rng(3);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string text;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> spans;
    Table model;
    const int rows = 400;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::pair<std::size_t, std::size_t>> line;
        std::vector<std::string> cells;
        int fields = pick(8);
        for (int f = 0; f < fields; ++f) {
            std::string field;
            int kind = pick(40);
            if (kind == 0)
                field.assign(70000, 'x');
            else if (kind != 1)
                field = std::to_string(pick(100000));
            line.emplace_back(text.size(), field.size());
            cells.push_back(field);
            text += field;
            text += ';';
        }
        text += '\n';
        spans.push_back(line);
        model.push_back(cells);
    }
    TDataGrid g;
    g.SetColCount(1);
    g.SetRowCount(rows);
    const int block = g.AdoptText(std::string(text));
    std::vector<TDataGrid::TRowWriter> writers = g.MakeWriters(block, 3, roomForColumnZero);
    {
        std::vector<std::jthread> threads;
        for (int w = 0; w < 3; ++w)
            threads.emplace_back([&, w] {
                for (int r = w; r < rows; r += 3) {
                    const auto& line = spans[static_cast<std::size_t>(r)];
                    writers[static_cast<std::size_t>(w)].BeginRow(r, static_cast<int>(line.size()));
                    for (std::size_t f = 0; f < line.size(); ++f) {
                        if (r % 7 == 0 && f == 2)  // a text of the writer's own
                            writers[static_cast<std::size_t>(w)].SetText(
                                2, std::string_view(text).substr(line[f].first, line[f].second));
                        else
                            writers[static_cast<std::size_t>(w)].SetSpan(
                                static_cast<int>(f), line[f].first, line[f].second);
                    }
                }
            });
    }
    g.MergeWriters(writers);
    g.UnpinText();
    int cols = 1;
    for (const auto& r : model)
        cols = std::max(cols, static_cast<int>(r.size()));
    for (auto& r : model)
        r.resize(static_cast<std::size_t>(cols));
    ExpectSame(g, model, cols, "after the writers");

    // Row numbers in column 0 keep rows compact; other edits expand them.
    for (int r = 0; r < rows; ++r) {
        g.SetCellInt(0, r, r);
        model[r][0] = std::to_string(r);
    }
    ExpectSame(g, model, cols, "after numbering");
    for (int step = 0; step < 3000; ++step) {
        int op = pick(100);
        if (op < 3 && !model.empty()) {
            int at = pick(static_cast<int>(model.size()));
            int n = pick(std::min(5, static_cast<int>(model.size()) - at) + 1);
            g.RemoveRows(at, n);
            model.erase(model.begin() + at, model.begin() + at + n);
        } else if (op < 5) {
            int at = pick(cols + 1), n = pick(3);
            g.InsertCols(at, n);
            cols += n;
            for (auto& r : model)
                r.insert(r.begin() + at, n, std::string());
        } else if (op < 7 && cols > 1) {
            int at = pick(cols), n = pick(std::min(2, cols - at) + 1);
            g.RemoveCols(at, n);
            cols -= n;
            for (auto& r : model)
                r.erase(r.begin() + at, r.begin() + at + n);
        } else if (!model.empty() && cols > 0) {
            int r = pick(static_cast<int>(model.size())), c = pick(cols);
            std::string t(static_cast<std::size_t>(pick(12)), static_cast<char>('a' + pick(26)));
            g.SetCell(c, r, t);
            model[r][c] = t;
        }
        if (step % 500 == 0)
            ExpectSame(g, model, cols, "during the edits");
    }
    ExpectSame(g, model, cols, "after the edits");
}

TEST(DataGridWriters, CompactAndFullRowsThenRandomEdits)
{
    CompactAndFullRowsThenRandomEdits(true);
}

TEST(DataGridWriters, RowsWithoutRoomForColumnZeroThenRandomEdits)
{
    CompactAndFullRowsThenRandomEdits(false);
}

// Edits that waste enough text make the grid copy every live cell into fresh storage; rows kept
// over the adopted text come through that whole.
void CompactionKeepsRowsReadFromAText(bool roomForColumnZero)
{
    const std::string text = "1;22;333\n4444;55555;666666\n";
    TDataGrid g;
    g.SetColCount(1);
    g.SetRowCount(3);
    const int block = g.AdoptText(std::string(text));
    std::vector<TDataGrid::TRowWriter> writers = g.MakeWriters(block, 1, roomForColumnZero);
    writers[0].BeginRow(1, 4);
    writers[0].SetSpan(1, 0, 1);
    writers[0].SetSpan(2, 2, 2);
    writers[0].SetSpan(3, 5, 3);
    writers[0].BeginRow(2, 4);
    writers[0].SetSpan(1, 9, 4);
    writers[0].SetSpan(2, 14, 5);
    writers[0].SetSpan(3, 20, 6);
    g.MergeWriters(writers);
    g.UnpinText();
    g.SetCellInt(0, 2, 2);
    // Each replaced 20 MB text is waste; once it outweighs the live text the grid compacts, so
    // the four texts never lie side by side.
    for (char c : {'a', 'b', 'c', 'd'})
        g.SetCell(0, 0, std::string(20u << 20, c));
    EXPECT_LT(g.MemoryUsed(), 64u << 20);
    const std::vector<std::vector<std::string>> expected = {
        {std::string(20u << 20, 'd')}, {"", "1", "22", "333"}, {"2", "4444", "55555", "666666"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(g.CellText(c, r), c < static_cast<int>(expected[r].size()) ? expected[r][c] : "")
                << c << "," << r;
}

TEST(DataGridWriters, CompactionKeepsRowsReadFromAText)
{
    for (bool roomForColumnZero : {true, false}) {
        SCOPED_TRACE(roomForColumnZero ? "with room for column 0" : "without room for column 0");
        CompactionKeepsRowsReadFromAText(roomForColumnZero);
    }
}

// Rows of ten short fields from column 1 on, column 0 left empty as a run without a window
// leaves it: without room for column 0 a row takes 5 slots of 8 bytes, with it 6.
TEST(DataGridWriters, RowsWithoutColumnZeroKeepNoReferenceForIt)
{
    const int rows = 65536;
    std::string text;
    for (int r = 0; r < rows; ++r)
        text += "1;22;333;4;55;666;7;88;999;" + std::to_string(r) + "\n";
    auto fill = [&](TDataGrid& g, bool roomForColumnZero) {
        g.SetColCount(1);
        g.SetRowCount(rows);
        const int block = g.AdoptText(std::string(text));
        std::vector<TDataGrid::TRowWriter> writers = g.MakeWriters(block, 1, roomForColumnZero);
        std::size_t at = 0;
        for (int r = 0; r < rows; ++r) {
            writers[0].BeginRow(r, 11);
            for (int c = 1; c <= 10; ++c) {
                const std::size_t end = text.find(c == 10 ? '\n' : ';', at);
                writers[0].SetSpan(c, at, end - at);
                at = end + 1;
            }
        }
        g.MergeWriters(writers);
        g.UnpinText();
    };
    TDataGrid with, without;
    fill(with, true);
    fill(without, false);
    // A writer's cell chunks hold 32768 slots: 5461 rows of 6 slots (13 chunks for the rows) or
    // 6553 rows of 5 (11 chunks).
    EXPECT_EQ(with.MemoryUsed() - without.MemoryUsed(), 2u * 32768 * 8);
    // The text, 16 bytes of row list and 40 of cells a row, the last chunk's slack, and the
    // grid's own small bookkeeping.
    EXPECT_LE(without.MemoryUsed(), text.size() + rows * (16u + 40u) + 32768 * 8 + 64);
    for (TDataGrid* g : {&with, &without})
        for (int r : {0, 1, 4097, rows - 1}) {
            EXPECT_EQ(g->CellText(0, r), "");
            EXPECT_EQ(g->CellText(3, r), "333");
            EXPECT_EQ(g->CellText(10, r), std::to_string(r));
        }

    // Column 0 set afterwards, a row removed, a column inserted: every cell keeps its text.
    without.SetCellInt(0, 5, 5);
    double value = 0;
    without.SetCellNumber(0, 6, 0.5);
    EXPECT_TRUE(without.CellNumber(0, 6, value));
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(without.CellNumber(0, 7, value));
    without.RemoveRows(0, 2);
    EXPECT_EQ(without.CellText(0, 3), "5");
    EXPECT_EQ(without.CellText(10, 3), "5");
    EXPECT_EQ(without.CellText(0, 4), "0.5");
    EXPECT_EQ(without.CellText(1, 4), "1");
    without.InsertCols(2, 1);
    EXPECT_EQ(without.CellText(0, 3), "5");
    EXPECT_EQ(without.CellText(2, 3), "");
    EXPECT_EQ(without.CellText(3, 3), "22");
    EXPECT_EQ(without.CellText(11, 100), "102");
    EXPECT_EQ(without.CellText(0, 100), "");
}

// A row whose column 0 the text fills keeps it, whether or not room was asked for.
TEST(DataGridWriters, ColumnZeroFromTheTextStaysWithoutRoomAskedFor)
{
    const std::string text = "a;bb;ccc\n";
    TDataGrid g;
    g.SetRowCount(2);
    const int block = g.AdoptText(std::string(text));
    std::vector<TDataGrid::TRowWriter> writers = g.MakeWriters(block, 1, false);
    writers[0].BeginRow(0, 3);
    writers[0].SetSpan(0, 0, 1);
    writers[0].SetSpan(1, 2, 2);
    writers[0].SetSpan(2, 5, 3);
    writers[0].BeginRow(1, 3);
    writers[0].SetText(0, "own");
    writers[0].SetSpan(2, 5, 3);
    g.MergeWriters(writers);
    g.UnpinText();
    const std::vector<std::vector<std::string>> expected = {{"a", "bb", "ccc"}, {"own", "", "ccc"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g.CellText(c, r), expected[r][c]) << c << "," << r;
}

}  // namespace
}  // namespace tabulor
