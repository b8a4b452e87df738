#include "conversion/TableNumbering.h"

#include "platform/DataGrid.h"

namespace tabulor {

void NumberGridRows(TDataGrid& grid)
{
    if (grid.ColCount() < 1)
        return;
    for (int i = 1; i < grid.RowCount(); ++i)
        grid.SetCellInt(0, i, i);
}

void NumberTableHeaders(TDataGrid& grid, bool rows)
{
    if (rows)
        NumberGridRows(grid);
    if (grid.RowCount() < 1)
        return;
    // The last cell first: the header row then takes its whole width at once instead of
    // growing step by step, which on a line of millions of fields left most of it behind.
    for (int j = grid.ColCount() - 1; j >= 1; --j)
        grid.SetCellInt(j, 0, j);
}

}  // namespace tabulor
