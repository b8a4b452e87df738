#pragma once
// The empty one-sheet workbook (an .xls file) that a new file starts from.
#include <cstdint>
#include <span>

namespace tabulor {

std::span<const std::uint8_t> EmptyWorkbookBytes();

}  // namespace tabulor
