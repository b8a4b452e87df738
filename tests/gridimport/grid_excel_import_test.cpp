#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "XlsAdapter/XlsFile.h"
#include "gridimport/GridExcelImport.h"
#include "XlsAdapter/xls_test_util.h"

#include <cstring>

using namespace tabulor;

namespace {

std::string Xls(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/xls/" + name; }

struct TTab {
    std::string name;
    TDataGrid grid;
};

class TTabs : public IGridWorkbook {
public:
    std::vector<TTab> tabs;
    int selected = -1;
    void ClearSheets() override { tabs.clear(); }
    TDataGrid& AddSheet(const std::string& name) override {
        tabs.push_back(TTab{name, TDataGrid()});
        selected = int(tabs.size()) - 1;
        return tabs.back().grid;
    }
    void SelectSheet(std::int32_t index0) override { selected = index0; }
    std::int32_t SheetCount() const override { return std::int32_t(tabs.size()); }
};

}  // namespace

TEST(GridExcelImport, EverySheetGoesToItsTabAsShown) {
    // Texts as LibreOffice's "as shown" export gives them (formats_lo-*.csv).
    TTabs tabs;
    TGridExcelImport import;
    import.ImportOptions = TImportOptions::Wizard();
    import.SetGridWorkbook(&tabs);
    std::vector<TExportProgressEventArgs> progress;
    import.OnProgress = [&](const TExportProgressEventArgs& a) { progress.push_back(a); };
    TXlsFile file;
    file.Open(Xls("formats_lo.xls"));
    import.ImportFromFile(file);

    ASSERT_EQ(tabs.tabs.size(), 3u);
    EXPECT_EQ(tabs.tabs[0].name, "Numbers");
    EXPECT_EQ(tabs.tabs[1].name, "Dates");
    EXPECT_EQ(tabs.tabs[2].name, "Merged");
    EXPECT_EQ(tabs.selected, 0);
    EXPECT_EQ(file.GetActiveSheet(), 3);  // the file's own active sheet is left as it was

    const TDataGrid& numbers = tabs.tabs[0].grid;
    EXPECT_EQ(numbers.RowCount(), 25);  // 24 rows below the fixed header row
    EXPECT_EQ(numbers.ColCount(), 4);
    EXPECT_EQ(numbers.CellText(1, 4), "1,234,568");
    EXPECT_EQ(numbers.CellText(1, 6), "50%");
    EXPECT_EQ(numbers.CellText(3, 10), "$1,234.50");  // a formula shows its cached result
    EXPECT_EQ(numbers.CellText(1, 20), "padded text");
    EXPECT_EQ(numbers.CellText(1, 21), "two\r\nlines");
    EXPECT_EQ(numbers.CellText(0, 1), "");
    EXPECT_EQ(tabs.tabs[1].grid.CellText(1, 2), "2024-01-05 10:30:15");

    // Merged B2:C3 holds its text in B2 only.
    const TDataGrid& merged = tabs.tabs[2].grid;
    EXPECT_EQ(merged.CellText(2, 2), "merged");
    EXPECT_EQ(merged.CellText(3, 2), "");
    // One progress call per row: rows done 0..23 of 23 on the first sheet.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress[0].Sheet, 1);
    EXPECT_EQ(progress[0].SheetCount, 3);
    EXPECT_EQ(progress[23].RowsDone, 23);
    EXPECT_EQ(progress[23].RowsToDo, 23);
}

TEST(GridExcelImport, DataGridGetsNumbersThatReadBackExactly) {
    TDataGrid grid;
    TGridExcelImport import;
    import.ImportOptions = TImportOptions::Wizard();
    import.ImportOptions.IgnoreNumericFormat = true;
    import.SetDataGrid(&grid);
    import.Import(Xls("formats_lo.xls"), u"Numbers");
    // The values python3-xlrd reads from the file, written shortest; dates stay as shown.
    const struct {
        int row;
        const char* text;
    } cells[] = {
        {2, "1234.5"}, {3, "1234.5678"}, {4, "1234567.891"}, {5, "-1234.5"}, {6, "0.5"}, {7, "0.1234"},
        {8, "123456789"}, {9, "0.75"}, {10, "1234.5"}, {11, "-3.25"}, {12, "0"}, {13, "1e-07"},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(grid.CellText(1, c.row), c.text) << "row " << c.row;
        EXPECT_EQ(grid.CellText(3, c.row), c.text) << "formula, row " << c.row;
    }
    EXPECT_EQ(grid.CellText(2, 4), "#,##0");

    TDataGrid dates;
    import.SetDataGrid(&dates);
    import.Import(Xls("formats_lo.xls"), u"Dates");
    EXPECT_EQ(dates.CellText(1, 2), "2024-01-05 10:30:15");
    EXPECT_EQ(dates.CellText(1, 5), "13:45");
}

TEST(GridExcelImport, MergedRangesAreClippedToTheGrid) {
    // Gnumeric's file keeps no blank cells in A5:F6, so the range reaches past the 5 used rows
    // and 4 used columns of the sheet.
    TDataGrid grid;
    TGridExcelImport import;
    import.ImportOptions = TImportOptions::Wizard();
    import.SetDataGrid(&grid);
    import.Import(Xls("formats_gn.xls"), u"Merged");
    const std::vector<TGridMerge>& merges = grid.Layout().Merges;
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.ColCount(), 5);
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(std::tuple(merges[0].Col, merges[0].Row, merges[0].Width, merges[0].Height), std::tuple(2, 2, 2, 2));
    EXPECT_EQ(std::tuple(merges[1].Col, merges[1].Row, merges[1].Width, merges[1].Height), std::tuple(1, 5, 4, 1));
    EXPECT_EQ(grid.CellText(1, 5), "wide");
}

TEST(GridExcelImport, FailuresReachTheCaller) {
    TGridExcelImport import;
    TXlsFile file;
    file.Open(Xls("formats_lo.xls"));
    try {
        import.ImportSheets(file);
        FAIL() << "no target";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "There is no DataGrid attached.");
    }
    TDataGrid grid;
    import.SetDataGrid(&grid);
    EXPECT_THROW(import.Import(Xls("formats_lo.xls"), u"Nowhere"), EVevaRuzCoreException);
    EXPECT_THROW(import.Import(Xls("measurements.csv")), EVevaRuzXlsAdapterException);
}

TEST(GridExcelImport, WideSparseSheetsCostOnlyTheirCells) {
    // Two numbers far apart, A1 and IV60000, hand-made: the import visits stored cells only, so
    // a hostile sheet with a cell in its far corner cannot make it walk every empty cell.
    using namespace tabulor::xlstest;
    auto number = [](std::uint16_t row, std::uint16_t col, double v) {
        std::vector<std::uint8_t> b(14, 0);
        PutU16(b, 0, row);
        PutU16(b, 2, col);
        std::memcpy(b.data() + 6, &v, 8);
        return b;
    };
    std::vector<std::uint8_t> stream;
    AddRecord(stream, 0x0809, BofBody(0x0005));
    AddRecord(stream, 0x0085, BoundSheetBody("S"));
    AddRecord(stream, 0x000A, {});
    AddRecord(stream, 0x0809, BofBody(0x0010));
    AddRecord(stream, 0x0203, number(0, 0, 1.5));
    AddRecord(stream, 0x0203, number(59999, 255, 2.5));
    AddRecord(stream, 0x000A, {});
    TMemoryStream memory(MakeCompoundFile(u"Workbook", stream));
    TXlsFile file;
    file.OpenStream(memory, 0);
    TDataGrid grid;
    TGridExcelImport import;
    import.ImportOptions = TImportOptions::Wizard();
    import.ImportOptions.IgnoreNumericFormat = true;
    import.SetDataGrid(&grid);
    import.ImportFromFile(file);
    EXPECT_EQ(grid.RowCount(), 60001);
    EXPECT_EQ(grid.ColCount(), 257);
    EXPECT_EQ(grid.CellText(1, 1), "1.5");
    EXPECT_EQ(grid.CellText(256, 60000), "2.5");
    EXPECT_EQ(grid.CellText(255, 60000), "");
}

TEST(GridExcelImport, FormattedBlankCellsAfterTheDataAreNotPartOfTheSheet) {
    // trailing_blanks.xls: values in A1:C3, then cells with a fill and a number format but no
    // value in A4:C40 and E1:F3. python3-xlrd: 3 rows x 3 columns of values, 40 x 6 with the
    // formatting.
    TXlsFile file;
    file.Open(Xls("trailing_blanks.xls"));
    EXPECT_EQ(file.GetRowCount(), 40);
    EXPECT_EQ(file.GetColCountOfSheet(1), 6);
    EXPECT_EQ(file.GetUsedRowCountOfSheet(1), 3);
    EXPECT_EQ(file.GetUsedColCountOfSheet(1), 3);

    for (const bool dataGrid : {false, true}) {
        TTabs tabs;
        TDataGrid grid;
        TGridExcelImport import;
        import.ImportOptions = TImportOptions::Wizard();
        import.ImportOptions.IgnoreNumericFormat = dataGrid;
        if (dataGrid) import.SetDataGrid(&grid);
        else import.SetGridWorkbook(&tabs);
        import.Import(Xls("trailing_blanks.xls"));
        const TDataGrid& g = dataGrid ? grid : tabs.tabs.at(0).grid;
        EXPECT_EQ(g.RowCount(), 4) << dataGrid;  // the fixed header row and three rows
        EXPECT_EQ(g.ColCount(), 4) << dataGrid;
        EXPECT_EQ(g.CellText(3, 3), "0.125") << dataGrid;
        EXPECT_EQ(g.CellText(2, 3), "-3") << dataGrid;
        EXPECT_EQ(g.CellText(1, 1), "name") << dataGrid;
    }
}
