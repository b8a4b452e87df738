/*
 * Implements the settings page's table tools on a grid whose row 0 and column 0 hold header
 * numbers. ExpandColumn checks the mask with CheckExpandMask and clamps the range to the table. It
 * saves each cell's old text or shared handle into the undo record, then rewrites each row through
 * ApplyExpandMask. ExpandUndoAvailable and UndoExpand compare against that record and restore it.
 * Row insertion and deletion renumber the rows after each change.
 */
#include "wizard/SettingsTools.h"

#include "conversion/TableNumbering.h"
#include "Core/Utf.h"
#include "platform/DataGrid.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace tabulor {

bool DeleteTableRow(TDataGrid& grid, int row)
{
    // Row 0 is the header row and cannot be deleted.
    if (row < 1 || row >= grid.RowCount())
        return false;
    grid.RemoveRows(row, 1);
    NumberGridRows(grid);
    return true;
}

bool InsertTableRow(TDataGrid& grid)
{
    if (grid.RowCount() < 1 || grid.ColCount() < 1)
        return false;
    // Inserting at index 1 puts the new row directly below the header.
    grid.InsertRows(1, 1);
    NumberGridRows(grid);
    return true;
}

std::string CheckExpandMask(int firstRow, int lastRow, const std::string& mask)
{
    // A bound of 0 means the row range was never set.
    if (firstRow == 0 || lastRow == 0)
        return "Undefined row range";
    // Blank means no byte above a space, so a mask of only spaces or control characters counts as
    // empty.
    bool blank = true;
    for (unsigned char c : mask)
        if (c > ' ')
            blank = false;
    if (blank)
        return "Empty expand mask";
    size_t stars = 0, marks = 0;
    for (char c : mask) {
        stars += c == '*';
        marks += c == '?';
    }
    // '*' masks and '?' masks exclude each other: "(1)-*" passes, "a*?" is illegal, and "**" has
    // too many asterisks.
    if (stars == 0 && marks == 0)
        return "Missing asterisk or question marks";
    if (stars > 0 && marks > 0)
        return "Illegal combinations of characters";
    if (stars > 1)
        return "Too many asterisks";
    return std::string();
}

namespace {

[[noreturn]] void ExpandError() { throw std::runtime_error("Error"); }

// The characters of a UTF-8 text; a byte that is no UTF-8 counts as one.
std::vector<std::string> Utf8Characters(const std::string& s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        // A length of 0 for an invalid lead byte is raised to 1, so the loop always advances.
        const size_t n = std::max<size_t>(1, Utf8SequenceLength(s, i));
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::string ApplyExpandMask(const std::string& mask, const std::string& cellText,
                            const std::function<std::string(int column)>& cellOf, std::size_t* cellAt)
{
    if (cellAt)
        *cellAt = std::string::npos;
    if (mask.find('*') == std::string::npos) {
        std::vector<std::string> chars = Utf8Characters(cellText);
        std::string out;
        size_t k = 0;
        for (char c : mask) {
            if (c == '?' && k < chars.size())
                out += chars[k++];
            else
                out += c;
        }
        return out;
    }
    // Each reference of the mask is looked up once; the texts put in are never scanned again.
    std::string out;
    size_t i = 0;
    bool starDone = false;
    while (i < mask.size()) {
        size_t open = mask.find('(', i);
        size_t close = mask.find(')', i);
        std::string literal = mask.substr(i, open == std::string::npos ? std::string::npos : open - i);
        // Both searches start at i, so a ')' found before the next '(' is unmatched.
        if (open != std::string::npos && close != std::string::npos && close < open)
            ExpandError();  // a ')' before the '(' cannot close it
        for (char c : literal) {
            // Only the first '*' takes the cell's text; any later '*' is copied as written.
            if (c == '*' && !starDone) {
                if (cellAt)
                    *cellAt = out.size();
                out += cellText;
                starDone = true;
            } else {
                out += c;
            }
        }
        if (open == std::string::npos)
            break;
        // "()" and an unclosed "(" are rejected.
        if (close == std::string::npos || close < open + 2)
            ExpandError();
        // Only the digits between the parentheses count, so "( 12 )" refers to column 12. A number
        // too large for int fails from_chars.
        std::string digits;
        for (size_t p = open + 1; p < close; ++p)
            if (mask[p] >= '0' && mask[p] <= '9')
                digits += mask[p];
        int column = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), column);
        if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            ExpandError();
        out += cellOf(column);
        i = close + 1;
    }
    return out;
}

void ExpandColumn(TDataGrid& grid, int col, int firstRow, int lastRow, const std::string& mask,
                  TExpandUndo& undo, const std::function<void(int done)>& step)
{
    std::string message = CheckExpandMask(firstRow, lastRow, mask);
    if (!message.empty())
        throw std::runtime_error(message);
    // Only the table itself is ever rewritten, whatever the spin edits say.
    const int first = firstRow < 1 ? 1 : firstRow;
    // For example, a firstRow of -3 becomes 1, and a lastRow of 500 on a grid of 101 rows becomes
    // 100.
    const int last = lastRow > grid.RowCount() - 1 ? grid.RowCount() - 1 : lastRow;
    if (first > last)
        throw std::runtime_error("Undefined row range");
    if (col < 1 || col >= grid.ColCount())
        throw std::runtime_error("Error");
    // The undo is replaced before any cell changes, so a run that throws part way still leaves the
    // whole range restorable.
    undo.Clear();
    undo.column = col;
    undo.firstRow = first;
    // A cell that shows a shared text (a long text of a workbook in every row) is kept and
    // rewritten by reference: the text is never copied per row.
    for (int r = first; r <= last; ++r) {
        undo.shared.push_back(grid.CellShared(col, r));
        undo.texts.push_back(undo.shared.back() >= 0 ? std::string() : grid.CellText(col, r));
    }
    const bool star = mask.find('*') != std::string::npos;
    // A '?' mask takes a character per '?', and a character is at most 4 bytes.
    const std::size_t marks = star ? 0 : static_cast<std::size_t>(std::count(mask.begin(), mask.end(), '?'));
    std::string scratch;
    for (int r = first; r <= last; ++r) {
        // step gets the number of rows done so far, from 0 to last-first, before each row.
        if (step)
            step(r - first);
        auto cellOf = [&](int n) {
            if (n < 1 || n >= grid.ColCount())
                ExpandError();
            return grid.CellText(n, r);
        };
        const int shared = grid.CellShared(col, r);
        // For a shared cell, the mask runs on empty text, and the parts before and after the '*'
        // position frame the shared text under a new handle. If the '*' never took the cell's
        // text, the plain result is written instead.
        if (shared >= 0 && star) {
            std::size_t at = 0;
            const std::string around = ApplyExpandMask(mask, std::string(), cellOf, &at);
            if (at == std::string::npos)
                grid.SetCell(col, r, around);
            else
                grid.SetCellShared(col, r, grid.AddFramedText(shared, std::string_view(around).substr(0, at),
                                                              std::string_view(around).substr(at)));
            continue;
        }
        std::string_view text = grid.Cell(col, r, scratch);
        if (!star)
            text = text.substr(0, std::min(text.size(), 4 * marks));
        grid.SetCell(col, r, ApplyExpandMask(mask, std::string(text), cellOf));
    }
}

bool ExpandUndoAvailable(const TDataGrid& grid, int col, int firstRow, int lastRow,
                         const TExpandUndo& undo)
{
    const int first = firstRow < 1 ? 1 : firstRow;
    const int last = lastRow > grid.RowCount() - 1 ? grid.RowCount() - 1 : lastRow;
    // The saved first row must equal the clamped first row, and Matches also checks the column and
    // the number of rows.
    return firstRow != 0 && lastRow != 0 && undo.firstRow == first && undo.Matches(col, first, last);
}

bool UndoExpand(TDataGrid& grid, int col, int firstRow, int lastRow, const TExpandUndo& undo)
{
    if (!ExpandUndoAvailable(grid, col, firstRow, lastRow, undo))
        return false;
    for (size_t k = 0; k < undo.texts.size(); ++k) {
        int r = undo.firstRow + int(k);
        // Restoring stops at the first row or column no longer in the grid.
        if (r >= grid.RowCount() || col >= grid.ColCount())
            break;  // rows deleted since: only what is still there is restored
        const int shared = k < undo.shared.size() ? undo.shared[k] : -1;
        // A saved handle is reused only while the grid still has that many shared texts; otherwise
        // the saved text, empty for a shared cell, is written.
        if (shared >= 0 && shared < grid.SharedTextCount())
            grid.SetCellShared(col, r, shared);
        else
            grid.SetCell(col, r, undo.texts[k]);
    }
    return true;
}

void InsertDescriptionRow(TDataGrid& grid, const std::vector<std::string>& descriptions)
{
    if (grid.RowCount() < 1 || grid.ColCount() < 1)
        return;
    grid.InsertRows(1, 1);
    for (size_t i = 0; i < descriptions.size() && int(i) + 1 < grid.ColCount(); ++i)
        grid.SetCell(int(i) + 1, 1, descriptions[i]);
    NumberGridRows(grid);
}

}  // namespace tabulor
