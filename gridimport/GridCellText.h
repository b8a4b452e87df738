#pragma once
// The texts that the grid import writes into grids. The workbook preview shows what the
// spreadsheet shows; the data grid feeds the conversion, which reads numbers as plain decimal
// text, so a number goes there in a form that reads back exactly.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Core/CellValue.h"
#include "platform/DataGrid.h"

namespace tabulor {

// The shortest text with '.' as decimal point that reads back to the same double ("1234.5",
// "1e-07", "-0.25"). No grouping, percent or currency. Empty for a non-finite value.
std::string ShortestNumberText(double value);
// The same written into `room` (enough for any double), for callers that convert cell after cell.
using TNumberChars = std::array<char, 32>;
std::string_view ShortestNumberText(double value, TNumberChars& room);

// Line breaks become CR LF and blanks at both ends go.
std::string GridText(const std::u16string& display);
// The same into `out`, replacing what it held; its buffer is reused from cell to cell.
void GridTextInto(std::u16string_view display, std::string& out);

// The text of a string for composing cell texts from it: GridText without the trimming, so that
// the literal texts of a format can go on either side.
void GridTextBaseInto(std::u16string_view s, std::string& out);
// Such a text (`text`, made from s) with what composing needs of s: its first and last units,
// and the byte offsets of the first and last non-blank bytes of the text (npos for blanks only).
struct TGridTextBase {
    std::string_view Text;
    char16_t FirstUnit = 0, LastUnit = 0;
    std::size_t FirstNonBlank = std::string::npos;
    std::size_t LastNonBlank = std::string::npos;
};
TGridTextBase GridTextBaseOf(std::u16string_view s, std::string_view text);

// GridText(frame[0] + s + frame[1] + ... + s + frame[n]) as parts of `base` (made from s by
// GridTextBaseInto) and of `own`, the few bytes the frame adds: a long string shown between the
// literal texts of many formats is held once. Line breaks and surrogate pairs that meet across a
// place of the string, and blanks trimmed into it, come out as in the text made whole.
struct TComposedGridText {
    std::string own;
    std::vector<TDataGrid::TTextPart> parts;
};
void ComposeGridText(const std::vector<std::u16string>& frame, const TGridTextBase& base, TComposedGridText& out);

// The text of a numeric cell for the data grid: its display text when its format showed a date
// or a time (which the settings page's date-time format parses), else ShortestNumberText.
std::string DataGridNumberText(double value, bool showsDateOrTime, const std::u16string& display);

}  // namespace tabulor
