/*
 * Reads one sheet's records from a BIFF8 stream and holds them by kind. LoadFromStream reads until
 * an EOF sets info.Eof. Number cells go straight to the cell store. Any other record first runs
 * its own LoadIntoSheet, and whatever it hands back is sorted by KeepRecord into column info,
 * sheet globals, window, page setup, custom views or the list of other records. While
 * info.CustomView is set, between USERSVIEWBEGIN and USERSVIEWEND, page setup, selection and page
 * break records go to that view. Missing records are made up after loading, and the getters fall
 * back to fixed values when a record is absent.
 */
#include "XlsAdapter/model/Sheet.h"

#include <algorithm>

#include "Core/Messages.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/model/XFRecords.h"

namespace tabulor {

namespace {
using namespace biff_id;
// Record ids the sheet itself sorts into place; those the loaders share are in BiffRecordIds.h.
enum : int32_t {
  kNote = 0x001C,
  kSelection = 0x001D,
  kLeftMargin = 0x0026,
  kRightMargin = 0x0027,
  kTopMargin = 0x0028,
  kBottomMargin = 0x0029,
  kPrintSize = 0x0033,
  kPane = 0x0041,
  kDefColWidth = 0x0055,
  kInternational = 0x0061,
  kGuts = 0x0080,
  kHCenter = 0x0083,
  kVCenter = 0x0084,
  kSync = 0x0097,
  kLpr = 0x0098,
  kStandardWidth = 0x0099,
  kUsersViewBegin = 0x01AA,
  kUsersViewEnd = 0x01AB,
  kHeaderFooter = 0x089C,
  // KeepRecord drops these calculation records.
  kCalcCount = 0x000C,
  kCalcMode = 0x000D,
  kRefMode = 0x000F,
  kDelta = 0x0010,
  kIteration = 0x0011,
  kSaveRecalc = 0x005F,
};

// COLINFO: no options past the columns, width and XF it keeps.
const TRecordBytes kDefaultColInfo(12, 0);
// These are the end offsets of COLINFO's six words. They go, with the twelve zero bytes above, to
// DefaultCutFields for a body that stops before its options word.
constexpr int kColInfoFieldEnds[] = {2, 4, 6, 8, 10, 12};

// Takes the record only when it is a TxBaseRecord. Otherwise it stays in record, and the last line
// of KeepRecord files it with the other records.
std::unique_ptr<TxBaseRecord> AsRaw(std::unique_ptr<TBaseRecord>& record) { return RecordAs<TxBaseRecord>(record); }

// True only when the first word is exactly 1; a body under two bytes reads as false.
bool BoolWord(const TxBaseRecord& r) { return r.Data.size() >= 2 && GetWordChecked(r.Data, 0) == 1; }
}  // namespace

// ---- TColumnInfoList ----

void TColumnInfoList::Add(const TColInfo& info) {
  // Add keeps FItems sorted by column, with no two ranges overlapping. A reversed range changes
  // nothing.
  if (info.LastCol < info.FirstCol) return;
  // The entries the new range touches: from the first that ends at or after its start to the
  // first that starts after its end. Files list their columns in order, so this is mostly the
  // end of the list and an append.
  auto first = std::lower_bound(FItems.begin(), FItems.end(), info.FirstCol,
                                [](const TColInfo& item, int32_t col) { return item.LastCol < col; });
  auto last = std::upper_bound(first, FItems.end(), info.LastCol,
                               [](int32_t col, const TColInfo& item) { return col < item.FirstCol; });
  // No entry overlaps the new range, and first already marks the place that keeps the order. For
  // example, adding 5-6 to [0-3, 8-9] gives first = last = [8-9], and the new range goes in before
  // it.
  if (first == last) {
    FItems.insert(first, info);
    return;
  }
  // What is left of the touched entries on either side keeps its place around the new range.
  TColInfo pieces[3];
  // There are at most three pieces: a left remainder, the new range and a right remainder. Both
  // remainders come from one entry when the range lies inside it, so [0-9] plus 3-4 gives [0-2,
  // 3-4, 5-9].
  int count = 0;
  // Take [0-3, 4-9, 10-12] and a new range 5-10: first is [4-9] and last is the end. The left
  // piece is 4-4, with the width and XF of [4-9], and the right piece is 11-12, taken from
  // [10-12].
  if (first->FirstCol < info.FirstCol) {
    pieces[count] = *first;
    pieces[count++].LastCol = info.FirstCol - 1;
  }
  pieces[count++] = info;
  const TColInfo& lastTouched = *(last - 1);
  if (lastTouched.LastCol > info.LastCol) {
    pieces[count] = lastTouched;
    pieces[count++].FirstCol = info.LastCol + 1;
  }
  // erase returns the position where the touched entries stood, so the pieces go back in sorted
  // order.
  const auto at = FItems.erase(first, last);
  FItems.insert(at, pieces, pieces + count);
}

// Only the last entry that starts at or before col can hold it. With [0-3, 8-9], col 5 lands on
// [0-3] and gives nullptr, because 5 > 3.
const TColInfo* TColumnInfoList::Find(int32_t col) const {
  auto it = std::upper_bound(FItems.begin(), FItems.end(), col,
                             [](int32_t c, const TColInfo& item) { return c < item.FirstCol; });
  if (it == FItems.begin()) return nullptr;
  --it;
  return col <= it->LastCol ? &*it : nullptr;
}

// Gives -1 when no column has info.
int32_t TColumnInfoList::LastCol() const { return FItems.empty() ? -1 : FItems.back().LastCol; }

// ---- TSheetGlobals ----

bool TSheetGlobals::IsDialog() const {
  // Only bit 0x10 of WSBOOL's first word counts. Without the record, or with a body under two
  // bytes, the sheet is not a dialog.
  return WsBool && WsBool->Data.size() >= 2 && (GetWordChecked(WsBool->Data, 0) & 0x10) != 0;
}

void TSheetGlobals::FixMissingRecords() {
  // Each record is made only when absent. GUTS gets eight zero bytes and DEFAULTROWHEIGHT a fixed
  // four-byte body, which SetDefaultRowHeight then writes into.
  if (!Guts) Guts = std::make_unique<TxBaseRecord>(kGuts, TRecordBytes(8));
  if (!DefaultRowHeight) DefaultRowHeight = std::make_unique<TxBaseRecord>(kDefaultRowHeight, TRecordBytes{0, 0, 0xFF, 0});
}

// ---- TSheet ----

TSheet::TSheet(IWorkbookContext* workbook)
    : FWorkbook(workbook), FCells(workbook ? &workbook->CellFonts() : nullptr) {}
TSheet::~TSheet() = default;

TWorkSheet::TWorkSheet(IWorkbookContext* workbook) : TSheet(workbook) { FColumnInfo.IsWorksheet = true; }
TMacroSheet::TMacroSheet(IWorkbookContext* workbook) : TSheet(workbook) { FColumnInfo.IsWorksheet = true; }

void TSheet::SetDimensions(std::unique_ptr<TDimensionsRecord> record) { FDimensions = std::move(record); }

// Runs when the loader's current record is a BOF. The do-while reads that BOF first, which raises
// depth to 1, then reads on, counting nested BOFs, up to the matching EOF. Every record read here
// is dropped, and a null record leaves depth unchanged.
void TSheet::SkipEmbeddedSubstream(TBaseRecordLoader& loader) {
  int32_t depth = 0;
  do {
    std::unique_ptr<TBaseRecord> record = loader.LoadUnparsedRecord();
    if (!record) continue;
    if (record->GetId() == TBOFRecord::kId) ++depth;
    else if (record->GetId() == TEOFRecord::kId) --depth;
  } while (depth > 0);
}

void TSheet::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  // info carries Eof and CustomView from one record to the next, and rcx goes to every record. A
  // single TCell, number, is reused for each number cell.
  TLoaderInfo info;
  TRCX rcx;
  TCell number;
  while (!info.Eof) {
    // The BOF test runs on the header before anything is loaded, so an embedded substream is
    // skipped whole and its EOF never ends this section.
    if (loader.RecordHeader.Id == TBOFRecord::kId) {
      SkipEmbeddedSubstream(loader);
      continue;
    }
    // Number cells are tried before general records; each is filled into number and added under
    // rcx.Row.
    if (loader.LoadNumberCell(rcx, number)) {
      FCells.AddCell(number, rcx.Row);
      continue;
    }
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(&rcx, false);
    if (!record) continue;
    // raw keeps the object to call on, because record's ownership passes into the call as self.
    TBaseRecord* raw = record.get();
    std::unique_ptr<TBaseRecord> rest = raw->LoadIntoSheet(std::move(record), *this, rcx, info, &loader);
    // A non-null return is the record that the target did not take, and KeepRecord files it.
    if (rest) KeepRecord(std::move(rest), info);
  }
  // FixMissingRecords runs first, so any BOF it makes is then replaced by the one that opened the
  // section.
  FixMissingRecords();
  SetBOF(std::move(bof));
}

void TSheet::KeepRecord(std::unique_ptr<TBaseRecord> record, TLoaderInfo& info) {
  // Merged-cell records are converted and added to FMergedCells instead of being kept as records.
  if (auto merged = RecordAs<TCellMergingRecord>(record)) {
    FMergedCells.Add(merged->ToMergedCells());
    return;
  }
  const int32_t id = record->GetId();
  TCustomView* view = info.CustomView;
  // While a custom view is open, page setup settings go to that view's PageSetup rather than the
  // sheet's.
  TPageSetup& pageSetup = view ? view->PageSetup : FPageSetup;
  std::unique_ptr<TxBaseRecord> raw;
  switch (id) {
    case kNote:
      FNotes.Add(std::move(record));
      return;
    case kDefaultRowHeight:
      if ((raw = AsRaw(record))) {
        // Its options say whether rows without a ROW record are hidden: a body that cannot say
        // is refused while it is the record being read, not when the rows are put in order.
        if (raw->Data.size() < 4) RaiseAdapterError(XlsErr::ErrorReadingRecord);
        FSheetGlobals.DefaultRowHeight = std::move(raw);
      }
      break;
    case kGuts:
      // A later GUTS replaces an earlier one; the same holds for WSBOOL and the code name.
      if ((raw = AsRaw(record))) FSheetGlobals.Guts = std::move(raw);
      break;
    case kWsBool:
      if ((raw = AsRaw(record))) FSheetGlobals.WsBool = std::move(raw);
      break;
    case kHorizontalPageBreaks:
    case kVerticalPageBreaks:
      (view ? view->Records : FSheetGlobals.Others).Add(std::move(record));
      return;
    // These always go to the sheet's own list, even inside a custom view.
    case kSync:
    case kLpr:
    case kPrintGridLines:
    case kPrintHeaders:
    case kGridSet:
      FSheetGlobals.Others.Add(std::move(record));
      return;
    case kColInfo:
      if ((raw = AsRaw(record))) {
        // The columns and their XF give a cell without a format of its own its format: a body
        // without them is refused. The options after them serve the display only.
        if (raw->Data.size() < 8) RaiseAdapterError(XlsErr::ErrorReadingRecord);
        // A body of 8 or 9 bytes is filled out from kDefaultColInfo, so the options word at offset
        // 8 can be read below.
        if (raw->Data.size() < 10) DefaultCutFields(kColInfo, raw->Data, kDefaultColInfo, kColInfoFieldEnds, 12);
        const TRecordBytes& d = raw->Data;
        TColInfo col;
        col.FirstCol = GetWordChecked(d, 0);
        col.LastCol = GetWordChecked(d, 2);
        col.Width = GetWordChecked(d, 4);
        col.XF = GetWordChecked(d, 6);
        col.Options = GetWordChecked(d, 8);
        // When the workbook has an XF map, the mapped cell XF is stored; otherwise the index is
        // kept as read.
        if (FWorkbook && FWorkbook->XFMap()) col.XF = FWorkbook->XFMap()->GetCellXF(col.XF);
        // A later COLINFO overrides the parts of earlier ranges that it overlaps.
        FColumnInfo.Add(col);
        return;
      }
      break;
    case kDefColWidth:
      // Column widths serve the display only: a record cut short leaves the width unset.
      if ((raw = AsRaw(record))) {
        if (raw->HoldsSetting(2)) FColumnInfo.DefColWidth = GetWordChecked(raw->Data, 0);
        return;
      }
      break;
    case kStandardWidth:
      if ((raw = AsRaw(record))) {
        if (raw->HoldsSetting(2)) FColumnInfo.StandardWidth = GetWordChecked(raw->Data, 0);
        return;
      }
      break;
    case kCodeName:
      if ((raw = AsRaw(record))) FCodeName = std::move(raw);
      break;
    case kUsersViewBegin:
      // Each USERSVIEWBEGIN opens a new view, and the records up to USERSVIEWEND reach it through
      // info.CustomView.
      FCustomViews.push_back(std::make_unique<TCustomView>());
      info.CustomView = FCustomViews.back().get();
      info.CustomView->Records.Add(std::move(record));
      return;
    case kUsersViewEnd:
      // An end record with no view open falls through to the other records.
      if (view) {
        view->Records.Add(std::move(record));
        info.CustomView = nullptr;
        return;
      }
      break;
    case kSelection:
      (view ? view->Records : FWindow.Selection).Add(std::move(record));
      return;
    case kPane:
      // PANE and PLV go to the sheet window even inside a view, and a later one replaces an
      // earlier one.
      FWindow.Pane = std::move(record);
      return;
    case kPlv:
      FWindow.Plv = std::move(record);
      return;
    case kHeader:
    case kFooter:
    case kHeaderFooter:
      pageSetup.HeaderFooter.Add(std::move(record));
      return;
    case kHCenter:
    case kVCenter:
      if ((raw = AsRaw(record))) {
        (id == kHCenter ? pageSetup.HCenter : pageSetup.VCenter) = BoolWord(*raw);
        return;
      }
      break;
    case kLeftMargin:
    case kRightMargin:
    case kTopMargin:
    case kBottomMargin:
      // Print settings serve printing only: a record cut short leaves the margin unset.
      if ((raw = AsRaw(record))) {
        if (!raw->HoldsSetting(8)) return;
        const double margin = GetDoubleChecked(raw->Data, 0);
        if (id == kLeftMargin) pageSetup.LeftMargin = margin;
        else if (id == kRightMargin) pageSetup.RightMargin = margin;
        else if (id == kTopMargin) pageSetup.TopMargin = margin;
        else pageSetup.BottomMargin = margin;
        return;
      }
      break;
    case kPrintSize:
      if ((raw = AsRaw(record))) {
        if (raw->HoldsSetting(2)) pageSetup.PrintSize = GetWordChecked(raw->Data, 0);
        return;
      }
      break;
    case kPls:
      pageSetup.Pls = std::move(record);
      return;
    case kCalcCount:
    case kCalcMode:
    case kRefMode:
    case kDelta:
    case kIteration:
    case kSaveRecalc:
      return;  // workbook calculation settings: nothing here recalculates
    case kInternational:
      SetMacroOption(1);
      return;
    default:
      break;
  }
  // record is null here when a case has moved it out. A case that broke without taking the record,
  // or a record that no case names, lands in FOtherRecords.
  if (record) FOtherRecords.Add(std::move(record));
}

void TSheet::FixMissingRecords() {
  // A missing BOF is made from the sheet type, and a missing EOF is an empty one. The globals,
  // page setup and window then fill in their own missing records.
  if (!FBOF) SetBOF(TBOFRecord::CreateForSheetType(SheetType()));
  if (!FEOF) SetEOF(std::make_unique<TEOFRecord>());
  FSheetGlobals.FixMissingRecords();
  FPageSetup.FixMissingRecords(false);
  FWindow.FixMissingRecords(SheetType());
}

void TSheet::NormalizeRowRecords() {
  // Each note's row is the first word of its body, for TxBaseRecord notes of at least two bytes.
  // The list is sorted ascending, and duplicates are kept.
  std::vector<int32_t> rowsWithNotes;
  for (const auto& note : FNotes) {
    const auto* raw = dynamic_cast<const TxBaseRecord*>(note.get());
    if (raw && raw->Data.size() >= 2) rowsWithNotes.push_back(GetWordChecked(raw->Data, 0));
  }
  std::sort(rowsWithNotes.begin(), rowsWithNotes.end());
  FCells.NormalizeRowRecords(GetDefaultRowHeight(), GetDefaultRowOptions(), rowsWithNotes);
}

void TSheet::TakeContentsFrom(TSheet& other) {
  // other's three globals records are moved out. Its column ranges go through Add, so they
  // override any overlapping ranges here.
  FSheetGlobals.DefaultRowHeight = std::move(other.FSheetGlobals.DefaultRowHeight);
  FSheetGlobals.Guts = std::move(other.FSheetGlobals.Guts);
  FSheetGlobals.WsBool = std::move(other.FSheetGlobals.WsBool);
  for (const TColInfo& col : other.FColumnInfo.Items()) FColumnInfo.Add(col);
  FCells.TakeRowsFrom(other.FCells);
  FWindow.TakeContentsFrom(other.FWindow);
  while (other.FWindow.Selection.Count() > 0) FWindow.Selection.Add(other.FWindow.Selection.Extract(0));
}

int32_t TSheet::GetRowFormat(int32_t row) const {
  // Gives -1 unless the row has a ROW record marked formatted. The XF is read directly, not
  // through GetXF.
  if (!FCells.HasRowRecord(row)) return -1;
  const TRowData* data = FCells.GetRow(row).RowRecord();
  return data->IsFormatted() ? data->XF : -1;
}

int32_t TSheet::GetColFormat(int32_t col) const {
  const TColInfo* info = FColumnInfo.Find(col);
  return info ? info->XF : -1;
}

int32_t TSheet::GetDefaultRowHeight() const {
  const auto& r = FSheetGlobals.DefaultRowHeight;
  // Without DEFAULTROWHEIGHT the height is 255 and the options 0. With the record, the height is
  // the word at offset 2 and the options the word at offset 0.
  return r ? r->GetWord(2) : 255;
}

int32_t TSheet::GetDefaultRowOptions() const {
  const auto& r = FSheetGlobals.DefaultRowHeight;
  return r ? r->GetWord(0) : 0;
}

void TSheet::SetDefaultRowHeight(int32_t twips) {
  // FixMissingRecords makes the record, and GUTS too if that is missing, so there is a body to
  // write into.
  if (!FSheetGlobals.DefaultRowHeight) FSheetGlobals.FixMissingRecords();
  FSheetGlobals.DefaultRowHeight->SetWord(2, twips);
}

void TSheet::SetProtectionOptions(const TProtectionOptions& options) {
  FSheetProtection.HasOptions = true;
  FSheetProtection.Options = options;
}

void TSheet::SetAutoFilter(const TExcelRange& range) {
  FAutoFilter.FilterColumns.clear();
  // Sorting the two columns lets C1 > C2 work, but the stored Range is still the one given.
  const int32_t first = std::min(range.C1, range.C2), last = std::max(range.C1, range.C2);
  const std::vector<TExcelRange> row = MergedBoundsAlongRow(FMergedCells, range.R1, first, last);
  for (int32_t col = first; col <= last;) {
    const TExcelRange& bounds = row[static_cast<size_t>(col - first)];
    // A column whose bounds start at itself opens a filter column over those bounds, and the loop
    // jumps past them. Columns whose bounds start further left are skipped. With bounds 3-4 at
    // column 3, the filter column is 3-4 and the loop goes on at 5. std::max keeps the loop moving
    // forward.
    if (bounds.C1 == col) {
      FAutoFilter.FilterColumns.emplace_back(bounds.C1, bounds.C2);
      col = std::max(bounds.C2, col) + 1;
    } else {
      ++col;
    }
  }
  // If no column qualifies, there is no filter range.
  if (FAutoFilter.FilterColumns.empty()) FAutoFilter.Range.reset();
  else FAutoFilter.Range = range;
}

int32_t TSheet::GetZoom() const { return FWindow.Scl ? FWindow.Scl->GetZoom() : 100; }

bool TSheet::GetPrintLandscape() const {
  // Without a setup record, sheet type 1 prints landscape and every other type portrait. With a
  // setup record, that default is passed to it.
  const bool byDefault = SheetType() == 1;
  return FPageSetup.Setup ? FPageSetup.Setup->GetLandscape(byDefault) : byDefault;
}

// Gives false without WINDOW2, and SetSelected then does nothing.
bool TSheet::GetHideZeroValues() const { return FWindow.Window2 && FWindow.Window2->GetHideZeroValues(); }

bool TSheet::GetSelected() const { return FWindow.Window2 && FWindow.Window2->GetSelected(); }

void TSheet::SetSelected(bool flag) {
  if (FWindow.Window2) FWindow.Window2->SetSelected(flag);
}

std::u16string TSheet::GetCodeName() const {
  if (!FCodeName) return u"";
  std::int64_t size = 0;
  std::u16string text;
  // The string is read from offset 0, and the size it reports goes unused.
  ReadBiffString(true, FCodeName->Data, 0, size, text);
  return text;
}

void TSheet::SetCodeName(const std::u16string& name) {
  // An empty name removes the record.
  if (name.empty()) {
    FCodeName.reset();
    return;
  }
  // The count size is 2, and the body is sized from the string's total size.
  const TExcelString str = TExcelString::Create(2, name);
  TRecordBytes body(static_cast<size_t>(str.TotalSize()));
  str.CopyToBytes(body, 0);
  FCodeName = std::make_unique<TxBaseRecord>(kCodeName, std::move(body));
}

// ---- TVrzUnsupportedSheet ----

void TVrzUnsupportedSheet::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  // depth starts at 1 because the caller has already read bof. Every record up to the matching EOF
  // is kept in FOtherRecords, that EOF included, and none is set as FEOF.
  int32_t depth = 1;
  while (depth > 0) {
    std::unique_ptr<TBaseRecord> record = loader.LoadUnparsedRecord();
    if (!record) continue;
    const int32_t id = record->GetId();
    if (id == TBOFRecord::kId) ++depth;
    else if (id == TEOFRecord::kId) --depth;
    FOtherRecords.Add(std::move(record));
  }
  FixMissingRecords();
  SetBOF(std::move(bof));
}

}  // namespace tabulor
