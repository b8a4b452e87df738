/*
 * Turns the separator dialog's state into a delimiter choice and loads preview text with it into a
 * grid. Lines after the description lines go in from cell (1, 1), through the delimited reader or
 * through fixed-width splitting. A failed load leaves the grid empty, and header numbers are
 * written only after a load succeeds.
 */
#include "conversion/TextPreparation.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/DataGrid.h"
#include "platform/TextFile.h"
#include "platform/TextLines.h"
#include "conversion/DelimitedReader.h"
#include "conversion/TableNumbering.h"
#include "strings/StrMan.h"
#include "conversion/WizardError.h"

namespace tabulor {

const char* const kWrongDelimiterMessage = "wrong delimiter selected";
const char* const kWrongFixedWidthMessage = "The fixed column width must be 1 or more.";

// An unknown value leaves the state unchanged, and no value clears a removeMultiple set earlier.
void TSeparatorDialogState::ApplySeparatorOption(const std::string& value)
{
    if (value == "sc") {
        itemIndex = siSemicolon;
    } else if (value == "cm") {
        itemIndex = siComma;
    } else if (value == "sp") {
        itemIndex = siSpace;
    } else if (value == "spms") {
        itemIndex = siSpace;
        removeMultiple = true;
    } else if (value == "tb") {
        itemIndex = siTabulator;
    }
}

std::optional<TSeparatorChoice> SeparatorContinue(const TSeparatorDialogState& state,
                                                  std::string& error)
{
    error.clear();
    TSeparatorChoice choice;
    // Stays 0 for an unknown index or empty custom text, which yields kWrongDelimiterMessage
    // below.
    choice.delimiter = 0;
    // A tick left from an earlier choice of "Space" must not change another separator.
    choice.remmult = state.removeMultiple && state.itemIndex == siSpace;
    choice.fixw = state.fixedWidth;
    switch (state.itemIndex) {
    case siSemicolon: choice.delimiter = ';'; break;
    case siComma: choice.delimiter = ','; break;
    case siSpace: choice.delimiter = ' '; break;
    case siTabulator: choice.delimiter = '\t'; break;
    case siCustom:
        if (!state.customText.empty()) {
            std::size_t pos = 0;
            // Only the code of the first UTF-8 character counts; the rest of the custom text is
            // ignored.
            choice.delimiter = static_cast<int>(NextUtf8(state.customText, pos));
        }
        break;
    case siFixWidth: choice.delimiter = kFixedWidthDelimiter; break;
    default: break;
    }
    if (choice.delimiter <= 0) {
        error = kWrongDelimiterMessage;
        return std::nullopt;
    }
    // Fixed width needs a width of at least 1, so that each piece takes at least one character.
    if (choice.delimiter == kFixedWidthDelimiter && choice.fixw <= 0) {
        error = kWrongFixedWidthMessage;
        return std::nullopt;
    }
    return choice;
}

namespace {

std::string MopLines(const TTextLines& lines, std::size_t first)
{
    std::string out;
    // Reserves the byte count left from the first line on, which is close to the output size.
    out.reserve(lines.Buffer()->size() - lines.Offset(first));
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Each line gets CR LF again, so the reader still sees one line per preview line.
        out += StringManager.Mop(line, false);
        out += "\r\n";
    }
    return out;
}

// The reader's view of a fixed-width piece joined with ';': leading blanks go while more than one
// character is left; a piece before another loses all of them.
std::string_view PieceAsField(std::string_view piece, bool last)
{
    // The last piece keeps one character, so a last piece of "   " reads as " ", while an earlier
    // one reads as "".
    std::size_t keep = last ? 1 : 0;
    while (piece.size() > keep && piece.front() == ' ')
        piece.remove_prefix(1);
    return piece;
}

// Fixed-width columns fill the cells directly, so that a piece holding ';' or '"' stays whole.
void LoadFixedWidth(TDataGrid& grid, const TTextLines& all, std::size_t first, int width,
                    const std::function<void(int)>& progress)
{
    // Views of the lines from `first` on; the grid then takes each piece as a cell.
    std::vector<std::string_view> lines(std::next(all.begin(), static_cast<std::ptrdiff_t>(first)), all.end());
    if (lines.empty())
        throw EWizardError("File is empty");
    // One more row for header row 0; line r goes to row r + 1.
    grid.SetRowCount(static_cast<int>(lines.size()) + 1);
    std::vector<std::string_view> pieces;
    int lastPercent = -1;
    for (std::size_t r = 0; r < lines.size(); ++r) {
        std::string_view line = lines[r];
        pieces.clear();
        // Widths count characters, not bytes.
        std::size_t pos = 0;
        while (pos < line.size()) {
            std::size_t start = pos;
            // Width 2 on "abcde" gives "ab", "cd" and "e"; a multi-byte character counts once.
            for (int n = 0; n < width && pos < line.size(); ++n)
                NextUtf8(line, pos);
            pieces.push_back(line.substr(start, pos - start));
        }
        // Column 0 is added on top; columns only grow, up to the widest line.
        int needCols = static_cast<int>(pieces.size()) + 1;
        if (needCols > grid.ColCount())
            grid.SetColCount(needCols);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            std::string_view field = PieceAsField(pieces[i], i + 1 == pieces.size());
            if (field.find('\v') != std::string_view::npos)
                grid.SetCell(static_cast<int>(i) + 1, static_cast<int>(r) + 1, ExpandCellLineBreaks(field));
            else
                grid.SetCell(static_cast<int>(i) + 1, static_cast<int>(r) + 1, field);
        }
        if (progress) {
            // With 3 lines the calls report 0 to 33, then 34 to 67, then 68 to 100, each once.
            int percent = static_cast<int>(std::lround(100.0 * static_cast<double>(r + 1) /
                                                       static_cast<double>(lines.size())));
            for (int p = lastPercent + 1; p <= percent; ++p)
                progress(p);
            lastPercent = std::max(lastPercent, percent);
        }
    }
}

}  // namespace

void LoadPreviewIntoGrid(TDataGrid& grid, std::string&& previewText, const TTextLoadOptions& options)
{
    LoadPreviewIntoGrid(grid, TTextLines(std::move(previewText)), options);
}

void LoadPreviewIntoGrid(TDataGrid& grid, const TTextLines& preview, const TTextLoadOptions& options)
{
    const TSeparatorChoice& sep = options.separator;
    if (sep.delimiter <= 0)
        throw EWizardError(kWrongDelimiterMessage);
    // Negative description counts read as 0, and counts past the end leave no line, which the
    // loaders reject as empty.
    const std::size_t first = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(options.descriptionLines, 0)), preview.size());

    grid.ClearAll();
    // The reader starts from a grid of two rows and two columns and the header row and column
    // come on top of it: the table goes in from (1, 1) of a three-column grid.
    grid.SetColCount(3);
    grid.SetRowCount(1);
    try {
        TCsvLoadOptions csv;
        csv.delimiter = DelimiterText(static_cast<char32_t>(sep.delimiter));
        csv.startCol = csv.startRow = 1;
        csv.progress = options.progress;
        csv.threads = options.threads;
        csv.roomForColumnZero = options.numberRows;
        // Multiple spaces are removed only with the space delimiter; the result is a new text,
        // which the reader takes over by move.
        if (sep.remmult && sep.delimiter == ' ') {
            LoadFromCSVText(grid, MopLines(preview, first), csv);
        } else if (sep.delimiter == kFixedWidthDelimiter) {
            if (sep.fixw <= 0)
                throw EWizardError(kWrongFixedWidthMessage);
            LoadFixedWidth(grid, preview, first, sep.fixw, options.progress);
        } else {
            // The reader shares the preview's buffer, so no copy is made.
            LoadFromCSVLines(grid, preview, first, csv);
        }
    } catch (...) {
        // A partly filled grid is never left behind; the error goes on to the caller.
        grid.ClearAll();
        throw;
    }
    // With numberRows off, column 0 stays empty, which matches the roomForColumnZero setting given
    // to the reader.
    NumberTableHeaders(grid, options.numberRows);
}

}  // namespace tabulor
