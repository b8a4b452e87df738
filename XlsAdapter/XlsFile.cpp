/*
 * TXlsFile opens a workbook from a file or stream and answers read-only queries about it. When
 * detecting, it tries the binary OLE2 reader, then the OpenXML package reader, then Pocket Excel,
 * and each reader that rejects the bytes rewinds the stream so the next one starts at the same
 * place. Every successful load resets the per-workbook state and ends in FinishOpen, which
 * compiles the number formats and sets the 1-based active sheet; an activeSheet_ of 0 means
 * nothing is open. Queries validate their 1-based arguments, subtract one and call the 0-based
 * record model.
 */
#include "XlsAdapter/XlsFile.h"

#include <algorithm>

#include "Core/FileStream.h"
#include "Core/Messages.h"
#include "Core/NumFmtCache.h"
#include "Core/NumberFormat.h"
#include "Core/SheetLimits.h"
#include "Core/Utf.h"
#include "XlsAdapter/biff8/XlsWorkbookLoad.h"
#include "XlsAdapter/crypto/XlsEncryption.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxPackageLoader.h"

namespace tabulor {

namespace {

// The first 8 bytes of a "Book" stream: a BOF of a BIFF8 workbook globals section.
bool IsBiff8BookStream(TOle2File& ole) {
    // Fewer than 8 bytes cannot hold the BOF header, so such a stream is not treated as BIFF8.
    if (ole.GetStreamSize() < 8) return false;
    const std::int64_t pos = ole.GetPosition();
    std::uint8_t b[8];
    ole.Read(b, 8);
    // The header is only peeked at: the position is restored so the loader reads the stream from
    // where it was.
    ole.SetPosition(pos);
    // Little-endian word, for example bytes 09 08 give 0x0809; bytes 2 and 3, the record length,
    // are not checked.
    auto word = [&](int at) { return b[at] | (b[at + 1] << 8); };
    return word(0) == 0x0809 && word(4) == 0x0600 && word(6) == 0x0005;
}

}  // namespace

// ---- Opening ----

void TXlsFile::OpenFile(const std::string& fileName, std::int32_t format) {
    // fileName_ is set only after a successful open, so a failed open leaves no name behind.
    fileName_.clear();
    TFileStream stream(fileName);
    // The readers take this name for their messages. It is cleared on success and on failure
    // alike, and the catch rethrows the original exception.
    openingName_ = fileName;
    try {
        OpenStream(stream, format);
    } catch (...) {
        openingName_.clear();
        throw;
    }
    openingName_.clear();
    fileName_ = fileName;
}

void TXlsFile::OpenStream(TStream& stream, std::int32_t format) {
    fileName_.clear();
    // kText passes this range check but no case handles it, so it ends in UnsupportedFileFormat
    // below.
    if (format < 0 || format > kXlsxMacros) RaiseAdapterError(XlsErr::UnsupportedFileFormat);
    if (stream.Size() == 0) RaiseAdapterError(XlsErr::FileIsEmpty);
    if (stream.Position() >= stream.Size()) RaiseAdapterError(XlsErr::StreamAtEnd);
    bool opened = false;
    switch (format) {
        case kDetect:
            // The short-circuit stops at the first reader that accepts the bytes.
            opened = TryOpenXls(stream, true) || TryOpenXlsx(stream, true) || TryOpenPxl(stream);
            break;
        case kXls:
            opened = TryOpenXls(stream, false);
            break;
        case kXlsx:
        case kXlsxMacros:
            opened = TryOpenXlsx(stream, false);
            break;
        case kPocketExcel:
            opened = TryOpenPxl(stream);
            break;
        default:
            break;
    }
    if (!opened) RaiseAdapterError(XlsErr::UnsupportedFileFormat);
    // Every successful open clears the modified flag.
    modified_ = false;
}

bool TXlsFile::TryOpenXls(TStream& stream, bool detect) {
    const std::int64_t start = stream.Position();
    TOle2File ole(stream, detect);
    if (ole.NotOle2()) return false;
    bool biff8 = true;
    // "Workbook" is tried first; with neither stream the position is rewound and the next reader
    // may try.
    if (!ole.TrySelectStream(u"Workbook", true)) {
        if (!ole.TrySelectStream(u"Book", true)) {
            stream.SetPosition(start);
            return false;
        }
        // Excel 5 to 95 wrote "Book" streams of BIFF5/7 records.
        biff8 = IsBiff8BookStream(ole);
    }

    // State from any earlier workbook is dropped before loading, so a load that throws leaves
    // activeSheet_ at 0 and CheckOpen refuses queries.
    activeSheet_ = 0;
    decrypted_ = false;
    formatOfXF_.clear();
    MutableDocumentProperties().Clear();
    decrypted_ = LoadXlsWorkbook(ole, biff8, workbook_, &Protection());
    // FinishOpen runs after the load so the formats and active tab come from the new workbook.
    FinishOpen();
    fileFormat_ = kXls;
    return true;
}

bool TXlsFile::TryOpenXlsx(TStream& stream, bool detect) {
    const std::int64_t start = stream.Position();
    // The encryption data comes from Protection, so the reader decrypts with the password
    // configured there.
    TEncryptionData encryption = Protection().NewEncryptionData();
    TOpenXmlReader reader(stream, true, false, TOpenXmlReader::ErrorOnMissingPart, Utf8ToUtf16(openingName_),
                          &encryption, detect);
    if (reader.NotAPackage()) {
        stream.SetPosition(start);
        return false;
    }
    activeSheet_ = 0;
    decrypted_ = false;
    formatOfXF_.clear();
    workbook_.Clear();
    TXlsxPackageLoader loader(reader, &MutableDocumentProperties());
    // The password is handed on only when the package was actually decrypted.
    workbook_.LoadFromParts(loader, &Protection(), reader.Decrypted() ? &encryption.Password() : nullptr);
    const bool macros = loader.MacroEnabled();
    decrypted_ = reader.Decrypted();
    FinishOpen();
    fileFormat_ = macros ? kXlsxMacros : kXlsx;
    return true;
}

void TXlsFile::FinishOpen() {
    ResolveNumberFormats();
    // An active tab that names no loaded sheet falls back to the first one.
    std::int32_t tab = workbook_.Globals().GetActiveSheetIndex();
    // Example: an active tab of 3 in a workbook with 2 loaded sheets becomes 0, so activeSheet_
    // becomes 1.
    if (tab < 0 || tab >= workbook_.SheetCount()) tab = 0;
    activeSheet_ = tab + 1;
}

// ---- Checks ----

void TXlsFile::CheckOpen() const {
    // FinishOpen always sets activeSheet_ to at least 1, so 0 means no successful open yet.
    if (activeSheet_ < 1) RaiseCoreError(CoreErr::NoOpenFile);
}

void TXlsFile::CheckRowCol(std::int32_t row, std::int32_t col) const {
    // Rows are accepted from 1 to MaxRow() + 1 and columns from 1 to MaxColumn() + 1.
    if (row < 1 || row > MaxRow() + 1) RaiseCoreError(CoreErr::InvalidRowIndex, row);
    if (col < 1 || col > MaxColumn() + 1) RaiseCoreError(CoreErr::InvalidColumnIndex, col);
}

void TXlsFile::CheckParamRange(std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t paramKind) {
    // An empty range, for example 1 to 0 with no sheets, reports NoElementsInList rather than
    // ValueNotInRange.
    if (max < min) RaiseCoreError(CoreErr::NoElementsInList, GetAdapterParamName(paramKind), value);
    if (value < min || value > max) RaiseCoreError(CoreErr::ValueNotInRange, GetAdapterParamName(paramKind), value, min, max);
}

void TXlsFile::CheckSheetIndex(std::int32_t sheet) const {
    // This checks against the loaded sheets, which may differ from the bound-sheet count that
    // SheetCount returns.
    if (sheet < 1 || sheet > workbook_.SheetCount())
        RaiseAdapterError(XlsErr::InvalidSheetNumber, sheet, 1, workbook_.SheetCount());
}

const TSheet& TXlsFile::SheetAt(std::int32_t sheet) const {
    CheckOpen();
    CheckSheetIndex(sheet);
    return workbook_.Sheet(sheet - 1);
}

const TSheet* TXlsFile::Current() const {
    // Unlike SheetAt this never raises, so callers can fall back to a default when nothing is
    // open.
    if (activeSheet_ < 1 || activeSheet_ > workbook_.SheetCount()) return nullptr;
    return &workbook_.Sheet(activeSheet_ - 1);
}

// ---- Sheets ----

void TXlsFile::SetActiveSheet(std::int32_t index) {
    CheckOpen();
    // The index must lie within both the bound sheets and the loaded sheets.
    CheckParamRange(index, 1, SheetCount(), kParamActiveSheet);
    CheckSheetIndex(index);
    // The workbook stores the tab 0-based, while activeSheet_ keeps it 1-based.
    workbook_.SetActiveSheetIndex(index - 1);
    activeSheet_ = index;
}

std::int32_t TXlsFile::SheetCount() const {
    // Returns 0 before any load instead of raising.
    return workbook_.Loaded() ? const_cast<TWorkbook&>(workbook_).Globals().SheetCount() : 0;
}

std::int32_t TXlsFile::VisibleSheetCount() const {
    if (!workbook_.Loaded()) return 0;
    auto& records = const_cast<TWorkbook&>(workbook_).Globals().BoundSheets().Records;
    std::int32_t visible = 0;
    for (std::int32_t i = 0; i < records.Count(); ++i)
        if (records.GetSheetVisible(i) == 2) ++visible;
    return visible;
}

std::int32_t TXlsFile::GetSheetListCount() const { return workbook_.SheetCount(); }

std::u16string TXlsFile::GetSheetName(std::int32_t index) const {
    if (!workbook_.Loaded()) RaiseCoreError(CoreErr::NoOpenFile);
    CheckParamRange(index, 1, SheetCount(), kParamActiveSheet);
    return workbook_.Globals().GetSheetName(index - 1);
}

std::u16string TXlsFile::GetActiveSheetName() const {
    CheckOpen();
    // GetSheetName checks the index again against the bound-sheet count.
    return GetSheetName(activeSheet_);
}

std::int32_t TXlsFile::GetSheetIndex(const std::u16string& name, bool raise) const {
    if (!workbook_.Loaded()) RaiseCoreError(CoreErr::NoOpenFile);
    const std::int32_t index = workbook_.FindSheet(name);
    if (index < 0) {
        if (raise) RaiseCoreError(CoreErr::SheetDoesNotExist, name);
        return -1;
    }
    // FindSheet answers 0-based or negative; with raise false a missing name gives -1.
    return index + 1;
}

std::int32_t TXlsFile::GetSheetType(std::int32_t index) const { return SheetAt(index).SheetType(); }

std::int32_t TXlsFile::GetSheetZoom() const { return SheetAt(activeSheet_).GetZoom(); }
bool TXlsFile::GetPrintLandscape() const { return SheetAt(activeSheet_).GetPrintLandscape(); }

bool TXlsFile::GetOptionsDates1904() const { return workbook_.Globals().Dates1904(); }

bool TXlsFile::GetHideZeroValues() const {
    const TSheet* sheet = Current();
    // With no active sheet this gives false.
    return sheet && sheet->GetHideZeroValues();
}

std::int32_t TXlsFile::GetRowCount() const { return GetRowCountOfSheet(activeSheet_); }

std::int32_t TXlsFile::GetRowCountOfSheet(std::int32_t sheet) const { return SheetAt(sheet).Cells().Count(); }

std::int32_t TXlsFile::GetColCountOfSheet(std::int32_t sheet, bool withColumnFormats) const {
    const TSheet& s = SheetAt(sheet);
    std::int32_t count = s.Cells().ColCount();
    // LastCol is 0-based. Example: cells up to column 5 and a COLINFO ending at index 9 give 10.
    if (withColumnFormats) count = std::max(count, s.ColumnInfo().LastCol() + 1);
    return count;
}

std::int32_t TXlsFile::GetUsedRowCountOfSheet(std::int32_t sheet) const {
    return SheetAt(sheet).Cells().UsedRowCount();
}

std::int32_t TXlsFile::GetUsedColCountOfSheet(std::int32_t sheet) const {
    return SheetAt(sheet).Cells().UsedColCount();
}

// ---- Cells ----

void TXlsFile::GetCellValue(std::int32_t row, std::int32_t col, TCellValue& value, std::int32_t& xf) const {
    CheckOpen();
    CheckRowCol(row, col);
    SheetAt(activeSheet_).Cells().GetValue(row - 1, xf, value, -1, col - 1);
}

std::int32_t TXlsFile::GetCellFormat(std::int32_t row, std::int32_t col) const {
    CheckOpen();
    CheckRowCol(row, col);
    return SheetAt(activeSheet_).Cells().GetXF(row - 1, col - 1, -1);
}

std::int32_t TXlsFile::GetRowFormat(std::int32_t row) const {
    CheckOpen();
    CheckRowCol(row, 1);
    return SheetAt(activeSheet_).GetRowFormat(row - 1);
}

std::int32_t TXlsFile::GetColFormat(std::int32_t col) const {
    CheckOpen();
    CheckRowCol(1, col);
    return SheetAt(activeSheet_).GetColFormat(col - 1);
}

TVrzFormat TXlsFile::GetFormat(std::int32_t xf) const {
    TVrzFormat format = TVrzFormat::CreateStandard();
    workbook_.Globals().GetCellFormat(xf, format);
    return format;
}

TVrzFormat TXlsFile::GetStyleFormat(std::int32_t styleIndex) const {
    TVrzFormat format = TVrzFormat::CreateStandard();
    format.IsStyle = true;
    // styleIndex is 1-based; the globals take it 0-based.
    workbook_.Globals().GetStyleXFFormat(styleIndex - 1, format);
    return format;
}

void TXlsFile::ResolveNumberFormats() const {
    const TVevaRuzFormatSettings& settings = TVevaRuzFormatSettings::GetCurrent();
    TNumberFormatCache& cache = TNumberFormatCache::Shared();
    const TWorkbookGlobals& globals = workbook_.Globals();
    // This is const because NumberFormatOfXF calls it lazily; the fields it fills are mutable. The
    // list is rebuilt in cell-XF order so entry i is XF i's format.
    formatOfXF_.clear();
    formatOfXF_.reserve(static_cast<std::size_t>(globals.CellXFs().Count()));
    // Many XFs share a format text; the cache compiles each text once. The texts of the regional
    // built-in formats follow the settings too.
    for (std::int32_t i = 0; i < globals.CellXFs().Count(); ++i)
        formatOfXF_.push_back(cache.Get(globals.GetCellFormatString(i), settings));
    // General is compiled from the empty format text.
    general_ = cache.Get(u"", settings);
    resolvedStamp_ = settings.Stamp();
}

const TCompiledFormat& TXlsFile::NumberFormatOfXF(std::int32_t xf) const {
    // Other settings in force, or the process settings changed since: formats compiled with the
    // old ones would show the old separators and names.
    if (resolvedStamp_ != TVevaRuzFormatSettings::GetCurrent().Stamp()) ResolveNumberFormats();
    if (formatOfXF_.empty()) return *general_;
    // Example: xf -1 (no XF) or an xf past the list shows with XF 0's format.
    return *formatOfXF_[(xf < 0 || std::size_t(xf) >= formatOfXF_.size()) ? 0 : std::size_t(xf)];
}

std::u16string TXlsFile::GetFormatString(std::int32_t xf) const {
    // With no XFs the text is empty and GetCellFormatString is not asked.
    if (workbook_.Globals().CellXFs().Count() == 0) return {};
    return workbook_.Globals().GetCellFormatString(xf);
}

// The xf argument is ignored; the cell's own XF, as GetCellValue returns it, chooses the format.
TCellText TXlsFile::GetStringFromCell(std::int32_t row, std::int32_t col, std::int32_t) const {
    TCellValue value;
    std::int32_t xf = -1;
    GetCellValue(row, col, value, xf);
    return FormatCell(value, xf);
}

TCellText TXlsFile::FormatCell(const TCellValue& value, std::int32_t xf) const {
    TCellText result;
    bool showsTime = false, showsDate = false;
    // A formula shows its cached result: the engine takes care of that.
    TVrzNumberFormat::FormatValueCompiled(value, NumberFormatOfXF(xf), result.Colour, result.Text, showsTime,
                                          showsDate, this);
    // Callers that only care whether the text is a date or a time read this one flag.
    result.ShowsDateOrTime = showsTime || showsDate;
    return result;
}

void TXlsFile::RenderCell(const TCellValue& value, std::int32_t xf, TNumFmtOutput& out) const {
    TVrzNumberFormat::RenderValue(value, NumberFormatOfXF(xf), this, out);
}

TXlsCellRange TXlsFile::CellMergedBounds(std::int32_t row, std::int32_t col) const {
    CheckOpen();
    CheckRowCol(row, col);
    const TExcelRange r = SheetAt(activeSheet_).CellMergedBounds(row - 1, col - 1);
    // The 0-based range from the sheet is shifted to 1-based on every edge.
    return TXlsCellRange::Create(r.R1 + 1, r.C1 + 1, r.R2 + 1, r.C2 + 1);
}

std::vector<TXlsCellRange> TXlsFile::MergedRanges() const {
    CheckOpen();
    std::vector<TXlsCellRange> ranges;
    auto& merged = const_cast<TSheet&>(SheetAt(activeSheet_)).MergedCells();
    // Each merged-cells entry can hold several ranges; they are flattened into one list in stored
    // order.
    for (std::int32_t e = 0; e < merged.Count(); ++e) {
        const TMergedCells& entry = merged[static_cast<std::size_t>(e)];
        for (std::int32_t i = 0; i < entry.Count(); ++i) {
            const TExcelRange& r = entry.GetRange(i);
            ranges.push_back(TXlsCellRange::Create(r.R1 + 1, r.C1 + 1, r.R2 + 1, r.C2 + 1));
        }
    }
    return ranges;
}

void TXlsFile::ForEachCellOfRow(std::int32_t row,
                                const std::function<void(std::int32_t, const TCellValue&, std::int32_t)>& visit) const {
    // One value object is refilled for each cell, so visit must copy it if it keeps it past the
    // call.
    TCellValue value;
    ForEachStoredCellOfRow(row, [&](const TCell& cell, const TCellList& cells) {
        cell.GetValue(cells, value);
        // The column is handed on 1-based.
        visit(cell.GetCol() + 1, value, cell.GetXF());
    });
}

std::int32_t TXlsFile::GetRowOutlineLevel(std::int32_t row) const {
    CheckOpen();
    CheckRowCol(row, 1);
    return SheetAt(activeSheet_).GetRowOutlineLevel(row - 1);
}

bool TXlsFile::GetRowHidden(std::int32_t row) const {
    CheckOpen();
    CheckRowCol(row, 1);
    const TCellList& cells = SheetAt(activeSheet_).Cells();
    // HasRowRecord is tested first, so a row without a ROW record counts as not hidden and
    // RowRecord is never reached for it.
    return cells.HasRowRecord(row - 1) && cells.GetRow(row - 1).RowRecord()->IsHidden();
}

TUIColor TXlsFile::GetColorPalette(int index) const {
    // The public index runs from 1 to ColorPaletteCount; the globals take it 0-based.
    if (index < 1 || index > ColorPaletteCount)
        RaiseCoreError(CoreErr::ValueNotInRange, u"ColorPaletteIndex", index, 1, ColorPaletteCount);
    return workbook_.Globals().GetPaletteColor(index - 1);
}

}  // namespace tabulor
