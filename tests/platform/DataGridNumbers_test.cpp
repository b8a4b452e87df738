// Number cells and shared texts of the data grid.
#include "platform/DataGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tabulor {
namespace {

std::uint64_t Bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Values that are hard to write and read back, with the shortest texts that name them exactly
// (Python's repr of each, without the ".0" that it adds to integral values).
struct TNumberCase {
    double value;
    const char* text;
};
const TNumberCase kNumbers[] = {
    {1.0 / 3, "0.3333333333333333"},
    {1e-300, "1e-300"},
    {0.1 + 0.2, "0.30000000000000004"},
    {-0.0, "-0"},
    {9007199254740993.0, "9007199254740992"},  // 2^53 + 1 is 2^53 as a double
    {9007199254740994.0, "9007199254740994"},
    {5e-324, "5e-324"},                        // the smallest denormal
    {-2.2250738585072014e-308 / 3, "-7.41691286169067e-309"},
    {1e21, "1e+21"},
    {123456789.0, "123456789"},
    {-1234.5, "-1234.5"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
};

TEST(DataGridNumbers, ReadAsTheirShortestTextAndAsTheSameDouble)
{
    TDataGrid g;
    g.SetColCount(2);
    g.SetRowCount(static_cast<int>(std::size(kNumbers)));
    for (int r = 0; r < g.RowCount(); ++r)
        g.SetCellNumber(1, r, kNumbers[r].value);
    g.SetCell(0, 0, "0.5");
    for (int r = 0; r < g.RowCount(); ++r) {
        EXPECT_EQ(g.CellText(1, r), kNumbers[r].text) << r;
        EXPECT_EQ(g.CellText(1, r), kNumbers[r].text) << r;
        double v = 42;
        ASSERT_TRUE(g.CellNumber(1, r, v)) << r;
        EXPECT_EQ(Bits(v), Bits(kNumbers[r].value)) << kNumbers[r].text;
    }
    // A text that looks like a number stays a text; empty and outside cells are no numbers.
    double v = 42;
    EXPECT_FALSE(g.CellNumber(0, 0, v));
    EXPECT_FALSE(g.CellNumber(0, 1, v));
    EXPECT_FALSE(g.CellNumber(5, 0, v));
    EXPECT_FALSE(g.CellNumber(1, -1, v));
    EXPECT_EQ(v, 42);
    EXPECT_THROW(g.SetCellNumber(1, 0, std::numeric_limits<double>::infinity()), std::domain_error);
    EXPECT_THROW(g.SetCellNumber(1, 0, std::nan("")), std::domain_error);
    EXPECT_THROW(g.SetCellNumber(2, 0, 1), std::out_of_range);
    EXPECT_EQ(g.CellText(1, 0), kNumbers[0].text);
}

TEST(DataGridNumbers, TextsStayValidWhileTheGridIsUnchanged)
{
    TDataGrid g;
    g.SetColCount(3);
    g.SetRowCount(1000);
    for (int r = 0; r < 1000; ++r) {
        g.SetCellNumber(1, r, r + 0.25);
        g.SetCellNumber(2, r, -r - 0.5);
    }
    // Views taken one after the other all stay what they were: no reused buffer behind them.
    std::vector<std::string_view> views;
    std::string scratch;
    for (int r = 0; r < 1000; ++r) {
        views.push_back(g.Cell(1, r, scratch));
        views.push_back(g.Cell(2, r, scratch));
        views.push_back(g.Cell(1, r, scratch));
    }
    for (int r = 0; r < 1000; ++r) {
        EXPECT_EQ(views[3 * r], std::to_string(r) + ".25");
        EXPECT_EQ(views[3 * r + 1], "-" + std::to_string(r) + ".5");
        EXPECT_EQ(views[3 * r + 2].data(), views[3 * r].data());  // made once
    }
}

TEST(DataGridNumbers, ThreadsReadTheSameTexts)
{
    TDataGrid g;
    g.SetColCount(2);
    g.SetRowCount(20000);
    for (int r = 0; r < 20000; ++r)
        g.SetCellNumber(1, r, r / 7.0);
    std::vector<std::vector<std::string>> seen(4);
    std::vector<std::thread> threads;
    for (auto& out : seen)
        threads.emplace_back([&g, &out] {
            for (int r = 0; r < 20000; ++r)
                out.emplace_back(g.CellText(1, r));
        });
    for (auto& t : threads)
        t.join();
    for (int r = 0; r < 20000; r += 997) {
        double back = std::stod(seen[0][r]);
        EXPECT_EQ(back, r / 7.0) << seen[0][r];
        for (auto& out : seen)
            EXPECT_EQ(out[r], seen[0][r]);
    }
}

TEST(DataGridNumbers, EditsRowsAndColumnsKeepNumbers)
{
    TDataGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCellNumber(0, 0, 1.5);
    g.SetCellNumber(2, 2, 0.1);
    g.SetCell(1, 1, "text");
    g.SetCellNumber(1, 1, 7);  // a text cell becomes a number
    EXPECT_EQ(g.CellText(1, 1), "7");
    g.SetCell(2, 2, "was 0.1");  // and a number a text
    double v;
    EXPECT_FALSE(g.CellNumber(2, 2, v));
    EXPECT_EQ(g.CellText(2, 2), "was 0.1");
    g.InsertRows(0, 1);
    g.InsertCols(1, 2);
    EXPECT_EQ(g.CellText(0, 1), "1.5");
    EXPECT_EQ(g.CellText(3, 2), "7");
    g.RemoveCols(1, 2);
    g.RemoveRows(0, 1);
    ASSERT_TRUE(g.CellNumber(1, 1, v));
    EXPECT_EQ(v, 7);
    g.ClearAll();
    g.SetColCount(1);
    g.SetRowCount(1);
    EXPECT_EQ(g.CellText(0, 0), "");
    g.SetCellNumber(0, 0, 2.5);
    EXPECT_EQ(g.CellText(0, 0), "2.5");
}

TEST(DataGridNumbers, AMillionRowsOfNumbersTakeLessThanTheirTexts)
{
    // The same table as MillionRowsByTenColumnsStayCompact, as numbers: 8 bytes of reference
    // and 8 of double per cell, where the texts took 9 bytes and more.
    TDataGrid g;
    g.SetColCount(11);
    g.SetRowCount(1000001);
    for (int r = 1; r <= 1000000; ++r)
        for (int c = 1; c <= 10; ++c)
            g.SetCellNumber(c, r, 12345.678);
    EXPECT_EQ(g.CellText(10, 1000000), "12345.678");
    EXPECT_LT(g.MemoryUsed(), 180u << 20);
}

TEST(DataGridNumbers, RewrittenNumbersLeaveNoGrowingWaste)
{
    // A million cells written twelve times over, as numbers and as texts in turn: what the
    // older values took is given back (about 24 MB live), not kept beside the live ones (56 MB
    // and more).
    TDataGrid g;
    g.SetColCount(100);
    g.SetRowCount(10000);
    for (int pass = 0; pass < 12; ++pass) {
        for (int r = 0; r < 10000; ++r)
            for (int c = 0; c < 100; ++c) {
                if (pass % 2 == 1)
                    g.SetCell(c, r, "t");
                else
                    g.SetCellNumber(c, r, pass + r * 0.5);
            }
        EXPECT_LT(g.MemoryUsed(), 40u << 20) << pass;
    }
    g.SetCellNumber(99, 9999, 0.25);
    double v;
    ASSERT_TRUE(g.CellNumber(99, 9999, v));
    EXPECT_EQ(v, 0.25);
    EXPECT_EQ(g.CellText(0, 1), "t");
}

TEST(DataGridShared, ATextManyCellsShowIsStoredOnce)
{
    // One text of 1 MB in 12,000 cells: 12 GB if each cell had a copy.
    const std::string big(1u << 20, 'x');
    TDataGrid g;
    g.SetColCount(13);
    g.SetRowCount(1001);
    const int text = g.AddSharedText(big);
    const int small = g.AddSharedText("shared");
    for (int r = 1; r <= 1000; ++r)
        for (int c = 1; c <= 12; ++c)
            g.SetCellShared(c, r, text);
    g.SetCellShared(0, 0, small);
    EXPECT_LT(g.MemoryUsed(), 8u << 20);
    EXPECT_EQ(g.CellText(12, 1000), big);
    std::string scratch;
    EXPECT_EQ(g.Cell(1, 1, scratch).data(), g.Cell(12, 1000, scratch).data());
    EXPECT_EQ(g.CellText(0, 0), "shared");

    // Editing one cell leaves the others and the shared text alone.
    g.SetCell(5, 5, "own");
    EXPECT_EQ(g.CellText(5, 5), "own");
    EXPECT_EQ(g.CellText(5, 6), big);
    g.SetCell(6, 5, "y");  // an edit that would fit into the old text's bytes
    EXPECT_EQ(g.CellText(6, 6), big);
    g.RemoveRows(1, 10);
    g.InsertCols(0, 1);
    EXPECT_EQ(g.CellText(13, 990), big);
    EXPECT_EQ(g.CellText(1, 0), "shared");

    EXPECT_THROW(g.SetCellShared(1, 1, 2), std::out_of_range);
    EXPECT_THROW(g.SetCellShared(1, 1, -1), std::out_of_range);
    const int empty = g.AddSharedText("");
    g.SetCellShared(1, 1, empty);
    EXPECT_EQ(g.CellText(1, 1), "");
}

TEST(DataGridShared, ComposedTextsOfOneLongTextCostTheirOwnBytes)
{
    // One text of 1 MB between 3,000 different literals, one composed text per cell: 3 GB if
    // each were a copy. The composed texts keep their literals and parts only.
    std::string big(1u << 20, ' ');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    TDataGrid g;
    g.SetColCount(2);
    g.SetRowCount(3001);
    const int base = g.AddSharedText(big);
    for (int r = 1; r <= 3000; ++r) {
        const std::string own = "a" + std::to_string(r) + "!";
        const std::size_t digits = own.size() - 1;
        const int text = g.AddComposedText(base, own, {{false, 0, digits}, {true, 0, big.size()}, {false, digits, 1}});
        g.SetCellShared(1, r, text);
        EXPECT_EQ(g.CellShared(1, r), text);
    }
    EXPECT_LT(g.MemoryUsed(), 8u << 20);
    EXPECT_EQ(g.CellText(1, 17), "a17" + big + "!");
    EXPECT_EQ(g.CellText(1, 3000), "a3000" + big + "!");
    EXPECT_EQ(g.CellShared(0, 17), -1);

    // A text of one part is a view of the base: nothing is put together.
    const int middle = g.AddComposedText(base, "", {{true, 26, 52}});
    g.SetCellShared(0, 1, middle);
    std::string scratch;
    const std::string_view view = g.Cell(0, 1, scratch);
    EXPECT_EQ(view, big.substr(26, 52));
    EXPECT_TRUE(scratch.empty());
    EXPECT_EQ(g.SharedText(middle, scratch), big.substr(26, 52));

    // Threads read with a scratch each and see the same texts.
    std::vector<std::size_t> sums(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < sums.size(); ++t)
        threads.emplace_back([&g, &sums, t] {
            std::string own;
            for (int r = 1; r <= 3000; r += 7)
                sums[t] += g.Cell(1, r, own).size();
        });
    for (auto& t : threads)
        t.join();
    for (std::size_t sum : sums)
        EXPECT_EQ(sum, sums[0]);

    // Parts outside their texts, bases that are no plain shared text, handles never given.
    EXPECT_THROW(g.AddComposedText(base, "ab", {{false, 1, 2}}), std::out_of_range);
    EXPECT_THROW(g.AddComposedText(base, "", {{true, big.size(), 1}}), std::out_of_range);
    EXPECT_THROW(g.AddComposedText(middle, "", {{true, 0, 1}}), std::out_of_range);
    EXPECT_THROW(g.AddComposedText(-1, "", {}), std::out_of_range);
    EXPECT_THROW(g.SharedText(12345, scratch), std::out_of_range);
    // A text of no parts is an empty cell.
    g.SetCellShared(1, 5, g.AddComposedText(base, "x", {{false, 0, 0}}));
    EXPECT_EQ(g.CellText(1, 5), "");
    EXPECT_EQ(g.CellShared(1, 5), -1);

    // The composed texts outlive the compaction that edits start.
    for (int r = 1; r <= 40; ++r)
        g.SetCell(0, r, std::string(1u << 20, 'z'));
    for (int r = 1; r <= 40; ++r)
        g.SetCell(0, r, "");
    EXPECT_EQ(g.CellText(1, 2999), "a2999" + big + "!");
    EXPECT_LT(g.MemoryUsed(), 8u << 20);
}

// Random edits of texts, numbers and shared texts against a plain model of texts, heavy enough
// to run the compaction (which moves all three) several times.
TEST(DataGridShared, RandomEditsOfAllKindsMatchAPlainModel)
{
    std::mt19937 rng(11);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TDataGrid g;
    std::vector<std::vector<std::string>> model(30, std::vector<std::string>(8));
    g.SetColCount(8);
    g.SetRowCount(30);
    std::vector<std::string> sharedTexts;
    std::vector<int> handles;
    auto check = [&] {
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ(g.CellText(c, r), model[r][c]) << c << "," << r;
    };
    for (int step = 0; step < 40000; ++step) {
        const int r = pick(30), c = pick(8), op = pick(10);
        if (op < 3) {
            const TNumberCase& n = kNumbers[pick(static_cast<int>(std::size(kNumbers)))];
            g.SetCellNumber(c, r, n.value);
            model[r][c] = n.text;
        } else if (op < 5) {
            if (sharedTexts.size() < 20 && pick(50) == 0) {
                sharedTexts.push_back(std::string(static_cast<std::size_t>(pick(3) == 0 ? 3000000 : 40),
                                                  static_cast<char>('A' + sharedTexts.size())));
                handles.push_back(g.AddSharedText(sharedTexts.back()));
                // And a text composed of it: its middle between two bytes of its own.
                const std::string& base = sharedTexts.back();
                handles.push_back(g.AddComposedText(handles.back(), "<>",
                                                    {{false, 0, 1}, {true, 1, base.size() - 2}, {false, 1, 1}}));
                sharedTexts.push_back("<" + base.substr(1, base.size() - 2) + ">");
            }
            if (sharedTexts.empty())
                continue;
            const int k = pick(static_cast<int>(sharedTexts.size()));
            g.SetCellShared(c, r, handles[k]);
            model[r][c] = sharedTexts[k];
        } else {
            // Large texts now and then: what they leave behind starts the compaction.
            std::string text(static_cast<std::size_t>(pick(100) == 0 ? 2000000 : pick(20)),
                             static_cast<char>('a' + pick(26)));
            g.SetCell(c, r, text);
            model[r][c] = text;
        }
        if (step % 4000 == 0)
            check();
    }
    check();
}

}  // namespace
}  // namespace tabulor
