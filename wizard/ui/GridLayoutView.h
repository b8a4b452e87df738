#pragma once
// A grid's layout in a table view of its TGridModel: merged cells drawn as one, outline groups
// that the user opens and closes.

class QTableView;

namespace tabulor {

class TGridLayout;
class TGridModel;

// Merged cells become spans and the rows of a closed outline node are hidden. What an earlier
// layout spanned or hid is shown plainly again.
void ShowGridLayout(QTableView& view, const TGridLayout& layout);

// Opens or closes the outline node on model row `row`: its group's rows are shown or hidden; a
// row stays hidden while another closed node holds it. False when the row is no node's.
bool ToggleOutlineNode(QTableView& view, TGridModel& model, int row);

// A double click on the header of a node's row opens or closes the node.
void ToggleNodesFromHeader(QTableView& view, TGridModel& model);

}  // namespace tabulor
