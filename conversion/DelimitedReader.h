#pragma once
// The delimited-text reader: one grid row per line, one cell per field, with the lenient quoting
// rules of the wizard (a quoted field may hold the delimiter, doubled quotes stand for one, and a
// quoted field that spans lines is rejoined with CR LF).
#include <functional>
#include <string>
#include <string_view>

namespace tabulor {

class TDataGrid;
class TTextLines;

struct TCsvLoadOptions {
    std::string delimiter = ";";  // one character, UTF-8
    int startCol = 0;             // where the first field of the first line goes
    int startRow = 0;
    int maxRows = -1;             // at most this many lines when above 0
    // Whole percentages 0..100 of the lines read, each reported once, on the calling thread.
    std::function<void(int)> progress;
    // Threads of the parse: 0 every core the process may use, 1 the one-core run. The grid is
    // the same whatever the count.
    int threads = 0;
    // Rows of one chunk of the parse; 0 chooses from the size (tests pick small ones).
    std::size_t chunkRows = 0;
    // Whether column 0 is filled after the load (the window's row numbers): rows then keep room
    // for it. Without, a row whose column 0 the text leaves empty takes 8 bytes less.
    bool roomForColumnZero = true;
};

// The UTF-8 text of a delimiter given by its character code.
std::string DelimiterText(char32_t code);

// Fills `grid` from `text` (moved in: its bytes become the cells' storage). The row count becomes
// startRow + the lines read; the column count grows to the widest line. Raises EWizardError
// "File is empty" when the text has no line, before any cell is set.
void LoadFromCSVText(TDataGrid& grid, std::string&& text, const TCsvLoadOptions& options);
// The same from the lines of a text from `firstLine` on; the grid shares their buffer (no copy).
// Rows from the start row on are replaced.
void LoadFromCSVLines(TDataGrid& grid, const TTextLines& lines, std::size_t firstLine,
                      const TCsvLoadOptions& options);

// Helpers of the reader, on UTF-8 text.
// 1-based position of the quote that closes a field, `text` starting after the opening quote;
// 0 when none closes it.
std::size_t ClosingQuotePos(char quote, std::string_view text);
// Every pair of adjacent quotes reduced to one, scanning left to right.
std::string CollapseDoubledChar(char quote, std::string_view text);
// Every vertical tab (code 11) replaced with CR LF.
std::string ExpandCellLineBreaks(std::string_view text);

}  // namespace tabulor
