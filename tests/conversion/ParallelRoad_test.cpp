// The parallel parts of the text road against the one-core run, on generated tables made to hit
// chunk boundaries: ragged rows, quoted fields over two or three lines, every line end, a BOM.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/DataGrid.h"
#include "platform/TextFile.h"
#include "platform/TextLines.h"
#include "conversion/DelimitedReader.h"
#include "conversion/ConversionEngine.h"
#include "conversion/Params.h"
#include "conversion/TextPreparation.h"
#include "conversion/ScriptedHost.h"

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
            ASSERT_EQ(a.CellText(c, r), b.CellText(c, r)) << what << " cell (" << c << ", " << r << ")";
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

// A single line of hundreds of thousands of fields (a file with no line ends): every field is a
// cell, and the header row numbers every column.
TEST(ParallelParse, OneVeryWideLine)
{
    std::string line;
    for (int f = 0; f < 300000; ++f)
        line += (f ? ";" : "") + std::to_string(f * 7);
    TDataGrid grid;
    TTextLoadOptions o;
    o.separator.delimiter = ';';
    LoadPreviewIntoGrid(grid, TTextLines(line), o);
    ASSERT_EQ(grid.RowCount(), 2);
    ASSERT_EQ(grid.ColCount(), 300001);
    EXPECT_EQ(grid.CellText(1, 1), "0");
    EXPECT_EQ(grid.CellText(300000, 1), std::to_string(299999 * 7));
    EXPECT_EQ(grid.CellText(300000, 0), "300000");
    EXPECT_EQ(grid.CellText(0, 1), "1");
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
    EXPECT_EQ(grid.CellText(2, 2), "4");
    std::string scratch;
    EXPECT_EQ(grid.Cell(1, 1, scratch).data(), lines.Buffer()->data() + 7);  // a view, not a copy
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "desc;x");
}

// A table of the conversion's kind: date-time, then numbers with ',' or '.' decimals, blank
// date-time cells (skipped rows), empty and non-numeric values.
std::string ConversionTable(unsigned seed, int rows)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string text = "time;a;b;c\r\n";
    for (int r = 0; r < rows; ++r) {
        if (pick(15) == 0)
            text += "  ";
        else
            text += std::to_string(1 + pick(28)) + ".0" + std::to_string(1 + pick(9)) + ".2021 " +
                    std::to_string(pick(24)) + ":" + std::to_string(10 + pick(50)) + ":" +
                    std::to_string(10 + pick(50)) + "." + std::to_string(pick(1000));
        for (int c = 0; c < 3; ++c) {
            text += ';';
            switch (pick(6)) {
            case 0: break;
            case 1: text += "n/a"; break;
            case 2: text += std::to_string(pick(2000) - 1000) + "," + std::to_string(pick(100)); break;
            default: text += std::to_string(pick(100000)) + "." + std::to_string(pick(1000)) + "e-2"; break;
            }
        }
        text += "\r\n";
    }
    return text;
}

std::string Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ParallelConversion : public testing::ConversionFixture {
protected:
    void Load(const std::string& text)
    {
        TTextLoadOptions o;
        o.separator.delimiter = ';';
        LoadPreviewIntoGrid(grid_, TTextLines(text), o);
        settings_.timeformat = "1DD.MM.YYYY HH:NN:SS.ZZZ";
        settings_.datacolumns = "2-4";
        settings_.descrow = 1;
        settings_.start_row = 2;
        settings_.end_row = grid_.RowCount() - 1;
    }
    std::string Records() const
    {
        const TRowList& rows = engine_.row_list();
        return std::string(reinterpret_cast<const char*>(rows.Data()), rows.Count() * rows.RecordSize());
    }
};

TEST_F(ParallelConversion, SameRecordsAndFileAsTheOneCoreRun)
{
    Load(ConversionTable(7, 1500));
    // Every file is called "out.dcv", in a folder of its own, as the channel blocks name it.
    auto out = [&](const std::string& folder) {
        std::filesystem::create_directories(dir_ / folder);
        return (dir_ / folder / "out.dcv").string();
    };
    settings_.threads = 1;
    ASSERT_EQ(Convert(out("one")), 1) << (host_.errors.empty() ? "" : host_.errors[0]);
    const std::string records = Records();
    const std::string file = Slurp(out("one"));
    ASSERT_GT(engine_.row_list().Count(), 1000u);

    for (int threads : {2, 3, 8}) {
        for (std::size_t chunk : {1u, 7u, 100u}) {
            const std::string what = std::to_string(threads) + "_" + std::to_string(chunk);
            settings_.threads = threads;
            settings_.chunkRows = chunk;
            // Through the save dialog: the records are kept, then written.
            params_ = TParams();
            files_.current_file = (dir_ / "data.csv").string();
            ASSERT_EQ(Convert(out("kept" + what)), 1) << what;
            EXPECT_TRUE(Records() == records) << what;
            EXPECT_TRUE(Slurp(out("kept" + what)) == file) << what;
            // Named up front: the records go straight into the file and none are kept.
            params_.Parse({"data.csv", "-dcv:" + out("streamed" + what)});
            files_.current_file = (dir_ / "data.csv").string();
            ASSERT_EQ(Run(), 1) << what << (host_.errors.empty() ? "" : host_.errors.back());
            EXPECT_EQ(engine_.row_list().Count(), 0u) << what;
            EXPECT_TRUE(Slurp(out("streamed" + what)) == file) << what;
        }
    }
}

TEST_F(ParallelConversion, FirstBadRowWinsWhateverTheChunks)
{
    std::string text = ConversionTable(11, 800);
    // Two bad rows: the earlier one must be reported, however the rows are shared out.
    auto spoil = [&](int line, const char* with) {
        std::size_t at = 0;
        for (int l = 0; l < line; ++l)
            at = text.find("\r\n", at) + 2;
        text.replace(at, text.find(';', at) - at, with);
    };
    spoil(500, "31.02.2021 10:00:00.000");
    spoil(300, "not a date");
    Load(text);
    settings_.threads = 1;
    ASSERT_EQ(Convert((dir_ / "one.dcv").string()), -1);
    const std::string message = host_.errors.at(0);
    const std::string records = Records();
    EXPECT_EQ(message.rfind("Line: 301  ", 0), 0u) << message;
    for (int threads : {2, 8}) {
        for (std::size_t chunk : {1u, 3u, 64u}) {
            host_.errors.clear();
            settings_.threads = threads;
            settings_.chunkRows = chunk;
            EXPECT_EQ(Convert((dir_ / "many.dcv").string()), -1);
            EXPECT_EQ(host_.errors.at(0), message);
            EXPECT_TRUE(Records() == records);  // the records before the bad row stay
            // Streaming: nothing is left where the file would have been.
            host_.errors.clear();
            params_ = TParams();
            params_.Parse({files_.current_file, "-dcv:" + (dir_ / "streamed.dcv").string()});
            EXPECT_EQ(Run(), -1);
            EXPECT_EQ(host_.errors.at(0), message);
            EXPECT_FALSE(std::filesystem::exists(dir_ / "streamed.dcv"));
            params_ = TParams();
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 0);
}

}  // namespace
}  // namespace tabulor
