/*
 * Builds formula cell records from BIFF FORMULA bodies or from XLSX data, keeping only the cached
 * result in readable form and the tokens as raw bytes. FORMULA's LoadIntoSheet records the cell
 * position in TLoaderInfo. A following STRING record uses that position to look the formula up and
 * hand it its text. A SHRFMLA record is collected into the same context's shared formula list.
 * STRING and SHRFMLA both need a FORMULA earlier in the sheet, or loading fails with ExcelInvalid.
 */
#include "XlsAdapter/model/FormulaRecords.h"

#include "Core/Messages.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/LoadTargets.h"

namespace tabulor {

namespace {
// The result sits in bytes 6..13. When the word at 12 is not 0xFFFF, the 8 bytes at 6 are a
// double. Otherwise byte 6 picks the kind and byte 8 holds its value; for example, kind 1 with
// value 1 gives TRUE. The caller has already checked for 22 bytes, so the direct indexing stays
// inside the body.
TSingleFormulaValue CachedResult(const TRecordBytes& body) {
  if (GetWordChecked(body, 12) != 0xFFFF) return TSingleFormulaValue::CreateNumber(GetDoubleChecked(body, 6));
  const uint8_t value = body[8];
  switch (body[6]) {
    // The empty text is a placeholder that SetStringResult replaces when the STRING record
    // arrives.
    case 0:  // a string: its text follows in a STRING record
    case 3:
      return TSingleFormulaValue::CreateString(u"");
    case 1:
      return TSingleFormulaValue::CreateBoolean(value == 1);
    case 2:
      // An unknown error code, like an unknown kind, leaves the value default-constructed.
      return IsFormulaErrorCode(value) ? TSingleFormulaValue::CreateError(value) : TSingleFormulaValue();
    default:
      return TSingleFormulaValue();
  }
}
}  // namespace

// The ARRAY and TABLE records are owned through unique_ptr, so they are cloned one by one; Clone
// depends on this deep copy.
TFormulaRecord::TFormulaRecord(const TFormulaRecord& other)
    : TCellRecord(other),
      Row(other.Row),
      Col(other.Col),
      Value(other.Value),
      Options(other.Options),
      Chn(other.Chn),
      Tokens(other.Tokens),
      FormulaText(other.FormulaText),
      AssignsToName(other.AssignsToName),
      ArrayRecord(other.ArrayRecord ? std::make_unique<TArrayRecord>(*other.ArrayRecord) : nullptr),
      TableRecord(other.TableRecord ? std::make_unique<TTableRecord>(*other.TableRecord) : nullptr) {}

std::unique_ptr<TFormulaRecord> TFormulaRecord::CreateFormulaRecord(const TRecordBytes& body) {
  // The fixed part is the row at 0, the column at 2, the result at 6..13, the options at 14 and
  // Chn at 16..19; bytes 4..5 and 20..21 are not read.
  if (body.size() < 22) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  auto record = std::make_unique<TFormulaRecord>();
  record->Row = GetWordChecked(body, 0);
  record->Col = GetWordChecked(body, 2);
  record->Options = GetWordChecked(body, 14);
  std::copy(body.begin() + 16, body.begin() + 20, record->Chn.begin());
  // The tokens are everything after the fixed 22 bytes, kept unparsed; a body of exactly 22 bytes
  // leaves them empty.
  record->Tokens.assign(body.begin() + 22, body.end());
  record->Value = CachedResult(body);
  return record;
}

std::unique_ptr<TFormulaRecord> TFormulaRecord::CreateFormulaRecord406(const TRecordBytes& body) {
  return CreateFormulaRecord(body);
}

// An XLSX formula carries its text instead of tokens and Chn. A missing-argument result becomes 0,
// and any kind not listed below becomes error 42.
std::unique_ptr<TFormulaRecord> TFormulaRecord::CreateFromXlsx(int32_t row, int32_t col, bool assignsToName,
                                                               uint16_t options, const TSingleFormulaValue& cached,
                                                               std::u16string formulaText) {
  auto record = std::make_unique<TFormulaRecord>();
  record->Row = row;
  record->Col = col;
  record->AssignsToName = assignsToName;
  record->Options = options;
  record->FormulaText = std::move(formulaText);
  // A result the file never stored stays Empty, as on the XLS road: the cell shows nothing, and
  // no 0 stands in for it.
  if (cached.IsNumber() || cached.IsDateTime() || cached.IsString() || cached.IsBoolean() || cached.IsError() ||
      cached.IsEmpty())
    record->Value = cached;
  else if (cached.IsMissingArg())
    record->Value = TSingleFormulaValue::CreateNumber(0);
  else
    record->Value = TSingleFormulaValue::CreateError(42);
  return record;
}

void TFormulaRecord::GetValue(const IFontSource&, TCellValue& value) const {
  // The fonts are ignored. The cell reports an empty formula text with the cached Value over one
  // cell, so neither FormulaText nor Tokens reaches the reader.
  value = TCellValue::CreateFormula(TFormula::Create(u"", Value, TFormulaSpan::CreateOneCell()));
}

std::unique_ptr<TBaseRecord> TFormulaRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet,
                                                           TRCX& rcx, TLoaderInfo& info, TBaseRecordLoader* loader) {
  // The position, not the object, is remembered: a later record for the same cell may replace
  // and free the formula before its STRING record arrives.
  info.HasLastFormula = true;
  // The position comes from rcx, where the base class places the cell.
  info.LastFormulaRow = rcx.Row;
  info.LastFormulaCol = rcx.Col;
  return TCellRecord::LoadIntoSheet(std::move(self), sheet, rcx, info, loader);
}

std::unique_ptr<TStringRecord> TStringRecord::CreateFromText(const std::u16string& text) {
  // This uses the same 2 that GetText passes to ReadFromRecords, so a record built here reads back
  // to the same text.
  const TExcelString str = TExcelString::Create(2, text);
  TRecordBytes body(static_cast<size_t>(str.TotalSize()));
  str.CopyToBytes(body, 0);
  return std::make_unique<TStringRecord>(kId, std::move(body));
}

std::u16string TStringRecord::GetText() {
  TExcelString str;
  // The reader runs over the body and then its CONTINUE pieces.
  TRecordReader reader(*this);
  str.ReadFromRecords(2, reader);
  return str.Text;
}

std::unique_ptr<TBaseRecord> TStringRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX&,
                                                          TLoaderInfo& info, TBaseRecordLoader*) {
  if (!info.HasLastFormula) RaiseAdapterError(XlsErr::ExcelInvalid);
  // When a later record took the formula's place, the string has no formula to go to.
  if (TFormulaRecord* formula = sheet.FormulaAt(info.LastFormulaRow, info.LastFormulaCol)) {
    // This replaces whatever result CachedResult stored.
    formula->SetStringResult(GetText());
  }
  // The STRING record is used up here and not kept in the sheet.
  return nullptr;
}

std::unique_ptr<TBaseRecord> TBiff8ShrFmlaRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget&, TRCX&,
                                                                TLoaderInfo& info, TBaseRecordLoader*) {
  if (!info.HasLastFormula) RaiseAdapterError(XlsErr::ExcelInvalid);
  // The list is created on the first SHRFMLA of the sheet and keeps the records unread, in arrival
  // order.
  if (!info.SharedFormulas) info.SharedFormulas = std::make_unique<TMiscRecordList>();
  info.SharedFormulas->Add(std::move(self));
  return nullptr;
}

}  // namespace tabulor
