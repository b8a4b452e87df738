// The workbook preview's tabs and the data grid show a sheet's merged ranges as one cell each and
// hide the rows of a collapsed outline group, on the road the window takes with the real reader.
#include "UiApp.h"
#include "wizard/ScriptHost.h"
#include "wizard/XlsWorkbookImport.h"
#include "wizard/ui/GridModel.h"
#include "wizard/ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

using namespace tabulor;
using namespace tabulor::testing;

namespace {

// outlines.xls/.xlsx, sheet "Outline" (tests/fixtures/gridimport): merged B2:C3 and D5:D8, rows
// 12 and 13 hidden in a collapsed group under row 11. View rows and columns count from 0 at the
// sheet's row 1 and column A.
void ExpectOutlineSheetShown(const QTableView& view)
{
    EXPECT_EQ(view.rowSpan(1, 1), 2);
    EXPECT_EQ(view.columnSpan(1, 1), 2);
    EXPECT_EQ(view.rowSpan(4, 3), 4);
    EXPECT_EQ(view.columnSpan(4, 3), 1);
    EXPECT_EQ(view.rowSpan(0, 0), 1);
    EXPECT_EQ(view.columnSpan(0, 0), 1);
    for (int row = 0; row < 14; ++row)
        EXPECT_EQ(view.isRowHidden(row), row == 11 || row == 12) << "sheet row " << row + 1;
}

}  // namespace

TEST(GridLayoutView, PreviewAndDataGridShowMergesAndCollapsedGroups)
{
    App();
    for (const char* name : {"outlines.xls", "outlines.xlsx"}) {
        SCOPED_TRACE(name);
        TSandbox box;
        TXlsWorkbookImport books;
        TMainWindow w(box.folders, books, false);
        const std::string book = std::string(TABULOR_FIXTURES) + "/gridimport/" + name;
        w.flow().files().current_file = book;
        w.flow().OpenFile(book);
        ASSERT_EQ(w.pages()->currentIndex(), pgWorkbookPreview);
        ASSERT_EQ(w.workbookTabs()->count(), 2);
        auto* outline = qobject_cast<QTableView*>(w.workbookTabs()->widget(0));
        ASSERT_TRUE(outline);
        ExpectOutlineSheetShown(*outline);
        auto* portrait = qobject_cast<QTableView*>(w.workbookTabs()->widget(1));
        ASSERT_TRUE(portrait);
        EXPECT_EQ(portrait->verticalHeader()->hiddenSectionCount(), 0);

        w.continueButton()->click();
        ASSERT_EQ(w.pages()->currentIndex(), pgSettings);
        ExpectOutlineSheetShown(*w.gridView());

        // Back, the other sheet: nothing of the first sheet's layout stays in the data grid.
        w.backButton()->click();
        w.workbookTabs()->setCurrentIndex(1);
        w.continueButton()->click();
        ASSERT_EQ(w.pages()->currentIndex(), pgSettings);
        EXPECT_EQ(w.gridView()->rowSpan(1, 1), 1);
        EXPECT_EQ(w.gridView()->verticalHeader()->hiddenSectionCount(), 0);
    }
}

TEST(GridLayoutView, SpansFollowRowsInsertedIntoTheDataGrid)
{
    App();
    TDataGrid grid;
    grid.SetRowCount(6);
    grid.SetColCount(4);
    grid.Layout().Merges = {{2, 2, 2, 2}};
    grid.Layout().Nodes = {{3, 3, true}};
    TGridModel model(&grid, true);
    QTableView view;
    view.setModel(&model);
    ShowGridLayout(view, grid.Layout());
    EXPECT_EQ(view.rowSpan(1, 1), 2);
    EXPECT_TRUE(view.isRowHidden(3));
    EXPECT_TRUE(view.isRowHidden(4));
    EXPECT_FALSE(view.isRowHidden(2));

    // A description row above the table, as the settings page inserts one.
    grid.InsertRows(1, 1);
    model.Reload();
    ShowGridLayout(view, grid.Layout());
    EXPECT_EQ(view.rowSpan(1, 1), 1);
    EXPECT_EQ(view.rowSpan(2, 1), 2);
    EXPECT_FALSE(view.isRowHidden(3));
    EXPECT_TRUE(view.isRowHidden(4));
    EXPECT_TRUE(view.isRowHidden(5));
}
