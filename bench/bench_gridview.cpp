// Times the data grid's table view on a large outline group: the layout shown with the group
// closed, then the group opened and closed again by its node, as a double click on the node's row
// does. Also the same with the row header's updates left on, for a smaller group: each row then
// makes the header place every row again, which is what the view's code avoids.
// Run by hand: QT_QPA_PLATFORM=offscreen build/release/bench/bench_gridview [ROWS] [ROWS_UPDATES_ON]
// (defaults 100,000 and 30,000).
#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/DataGrid.h"
#include "wizard/ui/GridLayoutView.h"
#include "wizard/ui/GridModel.h"

using namespace tabulor;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void GroupOf(int rows, TDataGrid& grid) {
    grid.SetRowCount(rows + 2);
    grid.SetColCount(2);
    grid.Layout().Nodes = {{1, rows + 1, true}};
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int slowRows = argc > 2 ? std::atoi(argv[2]) : 30000;
    QApplication app(argc, argv);
    {
        TDataGrid grid;
        GroupOf(rows, grid);
        TGridModel model(&grid, true);
        QTableView view;
        view.setModel(&model);
        view.show();
        const auto t0 = Clock::now();
        ShowGridLayout(view, grid.Layout());
        const auto t1 = Clock::now();
        ToggleOutlineNode(view, model, 0);
        const auto t2 = Clock::now();
        ToggleOutlineNode(view, model, 0);
        const auto t3 = Clock::now();
        std::printf("group of %d rows: shown closed %.3f s, opened %.3f s, closed %.3f s (%d rows hidden)\n", rows,
                    Seconds(t0, t1), Seconds(t1, t2), Seconds(t2, t3), view.verticalHeader()->hiddenSectionCount());
    }
    {
        TDataGrid grid;
        GroupOf(slowRows, grid);
        TGridModel model(&grid, true);
        QTableView view;
        view.setModel(&model);
        view.show();
        const auto t0 = Clock::now();
        for (int r = 1; r <= slowRows; ++r) view.setRowHidden(r, true);
        std::printf("for reference, %d rows hidden one by one with the header's updates on: %.3f s\n", slowRows,
                    Seconds(t0, Clock::now()));
    }
    return 0;
}
