/*
 * Handles the settings page's grid gestures and buttons. Clicks record cells in the shared state,
 * and drops turn the dragged cell into a row bound or a data column. The table tools edit the grid
 * through the SettingsTools functions and then report to the host. GridContextPopup stores the
 * right-clicked column that ExpandUndoOffered, ExpandClick and ExpandUndoClick all use, and
 * ExpandClick fills the undo record that the other two later compare. Edits of the state are
 * followed by Changed(), and edits of the grid by host_.GridChanged.
 */
#include "wizard/MainFlow.h"

#include "platform/AsciiText.h"

#include <stdexcept>

namespace tabulor {

void TMainFlow::GridMouseDown(int col, int row)
{
    // The pressed cell becomes both the drag source and the current cell, so a later DropOn and
    // DeleteRowClick both act on it.
    state_.dragCol = col;
    state_.dragRow = row;
    state_.currentCol = col;
    state_.currentRow = row;
}

void TMainFlow::DropOn(DropTarget target)
{
    // A drop that the drag check refuses leaves the state untouched and skips Changed().
    if (!DragAccepted())
        return;
    switch (target) {
    case DropTarget::StartRow: state_.startRow = state_.dragRow; break;
    case DropTarget::EndRow: state_.endRow = state_.dragRow; break;
    case DropTarget::DescRow: state_.descRow = state_.dragRow; break;
    case DropTarget::DataColumns:
        // The data columns are comma-separated text: a blank list gets just the number, and
        // otherwise ",n" is appended. For example, "2" and a drag from column 5 give "2,5".
        // Dropping the same column twice lists it twice.
        if (TrimBlanks(state_.datacolumns).empty())
            state_.datacolumns = std::to_string(state_.dragCol);
        else
            state_.datacolumns += "," + std::to_string(state_.dragCol);
        break;
    }
    Changed();
}

void TMainFlow::GridContextPopup(int col, int row)
{
    state_.menuCol = col;
    state_.menuRow = row;
}

bool TMainFlow::ExpandUndoOffered() const
{
    return ExpandUndoAvailable(grid_, state_.menuCol, state_.startRow, state_.endRow, expandUndo_);
}

void TMainFlow::DeleteRowClick()
{
    if (DeleteTableRow(grid_, state_.currentRow))
        host_.GridChanged(true);
}

void TMainFlow::InsertRowClick()
{
    if (InsertTableRow(grid_))
        host_.GridChanged(true);
}

void TMainFlow::ExpandClick()
{
    const int first = state_.startRow, last = state_.endRow;
    int span = last - first;
    // The range is not clamped here, and an empty or reversed span still gives the bar a maximum
    // of 1. For rows 3..10 the maximum is 7, and the callback reports 0..7.
    host_.ProgressStart(span > 0 ? span : 1);
    host_.ProgressPosition(0);
    try {
        ExpandColumn(grid_, state_.menuCol, first, last, state_.expand, expandUndo_, [this](int done) {
            host_.ProgressPosition(done);
            host_.ProcessEvents();
        });
    } catch (const std::exception& e) {
        host_.ProgressHide();
        host_.GridChanged(true);
        host_.ShowError(e.what());
        return;
    }
    host_.GridChanged(true);
    host_.ProgressHide();
}

void TMainFlow::ExpandUndoClick()
{
    if (UndoExpand(grid_, state_.menuCol, state_.startRow, state_.endRow, expandUndo_))
        host_.GridChanged(true);
}

void TMainFlow::LastRowClick()
{
    // Row 0 is the header, so the last table row is RowCount()-1; an empty grid gives 0.
    state_.endRow = grid_.RowCount() > 0 ? grid_.RowCount() - 1 : 0;
    Changed();
}

void TMainFlow::LastSettingClick()
{
    state_.datacolumns = ini_->ReadString("MISC", "datacolumns", "");
    state_.startRow = ini_->ReadInteger("MISC", "startrow", 0);
    state_.endRow = ini_->ReadInteger("MISC", "endrow", 0);
    state_.descRow = ini_->ReadInteger("MISC", "descrow", 0);
    // Only the description row is clamped to the grid here: a saved descrow of 40 with 31 rows
    // becomes 30. The start and end rows keep their saved values.
    int last = grid_.RowCount() - 1;
    if (state_.descRow > last)
        state_.descRow = last < 0 ? 0 : last;
    std::string f = ini_->ReadString("MISC", "timeformat", "");
    // A saved format is taken only when the list already holds it, ignoring ASCII case, and then
    // in the list's own spelling; otherwise the current text stays.
    for (const auto& item : state_.timeformats)
        if (SameTextAscii(item, f)) {
            state_.timeformatText = item;
            break;
        }
    state_.expand = ini_->ReadString("MISC", "expand", "");
    Changed();
}

void TMainFlow::TimeformatEnter()
{
    FormatChosenByHand();
    MoveTimeformatToTop(state_.timeformatText);
}

void TMainFlow::DatetimeEditClick()
{
    formatDlg_.Show(state_.timeformats);
    formatDlg_.folder = folders_.settings;
    host_.RunFormatEditor(formatDlg_);
    // Only Apply replaces the list, and Cancel leaves the formats as they were.
    if (formatDlg_.applied) {
        state_.timeformats = formatDlg_.memo;
        formatsByHand_ = true;
    }
    // line is -1 unless Apply found the caret's format, and the bounds check keeps a stale index
    // from reading past the list.
    if (formatDlg_.line >= 0 && size_t(formatDlg_.line) < state_.timeformats.size()) {
        state_.timeformatText = state_.timeformats[size_t(formatDlg_.line)];
        FormatChosenByHand();
    }
    Changed();
}

void TMainFlow::ExportDescriptionLineClick()
{
    descDlg_.sl_desc.clear();
    descDlg_.filename = files_.current_file;
    descDlg_.lineno = state_.descLine;
    int idx = state_.descLine - 1;
    descDlg_.line = (idx >= 0 && size_t(idx) < preview_.size()) ? std::string(preview_[size_t(idx)]) : std::string();
    descDlg_.mode = TEditDescDialog::kModeExportedLine;
    descDlg_.Show();
    ShowHelp(11);
    host_.RunDescEditor(descDlg_);
    // Any result but Yes abandons the export, and lineno -1 is what TextStep reads as having no
    // description lines.
    if (descDlg_.result() != TEditDescDialog::Result::Yes) {
        descDlg_.lineno = -1;
        descDlg_.line.clear();
        descDlg_.sl_desc.clear();
    }
    PageChanged();
}

void TMainFlow::RemoveDescriptionClick()
{
    descDlg_.sl_desc.clear();
    PageChanged();
}

void TMainFlow::ShowDescEditorClick()
{
    descDlg_.mode = TEditDescDialog::kModeList;
    descDlg_.filename = files_.current_file;
    descDlg_.Show();
    ShowHelp(11);
    host_.RunDescEditor(descDlg_);
    state_.insertDescEnabled = descDlg_.HasDescriptions();
    Changed();
}

void TMainFlow::InsertDescriptionClick()
{
    if (!descDlg_.HasDescriptions()) {
        host_.ShowError(msg::kNoDescription);
        return;
    }
    // Column 0 is the header, so n descriptions fit a grid with n + 1 columns. On a mismatch the
    // user may go on: InsertDescriptionRow drops the extra descriptions or leaves the columns
    // without one blank.
    if (grid_.ColCount() != int(descDlg_.sl_desc.size()) + 1 &&
        !host_.AskCancelIgnore(msg::kDescriptionMismatch))
        return;
    InsertDescriptionRow(grid_, descDlg_.sl_desc);
    host_.GridChanged(true);
}

}  // namespace tabulor
