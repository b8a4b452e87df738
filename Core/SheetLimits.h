#pragma once
// Highest 0-based row and column the workbook code accepts. Functions rather than constants:
// a second limits mode (the Excel 97-2003 sizes) exists but nothing switches it on.
#include <cstdint>

namespace tabulor {

std::int32_t MaxRow();            // 1048575
std::int32_t MaxColumn();         // 16383
std::int32_t MaxColumnLetters();  // 3
std::int32_t MaxRowXFIndex();     // 65535

}  // namespace tabulor
