#pragma once
// What a sheet keeps beside its cells and window: protection, auto filter, hyperlinks, data
// validations, protected ranges, manual page breaks, the sheet properties and the ids of its
// drawings. The reading API returns none of it; it is kept decoded so that a workbook loses
// nothing of what it said, whichever file form it came from.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/ExcelColor.h"
#include "XlsAdapter/model/MergedCells.h"

namespace tabulor {

// The sixteen protection switches in the order the sheet stores them: what is locked (sheet
// contents, objects, scenarios), then what a user may still do while the sheet is locked.
enum TProtectionOption : std::int32_t {
  kProtectContents, kProtectObjects, kProtectScenarios,
  kAllowFormatCells, kAllowFormatColumns, kAllowFormatRows, kAllowInsertColumns, kAllowInsertRows,
  kAllowInsertHyperlinks, kAllowDeleteColumns, kAllowDeleteRows, kAllowSelectLockedCells, kAllowSort,
  kAllowAutoFilter, kAllowPivotTables, kAllowSelectUnlockedCells,
  kProtectionOptionCount
};
using TProtectionOptions = std::array<bool, kProtectionOptionCount>;

// PROTECT, SCENPROTECT, OBJPROTECT and SHEETPROTECTION, as their values; PASSWORD as its hash.
struct TSheetProtection {
  bool HasOptions = false;
  TProtectionOptions Options{};
  std::optional<std::uint16_t> PasswordHash;
};

// The auto filter: its range and one filter column per merged group of its header row.
struct TAutoFilter {
  bool Active() const { return Range.has_value(); }
  std::optional<TExcelRange> Range;
  // First and last column of each filter column.
  std::vector<std::pair<std::int32_t, std::int32_t>> FilterColumns;
  std::u16string KeptXml;  // the filter criteria, not read
};

enum class THyperlinkKind : std::int32_t { Url = 0, LocalFile = 1, UncFile = 2, CurrentWorkbook = 3 };

struct THyperlink {
  TExcelRange Range;
  THyperlinkKind Kind = THyperlinkKind::CurrentWorkbook;
  std::u16string Text;  // the target: address or file
  std::u16string Location, Tooltip, Display;
};

// The kind of a link by its target, as the sheet's hyperlink records store it; "file:///" is
// taken off a file target.
THyperlinkKind HyperlinkKindOf(std::u16string& target);

struct TDataValidation {
  TExcelRange Range;
  std::int32_t Type = 0, ErrorStyle = 0, ImeMode = 0, Operator = 0;
  bool AllowBlank = false, HideDropDown = false, ShowInputMessage = false, ShowErrorMessage = false;
  std::u16string ErrorTitle, Error, PromptTitle, Prompt;
  std::u16string Formula1, Formula2;  // "=" and the formula text; an explicit list's items NUL-separated
};

struct TDataValidationList {
  bool DisablePrompts = false;
  std::int32_t XWindow = 0, YWindow = 0;
  std::vector<TDataValidation> Items;
};

struct TProtectedRange {
  std::vector<TExcelRange> Ranges;
  std::u16string Name, PasswordHash;
};

struct TPageBreak {
  std::int32_t Id = 0, Min = 0, Max = 0;
};

struct TPageBreaks {
  std::vector<TPageBreak> Horizontal;  // before rows
  std::vector<TPageBreak> Vertical;    // before columns
};

// The sheet's properties: SYNC, SHEETEXT, the outline and fit-to-page switches and the
// attributes kept for writing back.
struct TSheetProperties {
  std::optional<std::pair<std::int32_t, std::int32_t>> SyncCell;  // 0-based row, column
  bool SyncHorizontal = false, SyncVertical = false, TransitionEntry = false, TransitionEvaluation = false;
  bool FilterMode = false, Published = true, EnableFormatConditionsCalculation = true;
  bool ApplyOutlineStyles = false, SummaryBelow = true, SummaryRight = true, ShowOutlineSymbols = true;
  bool AutoPageBreaks = true, FitToPage = false;
  std::optional<TExcelColor> TabColor;
};

// Relationship ids of the sheet's drawing, comment drawing and header/footer pictures.
struct TDrawingIds {
  std::u16string Drawing, LegacyDrawing, LegacyDrawingHF;
};

}  // namespace tabulor
