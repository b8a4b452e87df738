/*
 * Tests LoadFromCSVText, which splits delimited text into a TDataGrid, along with its quote
 * helpers. The Read helper loads text with a given delimiter and row limit, then turns the grid
 * back into rows cut after their last non-empty cell, so expected tables need not pad rows to the
 * grid's width. Cases cover quoting, line ends, blanks as delimiters, malformed quotes, quoted
 * fields over two lines, progress and row limits, and the error on empty text. The reader is also
 * compared with Python's csv module on generated fixture files.
 */
#include "conversion/DelimitedReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DataGrid.h"
#include "platform/TextFile.h"
#include "conversion/WizardError.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The grid's rows, each cut after its last non-empty cell.
Table Read(std::string text, const std::string& delim = ";", int maxRows = -1)
{
    TDataGrid g;
    TCsvLoadOptions o;
    o.delimiter = delim;
    o.maxRows = maxRows;
    LoadFromCSVText(g, std::move(text), o);
    Table t;
    for (int r = 0; r < g.RowCount(); ++r) {
        std::vector<std::string> row;
        // CellText takes the column first, then the row.
        for (int c = 0; c < g.ColCount(); ++c)
            row.emplace_back(g.CellText(c, r));
        // Trimming trailing empty cells hides the padding added when another row is wider, e.g.
        // "a;b" beside "c;d;e;f".
        while (!row.empty() && row.back().empty())
            row.pop_back();
        t.push_back(row);
    }
    return t;
}

TEST(DelimitedReader, LinesAndFields)
{
    // A vertical tab, like a rejoined line break inside quotes, is stored in the cell as CR LF.
    struct Case {
        const char* name;
        std::string text;
        std::string delim;
        Table expected;
    } cases[] = {
        {"plain", "1;2;3", ";", {{"1", "2", "3"}}},
        {"trailing delimiter adds no cell", "1;2;3;", ";", {{"1", "2", "3"}}},
        {"empty line is an empty row", "a\n\nb", ";", {{"a"}, {}, {"b"}}},
        {"line ends", "a\r\nb\rc\nd\r\n", ";", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"quoted delimiter", "\"a;b\";c", ";", {{"a;b", "c"}}},
        {"doubled quote", "\"a\"\"b\";c", ";", {{"a\"b", "c"}}},
        {"quoted last field", "x;\"a\"\"b\"", ";", {{"x", "a\"b"}}},
        {"two blanks between fields", "a  b", " ", {{"a", "", "b"}}},
        {"leading blank", " a", " ", {{"", "a"}}},
        {"blanks before a field", "a;  b;  c", ";", {{"a", "b", "c"}}},
        {"empty middle fields", "a;;;b", ";", {{"a", "", "", "b"}}},
        {"tab", "1\t2\t\"x\ty\"", "\t", {{"1", "2", "x\ty"}}},
        {"vertical tab is a line break", "a\vb;c", ";", {{"a\r\nb", "c"}}},
        {"multi-byte delimiter", "1§2§3", "§", {{"1", "2", "3"}}},
        {"unterminated quote: empty cell, goes on after the delimiter", "\"abc;def;g", ";",
         {{"", "def", "g"}}},
        {"text after a closing quote is dropped", "\"a\"xy;b", ";", {{"a", "b"}}},
        {"text after a closing quote without delimiter is dropped", "1;\"a;b\"xyzw", ";",
         {{"1", "a;b"}}},
        {"NUL bytes stay in cells", std::string("a\0b;c", 5), ";", {{std::string("a\0b", 3), "c"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text, c.delim), c.expected) << c.name;
}

TEST(DelimitedReader, QuotedFieldAcrossTwoLinesIsRejoined)
{
    // In the middle of the text, and as the last record (which must join too).
    EXPECT_EQ(Read("1;\"a\nb\";2\n3;4"), (Table{{"1", "a\r\nb", "2"}, {"3", "4"}}));
    EXPECT_EQ(Read("3;4\n1;\"a\nb\""), (Table{{"3", "4"}, {"1", "a\r\nb"}}));
    // Only a field over exactly two lines is rejoined; a joined line is not tested again.
    EXPECT_EQ(Read("\"a\nb\nc\"").size(), 3u);
    EXPECT_EQ(Read("\"a\n\"b\n\"c").size(), 2u);
}

TEST(DelimitedReader, CountsAndLimits)
{
    TDataGrid g;
    TCsvLoadOptions o;
    std::vector<int> progress;
    o.progress = [&](int p) { progress.push_back(p); };
    LoadFromCSVText(g, "a;b\nc;d;e;f\n\ng", o);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.CellText(3, 1), "f");
    // The callback sees each whole percentage from 0 to 100 exactly once, in order.
    ASSERT_EQ(progress.size(), 101u);  // every whole percentage once
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(progress[i], i);

    // maxRows 2 stops reading after the second row.
    EXPECT_EQ(Read("1\n2\n3\n4", ";", 2).size(), 2u);
}

TEST(DelimitedReader, EmptyTextRaisesBeforeTouchingTheGrid)
{
    TDataGrid g;
    // The grid is filled first so the test can show that the error leaves it untouched.
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetCell(1, 1, "keep");
    TCsvLoadOptions o;
    try {
        LoadFromCSVText(g, "", o);
        FAIL() << "no error";
    } catch (const EWizardError& e) {
        EXPECT_STREQ(e.what(), "File is empty");
    }
    EXPECT_EQ(g.CellText(1, 1), "keep");
    // A single line end is one empty line, not an empty text.
    EXPECT_EQ(Read("\n"), (Table{{}}));
}

TEST(DelimitedReader, HugeFieldAndInvalidUtf8Survive)
{
    // 20 << 20 is 20971520 bytes, read both as a plain field and as a quoted field.
    std::string big(20u << 20, 'x');
    Table t = Read("a;" + big + ";b\n\"" + big + "\";c");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0][1].size(), big.size());
    EXPECT_EQ(t[1][0].size(), big.size());
    EXPECT_EQ(t[1][1], "c");
    // Bytes that are not valid UTF-8 pass through into the cells unchanged.
    EXPECT_EQ(Read("\xff\xfe;\xc3"), (Table{{"\xff\xfe", "\xc3"}}));
}

TEST(DelimitedReader, ClosingQuoteAndCollapse)
{
    // ClosingQuotePos returns the position just past the closing quote and skips doubled quotes.
    // It returns 0 when no closing quote is found, as with "ab\"\";x" and the empty string.
    EXPECT_EQ(ClosingQuotePos('"', "a\"\"b\""), 5u);
    EXPECT_EQ(ClosingQuotePos('"', "ab\";x"), 3u);
    EXPECT_EQ(ClosingQuotePos('"', "ab\"\";x"), 0u);
    EXPECT_EQ(ClosingQuotePos('"', ""), 0u);
    // Each pair of quotes becomes one and an odd quote is kept, so three quotes give two and four
    // quotes give two.
    EXPECT_EQ(CollapseDoubledChar('"', "a\"\"\"b\"\"\"\""), "a\"\"b\"\"");
}

// The reader against Python's csv module on generated well-formed files.

Table ReadExpected(const std::string& path)
{
    // Each line of the expected file is one record of tab-separated fields, unescaped and then
    // trimmed the same way as Read.
    std::ifstream in(path, std::ios::binary);
    Table t;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> row;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = line.find('\t', start);
            // When no tab is found, tab - start is still large enough that substr takes the rest
            // of the line.
            row.push_back(tabulor::testing::UnescapeTsvField(line.substr(start, tab - start)));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        while (!row.empty() && row.back().empty())
            row.pop_back();
        t.push_back(row);
    }
    return t;
}

TEST(DelimitedReader, AgreesWithPythonCsvOnGeneratedFiles)
{
    struct Case {
        const char* name;
        const char* delim;
    } cases[] = {{"csv_oracle_semicolon", ";"}, {"csv_oracle_comma", ","}, {"csv_oracle_tab", "\t"}};
    for (const Case& c : cases) {
        std::string base = std::string(TABULOR_FIXTURES) + "/conversion/" + c.name;
        Table expected = ReadExpected(base + ".expected");
        // Requiring more than 100 records stops an empty or truncated fixture from passing without
        // testing anything.
        ASSERT_GT(expected.size(), 100u) << c.name;
        Table actual = Read(ReadTextFile(base + ".csv"), c.delim);
        ASSERT_EQ(actual.size(), expected.size()) << c.name;
        for (std::size_t r = 0; r < expected.size(); ++r)
            EXPECT_EQ(actual[r], expected[r]) << c.name << " record " << r;
    }
}

}  // namespace
}  // namespace tabulor
