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

void NumberTableHeaders(TDataGrid& grid)
{
    NumberGridRows(grid);
    if (grid.RowCount() < 1)
        return;
    for (int j = 1; j < grid.ColCount(); ++j)
        grid.SetCellInt(j, 0, j);
}

}  // namespace tabulor
