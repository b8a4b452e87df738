/*
 * Decodes the BIFF8 cell records of a worksheet, whose value fields start at byte 6 after row,
 * column and XF, turns them into TCellValue and hands them to an ISheetLoadTarget. Each
 * LoadIntoSheet returns null. Value records pass themselves to the cell as raw pointers, label
 * text moves into a shared-string table, MULBLANK and MULRK go whole to AddMultipleCells to be
 * read by NextCell until IsExhausted, and ROW data is copied. Small carrier records reuse their
 * memory through a per-thread block cache.
 */
#include "XlsAdapter/model/CellRecords.h"

#include <algorithm>

#include "Core/CellAddress.h"
#include "Core/CellValue.h"
#include "Core/ErrorInfo.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/LoadTargets.h"
#include "XlsAdapter/model/RKNumber.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/model/SST.h"
#include "XlsAdapter/model/XFRecords.h"

namespace tabulor {

void TCellRecord::GetValue(const IFontSource&, TCellValue& value) const { value = TCellValue(); }

std::unique_ptr<TBaseRecord> TCellRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                                        TLoaderInfo&, TBaseRecordLoader*) {
  // Ownership passes to the sheet as a raw pointer, and the cell later gives it up through
  // ReleaseCellRecord.
  sheet.AddCell(rcx.Row, rcx.Col, rcx.XF, static_cast<TCellRecord*>(self.release()));
  return nullptr;
}

TBlankRecord* TBlankRecord::Shared() {
  // This instance is a static and not a carrier block, which is why ReleaseCellRecord must never
  // delete it.
  static TBlankRecord instance;
  return &instance;
}

// ---- BOOLERR ----

std::unique_ptr<TBoolErrRecord> TBoolErrRecord::Create(const TRecordBytes& body) {
  // Byte 6 holds the boolean or error code, and byte 7 is the flag that tells which.
  return std::make_unique<TBoolErrRecord>(GetByteChecked(body, 6), GetByteChecked(body, 7));
}

std::unique_ptr<TBoolErrRecord> TBoolErrRecord::CreateBoolean(bool flag) {
  return std::make_unique<TBoolErrRecord>(flag ? 1 : 0, 0);
}

std::unique_ptr<TBoolErrRecord> TBoolErrRecord::CreateError(int32_t code) {
  return std::make_unique<TBoolErrRecord>(static_cast<uint8_t>(code), 1);
}

void TBoolErrRecord::GetValue(const IFontSource&, TCellValue& value) const {
  // A code that IsFormulaErrorCode rejects is shown as error code 42 rather than passed on.
  if (IsError != 0) value = TCellValue::CreateError(IsFormulaErrorCode(Value) ? Value : 42);
  else value = TCellValue::CreateBoolean(Value != 0);
}

// ---- NUMBER and RK ----

namespace {
// Every block of 32 bytes or less is allocated at 32, so any cached block fits any small request.
constexpr size_t kCarrierSize = 32;
#if defined(__SANITIZE_ADDRESS__)
constexpr int kCarrierSlots = 0;  // let the sanitizer see every block
#else
// At most 16 idle blocks are kept per thread; past that, blocks go back to the global heap.
constexpr int kCarrierSlots = 16;
#endif

struct TCarrierBlocks {
  void* Slots[kCarrierSlots > 0 ? kCarrierSlots : 1] = {};
  int Count = 0;
  ~TCarrierBlocks() {
    while (Count > 0) ::operator delete(Slots[--Count]);
  }
};
// Each thread has its own cache, so Take and Give need no locking, and the destructor frees the
// idle blocks at thread exit.
thread_local TCarrierBlocks carrierBlocks;
}  // namespace

void* TakeCarrierBlock(size_t size) {
  if (size <= kCarrierSize && carrierBlocks.Count > 0) return carrierBlocks.Slots[--carrierBlocks.Count];
  return ::operator new(size <= kCarrierSize ? kCarrierSize : size);
}

// The size comes from the sized operator delete of the carrier classes, and a block freed on
// another thread joins that thread's cache.
void GiveCarrierBlock(void* block, size_t size) noexcept {
  if (size <= kCarrierSize && carrierBlocks.Count < kCarrierSlots) {
    carrierBlocks.Slots[carrierBlocks.Count++] = block;
    return;
  }
  ::operator delete(block);
}

std::unique_ptr<TNumberRecord> TNumberRecord::Create(const TRecordBytes& body) {
  return std::make_unique<TNumberRecord>(GetDoubleChecked(body, 6));
}

void TNumberRecord::GetValue(const IFontSource&, TCellValue& value) const { value = TCellValue::CreateNumber(Value); }

std::unique_ptr<TRKRecord> TRKRecord::Create(const TRecordBytes& body) {
  return std::make_unique<TRKRecord>(static_cast<uint32_t>(GetCardinalChecked(body, 6)));
}

std::unique_ptr<TRKRecord> TRKRecord::CreateFromNumber(double x) {
  uint32_t rk;
  // Only values with an exact RK encoding are accepted, and the error carries the value.
  if (!TryEncodeRK(x, rk)) RaiseCoreError(CoreErr::InvalidCellValue, x);
  return std::make_unique<TRKRecord>(rk);
}

void TRKRecord::GetValue(const IFontSource&, TCellValue& value) const {
  value = TCellValue::CreateNumber(DecodeRK(RK));
}

// ---- LABEL, RSTRING and LABELSST ----

std::u16string TLabelRecord::ReadText(TRecordBytes* runBytes) const {
  const int64_t length = static_cast<int64_t>(Data.size());
  int64_t size = 0;
  std::u16string text;
  // size receives the bytes the string took, so pos is the first byte after it.
  ReadBiffString(true, Data, 6, size, text);
  int64_t pos = 6 + size;
  if (!HasRuns()) {
    if (pos > length) RaiseAdapterError(XlsErr::ErrorReadingRecord);
    return text;
  }
  // The string's own run and extension blocks (if its option byte claims any) come first;
  // then the RSTRING run count and its runs.
  if (pos + 2 > length) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  const int64_t runCount = GetWordChecked(Data, pos);
  pos += 2;
  // Each run takes 4 bytes: with the string ending at 20 and 3 runs, the count sits at 20-21 and
  // the runs at 22-33, so the body needs 34 bytes.
  if (pos + runCount * 4 > length) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  if (runBytes) runBytes->assign(Data.begin() + pos, Data.begin() + pos + runCount * 4);
  return text;
}

void TLabelRecord::GetValue(const IFontSource& fonts, TCellValue& value) const {
  TRecordBytes runs;
  std::u16string text = ReadText(&runs);
  if (runs.empty()) value = TCellValue::CreateString(text);
  else value = TCellValue::CreateRichString(TRichString::CreateFromBiff8Runs(std::move(text), runs, fonts));
}

std::unique_ptr<TBaseRecord> TLabelRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet,
                                                         TRCX& rcx, TLoaderInfo&, TBaseRecordLoader* loader) {
  // From here on the cell is a shared-string cell; this record only carried the text.
  TRecordBytes runs;
  std::u16string text = ReadText(&runs);
  // The loader's table is used when it has one; otherwise the sheet's own table is used.
  TSST& sst = loader && loader->SST ? *loader->SST : sheet.SharedStrings();
  TSSTEntry* entry = sst.AddRichString(std::move(text), std::move(runs));
  // The record is freed before AddCell, and the cell keeps only the table entry.
  self.reset();
  sheet.AddCell(rcx.Row, rcx.Col, rcx.XF, entry);
  return nullptr;
}

std::unique_ptr<TLabelSSTRecord> TLabelSSTRecord::Create(const TRecordBytes& body) {
  return std::make_unique<TLabelSSTRecord>(GetCardinalChecked(body, 6));
}

std::unique_ptr<TBaseRecord> TLabelSSTRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet,
                                                            TRCX& rcx, TLoaderInfo&, TBaseRecordLoader* loader) {
  TSST& sst = loader && loader->SST ? *loader->SST : sheet.SharedStrings();
  TSSTEntry* entry = sst.GetEntryForCell(Index);
  self.reset();
  sheet.AddCell(rcx.Row, rcx.Col, rcx.XF, entry);
  return nullptr;
}

void TxLabelRecord::GetValue(const IFontSource&, TCellValue& value) const { value = TCellValue::CreateString(Text); }

// ---- MULBLANK and MULRK ----

std::unique_ptr<TBaseRecord> TMultipleValueRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet,
                                                                 TRCX& rcx, TLoaderInfo&, TBaseRecordLoader*) {
  sheet.AddMultipleCells(static_cast<TMultipleValueRecord*>(self.release()), rcx.Row);
  return nullptr;
}

int32_t TMultipleValueRecord::MapXF(int32_t fileXF) const { return XFMap ? XFMap->GetCellXF(fileXF) : fileXF; }

namespace {

// "B", or "column 16385" past the last column letters.
std::u16string ColumnName(int64_t col) {
  return col >= 0 && col < 16384 ? TCellAddress::ColumnLetters(static_cast<int32_t>(col) + 1)
                                 : u"column " + IntToText(col + 1);
}

std::u16string CellsText(int64_t n) { return IntToText(n) + (n == 1 ? u" cell" : u" cells"); }

}  // namespace

void TMultipleValueRecord::CheckCells(const TMultipleValueRecord& record, int64_t cellSize, bool numbers) {
  const auto size = static_cast<int64_t>(record.Data.size());
  std::u16string mismatch;
  // A body under 6 bytes has no room for the row and both column words, and CellCount is then 0.
  if (size < 6) {
    mismatch = u"it holds " + IntToText(size) + u" bytes, too few for its row and its first and last columns";
  } else {
    const int64_t first = GetWordChecked(record.Data, 2);
    const int64_t last = GetWordChecked(record.Data, size - 2);
    const int64_t named = last - first + 1;
    // partial is what is left after the whole cells: a MULRK body of 26 bytes holds (26-6)/6 = 3
    // cells and 2 stray bytes.
    const int64_t partial = (size - 6) % cellSize;
    // The record is consistent only when the columns name exactly CellCount cells and no bytes are
    // left over; first 2 and last 4 name 3 cells.
    if (named == record.CellCount && partial == 0) return;
    mismatch = u"it names columns " + ColumnName(first) + u" to " + ColumnName(last) + u" (" +
               CellsText(std::max<int64_t>(named, 0)) + u") and holds " + IntToText(record.CellCount);
    if (partial != 0) mismatch += u" and " + IntToText(partial) + u" bytes of one more";
  }
  // Number records throw here; blank records fall through and are only reported.
  if (numbers) RaiseRecordFault(XlsErr::ErrorReadingRecord, mismatch);
  const std::u16string name(BiffRecordName(static_cast<uint16_t>(record.Id)));
  // substr(3) drops the leading "it ", so the message reads "The <record name> record holds ..."
  // or "... names columns ...".
  ReportIgnoredSetting(name, u"The " + name + u" record " + mismatch.substr(3) + u": the blank cells it holds are read.");
}

std::unique_ptr<TMulBlankRecord> TMulBlankRecord::Create(const TBiff8XFMap* xfMap, TRecordBytes body) {
  auto record = std::make_unique<TMulBlankRecord>(xfMap, std::move(body));
  CheckCells(*record, 2, false);
  return record;
}

std::unique_ptr<TMulRKRecord> TMulRKRecord::Create(const TBiff8XFMap* xfMap, TRecordBytes body) {
  auto record = std::make_unique<TMulRKRecord>(xfMap, std::move(body));
  CheckCells(*record, 6, true);
  return record;
}

TMultipleCell TMulBlankRecord::NextCell() {
  TMultipleCell cell;
  // Each blank cell is one XF word from byte 4, so cell n sits at 4 + 2n and lies in column first
  // + n; callers stop at IsExhausted.
  cell.XF = MapXF(GetWordChecked(Data, 4 + 2 * static_cast<int64_t>(Position)));
  cell.Col = GetWordChecked(Data, 2) + Position;
  ++Position;
  return cell;
}

TMultipleCell TMulRKRecord::NextCell() {
  // Each MULRK cell is an XF word followed by a 4-byte RK: Position 1 reads the XF at 10 and the
  // RK at 12-15, in column first + 1.
  const int64_t p = 4 + 6 * static_cast<int64_t>(Position);
  TMultipleCell cell;
  cell.XF = MapXF(GetWordChecked(Data, p));
  cell.IsRK = true;
  cell.RK = static_cast<uint32_t>(GetCardinalChecked(Data, p + 2));
  cell.Col = GetWordChecked(Data, 2) + Position;
  ++Position;
  return cell;
}

// ---- ROW ----

std::unique_ptr<TRowRecord> TRowRecord::Create(const TRecordBytes& body, const TBiff8XFMap* xfMap) {
  // The last field read is the word at bytes 14-15, so 16 bytes are needed.
  if (body.size() < 16) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  auto record = std::make_unique<TRowRecord>();
  TRowData& d = record->Data;
  d.Height = static_cast<uint16_t>(std::min<uint32_t>(GetWordChecked(body, 6) & 0x3FFF, 8192));
  d.Reserved = GetWordChecked(body, 10);
  d.Options = body[12];
  const uint32_t w = GetWordChecked(body, 14);
  // Bits 12, 13 and 14 of the word at 14 become the ExtraFlags values 2, 4 and 16, the same layout
  // CreateFromXlsx builds from thick top, thick bottom and phonetic.
  d.ExtraFlags = static_cast<uint8_t>(((w >> 12) & 1) << 1 | ((w >> 13) & 1) << 2 | ((w >> 14) & 1) << 4);
  d.XF = static_cast<int32_t>(w & 0xFFF);
  // With a map, the row's XF counts only when option bit 0x80 is set and is 0 otherwise; without a
  // map the raw 12-bit value stays.
  if (xfMap) d.XF = (d.Options & 0x80) ? xfMap->GetCellXF(d.XF) : 0;
  return record;
}

std::unique_ptr<TRowRecord> TRowRecord::CreateFromXlsx(int32_t xf, bool thickBottom, bool thickTop, bool phonetic,
                                                       int32_t outlineLevel, bool hidden, bool collapsed,
                                                       bool customHeight, int32_t height, bool customFormat) {
  auto record = std::make_unique<TRowRecord>();
  TRowData& d = record->Data;
  // An XF outside 0..65535, or one without a custom format, falls back to 0.
  d.XF = (customFormat && xf >= 0 && xf <= 65535) ? xf : 0;
  d.Height = static_cast<uint16_t>(std::clamp(height, 0, 8192));
  const int32_t flags = (collapsed ? 0x10 : 0) | (hidden ? 0x20 : 0) | (customHeight ? 0x40 : 0) |
                        (customFormat ? 0x80 : 0);
  // Only the low 3 bits of outlineLevel are kept, so 9 gives 1.
  d.Options = static_cast<uint8_t>(flags | (outlineLevel & 7));
  d.ExtraFlags = static_cast<uint8_t>((thickTop ? 2 : 0) | (thickBottom ? 4 : 0) | (phonetic ? 16 : 0));
  return record;
}

std::unique_ptr<TRowRecord> TRowRecord::CreateStandard(int32_t height) {
  return std::make_unique<TRowRecord>(TRowData::Standard(height));
}

std::unique_ptr<TBaseRecord> TRowRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                                       TLoaderInfo&, TBaseRecordLoader*) {
  sheet.AttachRowData(rcx.Row, Data);
  return nullptr;  // self goes: the row keeps its own copy
}

}  // namespace tabulor
