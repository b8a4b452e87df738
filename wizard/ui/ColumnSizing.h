#pragma once
class QTableView;

namespace tabulor {

// Sizes every column of `view` to its header and to a sample of its rows (the first ones and
// some spread over the rest), measuring at most the first characters of a cell: widths from
// every row of a million-row table, or of a cell holding megabytes, cost minutes and add nothing
// a user could see.
void SizeColumnsFromSample(QTableView* view);

}  // namespace tabulor
