#include "Core/NumberFormat.h"

#include "Core/NumFmtCache.h"

namespace tabulor {

void TVrzNumberFormat::FormatValueEx(const TCellValue& original, std::u16string_view format, TUIColor& colour,
                                     TRichString& text, bool& showsTime, bool& showsDate,
                                     const INumFmtWorkbook* wb) {
  TCellValue cached;
  if (original.IsFormula()) cached = TCellValue::FromFormulaValue(original.FormulaResult);
  const TCellValue& value = original.IsFormula() ? cached : original;
  showsTime = showsDate = false;
  if (value.IsNumber() && value.Number == 0 && wb && wb->GetHideZeroValues()) {
    text = TRichString::CreateEmpty();
    return;
  }
  const TFormatSettings& settings = TVevaRuzFormatSettings::GetCurrent().Settings();
  auto compiled = TNumberFormatCache::Shared().Get(format, settings);
  if (value.IsString() && value.Text.RTFRunCount() > 0 && !compiled->Sections().HasOwnTextSection()) {
    text = value.Text;
    return;
  }
  const bool dates1904 = wb && wb->GetOptionsDates1904();
  TNumFmtOutput out;
  switch (value.Kind) {
    case TCellValueKind::Empty:
      break;
    case TCellValueKind::Number:
      compiled->RenderNumber(value.Number, dates1904, wb, out);
      break;
    case TCellValueKind::DateTime:
      if (compiled->IsGeneral()) out.Text = value.ToRichString().Value;
      else compiled->RenderDateTime(value.Number, dates1904, wb, out);
      break;
    case TCellValueKind::StringValue:
      compiled->RenderString(value.Text.Value, wb, out);
      break;
    default:  // Boolean and Error show their own texts whatever the format
      out.Text = value.ToRichString().Value;
      break;
  }
  if (out.ColourSet) colour = TUIColor::FromArgbValue(out.ColourArgb);
  showsTime = out.ShowsTime;
  showsDate = out.ShowsDate;
  text = TRichString::Create(std::move(out.Text));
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
