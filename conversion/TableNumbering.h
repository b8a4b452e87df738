#pragma once

namespace tabulor {

class TDataGrid;

// Row 0 and column 0 of a loaded table hold its header numbers: (0, i) := i for rows
// 1..RowCount-1 and (j, 0) := j for columns 1..ColCount-1. Every setting counts from them.
void NumberTableHeaders(TDataGrid& grid);
void NumberGridRows(TDataGrid& grid);

}  // namespace tabulor
