#pragma once
// What the number format engine asks of the workbook whose cells it renders. The workbook
// object implements it; tests supply their own.

#include <cstdint>

namespace tabulor {

class INumFmtWorkbook {
 public:
  virtual ~INumFmtWorkbook() = default;
  // Whether the active sheet shows zero values as empty cells.
  virtual bool HideZeroValues() const = 0;
  virtual bool Dates1904() const = 0;
  // Palette colour n (1 to 56) as ARGB; false when the workbook has none.
  virtual bool PaletteColor(int n, uint32_t& argb) const = 0;
};

}  // namespace tabulor
