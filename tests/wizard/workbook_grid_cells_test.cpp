// What the window's workbook import puts into its grids: the preview and the data grid hold a
// text that thousands of cells share once, and the data grid holds workbook numbers as the
// doubles they were.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "wizard/SettingsTools.h"
#include "wizard/XlsWorkbookImport.h"

using namespace tabulor;

namespace {

std::string Numbers(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/numbers/" + name; }

std::string Note()
{
    // The text of column D of shared_text.xlsx: the alphabet over and over, 1 MB long.
    std::string note(1u << 20, ' ');
    for (std::size_t i = 0; i < note.size(); ++i)
        note[i] = static_cast<char>('a' + i % 26);
    return note;
}

std::uint64_t Bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

TEST(WorkbookGridCells, PreviewAndDataGridHoldASharedTextOnce)
{
    const std::string note = Note();
    TXlsWorkbookImport books;  // with a window: the preview renders every sheet
    std::vector<TWorkbookSheet> sheets;
    books.ImportAll(Numbers("shared_text.xlsx"), sheets, nullptr);
    ASSERT_EQ(sheets.size(), 1u);
    const TDataGrid& preview = sheets[0].grid;
    ASSERT_EQ(preview.RowCount(), 12002);
    EXPECT_EQ(preview.CellText(4, 1), "note");
    EXPECT_EQ(preview.CellText(4, 2), note);
    EXPECT_EQ(preview.CellText(4, 12001), note);
    EXPECT_EQ(preview.CellText(2, 12001), "5999.5");  // General shows the number
    EXPECT_LT(preview.MemoryUsed(), 8u << 20);

    TDataGrid grid;
    books.ImportSheet(Numbers("shared_text.xlsx"), "Shared", grid, nullptr);
    EXPECT_EQ(grid.CellText(4, 12001), note);
    EXPECT_EQ(grid.CellText(1, 12001), "2024-01-09 07:59:00");
    double v = 0;
    ASSERT_TRUE(grid.CellNumber(3, 12001, v));
    EXPECT_EQ(v, -11999);
    EXPECT_LT(grid.MemoryUsed(), 8u << 20);
}

TEST(WorkbookGridCells, ASharedTextIsHeldOnceWhateverTheCellFormat)
{
    // Column C: the 1 MB text in 12,000 cells, each of a cell format of its own (its own fill)
    // over General. Column D: "ab" in eight formats, each of its own XF; the texts are worked out
    // by hand from the formats make_numbers_fixtures.py gives them ("@" stands for the string).
    const std::string note = Note();
    const char* const styled[] = {"ab", "ab", "pre ab", "[ ab ]", "ab", "pre ab", "ab post", "ab"};
    const std::string book = Numbers("shared_text_styles.xlsx");
    auto check = [&](const TDataGrid& grid, const char* which) {
        ASSERT_EQ(grid.RowCount(), 12002) << which;
        EXPECT_EQ(grid.CellText(3, 1), "note") << which;
        EXPECT_EQ(grid.CellText(3, 2), note) << which;
        EXPECT_EQ(grid.CellText(3, 6001), note) << which;
        EXPECT_EQ(grid.CellText(3, 12001), note) << which;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(grid.CellText(4, 2 + i), styled[i]) << which << ": row " << 2 + i;
        EXPECT_EQ(grid.CellText(4, 10), "") << which;
        // One copy of the text, not one per cell format (12 GB).
        EXPECT_LT(grid.MemoryUsed(), 8u << 20) << which;
    };

    TXlsWorkbookImport books;  // with a window: the preview renders every sheet
    std::vector<TWorkbookSheet> sheets;
    books.ImportAll(book, sheets, nullptr);
    ASSERT_EQ(sheets.size(), 1u);
    check(sheets[0].grid, "preview");
    EXPECT_EQ(sheets[0].grid.CellText(2, 12001), "5999.5");

    TDataGrid grid;
    books.ImportSheet(book, "Styles", grid, nullptr);
    check(grid, "data grid");
    EXPECT_EQ(grid.CellText(1, 12001), "2024-01-09 07:59:00");
    double v = 0;
    ASSERT_TRUE(grid.CellNumber(2, 12001, v));
    EXPECT_EQ(v, 5999.5);
}

TEST(WorkbookGridCells, ASharedTextIsHeldOnceWhateverTheFormatAddsToIt)
{
    // The 1 MB text (32,767 characters in the .xls, two of them) in 3,000 rows, each row in a
    // number format of its own that shows it behind a condition ([>r]"x"@) or after literals
    // ("ar"@); the texts by hand from the formats make_numbers_fixtures.py gives them.
    const std::string note = Note();
    auto xlsNote = [](int k) {
        std::string text(32767, ' ');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + (i + static_cast<std::size_t>(k)) % 26);
        return text;
    };
    const std::string xls[2] = {xlsNote(0), xlsNote(1)};
    struct TBook {
        const char* name;
        std::function<std::string(int row, int column)> text;  // of data row 1 to 3,000
    };
    const TBook books[] = {
        {"shared_text_conditions.xlsx", [&](int, int) { return "x" + note; }},
        {"shared_text_literals.xlsx", [&](int r, int) { return "a" + std::to_string(r) + note; }},
        {"shared_text_frames.xls",
         [&](int r, int c) { return (r % 2 ? std::string("x") : "a" + std::to_string(r)) + xls[c - 3]; }},
    };
    for (const TBook& b : books) {
        const int columns = b.name == std::string("shared_text_frames.xls") ? 2 : 1;
        auto check = [&](const TDataGrid& grid, const char* which) {
            ASSERT_EQ(grid.RowCount(), 3002) << b.name << " " << which;
            EXPECT_EQ(grid.CellText(3, 1), "note") << which;
            std::string scratch;
            for (int c = 3; c < 3 + columns; ++c)
                for (int r : {1, 2, 3, 1500, 2999, 3000})
                    EXPECT_EQ(grid.Cell(c, r + 1, scratch), b.text(r, c)) << b.name << " " << which << " row " << r;
            // The text once and the literals per format, not a copy per format (3 GB).
            EXPECT_LT(grid.MemoryUsed(), 8u << 20) << b.name << " " << which;
        };
        TXlsWorkbookImport import;  // with a window: the preview renders every sheet
        std::vector<TWorkbookSheet> sheets;
        import.ImportAll(Numbers(b.name), sheets, nullptr);
        ASSERT_EQ(sheets.size(), 1u);
        check(sheets[0].grid, "preview");
        EXPECT_EQ(sheets[0].grid.CellText(2, 3001), "1499.5");

        TDataGrid grid;
        import.ImportSheet(Numbers(b.name), "Frames", grid, nullptr);
        check(grid, "data grid");
        EXPECT_EQ(grid.CellText(1, 3001), "2024-01-03 01:59:00");
    }
}

TEST(WorkbookGridCells, AnExpandMaskOverASharedTextKeepsItOnce)
{
    // Column 3 of the data grid shows "a<r>" and the 1 MB text in rows 2 to 3,001. Expanding
    // rows 2 to 201 with "<*>" keeps the text once and what the mask adds per row; the undo
    // keeps the cells' references, not 200 copies; a '?' mask reads only its characters.
    const std::string note = Note();
    TXlsWorkbookImport books(false);
    TDataGrid grid;
    books.ImportSheet(Numbers("shared_text_literals.xlsx"), "Frames", grid, nullptr);
    TExpandUndo undo;
    ExpandColumn(grid, 3, 2, 201, "<(2)|*>", undo);
    EXPECT_EQ(grid.CellText(3, 2), "<0|a1" + note + ">");
    EXPECT_EQ(grid.CellText(3, 201), "<99.5|a200" + note + ">");
    EXPECT_EQ(grid.CellText(3, 202), "a201" + note);
    EXPECT_LT(grid.MemoryUsed(), 8u << 20);
    std::size_t kept = 0;
    for (const std::string& text : undo.texts)
        kept += text.size();
    EXPECT_EQ(kept, 0u);
    ASSERT_EQ(undo.shared.size(), 200u);

    // Again over what the first expansion made, then undone back to the first.
    ExpandColumn(grid, 3, 2, 201, "[*]", undo);
    EXPECT_EQ(grid.CellText(3, 100), "[<49|a99" + note + ">]");
    EXPECT_LT(grid.MemoryUsed(), 8u << 20);
    ASSERT_TRUE(UndoExpand(grid, 3, 2, 201, undo));
    EXPECT_EQ(grid.CellText(3, 100), "<49|a99" + note + ">");

    ExpandColumn(grid, 3, 202, 3001, "???-?", undo);
    EXPECT_EQ(grid.CellText(3, 202), "a20-1");
    EXPECT_EQ(grid.CellText(3, 3001), "a30-0");
    ASSERT_TRUE(UndoExpand(grid, 3, 202, 3001, undo));
    EXPECT_EQ(grid.CellText(3, 3001), "a3000" + note);
    EXPECT_LT(grid.MemoryUsed(), 8u << 20);
}

TEST(WorkbookGridCells, DataGridKeepsTheDoublesOfTheWorkbook)
{
    // hard_numbers.xlsx holds each number as Python's repr (see the fixture's script).
    const double values[6][6] = {
        {1.0 / 3, 2.0 / 3, 1e-300, -1e-300, 0.1 + 0.2, 0.1},
        {-0.0, 0.0, 9007199254740992.0, 9007199254740994.0, 5e-324, -5e-324},
        {2.2250738585072014e-308, 2.225073858507201e-308, 1e-40, 1.401298464324817e-45, 7.006492321624085e-46,
         3.4028234663852886e+38},
        {16777217.0, 1.0000000596046448, 1.0000000596046448, 123456789.12345679, -987654.3210987654, 1e22},
        {1e-7, 0.000123, 4.35, 100.0, 1000000000000000.2, 1e23},
        {-1.0 / 7, 0.1 * 3, 2.5e-310, 0.9999999999999999, 1.0000000000000002, 33554431.0},
    };
    TXlsWorkbookImport books(false);
    TDataGrid grid;
    books.ImportSheet(Numbers("hard_numbers.xlsx"), "Numbers", grid, nullptr);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            double v = 42;
            ASSERT_TRUE(grid.CellNumber(c + 2, r + 2, v)) << r << "," << c;
            EXPECT_EQ(Bits(v), Bits(values[r][c])) << r << "," << c;
        }
    // The date-time column keeps what its format shows, for the date-time format to read.
    double v;
    EXPECT_FALSE(grid.CellNumber(1, 2, v));
    EXPECT_EQ(grid.CellText(1, 3), "2024-01-01 01:00:00");
    EXPECT_EQ(grid.CellText(6, 3), "5e-324");
    EXPECT_EQ(grid.CellText(2, 3), "-0");
}
