/*
 * Turns a cell value and a number format into display text. Formula cells are first replaced by a
 * value built from their result. A numeric zero on a sheet that hides zeros shows nothing. A
 * string with formatting runs keeps its text unchanged unless the format has its own text section.
 * Other kinds go to the compiled format's renderers. The entry points that take a format string
 * fetch the compiled format from a shared cache, using the current format settings, and then
 * follow the compiled path.
 */
#include "Core/NumberFormat.h"

#include "Core/NumFmtCache.h"
#include "Core/NumFmtCompiled.h"

namespace tabulor {

namespace {

// A string with formatting runs keeps them unless the format has a text section of its own.
bool ShowsRunsAsTheyAre(const TCellValue& value, const TCompiledFormat& format) {
  return value.IsString() && value.Text.RTFRunCount() > 0 && !format.Sections().HasOwnTextSection();
}

bool HiddenZero(const TCellValue& value, const INumFmtWorkbook* wb) {
  return value.IsNumber() && value.Number == 0 && wb && wb->GetHideZeroValues();
}

void RenderPlain(const TCellValue& value, const TCompiledFormat& compiled, const INumFmtWorkbook* wb,
                 TNumFmtOutput& out) {
  // Cleared first, so that a hidden zero or an empty cell leaves no text from an earlier render
  // into a reused output.
  out.Clear();
  if (HiddenZero(value, wb)) return;
  if (ShowsRunsAsTheyAre(value, compiled)) {
    out.Text = value.Text.Value;
    return;
  }
  const bool dates1904 = wb && wb->GetOptionsDates1904();
  switch (value.Kind) {
    case TCellValueKind::Empty:
      break;
    case TCellValueKind::Number:
      compiled.RenderNumber(value.Number, dates1904, wb, out);
      break;
    case TCellValueKind::DateTime:
      // A date-time under General shows the value's own text instead of going through the format's
      // renderer.
      if (compiled.IsGeneral()) out.Text = value.ToRichString().Value;
      else compiled.RenderDateTime(value.Number, dates1904, wb, out);
      break;
    case TCellValueKind::StringValue:
      compiled.RenderString(value.Text.Value, wb, out);
      break;
    default:  // Boolean and Error show their own texts whatever the format
      out.Text = value.ToRichString().Value;
      break;
  }
}

}  // namespace

void TVrzNumberFormat::RenderValue(const TCellValue& original, const TCompiledFormat& format,
                                   const INumFmtWorkbook* wb, TNumFmtOutput& out) {
  if (!original.IsFormula()) {
    RenderPlain(original, format, wb, out);
    return;
  }
  RenderPlain(TCellValue::FromFormulaValue(original.FormulaResult), format, wb, out);
}

void TVrzNumberFormat::FormatValueCompiled(const TCellValue& original, const TCompiledFormat& format,
                                           TUIColor& colour, TRichString& text, bool& showsTime, bool& showsDate,
                                           const INumFmtWorkbook* wb) {
  TCellValue cached;
  // The formula result is held in a local value so that the reference below stays valid for the
  // whole call.
  if (original.IsFormula()) cached = TCellValue::FromFormulaValue(original.FormulaResult);
  const TCellValue& value = original.IsFormula() ? cached : original;
  showsTime = showsDate = false;
  if (HiddenZero(value, wb)) {
    text = TRichString::CreateEmpty();
    return;
  }
  // Checked here as well as in RenderPlain because this path keeps the runs in the rich text,
  // while RenderPlain copies only the plain text.
  if (ShowsRunsAsTheyAre(value, format)) {
    text = value.Text;
    return;
  }
  TNumFmtOutput out;
  RenderPlain(value, format, wb, out);
  // colour keeps whatever the caller passed unless a colour tag applied.
  if (out.ColourSet) colour = TUIColor::FromArgbValue(out.ColourArgb);
  showsTime = out.ShowsTime;
  showsDate = out.ShowsDate;
  text = TRichString::Create(std::move(out.Text));
}

void TVrzNumberFormat::FormatValueEx(const TCellValue& value, std::u16string_view format, TUIColor& colour,
                                     TRichString& text, bool& showsTime, bool& showsDate,
                                     const INumFmtWorkbook* wb) {
  auto compiled = TNumberFormatCache::Shared().Get(format, TVevaRuzFormatSettings::GetCurrent());
  FormatValueCompiled(value, *compiled, colour, text, showsTime, showsDate, wb);
}

void TVrzNumberFormat::FormatValue(const TCellValue& value, std::u16string_view format, TUIColor& colour,
                                   TRichString& text, const INumFmtWorkbook* wb) {
  bool showsTime, showsDate;
  FormatValueEx(value, format, colour, text, showsTime, showsDate, wb);
}

std::u16string TVrzNumberFormat::FormatValueToString(const TCellValue& value, std::u16string_view format,
                                                     const INumFmtWorkbook* wb) {
  TUIColor colour = TUIColor::Empty();
  TRichString text;
  FormatValue(value, format, colour, text, wb);
  return std::move(text.Value);
}

}  // namespace tabulor
