/*
 * Decodes and edits the view and print records a sheet keeps: WINDOW2 is parsed into fields, while
 * SCL and SETUP stay as byte bodies read and written at word offsets. Each LoadIntoSheet takes the
 * record's ownership, hands it to the target's window or page setup, and returns null. Short
 * WINDOW2 and SETUP bodies are completed from default byte tables before use, and TPageSetup
 * starts with a default SETUP, so Setup holds a record from construction.
 */
#include "XlsAdapter/model/SheetSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Core/Messages.h"
#include "XlsAdapter/model/LoadTargets.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/Sections.h"

namespace tabulor {

// ---- WINDOW2 ----

TWindow2Record::TWindow2Record(int32_t id, const TRecordBytes& body) : Id(id) {
  // Only the two full sizes are accepted; the 10-byte form has no zoom fields, which then stay 0.
  if (body.size() != 10 && body.size() != 18) RaiseAdapterError(XlsErr::ExcelInvalid);
  BodySize = static_cast<int32_t>(body.size());
  Options = GetWordChecked(body, 0);
  TopRow = GetWordChecked(body, 2);
  LeftCol = GetWordChecked(body, 4);
  GridColorIndex = GetWordChecked(body, 6);
  // The word at offset 8 is not kept; the two zooms and the word at 14 exist only in the 18-byte
  // form.
  if (BodySize == 18) {
    PageBreakZoom = GetWordChecked(body, 10);
    NormalZoom = GetWordChecked(body, 12);
    Word14 = GetWordChecked(body, 14);
  }
}

namespace {
// Zeros, grid lines and headers shown, the automatic grid colour; the first 10 bytes are the
// whole record of a chart sheet.
const TRecordBytes kDefaultWindow2 = {0xB6, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// End offsets of the one-word fields, by which a short body keeps only its whole fields.
constexpr int kWindow2FieldEnds[] = {2, 4, 6, 8, 10, 12, 14, 16, 18};
constexpr std::size_t kChartWindow2Size = 10;
}  // namespace

std::unique_ptr<TWindow2Record> TWindow2Record::Read(int32_t id, TRecordBytes body) {
  if (body.size() < 2) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  // Example: a 7-byte body keeps its first three words and takes bytes 6 to 9 from the default,
  // giving a 10-byte record; a 12-byte body is completed to 18 from the full default.
  if (body.size() < kChartWindow2Size)
    CompleteShortBody(id, body, TRecordBytes(kDefaultWindow2.begin(), kDefaultWindow2.begin() + kChartWindow2Size),
                      kWindow2FieldEnds);
  else if (body.size() > kChartWindow2Size)
    CompleteShortBody(id, body, kDefaultWindow2, kWindow2FieldEnds);
  return std::make_unique<TWindow2Record>(id, body);
}

// Built without a body; BodySize alone sets TotalSize, so a chart sheet's default reports 14 bytes
// and any other 22.
std::unique_ptr<TWindow2Record> TWindow2Record::CreateDefault(bool isChart) {
  std::unique_ptr<TWindow2Record> record(new TWindow2Record());
  record->Options = 0xB6;
  record->GridColorIndex = 64;
  record->BodySize = isChart ? 10 : 18;
  return record;
}

std::unique_ptr<TBaseRecord> TWindow2Record::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX&,
                                                           TLoaderInfo&, TBaseRecordLoader*) {
  auto record = RecordAs<TWindow2Record>(self);
  // IsChart comes from the target so GetOptions masks a chart sheet's options; a WINDOW2 read
  // earlier is replaced and freed.
  record->IsChart = sheet.IsChart();
  sheet.Window().Window2 = std::move(record);
  return nullptr;
}

// ---- SCL ----

std::unique_ptr<TSCLRecord> TSCLRecord::CreateFromZoom(int32_t zoom) {
  auto record = std::make_unique<TSCLRecord>(kId, TRecordBytes(4));
  record->SetZoom(zoom);
  return record;
}

// The zoom is numerator/denominator as a percentage: 3/4 gives 75, 1/3 gives 33; a zero
// denominator reads as 100.
int32_t TSCLRecord::GetZoom() const {
  const int32_t numerator = GetWord(0);
  const int32_t denominator = GetWord(2);
  if (denominator == 0) return 100;
  // Ties go to the even neighbour.
  return static_cast<int32_t>(std::nearbyint(numerator * 100.0 / denominator));
}

void TSCLRecord::SetZoom(int32_t zoom) {
  // Stored as n/100 after clamping, so SetZoom(500) stores 400/100 and GetZoom then returns 400.
  SetWord(0, std::clamp(zoom, 10, 400));
  SetWord(2, 100);
}

std::unique_ptr<TBaseRecord> TSCLRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX&,
                                                       TLoaderInfo&, TBaseRecordLoader*) {
  sheet.Window().Scl = RecordAs<TSCLRecord>(self);
  return nullptr;
}

// ---- SETUP ----

namespace {
// Printer settings not valid (so portrait for a worksheet), both margins 0.5, one copy.
const TRecordBytes kDefaultSetup = {0x00, 0x00, 0xFF, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x04, 0x01,
                                    0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, 0x01, 0x00};
// Eight words, the two margins, the copies.
constexpr int kSetupFieldEnds[] = {2, 4, 6, 8, 10, 12, 14, 16, 24, 32, 34};
}  // namespace

std::unique_ptr<TSetupRecord> TSetupRecord::CreateDefault() { return std::make_unique<TSetupRecord>(kId, kDefaultSetup); }

std::unique_ptr<TBaseRecord> TSetupRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX&,
                                                         TLoaderInfo& info, TBaseRecordLoader*) {
  auto record = RecordAs<TSetupRecord>(self);
  // Printer settings serve printing only: a record cut short must not cost the workbook.
  record->CompleteShortBody(kDefaultSetup, kSetupFieldEnds);
  // While info.CustomView is set, the SETUP belongs to that view's page setup rather than the
  // sheet's.
  TPageSetup& target = info.CustomView ? info.CustomView->PageSetup : sheet.PageSetup();
  target.SetSetup(std::move(record));
  return nullptr;
}

bool TSetupRecord::GetLandscape(bool defaultValue) const {
  const int32_t options = GetWord(10);
  // Bit 0x04 of the options word marks the printer settings invalid, in which case the caller's
  // default is returned; otherwise a clear 0x02 bit means landscape.
  if (options & 0x04) return defaultValue;
  return (options & 0x02) == 0;
}

void TSetupRecord::MakePrinterSettingsValid() {
  int32_t options = GetWord(10);
  // Before the invalid bit is cleared, the fields it governs get paper size 1, scale 100,
  // portrait, resolutions 600 and one copy, since the getters then read these words directly.
  if (options & 0x04) {
    SetWord(2, 100);
    SetWord(0, 1);
    options |= 0x02;
    SetWord(12, 600);
    SetWord(14, 600);
    SetWord(32, 1);
  }
  SetWord(10, options & ~0x04);
}

void TSetupRecord::SetLandscape(bool flag) {
  // Validating first means that setting the orientation on invalid settings also fills the other
  // fields; landscape clears 0x02, portrait sets it.
  MakePrinterSettingsValid();
  const int32_t options = GetWord(10);
  SetWord(10, flag ? (options & ~0x02) : (options | 0x02));
}

void TSetupRecord::SetPaperSize(int32_t n) {
  MakePrinterSettingsValid();
  SetWord(0, n);
}

void TSetupRecord::SetValidWord(int64_t pos, int64_t n, const char* property) {
  // The range is checked before anything changes, so a bad value leaves the record untouched.
  if (n < 0 || n > 65535) RaiseAdapterError(XlsErr::PropertyIndexOutOfRange, n, property, 0, 65535);
  MakePrinterSettingsValid();
  SetWord(pos, n);
}

void TSetupRecord::SetFitWidth(int64_t n) {
  // The fit sizes are set without MakePrinterSettingsValid, and their getters ignore the validity
  // bit.
  if (n < 0 || n > 65535) RaiseAdapterError(XlsErr::PropertyIndexOutOfRange, n, "PrintNumberHorizontalPages", 0, 65535);
  SetWord(6, n);
}

void TSetupRecord::SetFitHeight(int64_t n) {
  if (n < 0 || n > 65535) RaiseAdapterError(XlsErr::PropertyIndexOutOfRange, n, "PrintNumberVerticalPages", 0, 65535);
  SetWord(8, n);
}

void TSetupRecord::SetPageStart(std::optional<int64_t> n) {
  // Bit 0x80 says whether a page start is stored; nullopt clears only that bit and leaves word 4
  // as it was.
  if (!n) {
    SetWord(10, GetWord(10) & ~0x80);
    return;
  }
  if (*n < -32768 || *n > 32767) RaiseAdapterError(XlsErr::PropertyIndexOutOfRange, *n, "PageStart", -32768, 32767);
  SetWord(10, GetWord(10) | 0x80);
  // A negative start is stored as its 16-bit two's-complement pattern, for example -1 as 0xFFFF.
  SetWord(4, static_cast<uint16_t>(static_cast<int16_t>(*n)));
}

std::optional<int32_t> TSetupRecord::GetPageStart() const {
  if ((GetWord(10) & 0x80) == 0) return std::nullopt;
  return GetSmallInt(4);
}

namespace {
double ReadDouble(const TRecordBytes& data, int64_t pos) { return GetDoubleChecked(data, pos); }
void WriteDouble(TRecordBytes& data, int64_t pos, double x) {
  // CheckFieldRange guards the 8-byte write; the body is not grown to fit.
  CheckFieldRange(pos, 8, static_cast<int64_t>(data.size()));
  std::memcpy(data.data() + pos, &x, 8);  // little-endian host
}
}  // namespace

// The margins are the doubles at offsets 16 and 24, the two 8-byte fields of kSetupFieldEnds.
void TSetupRecord::SetHeaderMargin(double x) { WriteDouble(Data, 16, x); }
void TSetupRecord::SetFooterMargin(double x) { WriteDouble(Data, 24, x); }
double TSetupRecord::GetHeaderMargin() const { return ReadDouble(Data, 16); }
double TSetupRecord::GetFooterMargin() const { return ReadDouble(Data, 24); }

void TSetupRecord::ResetForXlsx() {
  // Paper size 1 and both resolutions 600 are written without touching the validity bit or any
  // other word.
  SetWord(0, 1);
  SetWord(12, 600);
  SetWord(14, 600);
}

// ---- DIMENSIONS ----

std::unique_ptr<TBaseRecord> TDimensionsRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet,
                                                              TRCX&, TLoaderInfo&, TBaseRecordLoader*) {
  // Ownership passes to SetDimensions; nothing here reads its bounds.
  sheet.SetDimensions(RecordAs<TDimensionsRecord>(self));
  return nullptr;
}

// ---- TPageSetup ----

TPageSetup::TPageSetup() : Setup(TSetupRecord::CreateDefault()) {}

}  // namespace tabulor
