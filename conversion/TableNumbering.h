#pragma once

namespace tabulor {

class TDataGrid;

// Row 0 and column 0 of a loaded table hold its header numbers: (0, i) := i for rows
// 1..RowCount-1 and (j, 0) := j for columns 1..ColCount-1. Every setting counts from them.
// Without `rows` column 0 stays empty: the row numbers are only there to be seen, and a million
// of them take megabytes.
void NumberTableHeaders(TDataGrid& grid, bool rows = true);
void NumberGridRows(TDataGrid& grid);

}  // namespace tabulor
