#pragma once
// The number format engine: a cell value and its number format string become the text that
// the spreadsheet shows, with the colour of a colour tag.

#include <string>
#include <string_view>

#include "Core/CellValue.h"
#include "Core/ExcelColor.h"
#include "Core/NumFmtWorkbook.h"

namespace tabulor {

class TCompiledFormat;
struct TNumFmtOutput;

class TVrzNumberFormat {
 public:
  // colour is written only when a colour tag applies. showsTime/showsDate tell whether the
  // format rendered a time or a date part. wb may be null: zeros show, the 1900 date system
  // is used and palette colours are no colours.
  static void FormatValueEx(const TCellValue& value, std::u16string_view format, TUIColor& colour,
                            TRichString& text, bool& showsTime, bool& showsDate, const INumFmtWorkbook* wb);
  static void FormatValue(const TCellValue& value, std::u16string_view format, TUIColor& colour,
                          TRichString& text, const INumFmtWorkbook* wb);
  static std::u16string FormatValueToString(const TCellValue& value, std::u16string_view format,
                                            const INumFmtWorkbook* wb);

  // FormatValueEx with the format compiled already (a workbook resolves one per cell XF).
  static void FormatValueCompiled(const TCellValue& value, const TCompiledFormat& format, TUIColor& colour,
                                  TRichString& text, bool& showsTime, bool& showsDate, const INumFmtWorkbook* wb);
  // The plain text and flags of FormatValueCompiled into `out`, whose buffer a caller that
  // renders many cells reuses. A string's formatting runs are not part of it.
  static void RenderValue(const TCellValue& value, const TCompiledFormat& format, const INumFmtWorkbook* wb,
                          TNumFmtOutput& out);
};

}  // namespace tabulor
