// The workbook preview's tabs and the data grid show a sheet's merged ranges as one cell each and
// hide the rows of a collapsed outline group, on the road the window takes with the real reader.
#include "UiApp.h"
#include "wizard/ScriptHost.h"
#include "wizard/XlsWorkbookImport.h"
#include "wizard/ui/GridLayoutView.h"
#include "wizard/ui/GridModel.h"
#include "wizard/ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QIcon>
#include <QTest>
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

        // A double click on the header of the collapsed group's node row (sheet row 11) opens
        // it, a second one closes it again.
        w.show();
        QHeaderView* header = w.gridView()->verticalHeader();
        auto doubleClickRow = [header](int row) {
            const QPoint at(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        };
        doubleClickRow(10);
        EXPECT_FALSE(w.gridView()->isRowHidden(11));
        EXPECT_FALSE(w.gridView()->isRowHidden(12));
        doubleClickRow(10);
        EXPECT_TRUE(w.gridView()->isRowHidden(11));
        EXPECT_TRUE(w.gridView()->isRowHidden(12));
        w.hide();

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

TEST(GridLayoutView, NodesOpenAndCloseWithoutShowingWhatAnotherClosedNodeHides)
{
    App();
    TDataGrid grid;
    grid.SetRowCount(12);
    grid.SetColCount(2);
    // Sheet rows 7-10 under a node on row 6, and rows 8-9 under a node on row 7 (model rows are
    // one less than grid rows).
    grid.Layout().Nodes = {{6, 5, false}, {7, 3, false}};
    TGridModel model(&grid, false);
    QTableView view;
    view.setModel(&model);
    ShowGridLayout(view, grid.Layout());
    EXPECT_FALSE(model.headerData(5, Qt::Vertical, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(model.headerData(4, Qt::Vertical, Qt::DecorationRole).isNull());
    EXPECT_FALSE(ToggleOutlineNode(view, model, 4));

    auto hidden = [&view] {
        std::vector<int> rows;
        for (int r = 0; r < 11; ++r)
            if (view.isRowHidden(r))
                rows.push_back(r + 1);  // as sheet rows
        return rows;
    };
    EXPECT_TRUE(ToggleOutlineNode(view, model, 6));  // the inner node closes
    EXPECT_EQ(hidden(), (std::vector<int>{8, 9}));
    EXPECT_TRUE(grid.Layout().Nodes[1].Collapsed);
    EXPECT_TRUE(ToggleOutlineNode(view, model, 5));  // the outer one
    EXPECT_EQ(hidden(), (std::vector<int>{7, 8, 9, 10}));
    EXPECT_TRUE(ToggleOutlineNode(view, model, 5));  // opens: the inner one stays closed
    EXPECT_EQ(hidden(), (std::vector<int>{8, 9}));
    EXPECT_TRUE(ToggleOutlineNode(view, model, 6));
    EXPECT_TRUE(hidden().empty());
}

TEST(GridLayoutView, ALargeClosedGroupHidesAtOnce)
{
    // 60,000 rows under one closed node. While the row header's updates are on, it places every
    // row again after each row hidden or shown: this group took 9 s to hide that way, against
    // 0.03 s with them off. Counted: each row's change, and those made with the updates on.
    App();
    TDataGrid grid;
    grid.SetRowCount(60002);
    grid.SetColCount(2);
    grid.Layout().Nodes = {{1, 60001, true}};
    TGridModel model(&grid, true);
    QTableView view;
    view.setModel(&model);
    view.show();
    QHeaderView* header = view.verticalHeader();
    int changed = 0, placingEveryRow = 0;
    QObject::connect(header, &QHeaderView::sectionResized, header, [&] {
        ++changed;
        if (header->updatesEnabled())
            ++placingEveryRow;
    });
    ShowGridLayout(view, grid.Layout());
    EXPECT_EQ(header->hiddenSectionCount(), 60000);
    EXPECT_TRUE(ToggleOutlineNode(view, model, 0));
    EXPECT_EQ(header->hiddenSectionCount(), 0);
    EXPECT_TRUE(ToggleOutlineNode(view, model, 0));
    EXPECT_EQ(header->hiddenSectionCount(), 60000);
    EXPECT_EQ(changed, 3 * 60000);
    EXPECT_EQ(placingEveryRow, 0);
    EXPECT_TRUE(header->updatesEnabled());
    // The header's length is the visible rows' only: the node's row.
    EXPECT_EQ(header->length(), header->defaultSectionSize());
}
