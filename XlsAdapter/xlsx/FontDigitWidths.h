#pragma once
// Text metrics of the workbook's default font, needed for the default column width and row
// height of a sheet. The loader runs without a window system, so the figures come from a fixed
// table of the fonts spreadsheets commonly use instead of from measuring the font.
#include <cstdint>
#include <string_view>

namespace tabulor {

// Widest digit of the font in whole pixels at 96 dpi (Calibri 11 pt and Arial 10 pt: 7). Fonts
// the table does not know are measured as Calibri; the result is at least 1.
std::int32_t MaxDigitWidthPixels(std::u16string_view fontName, std::int32_t sizeTwips);

// Height of a row holding the font, in points (Calibri 11 pt: 15, Arial 10 pt: 12.75).
double DefaultRowHeightPoints(std::u16string_view fontName, std::int32_t sizeTwips);

}  // namespace tabulor
