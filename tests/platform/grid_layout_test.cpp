// A grid's merged cells and outline nodes follow its rows and columns.
#include <gtest/gtest.h>

#include "platform/DataGrid.h"

using namespace tabulor;

namespace {

// Per the comment below, merges are read as (column, row, width, height) and nodes as (row, number
// of rows in its group below it, flag). Each case starts from a fresh copy of this grid.
TDataGrid GridWithLayout() {
    TDataGrid grid;
    grid.SetRowCount(20);
    grid.SetColCount(10);
    // B2:C3, and D5:D8 as one column four rows high.
    grid.Layout().Merges = {{2, 2, 2, 2}, {4, 5, 1, 4}};
    grid.Layout().Nodes = {{2, 4, false}, {6, 5, true}};
    grid.Layout().PrintLandscape = true;
    return grid;
}

}  // namespace

// For example, inserting 2 rows at row 3 falls inside B2:C3 (rows 2–3), so its height grows to 4.
// It also falls inside the first node's group (rows 3–6), which grows to 6, while everything from
// row 5 on moves down by 2. A node disappears when its own row is removed or when its group is cut
// to nothing.
TEST(GridLayout, FollowsInsertedAndRemovedRows) {
    struct Case {
        const char* what;
        bool insert;
        int at, count;
        std::vector<TGridMerge> merges;
        std::vector<TGridNode> nodes;
    } cases[] = {
        {"a description row above all", true, 1, 1, {{2, 3, 2, 2}, {4, 6, 1, 4}}, {{3, 4, false}, {7, 5, true}}},
        {"rows inside both", true, 3, 2, {{2, 2, 2, 4}, {4, 7, 1, 4}}, {{2, 6, false}, {8, 5, true}}},
        {"a row right below a node joins its group", true, 7, 1, {{2, 2, 2, 2}, {4, 5, 1, 5}}, {{2, 4, false}, {6, 6, true}}},
        {"appended rows change nothing", true, 20, 5, {{2, 2, 2, 2}, {4, 5, 1, 4}}, {{2, 4, false}, {6, 5, true}}},
        {"a merge's first row, a node's row", false, 2, 1, {{2, 2, 2, 1}, {4, 4, 1, 4}}, {{5, 5, true}}},
        {"a node down to its own row", false, 3, 4, {{2, 2, 2, 1}, {4, 3, 1, 2}}, {}},
        {"the last rows cut what reaches them", false, 7, 13, {{2, 2, 2, 2}, {4, 5, 1, 2}}, {{2, 4, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDataGrid grid = GridWithLayout();
        if (c.insert) grid.InsertRows(c.at, c.count);
        else grid.RemoveRows(c.at, c.count);
        EXPECT_EQ(grid.Layout().Merges, c.merges);
        EXPECT_EQ(grid.Layout().Nodes, c.nodes);
        // Row edits leave the print orientation alone.
        EXPECT_TRUE(grid.Layout().PrintLandscape);
    }
}

TEST(GridLayout, FollowsColumnsAndGoesWithTheCells) {
    TDataGrid grid = GridWithLayout();
    // The insert widens B2:C3 from columns 2–3 to four columns and moves D from column 4 to 6.
    grid.InsertCols(3, 2);  // inside B2:C3, before D
    EXPECT_EQ(grid.Layout().Merges, (std::vector<TGridMerge>{{2, 2, 4, 2}, {6, 5, 1, 4}}));
    // Removing columns 2–4 leaves only the merge's column 5, which slides to column 2 with width
    // 1. The other merge moves from column 6 to 3.
    grid.RemoveCols(2, 3);  // all of the merge's four columns but its last
    EXPECT_EQ(grid.Layout().Merges, (std::vector<TGridMerge>{{2, 2, 1, 2}, {3, 5, 1, 4}}));
    grid.SetColCount(2);  // the columns of both
    EXPECT_TRUE(grid.Layout().Merges.empty());
    // Nodes hold only rows, so cutting columns keeps both of them.
    EXPECT_EQ(grid.Layout().Nodes.size(), 2u);

    grid.ClearAll();
    EXPECT_TRUE(grid.Layout().Nodes.empty());
    EXPECT_FALSE(grid.Layout().PrintLandscape);
}
