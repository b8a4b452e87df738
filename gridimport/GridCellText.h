#pragma once
// The texts that the grid import writes into grids. The workbook preview shows what the
// spreadsheet shows; the data grid feeds the conversion, which reads numbers as plain decimal
// text, so a number goes there in a form that reads back exactly.
#include <array>
#include <string>
#include <string_view>

#include "Core/CellValue.h"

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

// The text of a numeric cell for the data grid: its display text when its format showed a date
// or a time (which the settings page's date-time format parses), else ShortestNumberText.
std::string DataGridNumberText(double value, bool showsDateOrTime, const std::u16string& display);

}  // namespace tabulor
