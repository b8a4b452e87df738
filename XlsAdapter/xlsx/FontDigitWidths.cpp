#include "XlsAdapter/xlsx/FontDigitWidths.h"

namespace tabulor {

// Stop-gap: the figures of Calibri 11 for every font; the table of common fonts replaces it.
std::int32_t MaxDigitWidthPixels(std::u16string_view, std::int32_t) { return 7; }
double DefaultRowHeightPoints(std::u16string_view, std::int32_t) { return 15; }

}  // namespace tabulor
