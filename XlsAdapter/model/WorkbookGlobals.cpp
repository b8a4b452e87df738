/*
 * Loads the globals section of a BIFF workbook stream and holds what every sheet shares.
 * LoadFromStream reads records up to EOF, first letting each record place itself through
 * LoadIntoWorkbook; whatever a record hands back goes to KeepRecord, which sorts it into the font,
 * format, sheet, XF, style and palette lists, sets a flag, or keeps it for writing back. After the
 * loop, the THEME record's package is read, XFEXT refinements are applied through the XF map,
 * missing records are supplied and outline styles are added. The remaining methods resolve cell
 * formats, maintain style XFs and edit the single-instance records that are kept in a map by
 * record id.
 */
#include "XlsAdapter/model/WorkbookGlobals.h"

#include <algorithm>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/Stream.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/KeptRecords.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/model/XFExt.h"

namespace tabulor {

namespace {
using namespace biff_id;
// Record ids only the globals sort into place; the shared ones are in BiffRecordIds.h.
enum : int32_t {
  kPrecision = 0x000E,
  kBackup = 0x0040,
  kTemplate = 0x0060,
  kHideObj = 0x008D,
  kObProj = 0x00D3,
  kUsesElfs = 0x0160,
  kDsf = 0x0161,
  kRefreshAll = 0x01B7,
  kCrErr = 0x0865,
  kTabId = 0x013D,
  // Workbook protection
  kProt4RevPass = 0x01BC,
  // Kept one of each
  kBookBool = 0x00DA,
  kBookExt = 0x0863,
  kCountry = 0x008C,
  kExcel9File = 0x01C0,
  kOleSize = 0x00DE,
  kWOpt = 0x080B,
  kRecalcId = 0x01C1,
  kMtrSettings = 0x089A,
  kForceFullCalculation = 0x08A3,
  kCompressPictures = 0x089B,
  kCompat12 = 0x088C,
  kGuidTypeLib = 0x0897,
  kClrtClient = 0x105C,
  kObNoMacros = 0x01BD,
  kTheme = 0x0896,
};

// A future record: its id and no flags in the 12-byte header, then 32-bit fields.
std::unique_ptr<TxBaseRecord> FutureRecord(int32_t id, std::initializer_list<uint32_t> fields) {
  // The body is a 12-byte header with the id in its first word and zeros elsewhere, then 4
  // little-endian bytes per field; fields {1, 1, 4} give a 24-byte body with the last field at
  // bytes 20..23 as 04 00 00 00.
  TRecordBytes body(12 + 4 * fields.size(), 0);
  SetWordChecked(body, 0, static_cast<uint16_t>(id));
  size_t pos = 12;
  for (uint32_t field : fields) {
    for (int b = 0; b < 4; ++b) body[pos + b] = static_cast<uint8_t>(field >> (8 * b));
    pos += 4;
  }
  return std::make_unique<TxBaseRecord>(id, std::move(body));
}

bool BoolWord(const TBaseRecord& r) {
  // True only for a raw record whose first word is exactly 1; a record of another type or one
  // under 2 bytes reads as false.
  const auto* raw = dynamic_cast<const TxBaseRecord*>(&r);
  return raw && raw->Data.size() >= 2 && GetWordChecked(raw->Data, 0) == 1;
}
}  // namespace

// ---- WINDOW1, CODEPAGE, DATEMODE ----

namespace {
// The first tab active and selected, the tab bar at 60 %.
const TRecordBytes kDefaultWindow1 = {0x00, 0x00, 0x00, 0x00, 0xF9, 0x51, 0x47, 0x31, 0x38,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x58, 0x02};
// The nine 2-byte fields of WINDOW1 end at these offsets, matching the header's getters (active
// sheet at 10, tab ratio at 16).
constexpr int kWindow1FieldEnds[] = {2, 4, 6, 8, 10, 12, 14, 16, 18};
}  // namespace

std::unique_ptr<TWindow1Record> TWindow1Record::CreateDefault() {
  return std::make_unique<TWindow1Record>(kId, kDefaultWindow1);
}

std::unique_ptr<TBaseRecord> TWindow1Record::LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self,
                                                              IGlobalsLoadTarget& globals, TWorkbookLoader*) {
  auto record = RecordAs<TWindow1Record>(self);
  // The window only chooses the sheet that opens first: a record cut short must not cost the workbook.
  record->CompleteShortBody(kDefaultWindow1, kWindow1FieldEnds);
  // Every WINDOW1 is appended, but GetActiveSheetIndex and the setters below read and change only
  // the first.
  globals.AddWindow1(std::move(record));
  // Returning nullptr tells LoadFromStream that the record has been placed, so KeepRecord never
  // sees it.
  return nullptr;
}

std::unique_ptr<TBaseRecord> TCodePageRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self,
                                                               IGlobalsLoadTarget& globals, TWorkbookLoader*) {
  globals.SetCodePage(RecordAs<TCodePageRecord>(self));
  return nullptr;
}

std::unique_ptr<T1904Record> T1904Record::Create(const TRecordBytes& body) {
  // With a full word, exactly 1 means 1904 and any other value means 1900.
  if (body.size() >= 2) return std::make_unique<T1904Record>(GetWordChecked(body, 0) == 1);
  // A lone byte of 1 could be the low byte of the word 1, so it cannot be told apart; a lone 0 (or
  // 2) cannot make the word 1, so it falls through to a note and 1900.
  if (body.empty() || body[0] == 1)
    RaiseRecordFault(XlsErr::ErrorReadingRecord,
                     u"it holds " + IntToText(static_cast<std::int64_t>(body.size())) +
                         u" of its 2 bytes, so whether its dates count from 1900 or from 1904 cannot be told");
  NoteShortRecord(kId, body.size(), 2);
  return std::make_unique<T1904Record>(false);
}

std::unique_ptr<TBaseRecord> T1904Record::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>, IGlobalsLoadTarget& globals,
                                                           TWorkbookLoader*) {
  // The value was already decided in Create; the record itself is not kept.
  globals.SetDates1904(Value);
  return nullptr;
}

// ---- TWorkbookGlobals ----

TWorkbookGlobals::TWorkbookGlobals() = default;
TWorkbookGlobals::~TWorkbookGlobals() = default;

void TWorkbookGlobals::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  // The context gathers what the pass collects, such as the XFEXT list applied after the loop.
  TWorkbookLoader context(&loader);
  int32_t id;
  do {
    // The id is taken from the header before ReadRecord consumes the record, so the loop ends only
    // after the EOF record itself has been read and handled.
    id = loader.RecordHeader.Id;
    std::unique_ptr<TBaseRecord> record = loader.ReadRecord(true);
    // In a do-while, continue jumps to the condition, so a record that reads as null still ends
    // the loop when it was the EOF.
    if (!record) continue;
    TBaseRecord* raw = record.get();
    // The raw pointer is needed because the owning pointer moves into the call.
    std::unique_ptr<TBaseRecord> rest = raw->LoadIntoWorkbook(std::move(record), *this, &context);
    if (rest) KeepRecord(std::move(rest));
  } while (id != TEOFRecord::kId);
  // The THEME record can be anywhere before EOF, so its package is read only once the loop is
  // done.
  ReadThemeRecord(loader);
  // XFEXT records only refine the XFs they were written for: those the XFCRC record counts.
  if (FXFMap && XFExtApplies(context, loader)) FXFMap->ApplyXFExt(context.XFExtList, *this);
  FixMissingRecords();
  FStyles.AddOutlineStyles();
  // A BOF handed in by the caller wins over one set during the loop or made by FixMissingRecords.
  if (bof) SetBOF(std::move(bof));
}

void TWorkbookGlobals::ReadThemeRecord(const TBaseRecordLoader& loader) {
  // Only a raw record carries the bytes of the package.
  const auto* record = dynamic_cast<const TxBaseRecord*>(FThemeRecord.get());
  if (!record) return;
  // A theme package follows the record's 16-byte header and the 12-byte header of each
  // continuation; a record without one stands for the default theme.
  TRecordBytes package;
  // For example, a 100-byte record with two 50-byte continuations gives 84 + 38 + 38 = 160 package
  // bytes.
  if (record->Data.size() > 16) package.assign(record->Data.begin() + 16, record->Data.end());
  for (const auto& piece : record->ContinuePieces())
    if (piece->Data.size() > 12) package.insert(package.end(), piece->Data.begin() + 12, piece->Data.end());
  // No package bytes leave the default theme in place.
  if (package.empty()) return;
  // A local theme is filled so that a read failing partway leaves FTheme untouched; only a
  // complete read is assigned below.
  TTheme theme;
  try {
    TMemoryStream stream(std::move(package));
    // A package the loader declines keeps the default colours too.
    if (!loader.ReadThemePackage(stream, theme)) return;
  } catch (const EVevaRuzException&) {
    // Nothing of a value or a display text depends on the theme: a damaged one leaves the
    // default colours rather than the workbook unread.
    return;
  }
  FTheme = theme;
}

// Typed records go to their lists first, then the rest are sorted by id; a record no case claims
// lands in FFileEncryptionRecords while inside an interface header block, otherwise in
// FOtherRecords.
void TWorkbookGlobals::KeepRecord(std::unique_ptr<TBaseRecord> record) {
  if (auto font = RecordAs<TFontRecord>(record)) {
    FFonts.AddFontRecord(std::move(font));
    return;
  }
  if (auto format = RecordAs<TFormatRecord>(record)) {
    FFormats.Add(std::move(format));
    return;
  }
  if (auto sheet = RecordAs<TBoundSheetRecord>(record)) {
    FBoundSheets.Add(std::move(sheet));
    return;
  }
  if (auto xf = RecordAs<TXFRecord>(record)) {
    // While a BIFF file loads, the map takes the XFs so it can number them in file order; without
    // a map the IsStyle flag picks the list.
    if (FXFMap) FXFMap->AddXF(std::move(xf));
    else (xf->IsStyle ? FStyleXFs : FCellXFs).Add(std::move(xf));
    return;
  }
  if (auto style = RecordAs<TStyleRecord>(record)) {
    FStyles.Add(std::move(style));
    return;
  }
  // A STYLEEX follows the STYLE it extends; it leaves its flags and category there and goes.
  if (auto styleEx = RecordAs<TStyleExRecord>(record)) {
    // Only the STYLEEX's data survives; the record itself is dropped.
    FStyles.ApplyStyleEx(*styleEx);
    return;
  }
  if (auto palette = RecordAs<TPaletteRecord>(record)) {
    // A later PALETTE replaces an earlier one.
    FPalette = std::move(palette);
    return;
  }
  switch (record->GetId()) {
    case kTabId:
      if (auto* raw = dynamic_cast<TxBaseRecord*>(record.get()))
        for (size_t pos = 0; pos + 1 < raw->Data.size(); pos += 2) FBoundSheets.AddTabId(GetWordChecked(raw->Data, pos));
      return;
    case kPrecision:
      // Inverted: a PRECISION word of 1 means full precision, so any other value, and a short
      // body, set PrecisionAsDisplayed.
      PrecisionAsDisplayed = !BoolWord(*record);
      return;
    case kBackup:
      Backup = BoolWord(*record);
      return;
    case kRefreshAll:
      RefreshAll = BoolWord(*record);
      return;
    case kUsesElfs:
      UsesElfs = BoolWord(*record);
      return;
    case kHideObj:
      if (auto* raw = dynamic_cast<TxBaseRecord*>(record.get()); raw && raw->Data.size() >= 2)
        HideObj = GetWordChecked(raw->Data, 0);
      return;
    case kTemplate:
      // The record's presence alone marks a template.
      IsTemplate = true;
      return;
    case kCrErr:
    // These two are dropped and not written back.
    case kDsf:
      return;
    case kObProj:
      FObProj = std::move(record);
      return;
    case kBookBool:
    case kBookExt:
    case kCountry:
    case kExcel9File:
    case kOleSize:
    case kWOpt:
    case kRecalcId:
    case kMtrSettings:
    case kForceFullCalculation:
    case kCompressPictures:
    case kCompat12:
    case kGuidTypeLib:
    case kClrtClient:
    case kObNoMacros:
      // One record per id; a later one of the same id replaces the earlier one.
      SetKeptRecord(std::move(record));
      return;
    case kCodeName:
      FCodeName = std::move(record);
      return;
    case kTheme:
      FThemeRecord = std::move(record);
      return;
    case kProtect:
    case kWindowProtect:
    case kPassword:
    case kProt4Rev:
    case kProt4RevPass:
      FWorkbookProtection.Add(std::move(record));
      return;
    case TWriteProtRecord::kId:
    case TWriteAccessRecord::kId:
    case TFileSharingRecord::kId:
      FFileEncryptionRecords.Add(std::move(record));
      return;
    case TInterfaceHdrRecord::kId:
      // break rather than return: the flag is set first, so INTERFACEHDR itself goes to
      // FFileEncryptionRecords.
      FInInterfaceHeader = true;
      break;
    case TInterfaceEndRecord::kId:
      // The flag is cleared first, so INTERFACEEND itself goes to FOtherRecords.
      FInInterfaceHeader = false;
      break;
    default:
      break;
  }
  (FInInterfaceHeader ? FFileEncryptionRecords : FOtherRecords).Add(std::move(record));
}

void TWorkbookGlobals::TakeContentsFrom(TWorkbookGlobals& other) {
  FBOF = std::move(other.FBOF);
  FSST.TakeContentsFrom(other.FSST);
  FExternSheets = std::move(other.FExternSheets);
  // The other is explicitly cleared so it holds no extern-sheet entries afterwards.
  other.FExternSheets.Clear();
  FBoundSheets.TakeContentsFrom(other.FBoundSheets);
  // Font 0 of the other replaces this one's and its further fonts follow this one's last: a
  // font number above 0 moves up by the fonts this globals has beyond its first.
  FCellXFs.CopyFrom(other.FCellXFs, FFonts.Count() - 1, other, *this);
  FFonts.TakeFontsFrom(other.FFonts);
  FWindow1 = std::move(other.FWindow1);
  other.FWindow1.clear();
  // The code page is replaced only when the other workbook has one.
  if (other.FCodePage) FCodePage = std::move(other.FCodePage);
}

void TWorkbookGlobals::FixMissingRecords() {
  if (!FBOF) SetBOF(TBOFRecord::CreateGlobalsBOF(4));
  if (!FEOF) SetEOF(std::make_unique<TEOFRecord>());
  if (FWindow1.empty()) FWindow1.push_back(TWindow1Record::CreateDefault());
  // Cell XF 0 must exist for GetCellFormat, which falls back to it for any index outside the list.
  FCellXFs.EnsureDefaultXF(*this);
  FStyleXFs.EnsureNormalStyle(FStyles);
  // A font the file did not name: a font the workbook adds later must get a record of its own.
  if (FFonts.Count() == 0) FFonts.AddFontRecord(TFontRecord::CreateFromFontEx(TVrzFont::Default(), false));
}

void TWorkbookGlobals::GetCellFormat(int32_t xf, TVrzFormat& format) const {
  // The index is clamped before the count check, so on an empty list the format is left untouched.
  if (xf < 0 || xf >= FCellXFs.Count()) xf = 0;
  if (FCellXFs.Count() == 0) return;
  // The style list is passed so a cell XF can resolve what it inherits from its parent style XF.
  FCellXFs[xf]->FillFormat(&FStyles, FFonts, format, FFills, FBorders, FFormats);
}

void TWorkbookGlobals::GetStyleXFFormat(int32_t xf, TVrzFormat& format) const {
  if (xf < 0 || xf >= FStyleXFs.Count()) xf = 0;
  if (FStyleXFs.Count() == 0) return;
  FStyleXFs[xf]->FillFormat(&FStyles, FFonts, format, FFills, FBorders, FFormats);
}

int32_t TWorkbookGlobals::AddStyleFormat(const TVrzFormat& format, const std::u16string& styleName) {
  TVrzFormat style = format;
  style.IsStyle = true;
  // The XF is built first, so it is the same object whether it replaces the style's XF or is
  // appended.
  std::unique_ptr<TXFRecord> xf = TXFRecord::CreateFromFormat(style, false, *this, false);
  int32_t index = FStyles.GetStyleXF(styleName);
  // A style naming an XF beyond the list gets a new XF appended instead of a replacement.
  if (index >= 0 && index < FStyleXFs.Count()) {
    FStyleXFs.Set(index, std::move(xf));
    // Only a replaced XF can have cell XFs pointing at it, so only then are they relinked.
    RelinkCellXFs(index);
  } else {
    FStyleXFs.Add(std::move(xf));
    index = FStyleXFs.Count() - 1;
  }
  // Either way, the style name now maps to this index.
  FStyles.SetStyle(styleName, index);
  return index;
}

void TWorkbookGlobals::RelinkCellXFs(int32_t styleXF) {
  const TXFRecord& style = *FStyleXFs[styleXF];
  for (int32_t i = 0; i < FCellXFs.Count(); ++i) {
    TXFRecord& xf = *FCellXFs[i];
    // Style XFs and cell XFs of another parent are skipped.
    if (xf.IsStyle || xf.ParentXF != styleXF) continue;
    const TLinkedStyle& linked = xf.LinkedStyle;
    // Only the parts the cell XF links are copied; parts it sets itself stay as they are.
    if (linked.LinkedNumericFormat) xf.FormatIndex = style.FormatIndex;
    if (linked.LinkedFont) xf.FontIndex = style.FontIndex;
    if (linked.LinkedAlignment) {
      xf.HAlignment = style.HAlignment;
      xf.VAlignment = style.VAlignment;
      xf.WrapText = style.WrapText;
      xf.ShrinkToFit = style.ShrinkToFit;
      xf.Rotation = style.Rotation;
      xf.Indent = style.Indent;
      xf.JustLast = style.JustLast;
      xf.ReadingOrder = style.ReadingOrder;
    }
    // The tables count the XFs that use each entry.
    if (linked.LinkedBorder) xf.BorderIndex = FBorders.AddOrGet(FBorders.Get_Item(style.BorderIndex));
    if (linked.LinkedPattern) xf.FillIndex = FFills.AddOrGet(FFills.Get_Item(style.FillIndex));
    if (linked.LinkedProtection) {
      xf.Locked = style.Locked;
      xf.Hidden = style.Hidden;
    }
  }
  // The cell XFs' lookup is by value, which has changed.
  FCellXFs.InvalidateLookup();
}

std::u16string TWorkbookGlobals::GetCellFormatString(int32_t xf) const {
  if (xf < 0 || xf >= FCellXFs.Count()) xf = 0;
  // An empty cell XF list has no format to give, so the result is empty.
  if (FCellXFs.Count() == 0) return u"";
  return FFormats.GetFormatString(FCellXFs[xf]->FormatIndex);
}

// GetColorPalette is 1-based over the 0-based palette: index 8 reads palette entry 7.
TUIColor TWorkbookGlobals::GetColorPalette(int32_t index) const { return GetPaletteColor(index - 1); }

// Without a file palette the version is 0, the same as the default colours.
int32_t TWorkbookGlobals::WorkbookPaletteVersion() const { return FPalette ? PaletteVersion() : 0; }

TUIColor TWorkbookGlobals::GetPaletteColor(int32_t index) const {
  return (FPalette ? *FPalette : TPaletteRecord::Default()).GetColor(index);
}

void TWorkbookGlobals::SetPaletteColor(int32_t index, const TUIColor& color) {
  // The default palette is copied on first write so the shared default stays unchanged.
  if (!FPalette) FPalette = std::make_unique<TPaletteRecord>(TPaletteRecord::Default());
  FPalette->SetColor(index, color);
}

void TWorkbookGlobals::AddBoundSheet(int32_t sheetId, std::unique_ptr<TBoundSheetRecord> record) {
  FBoundSheets.Add(std::move(record));
  // Each sheet's tab id comes from the number its workbook gave it.
  FBoundSheets.AddTabId(static_cast<uint32_t>(sheetId));
}

int32_t TWorkbookGlobals::GetActiveSheetIndex() const {
  // A globals with no WINDOW1 reports sheet 0 as active.
  return FWindow1.empty() ? 0 : FWindow1.front()->GetActiveSheet();
}

void TWorkbookGlobals::SetActiveSheetIndex(int32_t index) {
  if (FWindow1.empty()) FWindow1.push_back(TWindow1Record::CreateDefault());
  // SetActiveSheet also resets the first visible tab to 0 and the selected tab count to 1.
  FWindow1.front()->SetActiveSheet(index);
}

void TWorkbookGlobals::SetFirstVisibleSheet(int32_t index) {
  // Like SetActiveSheetIndex, a default WINDOW1 is created when none exists.
  if (FWindow1.empty()) FWindow1.push_back(TWindow1Record::CreateDefault());
  FWindow1.front()->SetFirstSheetVisible(index);
}

const TBaseRecord* TWorkbookGlobals::KeptRecord(int32_t id) const {
  const auto it = FKeptRecords.find(id);
  return it == FKeptRecords.end() ? nullptr : it->second.get();
}

void TWorkbookGlobals::SetKeptRecord(std::unique_ptr<TBaseRecord> record) {
  const int32_t id = record->GetId();
  // Any earlier record of the same id is replaced.
  FKeptRecords[id] = std::move(record);
}

void TWorkbookGlobals::DropKeptRecord(int32_t id) { FKeptRecords.erase(id); }

void TWorkbookGlobals::SetCodeName(const std::u16string& name) {
  if (name.empty()) {
    // An empty name removes CODENAME rather than storing an empty string.
    FCodeName.reset();
    return;
  }
  const TExcelString text = TExcelString::Create(2, name);
  // The body is sized to exactly the encoded string.
  TRecordBytes body(static_cast<size_t>(text.TotalSize()));
  text.CopyToBytes(body, 0);
  FCodeName = std::make_unique<TxBaseRecord>(kCodeName, std::move(body));
}

std::u16string TWorkbookGlobals::GetCodeName() const {
  const auto* raw = dynamic_cast<const TxBaseRecord*>(FCodeName.get());
  if (!raw) return u"";
  TExcelString text;
  TxBaseRecord copy(*raw);  // the reader walks a record it may change
  TRecordReader reader(copy);
  text.ReadFromRecords(2, reader);
  return text.Text;
}

// BOOKBOOL's option word: bit 0 external link values not saved, bits 5-6 the update-links mode,
// bit 8 borders of unselected tables hidden. A record loaded from a file keeps its other bits.
void TWorkbookGlobals::SetBookBoolBits(uint16_t mask, uint16_t bits) {
  // operator[] inserts an empty slot when BOOKBOOL is absent.
  auto& slot = FKeptRecords[kBookBool];
  auto* record = dynamic_cast<TxBaseRecord*>(slot.get());
  if (!record) {
    // A missing or non-raw record is replaced with a fresh two-byte zero body.
    slot = std::make_unique<TxBaseRecord>(kBookBool, TRecordBytes{0, 0});
    record = static_cast<TxBaseRecord*>(slot.get());
  }
  if (record->DataSize() < 2) record->Data.resize(2, 0);
  // Only the masked bits change: mask 0x0060 with bits 0x0040 turns 0x0121 into 0x0141.
  record->SetWord(0, (record->GetWord(0) & ~mask) | (bits & mask));
}

// Inverted: the bit being set means values are not saved.
void TWorkbookGlobals::SetSaveExternalLinkValues(bool value) { SetBookBoolBits(0x0001, value ? 0 : 0x0001); }

void TWorkbookGlobals::SetHideBorderUnselectedTables(bool flag) { SetBookBoolBits(0x0100, flag ? 0x0100 : 0); }

void TWorkbookGlobals::SetUpdateLinks(int32_t mode) {
  // The mode is clamped before shifting: 2 gives 0x0040, 7 is taken as 2, and -1 is taken as 0.
  SetBookBoolBits(0x0060, static_cast<uint16_t>(std::clamp(mode, 0, 2) << 5));
}

void TWorkbookGlobals::SetCalcThreadCount(int32_t count) {
  if (count < 0) {
    DropKeptRecord(kMtrSettings);
    return;
  }
  // Multi-threaded calculation on with a count of its own, or off for 0.
  SetKeptRecord(FutureRecord(kMtrSettings, {count > 0 ? 1u : 0u, count > 0 ? 1u : 0u, static_cast<uint32_t>(count)}));
}

void TWorkbookGlobals::SetForceFullCalculation(bool flag) {
  if (flag) SetKeptRecord(FutureRecord(kForceFullCalculation, {1}));
  else DropKeptRecord(kForceFullCalculation);
}

void TWorkbookGlobals::SetAutoCompressPictures(bool flag) {
  if (flag) SetKeptRecord(FutureRecord(kCompressPictures, {1}));
  else DropKeptRecord(kCompressPictures);
}

void TWorkbookGlobals::SetCheckCompatibility(bool flag) {
  // Inverted: checking on means no COMPAT12, while checking off writes one with a 0 field.
  if (flag) DropKeptRecord(kCompat12);
  else SetKeptRecord(FutureRecord(kCompat12, {0}));
}

// BOOKEXT: the future-record header, its size (22), the flags word (bit 1 pivot field list
// hidden, bit 2 filter privacy), then a byte with bit 0 solutions prompted and bit 1 ink shown,
// and a byte with bit 0 items published and bit 1 pivot chart filter shown.
void TWorkbookGlobals::SetBookExt(const TBookExtFlags& flags) {
  auto& slot = FKeptRecords[kBookExt];
  auto* record = dynamic_cast<TxBaseRecord*>(slot.get());
  // A missing, non-raw or shorter-than-22-byte record is replaced: FutureRecord gives 20 bytes
  // (size 22 at 12..15, flags at 16..19), resized to 22 for the two option bytes.
  if (!record || record->DataSize() < 22) {
    auto made = FutureRecord(kBookExt, {22, 0});
    made->Data.resize(22, 0);
    record = made.get();
    slot = std::move(made);
  }
  const auto set = [&](size_t pos, uint8_t bit, bool on) {
    // Each call sets or clears one bit and leaves the others of that byte as they were.
    record->Data[pos] = static_cast<uint8_t>(on ? (record->Data[pos] | bit) : (record->Data[pos] & ~bit));
  };
  set(16, 0x02, flags.HidePivotFieldList);
  set(16, 0x04, flags.FilterPrivacy);
  set(20, 0x01, flags.PromptedSolutions);
  set(20, 0x02, flags.ShowInkAnnotation);
  set(21, 0x01, flags.PublishItems);
  set(21, 0x02, flags.ShowPivotChartFilter);
}

void TWorkbookGlobals::SetRecalcId(int64_t build) {
  TRecordBytes body(8, 0);
  SetWordChecked(body, 0, static_cast<uint16_t>(kRecalcId));
  // The id word sits at 0, bytes 2..3 stay zero, and only the low 32 bits of the build go to bytes
  // 4..7; build 0x100000005 is written as 05 00 00 00.
  for (int b = 0; b < 4; ++b) body[4 + b] = static_cast<uint8_t>(static_cast<uint64_t>(build) >> (8 * b));
  SetKeptRecord(std::make_unique<TxBaseRecord>(kRecalcId, std::move(body)));
}

void TWorkbookGlobals::SetHasMacros(bool flag) {
  // The presence of OBPROJ is what HasMacros reports, so an empty-bodied record suffices.
  if (!flag) FObProj.reset();
  else if (!FObProj) FObProj = std::make_unique<TxBaseRecord>(kObProj, TRecordBytes{});
}

}  // namespace tabulor
