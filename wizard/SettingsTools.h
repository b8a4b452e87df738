#pragma once
#include <functional>
#include <string>
#include <vector>

#include "conversion/TableNumbering.h"

namespace tabulor {

class TDataGrid;

// The settings page's table tools. All of them work inside the table only: rows 1..RowCount-1,
// columns 1..ColCount-1; row 0 and column 0 hold the header numbers.

// Removes table row `row`; false (nothing changed) for a row outside the table.
bool DeleteTableRow(TDataGrid& grid, int row);
// Inserts an empty table row 1; false when the grid has no header row to insert below.
bool InsertTableRow(TDataGrid& grid);

// The saved texts of one column for "Expand undo".
struct TExpandUndo {
    int column = -1;
    int firstRow = 0;
    std::vector<std::string> texts;
    // For a cell that showed a shared text of the grid, its handle (its text is then left
    // empty: a long text in every row is not copied); -1 for the others.
    std::vector<int> shared;
    void Clear()
    {
        column = -1;
        firstRow = 0;
        texts.clear();
        shared.clear();
    }
    // "Expand undo" is offered for the column last expanded while the row range is unchanged.
    bool Matches(int col, int first, int last) const
    {
        return column == col && last >= first && texts.size() == size_t(last - first + 1);
    }
};

// Checks the mask as the settings page does; returns the message, empty when the mask is usable.
std::string CheckExpandMask(int firstRow, int lastRow, const std::string& mask);

// Applies one expand mask to a cell text. '*' masks: "(n)" stands for `cellOf(n)` and the first
// '*' for the cell's own text; '?' masks: the k-th '?' takes the k-th character. Only the
// references written in the mask are expanded, never those in the inserted texts, so a cell
// that refers to itself cannot make it loop. Throws std::runtime_error("Error") for a bad
// reference. `cellAt`, when given, receives where the cell's text went into the result
// (std::string::npos when it did not).
std::string ApplyExpandMask(const std::string& mask, const std::string& cellText,
                            const std::function<std::string(int column)>& cellOf, std::size_t* cellAt = nullptr);

// The whole expansion of column `col` over rows first..last. The undo list is replaced first.
// Raises std::runtime_error with the message for the user. `step` is called once per row.
void ExpandColumn(TDataGrid& grid, int col, int firstRow, int lastRow, const std::string& mask,
                  TExpandUndo& undo, const std::function<void(int done)>& step = nullptr);

// True when the saved texts belong to column `col` and the (table-clamped) row range.
bool ExpandUndoAvailable(const TDataGrid& grid, int col, int firstRow, int lastRow,
                         const TExpandUndo& undo);

// Writes the saved texts back; false (nothing done) when the undo does not match.
bool UndoExpand(TDataGrid& grid, int col, int firstRow, int lastRow, const TExpandUndo& undo);

// Inserts the descriptions as a new table row 1 (description i into column i + 1, as many as
// the table has columns) and renumbers the rows.
void InsertDescriptionRow(TDataGrid& grid, const std::vector<std::string>& descriptions);

}  // namespace tabulor
