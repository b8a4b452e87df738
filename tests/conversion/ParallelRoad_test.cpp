// The parallel parts of the text road against the one-core run, on generated tables made to hit
// chunk boundaries: ragged rows, quoted fields over two or three lines, every line end, a BOM.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/DataGrid.h"
#include "platform/TextFile.h"
#include "platform/TextLines.h"
#include "conversion/DelimitedReader.h"
#include "conversion/TextPreparation.h"

namespace tabulor {
namespace {

std::string GeneratedTable(unsigned seed, int lines)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::string text;
    for (int l = 0; l < lines; ++l) {
        int fields = pick(9);  // ragged, empty lines included
        for (int f = 0; f < fields; ++f) {
            if (f)
                text += ';';
            switch (pick(12)) {
            case 0: break;                                   // empty field
            case 1: text += "\"a;b\""; break;                // quoted delimiter
            case 2: text += "\"x\"\"y\""; break;             // doubled quote
            case 3: text += "\"two" + std::string(ends[pick(3)]) + "lines\""; break;
            case 4: text += "\"three\nline\nfield\""; break;  // not rejoined
            case 5: text += "  " + std::to_string(pick(1000)); break;  // leading blanks
            case 6: text += "v\vt"; break;                   // vertical tab
            case 7: text += "\"open"; break;                 // no closing quote
            case 8: text += "\"q\"tail"; break;              // text after a closing quote
            case 9: text += "24.12.2020 10:20:" + std::to_string(10 + pick(50)) + ".5"; break;
            default: text += std::to_string(pick(100000)) + "," + std::to_string(pick(100)); break;
            }
        }
        if (pick(20) == 0)
            text += ';';  // a trailing delimiter
        if (l + 1 < lines || pick(2))
            text += ends[pick(3)];
    }
    return text;
}

void ExpectSameGrid(const TDataGrid& a, const TDataGrid& b, const std::string& what)
{
    ASSERT_EQ(a.RowCount(), b.RowCount()) << what;
    ASSERT_EQ(a.ColCount(), b.ColCount()) << what;
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c)
            ASSERT_EQ(a.Cell(c, r), b.Cell(c, r)) << what << " cell (" << c << ", " << r << ")";
}

TEST(ParallelParse, SameGridAsTheOneCoreRun)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::string bytes = GeneratedTable(seed, 300 + static_cast<int>(seed) * 37);
        if (seed % 2)
            bytes = "\xEF\xBB\xBF" + bytes;  // a BOM, removed by the decoding as on reading a file
        TTextLines lines(DecodeText(std::move(bytes)));

        TCsvLoadOptions one;
        one.startCol = one.startRow = 1;
        one.threads = 1;
        TDataGrid reference;
        LoadFromCSVLines(reference, lines, 0, one);

        for (int threads : {2, 3, 8}) {
            for (std::size_t chunk : {1u, 2u, 3u, 7u, 64u}) {
                TCsvLoadOptions many = one;
                many.threads = threads;
                many.chunkRows = chunk;
                std::vector<int> progress;
                many.progress = [&](int p) { progress.push_back(p); };
                TDataGrid grid;
                LoadFromCSVLines(grid, lines, 0, many);
                std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(threads) +
                                   " threads, chunks of " + std::to_string(chunk) + " rows";
                ExpectSameGrid(reference, grid, what);
                ASSERT_EQ(progress.size(), 101u) << what;  // each percentage once, in order
                for (int p = 0; p <= 100; ++p)
                    ASSERT_EQ(progress[static_cast<std::size_t>(p)], p) << what;
            }
        }
    }
}

TEST(ParallelParse, LimitsAndDescriptionLinesAgree)
{
    TTextLines lines(GeneratedTable(42, 500));
    for (int maxRows : {-1, 1, 77, 499}) {
        for (std::size_t first : {0u, 1u, 13u}) {
            TCsvLoadOptions one;
            one.maxRows = maxRows;
            one.threads = 1;
            TDataGrid reference, grid;
            LoadFromCSVLines(reference, lines, first, one);
            TCsvLoadOptions many = one;
            many.threads = 4;
            many.chunkRows = 5;
            LoadFromCSVLines(grid, lines, first, many);
            ExpectSameGrid(reference, grid,
                           "max " + std::to_string(maxRows) + ", from line " + std::to_string(first));
        }
    }
}

// The preview's buffer is shared with the grid, not copied, and stays whole after a Continue
// that dropped description lines.
TEST(ParallelParse, GridSharesThePreviewBuffer)
{
    TTextLines lines(std::string("desc;x\n1;2\n3;4\n"));
    TDataGrid grid;
    TTextLoadOptions o;
    o.separator.delimiter = ';';
    o.descriptionLines = 1;
    LoadPreviewIntoGrid(grid, lines, o);
    EXPECT_EQ(grid.Cell(2, 2), "4");
    EXPECT_EQ(grid.Cell(1, 1).data(), lines.Buffer()->data() + 7);  // a view, not a copy
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "desc;x");
}

}  // namespace
}  // namespace tabulor
