// What the grid import puts into a grid's layout besides merged cells: outline groups with their
// collapsed state and the print orientation, from real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XlsAdapter/XlsFile.h"
#include "gridimport/GridExcelImport.h"

using namespace tabulor;

namespace {

std::string Fixture(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/gridimport/" + name; }

class TTabs : public IGridWorkbook {
public:
    std::vector<TDataGrid> grids;
    void ClearSheets() override { grids.clear(); }
    TDataGrid& AddSheet(const std::string&) override { return grids.emplace_back(); }
    void SelectSheet(std::int32_t) override {}
    std::int32_t SheetCount() const override { return std::int32_t(grids.size()); }
};

}  // namespace

TEST(GridLayoutImport, OutlineGroupsBecomeNodesAndTheSheetsPrintAsTheFileSays) {
    // outlines.expected.txt (python3-xlrd): rows 3-5 at level 1; rows 7, 10 at 1 and 8-9 at 2;
    // rows 12-13 at 1 and hidden. By hand from those levels: level 1 gives nodes at the rows
    // above its three runs, row 2 spanning 4 rows (the example of the grid's outline: the node
    // and its 3 rows), row 6 spanning 5 and row 11 spanning 3; level 2 one at row 7 spanning 3.
    // Only the last group has every row hidden.
    const std::vector<TGridNode> expected = {{2, 4, false}, {6, 5, false}, {11, 3, true}, {7, 3, false}};
    // Merged B2:C3 and D5:D8, as openpyxl wrote them.
    const std::vector<TGridMerge> merges = {{2, 2, 2, 2}, {4, 5, 1, 4}};
    for (const char* name : {"outlines.xls", "outlines.xlsx"}) {
        SCOPED_TRACE(name);
        TTabs tabs;
        TGridExcelImport preview;
        preview.ImportOptions = TImportOptions::Wizard();
        preview.SetGridWorkbook(&tabs);
        preview.Import(Fixture(name));
        ASSERT_EQ(tabs.grids.size(), 2u);
        const TGridLayout& outline = tabs.grids[0].Layout();
        EXPECT_EQ(outline.Nodes, expected);
        EXPECT_EQ(outline.Merges, merges);
        // The .xls SETUP records and openpyxl: "Outline" landscape, "Portrait" portrait.
        EXPECT_TRUE(outline.PrintLandscape);
        EXPECT_FALSE(tabs.grids[1].Layout().PrintLandscape);
        EXPECT_TRUE(tabs.grids[1].Layout().Nodes.empty());
        EXPECT_TRUE(tabs.grids[1].Layout().Merges.empty());

        // The data grid as Continue fills it: the same layout.
        TDataGrid grid;
        TGridExcelImport data;
        data.ImportOptions = TImportOptions::Wizard();
        data.ImportOptions.IgnoreNumericFormat = true;
        data.SetDataGrid(&grid);
        data.Import(Fixture(name), u"Outline");
        EXPECT_EQ(grid.Layout().Nodes, expected);
        EXPECT_EQ(grid.Layout().Merges, merges);
        EXPECT_TRUE(grid.Layout().PrintLandscape);
        EXPECT_EQ(grid.CellText(1, 12), "c1");

        // Options off: nothing taken over, and a grid used before keeps nothing of its last sheet.
        data.ImportOptions.Outlines = false;
        data.ImportOptions.PrintOptions = false;
        data.Import(Fixture(name), u"Outline");
        EXPECT_TRUE(grid.Layout().Nodes.empty());
        EXPECT_FALSE(grid.Layout().PrintLandscape);
        EXPECT_EQ(grid.Layout().Merges, merges);
    }
}

// Workbooks whose print setup, margin or window record is cut short (tests/fixtures/xls/
// make_short_settings.py): the preview and Continue's data grid import them, portrait and from the
// first tab, with the cells of the file they were cut from.
TEST(GridLayoutImport, RecordsCutShortTakeTheirDefaults) {
    const std::string dir = std::string(TABULOR_FIXTURES) + "/xls/";
    for (const char* name : {"short_setup.xls", "short_window1.xls", "short_margin.xls", "empty_settings.xls"}) {
        SCOPED_TRACE(name);
        TTabs tabs;
        TGridExcelImport preview;
        preview.ImportOptions = TImportOptions::Wizard();
        preview.SetGridWorkbook(&tabs);
        preview.Import(dir + name);
        ASSERT_EQ(tabs.grids.size(), 2u);

        TDataGrid grid;
        TGridExcelImport data;
        data.ImportOptions = TImportOptions::Wizard();
        data.ImportOptions.IgnoreNumericFormat = true;
        data.SetDataGrid(&grid);
        data.Import(dir + name);  // the active sheet
        EXPECT_EQ(grid.CellText(1, 12), "c1");
        // The sheet "Outline" keeps its landscape SETUP where only another record is cut.
        const std::string file = name;
        EXPECT_EQ(grid.Layout().PrintLandscape, file == "short_window1.xls" || file == "short_margin.xls");
    }
}

TEST(GridLayoutImport, TheFileReportsHiddenRows) {
    TXlsFile file;
    file.Open(Fixture("outlines.xls"));
    for (std::int32_t row = 1; row <= 14; ++row)
        EXPECT_EQ(file.GetRowHidden(row), row == 12 || row == 13) << row;
    EXPECT_FALSE(file.GetRowHidden(1000));  // no ROW record
}
