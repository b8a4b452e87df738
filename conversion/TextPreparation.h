#pragma once
// The step from the text preview to the data grid: the separator dialog's choices and checks, and
// the preparation of the preview's lines (description lines dropped, runs of blanks collapsed,
// fixed-width columns cut) before they fill the grid.
#include <functional>
#include <optional>
#include <string>

namespace tabulor {

class TDataGrid;
class TTextLines;

// The items of the separator dialog's radio group, in their order.
enum TSeparatorItem : int {
    siNone = -1,
    siSemicolon = 0,
    siComma = 1,
    siSpace = 2,
    siTabulator = 3,
    siCustom = 4,
    siFixWidth = 5,
};

// The delimiter code of fixed-width columns.
constexpr int kFixedWidthDelimiter = 999;

// The controls of the separator dialog.
struct TSeparatorDialogState {
    int itemIndex = siNone;       // the selected radio item
    std::string customText;       // the custom separator edit: at most one character (UTF-8)
    int fixedWidth = 0;           // the fixed column width
    bool removeMultiple = false;  // "Handle multi-spacebar as one only"

    // The check box is enabled only while "Space" is selected; it keeps its tick when disabled.
    bool RemoveMultipleEnabled() const { return itemIndex == siSpace; }
    // The "-sep" option: "sc", "cm", "sp", "spms" (space, box ticked) or "tb", compared exactly;
    // any other value selects nothing.
    void ApplySeparatorOption(const std::string& value);
};

// What the dialog hands back on Continue.
struct TSeparatorChoice {
    int delimiter = -1;  // 59, 44, 32, 9, the custom character's code, or 999 (fixed width)
    bool remmult = false;
    int fixw = 0;
};

extern const char* const kWrongDelimiterMessage;   // "wrong delimiter selected"
extern const char* const kWrongFixedWidthMessage;

// Continue in the dialog: the choice, or no value with the message to show (the dialog stays).
std::optional<TSeparatorChoice> SeparatorContinue(const TSeparatorDialogState& state,
                                                  std::string& error);

struct TTextLoadOptions {
    TSeparatorChoice separator;
    // Lines dropped at the top: the exported description line and those above it (0 none).
    int descriptionLines = 0;
    // Whole percentages of the lines read.
    std::function<void(int)> progress;
    // Threads of the parse: 0 every core, 1 the one-core run (see TCsvLoadOptions).
    int threads = 0;
    // The row numbers of column 0; a run that nobody watches goes without them.
    bool numberRows = true;
};

// Prepares the preview text (UTF-8, lines ended by LF, CR LF or CR) and fills the grid with it:
// the table from (1, 1), then the row numbers in column 0 and the column numbers in row 0.
// Raises EWizardError ("File is empty" when no line is left); the grid is then empty.
void LoadPreviewIntoGrid(TDataGrid& grid, std::string&& previewText, const TTextLoadOptions& options);
// The same from the preview's lines, whose buffer the grid then shares without a copy.
void LoadPreviewIntoGrid(TDataGrid& grid, const TTextLines& preview, const TTextLoadOptions& options);

}  // namespace tabulor
