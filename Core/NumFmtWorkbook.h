#pragma once
// What the number format engine asks of the workbook whose cells it renders. The workbook
// object answers with the operations of the same names; tests supply their own.

#include "Core/ExcelColor.h"

namespace tabulor {

class INumFmtWorkbook {
 public:
  static constexpr int ColorPaletteCount = 56;

  virtual ~INumFmtWorkbook() = default;
  // Whether the active sheet shows zero values as empty cells.
  virtual bool GetHideZeroValues() const = 0;
  virtual bool GetOptionsDates1904() const = 0;
  // Palette entry index, 1 to ColorPaletteCount.
  virtual TUIColor GetColorPalette(int index) const = 0;
};

}  // namespace tabulor
