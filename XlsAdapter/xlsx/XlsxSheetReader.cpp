#include "XlsAdapter/xlsx/XlsxSheetReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <tuple>

#include "Core/DateTimeParser.h"
#include "Core/ErrorInfo.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/SerialDates.h"
#include "Core/SheetLimits.h"
#include "Core/TextConvert.h"
#include "Core/TextHelpers.h"
#include "Core/XmlReaderErrors.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/MergedCells.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/SST.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/xlsx/FontDigitWidths.h"
#include "XlsAdapter/xlsx/XlsxStyleReaders.h"

namespace tabulor {

// Places are string views of literals: their length is known when compiled, not counted per cell.
using namespace std::string_view_literals;

namespace {

// Attribute names, made once: the lookups take strings.
const std::u16string kR = u"r", kS = u"s", kT = u"t", kRef = u"ref", kCa = u"ca", kBx = u"bx", kHt = u"ht";
const std::u16string kSpans = u"spans";
// Row attributes that make a ROW record of their own.
const std::u16string kRowFlags[] = {u"hidden", u"outlineLevel", u"customHeight", u"customFormat", u"collapsed",
                                     u"thickBot", u"thickTop", u"ph"};

constexpr std::int32_t kLastRow = 1048575;    // 0-based
constexpr std::int32_t kLastColumn = 16383;   // 0-based

// Round half to even, as the spreadsheet rounds sizes.
std::int64_t RoundEven(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

// The current tag is the element of that one-letter name in the part's main namespace.
bool IsLetter(const TOpenXmlReader& r, char16_t letter) {
    const std::u16string& local = r.LocalName();
    return local.size() == 1 && local[0] == letter && r.InMainNamespace();
}

bool IsRow(const TOpenXmlReader& r) {
    const std::u16string& local = r.LocalName();
    return local.size() == 3 && local[0] == u'r' && local[1] == u'o' && local[2] == u'w' && r.InMainNamespace();
}

// A style index: plain digits are read directly (every cell has one); anything else the general
// way, which raises the conversion error for text that is no integer.
std::int32_t StyleIndex(const std::u16string& text) {
    if (text.size() <= 9) {
        std::int32_t v = 0;
        bool digits = !text.empty();
        for (char16_t c : text) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            v = v * 10 + (c - u'0');
        }
        if (digits) return v;
    }
    return TextToInt(text);
}

// A missing or empty attribute is false; anything else must be a boolean.
bool ParseFlag(const std::u16string* text) { return text && !text->empty() && ParseXmlBoolean(*text) != 0; }

}  // namespace

// ---- Rich strings ----

namespace {

// A text made of many pieces is held to the same length as one value of the XML reader.
void AppendPiece(std::u16string& text, const std::u16string& piece) {
    if (piece.size() > TXmlReader::DefaultMaxValueLength - std::min(text.size(), TXmlReader::DefaultMaxValueLength))
        RaiseXmlError(kXmlInvalidFile);
    text += piece;
}

// Array ranges followed at once; more are read as plain values (a file of many overlapping
// array formulas must not make every cell search a long list).
constexpr std::size_t kMaxArrayRanges = 4096;

}  // namespace

void ReadXlsxRichString(TOpenXmlReader& reader, std::u16string& text, std::vector<TRTFRun>& runs) {
    text.clear();
    runs.clear();
    std::u16string piece;
    TXlsxElementLoop items(reader);
    while (items.Next()) {
        const TXlsxToken token = reader.Token();
        if (token == xt_t) {
            reader.ReadValueInto(piece);
            AppendPiece(text, piece);
        } else if (token == xt_r) {
            TRTFRun run{static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)), TVrzFont::Blank()};
            TXlsxElementLoop parts(reader);
            while (parts.Next()) {
                const TXlsxToken part = reader.Token();
                if (part == xt_t) {
                    reader.ReadValueInto(piece);
                    AppendPiece(text, piece);
                } else if (part == xt_rPr) {
                    run.Font = TVrzFont::Default();
                    ReadXlsxFont(reader, run.Font);
                } else {
                    reader.SkipElement();
                }
            }
            // A run without a font of its own adds text, not a run.
            if (run.Font.HasName()) runs.push_back(std::move(run));
        } else {
            reader.SkipElement();  // phonetic runs and properties
        }
    }
}

// ---- The loader ----

TXlsxSheetLoader::TXlsxSheetLoader(TOpenXmlReader& reader, TWorkbookGlobals& globals) : r_(reader), globals_(globals) {}

TRecordBytes TXlsxSheetLoader::RunBytes(const std::vector<TRTFRun>& runs) {
    TRecordBytes bytes;
    for (const TRTFRun& run : runs) {
        // The stored form counts positions and fonts in 16 bits; what does not fit has no place.
        if (run.FirstChar < 0 || run.FirstChar > 0xFFFF) continue;
        const std::int32_t font = globals_.Fonts().AddFont(run.Font);
        if (font < 0 || font > 0xFFFF) continue;
        bytes.push_back(static_cast<std::uint8_t>(run.FirstChar));
        bytes.push_back(static_cast<std::uint8_t>(run.FirstChar >> 8));
        bytes.push_back(static_cast<std::uint8_t>(font));
        bytes.push_back(static_cast<std::uint8_t>(font >> 8));
    }
    return bytes;
}

void TXlsxSheetLoader::LoadSharedStrings() {
    r_.OpenSharedStringsPart();
    if (!r_.HasPart()) return;
    TSST& sst = globals_.SST();
    std::u16string text;
    std::vector<TRTFRun> runs;
    r_.NextTag();
    while (r_.OnTag()) {
        if (r_.IsEndElement()) r_.RaiseStrayEndTag(u"outside every element");
        if (r_.Token() != xt_sst) {
            r_.SkipElement();
            continue;
        }
        TXlsxElementLoop items(r_);
        while (items.Next()) {
            if (r_.Token() == xt_si) {
                ReadXlsxRichString(r_, text, runs);
                sst.AddXlsxString(text, RunBytes(runs));
            } else {
                sst.AddFutureStorage(r_.ReadElementXml());
            }
        }
    }
    r_.ClosePart();
}

void TXlsxSheetLoader::LoadSheet(const std::u16string& relationshipId, TSheetList& sheets) {
    sheetName_ = globals_.SheetCount() > sheets.Count() ? globals_.GetSheetName(sheets.Count()) : std::u16string();
    std::u16string_view id(relationshipId);
    while (!id.empty() && id.front() <= u' ') id.remove_prefix(1);
    while (!id.empty() && id.back() <= u' ') id.remove_suffix(1);
    std::unique_ptr<TSheet> sheet;
    if (!id.empty()) {
        try {
            r_.OpenMainRelatedPartById(relationshipId);
        } catch (const EVevaRuzException& e) {
            // A relationship the workbook part lacks: the refusal names where the sheet names it.
            if (r_.MainPartHasRelationship(relationshipId)) throw;
            std::u16string message = e.Message();
            if (!message.empty() && message.back() == u'.') message.pop_back();
            throw EVevaRuzException(message + u" (part " + r_.MainPartName() + u", element <sheet>, attribute r:id)");
        }
        // Parts the sheet relates to (query tables, printer settings, drawings) are not read, so
        // one the package lacks does not fail it.
        sheet = ReadSheetPart();
        r_.ClosePart();
    }
    // A part that holds no element gives an empty worksheet, so sheets keep their places.
    if (!sheet) sheet = std::make_unique<TWorkSheet>(&globals_);
    sheet->FixMissingRecords();
    sheets.Add(std::move(sheet));
}

std::unique_ptr<TSheet> TXlsxSheetLoader::ReadSheetPart() {
    std::unique_ptr<TSheet> sheet;
    r_.NextTag();
    while (r_.OnTag()) {
        if (r_.IsEndElement()) r_.RaiseStrayEndTag(u"outside every element");
        if (sheet) {  // one sheet per part: a second root is not XML
            r_.SkipElement();
            continue;
        }
        switch (r_.Token()) {
            case xt_worksheet:
                sheet = std::make_unique<TWorkSheet>(&globals_);
                ReadSheetChildren(*sheet);
                break;
            case xt_chartsheet:
                sheet = std::make_unique<TChartSheet>(&globals_);
                sheet->FixMissingRecords();
                ReadSheetChildren(*sheet);
                break;
            case xt_dialogsheet:
                sheet = std::make_unique<TWorkSheet>(&globals_);
                sheet->SheetGlobals().WsBool = std::make_unique<TxBaseRecord>(biff_id::kWsBool, TRecordBytes{0x10, 0x00});
                sheet->ColumnInfo().DefColWidth = 0;
                ReadSheetChildren(*sheet);
                break;
            default:
                if (r_.LocalName() == u"macrosheet" && r_.NamespaceUri() == xlsxns::Excel2006Main) {
                    // A macro sheet of this form is not read; its XML stays with the sheet.
                    sheet = std::make_unique<TVrzUnsupportedSheet>(&globals_);
                    sheet->KeptXlsxElements().push_back(r_.ReadElementXml());
                } else {
                    sheet = std::make_unique<TMacroSheet>(&globals_);
                    ReadSheetChildren(*sheet);
                }
        }
    }
    return sheet;
}

void TXlsxSheetLoader::ReadSheetChildren(TSheet& sheet) {
    sheet.PageSetup().FromXlsx = true;
    if (!sheet.PageSetup().Setup) sheet.PageSetup().Setup = TSetupRecord::CreateDefault();
    sheet.PageSetup().Setup->ResetForXlsx();
    TXlsxElementLoop children(r_);
    while (children.Next()) {
        switch (r_.Token()) {
            case xt_sheetData: ReadSheetData(sheet); break;
            case xt_mergeCells: ReadMergeCells(sheet); break;
            case xt_sheetViews: ReadSheetViews(sheet); break;
            case xt_sheetFormatPr: ReadSheetFormatPr(sheet); break;
            case xt_cols: ReadCols(sheet); break;
            case xt_pageSetup: ReadPageSetup(sheet); break;
            case xt_pageMargins: ReadPageMargins(sheet); break;
            case xt_printOptions: ReadPrintOptions(sheet); break;
            case xt_sheetPr: ReadSheetPr(sheet); break;
            case xt_headerFooter: ReadHeaderFooter(sheet); break;
            case xt_rowBreaks: ReadBreaks(sheet.PageBreaks().Horizontal); break;
            case xt_colBreaks: ReadBreaks(sheet.PageBreaks().Vertical); break;
            case xt_autoFilter: ReadAutoFilter(sheet); break;
            case xt_hyperlinks: ReadHyperlinks(sheet); break;
            case xt_dataValidations: ReadDataValidations(sheet); break;
            case xt_protectedRanges: ReadProtectedRanges(sheet); break;
            case xt_sheetProtection: ReadSheetProtection(sheet); break;
            case xt_drawing: ReadDrawingId(sheet.DrawingIds().Drawing); break;
            case xt_legacyDrawing: ReadDrawingId(sheet.DrawingIds().LegacyDrawing); break;
            case xt_legacyDrawingHF: ReadDrawingId(sheet.DrawingIds().LegacyDrawingHF); break;
            // Conditional formats, scenarios, smart tags and the like serve editing or writing
            // back, none of which the reading API returns.
            case xt_cellWatches: case xt_conditionalFormatting: case xt_controls: case xt_customProperties:
            case xt_customSheetViews: case xt_dataConsolidate: case xt_dimension: case xt_ignoredErrors:
            case xt_oleObjects: case xt_phoneticPr: case xt_picture: case xt_scenarios: case xt_sheetCalcPr:
            case xt_smartTags: case xt_sortState: case xt_tableParts: case xt_webPublishItems:
                r_.SkipElement();
                break;
            // What no reader knows (extensions of later versions) stays with the sheet as it was.
            default: sheet.KeptXlsxElements().push_back(r_.ReadElementXml());
        }
    }
    if (autoFilterRange_) sheet.SetAutoFilter(*autoFilterRange_);
    autoFilterRange_.reset();
}

// ---- Errors ----

std::u16string TXlsxSheetLoader::CellName() const {
    std::u16string name;
    if (!sheetName_.empty()) name = sheetName_ + u"!";
    if (col_ >= 0 && col_ <= kLastColumn) name += TCellAddress::ColumnLetters(col_ + 1);
    if (row_ >= 0) name += IntToText(row_ + 1);
    return name;
}

// The part and, once the cells are reached, the row or the cell that a message concerns.
std::u16string TXlsxSheetLoader::Place() const {
    std::u16string place = u"part " + r_.CurrentPartName();
    if (row_ >= 0 && col_ < 0)
        place += u", row " + (sheetName_.empty() ? std::u16string() : sheetName_ + u"!") + IntToText(row_ + 1);
    else if (row_ >= 0)
        place += u", cell " + CellName();
    if (!attribute_.empty()) place += u", " + std::u16string(attribute_);
    return place;
}

template <class F>
auto TXlsxSheetLoader::ReadNeeded(std::u16string_view place, F&& parse) -> decltype(parse()) {
    attribute_ = place;
    auto value = parse();
    attribute_ = {};
    return value;
}

// Reader error 4 with the place it concerns: the file is damaged at that cell.
void TXlsxSheetLoader::RaiseCellError(const std::u16string& what) const { RaiseInvalidFile(Place() + u": " + what); }

// Some writers cache what no formula can hold (a shared or an inline string given by index or
// without its text): the spreadsheet shows such a cell empty, and so does this reader; one cell
// must not cost the whole workbook.
void TXlsxSheetLoader::ReportUnreadableResult(const std::u16string& what) const {
    if (!VevaRuzTrace::HasListener()) return;
    VevaRuzTrace::ReportError(std::make_unique<TRecoveryInvalidFormulaTokens>(InvalidFileText(Place() + u": " + what),
                                                                              CellName()));
}

// The shared-string index of the cell just read; one the table lacks, however large, is the cell
// error that names it and says how many strings the table holds.
std::int64_t TXlsxSheetLoader::SharedStringIndex() const {
    std::int64_t index = -1;
    if (!TryTextToInt64(value_, index)) index = -1;
    const TSST& table = globals_.SST();
    if (index < 0 || index >= table.IndexCount())
        RaiseCellError(u"no shared string " + value_ + u": the shared string table " + table.HeldStringsText());
    return index;
}

// The boolean the cell just read holds; a value that is none is refused naming the cell.
bool TXlsxSheetLoader::BooleanValue() const {
    try {
        return ParseXmlBoolean(value_) != 0;
    } catch (const EVevaRuzCoreException& e) {
        throw EVevaRuzCoreException(e.Message() + u" (" + Place() + u")", e.ErrorCode);
    }
}

// ---- sheetData ----

namespace {

// Digits with an optional '-' and '.' that make an integer up to 2^53 over a power of ten up
// to 10^22: both are exact doubles and one division rounds correctly, so the result is the
// one the general conversion gives, at a fraction of the cost (most stored numbers are such).
bool ParsePlainDecimal(const std::u16string& text, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const std::size_t n = text.size();
    std::size_t i = n > 0 && text[0] == u'-' ? 1 : 0;
    const bool negative = i == 1;
    std::uint64_t mantissa = 0;
    std::size_t significant = 0, fraction = 0;  // digits from the first non-zero one; after '.'
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            if (mantissa != 0 || c != u'0') ++significant;
            if (significant > 19) return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - u'0');
            if (point) ++fraction;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits || mantissa > (std::uint64_t{1} << 53) || fraction > 22) return false;
    const double v = static_cast<double>(mantissa) / kPowers[fraction];
    value = negative ? -v : v;
    return true;
}

}  // namespace

// Invariant notation: an optional sign, digits with one optional '.', an optional exponent.
// Short texts are converted without touching the heap; anything else goes the general way,
// which also raises the conversion error for text that is no number.
double TXlsxSheetLoader::ParseNumber(const std::u16string& text) const {
    double value;
    if (ParsePlainDecimal(text, value)) return value;
    char buffer[64];
    const std::size_t n = text.size();
    if (n > 0 && n < sizeof buffer) {
        std::size_t i = 0, o = 0;
        if (text[0] == u'-') buffer[o++] = '-', ++i;
        bool digits = false, point = false, ok = true;
        for (; i < n; ++i) {
            const char16_t c = text[i];
            if (c >= u'0' && c <= u'9') {
                digits = true;
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                break;
            }
            buffer[o++] = static_cast<char>(c);
        }
        if (i < n && (text[i] == u'E' || text[i] == u'e') && digits) {
            buffer[o++] = 'e';
            ++i;
            if (i < n && (text[i] == u'+' || text[i] == u'-')) buffer[o++] = static_cast<char>(text[i++]);
            bool expDigits = false;
            for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) buffer[o++] = static_cast<char>(text[i]), expDigits = true;
            ok = expDigits;
        }
        if (ok && digits && i == n) {
            double v = 0;
            const auto res = std::from_chars(buffer, buffer + o, v);
            if (res.ec == std::errc() && res.ptr == buffer + o) return v;
        }
    }
    return ParseFloatText(text, 0);
}

bool TXlsxSheetLoader::InArrayRange(std::int32_t row, std::int32_t col) {
    for (std::size_t i = 0; i < arrayRanges_.size();) {
        const TArrayRange& a = arrayRanges_[i];
        if (a.R2 < row && row_ >= 0) {
            // Rows come in order in practice: a range passed by is done with.
            arrayRanges_[i] = arrayRanges_.back();
            arrayRanges_.pop_back();
            continue;
        }
        if (a.R1 <= row && row <= a.R2 && a.C1 <= col && col <= a.C2) return true;
        ++i;
    }
    return false;
}

void TXlsxSheetLoader::ReadSheetData(TSheet& sheet) {
    row_ = -1;
    col_ = -1;
    attribute_ = {};
    mergeFormulas_ = false;
    arrayRanges_.clear();
    TXlsxElementLoop rows(r_);
    try {
        while (rows.Next()) {
            if (IsRow(r_)) ReadRow(sheet);
            else r_.SkipElement();
        }
    } catch (const EConvertError& e) {
        // A value that is no number, date or index: the message says where it stands.
        throw EConvertError(e.Message() + u" (" + Place() + u")");
    } catch (const EVevaRuzCoreException& e) {
        // A flag that is no boolean, a reference that is no cell: an attribute's refusal names it.
        if (attribute_.empty()) throw;
        throw EVevaRuzCoreException(e.Message() + u" (" + Place() + u")", e.ErrorCode);
    } catch (const EVevaRuzXlsAdapterException& e) {
        if (attribute_.empty()) throw;
        throw EVevaRuzXlsAdapterException(e.Message() + u" (" + Place() + u")", e.ErrorCode);
    }
    arrayRanges_.clear();
    arrayRanges_.shrink_to_fit();
}

// A row's or a column's outline level, 0 to 7. It decides only the outline nodes the window
// draws: one out of that range, or no integer, is no outline (0), noted, rather than the level
// its low three bits would make of it (-1 would be 7).
std::int32_t TXlsxSheetLoader::OutlineLevel() const {
    const std::int32_t level = r_.GetSettingAsInt(u"outlineLevel", 0);
    if (level >= 0 && level <= 7) return level;
    r_.NoteIgnoredSetting(u"outlineLevel");
    return 0;
}

void TXlsxSheetLoader::ReadRow(TSheet& sheet) {
    const std::u16string* r = r_.FindAttribute(kR);
    const std::int64_t next = static_cast<std::int64_t>(row_) + 2;
    // A fault in the row's own number names no earlier cell.
    row_ = -1;
    col_ = -1;
    const std::int64_t number = ReadNeeded(u"element <row>, attribute r"sv, [&] {
        const std::int64_t n = (r && !r->empty()) ? TextToInt64(*r) : next;
        if (n < 1 || n > kLastRow + 1) RaiseAdapterError(XlsErr::InvalidRow, n);
        return n;
    });
    row_ = static_cast<std::int32_t>(number - 1);
    col_ = -1;

    // A row element with attributes beyond its number carries a ROW record.
    bool ownRecord = false;
    const std::size_t plain = (r ? 1 : 0) + (r_.FindAttribute(kSpans) ? 1 : 0);
    if (r_.AttributeCount() > plain) {
        ownRecord = r_.FindAttribute(kS) || r_.FindAttribute(kHt);
        for (const std::u16string& name : kRowFlags) ownRecord = ownRecord || r_.FindAttribute(name);
    }
    if (ownRecord) {
        // The hidden flag hides the row's cells in the grid; the outline level only decides the
        // outline nodes the window draws, and the rest of the row's settings serve the layout.
        const std::int32_t level = OutlineLevel();
        const bool hidden =
            ReadNeeded(u"element <row>, attribute hidden"sv, [&] { return ParseFlag(r_.FindAttribute(u"hidden")); });
        const double ht = r_.GetSettingAsDouble(kHt, sheet.GetDefaultRowHeight() / 20.0);
        const std::int64_t twips = RoundEven(std::clamp(ht, 0.0, 8192.0) * 20);
        const std::unique_ptr<TRowRecord> record = TRowRecord::CreateFromXlsx(
            r_.GetSettingAsInt(kS, 0), r_.GetSettingAsBool(u"thickBot", false), r_.GetSettingAsBool(u"thickTop", false),
            r_.GetSettingAsBool(u"ph", false), level, hidden, r_.GetSettingAsBool(u"collapsed", false),
            r_.GetSettingAsBool(u"customHeight", false), static_cast<std::int32_t>(twips),
            r_.GetSettingAsBool(u"customFormat", false));
        sheet.Cells().AttachRowData(row_, record->Data);
    } else {
        sheet.Cells().AttachRowData(row_, TRowData::Standard(sheet.GetDefaultRowHeight()));
    }

    TXlsxElementLoop cells(r_);
    while (cells.Next()) {
        if (IsLetter(r_, u'c')) ReadCell(sheet);
        else r_.SkipElement();
    }
}

void TXlsxSheetLoader::ReadCell(TSheet& sheet) {
    // Column: the letters of r (the digits do not matter: the cell is in its row element's row),
    // else the column after the previous cell.
    const std::u16string* ref = r_.FindAttribute(kR);
    std::size_t firstNonBlank = 0;
    if (ref)
        while (firstNonBlank < ref->size() && (*ref)[firstNonBlank] <= u' ') ++firstNonBlank;
    if (ref && firstNonBlank < ref->size()) {
        // A refusal names the row: the column is what cannot be read.
        attribute_ = u"element <c>, attribute r"sv;
        col_ = -1;
        std::int64_t col = 0;
        std::size_t i = firstNonBlank;
        for (; i < ref->size(); ++i) {
            const char16_t c = AsciiUpperChar((*ref)[i]);
            if (c < u'A' || c > u'Z') break;
            if (col <= kLastColumn + 1) col = col * 26 + (c - u'A' + 1);
        }
        // Only the letters count: what follows them names no other place for the cell, which
        // is in its row element's row.
        if (i == firstNonBlank) RaiseCoreError(CoreErr::InvalidCell, *ref);
        if (col > kLastColumn + 1) RaiseAdapterError(XlsErr::InvalidColumn, *ref);
        col_ = static_cast<std::int32_t>(col - 1);
        attribute_ = {};
    } else {
        // The column after XFD does not exist: no wrap back to A.
        if (col_ >= kLastColumn) RaiseAdapterError(XlsErr::InvalidColumn, IntToText(static_cast<std::int64_t>(col_) + 2));
        ++col_;
    }
    const std::u16string* s = r_.FindAttribute(kS);
    const std::int32_t xf = (s && !s->empty()) ? ReadNeeded(u"element <c>, attribute s"sv, [&] { return StyleIndex(*s); }) : 0;
    const std::u16string* t = r_.FindAttribute(kT);
    using enum TCellKind;
    TCellKind kind = Number;
    if (t) {
        // A view compares the lengths first: t="n" on every cell costs no unit compares.
        const std::u16string_view type(*t);
        if (type == u"s"sv) kind = Shared;
        else if (type == u"str"sv) kind = Str;
        else if (type == u"inlineStr"sv) kind = Inline;
        else if (type == u"b"sv) kind = Boolean;
        else if (type == u"e"sv) kind = Error;
        else if (type == u"d"sv) kind = Date;
        // A type the format does not have would read the value as some other kind.
        else if (!type.empty() && type != u"n"sv) {
            attribute_ = u"element <c>, attribute t"sv;
            throw EConvertError(u"'" + *t + u"' is not a cell type (b, d, e, inlineStr, n, s or str)");
        }
    }
    TCellList& cells = sheet.Cells();
    if (r_.IsEmptyElement()) {
        r_.NextTag();
        cells.AddCellEx(TCell::CreateBlank(col_, xf), row_, mergeFormulas_);
        return;
    }

    value_.clear();
    bool hasValue = false, hasInline = false;
    hasFormula_ = false;
    std::int32_t formulaType = 0;
    std::u16string formulaRef;
    bool formulaCa = false, formulaBx = false;
    TXlsxElementLoop children(r_);
    while (children.Next()) {
        if (!r_.InMainNamespace()) {
            r_.SkipElement();
            continue;
        }
        const std::u16string& local = r_.LocalName();
        const char16_t first = local.empty() ? 0 : local[0];
        if (local.size() == 1 && first == u'v') {
            r_.ReadValueInto(value_);
            hasValue = true;
        } else if (local.size() == 1 && first == u'f') {
            hasFormula_ = true;
            // Only an array's or a data table's range is read. A type the format lacks is a
            // normal formula, noted: the other cells of the range it names carry their own
            // values in their own c elements, and show the same as under an array.
            formulaType = r_.GetSettingAsChoice(kT, {u"normal", u"array", u"dataTable", u"shared"}, 0);
            const std::u16string* fr = r_.FindAttribute(kRef);
            formulaRef = fr ? *fr : std::u16string();
            formulaCa = r_.GetSettingAsBool(kCa, false);
            formulaBx = r_.GetSettingAsBool(kBx, false);
            r_.ReadValueInto(formulaText_);
        } else if (local.size() == 2 && first == u'i' && local[1] == u's') {
            ReadXlsxRichString(r_, inlineText_, inlineRuns_);
            hasInline = true;
        } else {
            r_.SkipElement();
        }
    }

    if (hasFormula_) {
        const TSingleFormulaValue cached = CachedResult(kind, hasValue, hasInline, true, cells);
        if ((formulaType == 1 || formulaType == 2) && !formulaRef.empty()) {
            if (formulaRef.find(u'!') != std::u16string::npos) RaiseCellError(u"an array range names a sheet");
            const TXlsCellRange range =
                ReadNeeded(u"element <f>, attribute ref"sv, [&] { return TXlsCellRange::CreateFromText(formulaRef); });
            // The other cells of the range get formula cells only where they have c elements of
            // their own (below): a range as large as the sheet costs nothing up front.
            if ((range.ColCount() > 1 || range.RowCount() > 1) && arrayRanges_.size() < kMaxArrayRanges) {
                arrayRanges_.push_back(TArrayRange{range.Top - 1, range.Left - 1, range.Bottom - 1, range.Right - 1});
                mergeFormulas_ = true;
            }
        }
        auto record = TFormulaRecord::CreateFromXlsx(row_, col_, formulaBx, formulaCa ? 1 : 0, cached, formulaText_);
        cells.AddCellEx(TCell::Create(col_, xf, record.release()), row_, mergeFormulas_);
        return;
    }

    // A value cell inside an array formula's range: the formula's result at that place.
    if (!arrayRanges_.empty() && InArrayRange(row_, col_)) {
        const TSingleFormulaValue cached = CachedResult(kind, hasValue, hasInline, false, cells);
        auto record = TFormulaRecord::CreateFromXlsx(row_, col_, false, 0, cached, u"");
        cells.AddCellEx(TCell::Create(col_, xf, record.release()), row_, mergeFormulas_);
        return;
    }

    if (kind == Inline) {
        if (!hasInline) inlineText_.clear(), inlineRuns_.clear();
        TSSTEntry* entry = globals_.SST().AddRichString(inlineText_, RunBytes(inlineRuns_));
        cells.AddCellEx(TCell::Create(col_, xf, entry), row_, mergeFormulas_);
        return;
    }
    if (!hasValue || value_.empty()) {
        cells.AddCellEx(TCell::CreateBlank(col_, xf), row_, mergeFormulas_);
        return;
    }
    switch (kind) {
        case Boolean:
            cells.AddCellEx(TCell::Create(col_, xf, TBoolErrRecord::CreateBoolean(BooleanValue()).release()),
                            row_, mergeFormulas_);
            return;
        case Error: {
            const std::int32_t code = ParseErrorCodeText(value_, false);
            TCellRecord* record;
            if (GetErrorCodeText(code) == value_) record = TBoolErrRecord::CreateError(code).release();
            else record = new TxLabelRecord(value_);  // an error text the seven codes do not know
            cells.AddCellEx(TCell::Create(col_, xf, record), row_, mergeFormulas_);
            return;
        }
        case Shared: {
            const std::int64_t index = SharedStringIndex();
            cells.AddCellEx(TCell::Create(col_, xf, globals_.SST().GetEntryForCell(index)), row_, mergeFormulas_);
            return;
        }
        case Str:
            cells.AddCellEx(TCell::Create(col_, xf, new TxLabelRecord(value_)), row_, mergeFormulas_);
            return;
        case Date:
            cells.AddCellEx(
                TCell::CreateNumber(col_, xf, DateTimeToSerial(globals_.Dates1904(), ParseDateTimeInvariant(value_))), row_,
                mergeFormulas_);
            return;
        default:
            cells.AddCellEx(TCell::CreateNumber(col_, xf, ParseNumber(value_)), row_, mergeFormulas_);
    }
}

// A result that was never stored stays Empty: the cell shows nothing, as in the spreadsheet,
// and no 0 stands in for it. An empty v is a stored empty text only for a text result.
TSingleFormulaValue TXlsxSheetLoader::CachedResult(TCellKind kind, bool hasValue, bool hasInline, bool formulaCell,
                                                   const TCellList& cells) {
    using enum TCellKind;
    if (kind == Inline) {
        if (hasInline) return TSingleFormulaValue::CreateString(inlineText_);
        if (formulaCell && hasValue) ReportUnreadableResult(u"a formula result cannot be an inline string");
        return {};
    }
    if (!hasValue) return {};
    if (value_.empty()) return kind == Str ? TSingleFormulaValue::CreateString(value_) : TSingleFormulaValue();
    switch (kind) {
        case Boolean: return TSingleFormulaValue::CreateBoolean(BooleanValue());
        case Error: {
            const std::int32_t code = ParseErrorCodeText(value_, false);
            // An error text newer than the seven codes shows as that text.
            return GetErrorCodeText(code) == value_ ? TSingleFormulaValue::CreateError(code)
                                                    : TSingleFormulaValue::CreateString(value_);
        }
        case Str: return TSingleFormulaValue::CreateString(value_);
        case Shared: {
            if (formulaCell) {
                ReportUnreadableResult(u"a formula result cannot be a shared string");
                return {};
            }
            const std::int64_t index = SharedStringIndex();
            TSSTEntry* entry = globals_.SST().GetEntryForCell(index);
            TCellValue text;
            entry->GetValue(cells.Fonts(), text);
            entry->ReleaseRef();
            return TSingleFormulaValue::CreateString(text.Text.Value);
        }
        case Date:
            return TSingleFormulaValue::CreateNumber(DateTimeToSerial(globals_.Dates1904(), ParseDateTimeInvariant(value_)));
        default: return TSingleFormulaValue::CreateNumber(ParseNumber(value_));
    }
}

// ---- Sheet settings ----

void TXlsxSheetLoader::ReadMergeCells(TSheet& sheet) {
    std::unique_ptr<TMergedCells> entry;
    TXlsxElementLoop children(r_);
    while (children.Next()) {
        if (r_.Token() == xt_mergeCell) {
            // A range the reader cannot read would leave the cells it covers shown as if unmerged,
            // so it refuses the workbook where it stands instead of passing over it.
            const TXlsCellRange range = r_.GetAttributeAsRange(kRef, true);
            if (!range.IsNull()) {
                if (!entry) entry = std::make_unique<TMergedCells>();
                entry->AddRange(range.Top - 1, range.Left - 1, range.Right - 1, range.Bottom - 1);
                // A record holds as many ranges as the stored form allows.
                if (entry->Count() >= entry->RangeValuesList.RangesPerRecord) sheet.MergedCells().Add(std::move(entry));
            }
        }
        r_.SkipElement();
    }
    if (entry && entry->Count() > 0) sheet.MergedCells().Add(std::move(entry));
}

void TXlsxSheetLoader::ReadSheetViews(TSheet& sheet) {
    TXlsxElementLoop children(r_);
    while (children.Next()) {
        if (r_.Token() == xt_sheetView) ReadSheetView(sheet);
        else sheet.Window().KeptXml.push_back(r_.ReadElementXml());
    }
}

void TXlsxSheetLoader::ReadSheetView(TSheet& sheet) {
    TWindow& window = sheet.Window();
    auto w2 = TWindow2Record::CreateDefault(sheet.IsChart());
    const std::int32_t view = r_.GetSettingAsChoice(u"view", {u"normal", u"pageBreakPreview", u"pageLayout"}, 0);
    const bool flags[12] = {r_.GetSettingAsBool(u"showFormulas", false),
                            r_.GetSettingAsBool(u"showGridLines", true),
                            r_.GetSettingAsBool(u"showRowColHeaders", true),
                            false,
                            r_.GetSettingAsBool(u"showZeros", true),
                            r_.GetSettingAsBool(u"defaultGridColor", true),
                            r_.GetSettingAsBool(u"rightToLeft", false),
                            r_.GetSettingAsBool(u"showOutlineSymbols", true),
                            false,
                            r_.GetSettingAsBool(u"tabSelected", false),
                            false,
                            view == 1};
    std::int32_t options = 0;
    for (int bit = 0; bit < 12; ++bit)
        if (flags[bit]) options |= 1 << bit;
    w2->Options = options;
    w2->GridColorIndex = r_.GetSettingAsInt(u"colorId", 64);
    const TCellAddress topLeft = r_.GetSettingAsCellAddress(u"topLeftCell");
    if (!topLeft.IsNull()) {
        w2->TopRow = topLeft.Row - 1;
        w2->LeftCol = topLeft.Col - 1;
    }
    w2->NormalZoom = r_.GetSettingAsInt(u"zoomScaleNormal", 0);
    w2->PageBreakZoom = r_.GetSettingAsInt(u"zoomScalePageLayoutView", 0);
    if (r_.HasAttribute(u"zoomScale")) {
        const std::int32_t zoom = r_.GetSettingAsInt(u"zoomScale", 100);
        if (!window.Scl) window.Scl = TSCLRecord::CreateFromZoom(zoom);
        else window.Scl->SetZoom(zoom);
        window.ZoomToFit = r_.GetSettingAsBool(u"zoomToFit", false);
    }
    window.Plv = PageLayoutViewRecord(view == 2);
    window.Split.reset();
    window.PaneSelections.clear();
    TXlsxElementLoop children(r_);
    while (children.Next()) {
        const TXlsxToken child = r_.Token();
        if (child == xt_pane) ReadPane(*w2, window);
        else if (child == xt_selection) ReadSelection(window);
        else if (child == xt_pivotSelection) r_.SkipElement();  // serves pivot tables, which nothing here reads
        else window.KeptXml.push_back(r_.ReadElementXml());
    }
    window.Window2 = std::move(w2);
}

// PLV: the page layout view's zoom and switches, in the form the sheet keeps the record.
std::unique_ptr<TBaseRecord> TXlsxSheetLoader::PageLayoutViewRecord(bool pageLayout) const {
    TRecordBytes body(16);
    SetWordChecked(body, 0, biff_id::kPlv);
    // The zoom's high half is where the switches go.
    SetWordChecked(body, 12, r_.GetSettingAsInt64(u"zoomScaleSheetLayoutView", 0) & 0xFFFF);
    std::int32_t flags = 0;
    if (pageLayout) flags |= 1;
    if (r_.GetSettingAsBool(u"showRuler", true)) flags |= 2;
    if (!r_.GetSettingAsBool(u"showWhiteSpace", true)) flags |= 4;
    SetWordChecked(body, 14, flags);
    return std::make_unique<TxBaseRecord>(biff_id::kPlv, std::move(body));
}

void TXlsxSheetLoader::ReadSheetFormatPr(TSheet& sheet) {
    // The workbook's default font sets the default sizes: font 0 of the styles part.
    const TVrzFont font = globals_.Fonts().GetFont(0);
    double width;
    if (r_.HasAttribute(u"defaultColWidth")) {
        width = r_.GetSettingAsDouble(u"defaultColWidth", 0);
    } else {
        const double base = r_.GetSettingAsDouble(u"baseColWidth", 8);
        const double w = MaxDigitWidthPixels(font.Name, font.Size);
        const std::int64_t roundedBase = RoundEven(std::clamp(base, 0.0, 255.0));
        const std::int64_t roundedW = RoundEven(w);
        std::int64_t pad = (static_cast<std::int64_t>((w + 3) / 16) + 1) * 8 + (roundedBase % 8) * (4 - ((roundedW + 4) % 8));
        const std::int64_t m = static_cast<std::int64_t>((w - 1) / 4) * 2 + 10;
        // Steps of 8 towards the band [m - 7, m]; the distance bounds the steps.
        if (pad < m - 7) pad += ((m - 7 - pad + 7) / 8) * 8;
        if (pad > m) pad -= ((pad - m + 7) / 8) * 8;
        width = std::trunc((std::clamp(base, 0.0, 255.0) * w + pad) / w * 256) / 256;
    }
    sheet.ColumnInfo().DefColWidth = static_cast<std::int32_t>(std::clamp(width * 256, 0.0, 65535.0));
    const double height = r_.HasAttribute(u"defaultRowHeight") ? r_.GetSettingAsDouble(u"defaultRowHeight", 15)
                                                                 : DefaultRowHeightPoints(font.Name, font.Size);
    const std::int32_t twips = static_cast<std::int32_t>(std::clamp(height * 20, 0.0, 8192.0));
    const std::int32_t options = (r_.GetSettingAsBool(u"customHeight", false) ? 1 : 0) |
                                 (r_.GetSettingAsBool(u"zeroHeight", false) ? 2 : 0) |
                                 (r_.GetSettingAsBool(u"thickTop", false) ? 4 : 0) |
                                 (r_.GetSettingAsBool(u"thickBottom", false) ? 8 : 0);
    sheet.SheetGlobals().DefaultRowHeight = std::make_unique<TxBaseRecord>(
        biff_id::kDefaultRowHeight, TRecordBytes{static_cast<std::uint8_t>(options), 0, static_cast<std::uint8_t>(twips),
                                          static_cast<std::uint8_t>(twips >> 8)});
    r_.FinishElement();
}

void TXlsxSheetLoader::ReadCols(TSheet& sheet) {
    TXlsxElementLoop children(r_);
    while (children.Next()) {
        if (r_.Token() == xt_col) {
            const std::int64_t min = r_.GetSettingAsInt64(u"min", -1);
            const std::int64_t max = r_.GetSettingAsInt64(u"max", -1);
            if (min > 0 && max > 0) {
                TColInfo info;
                info.FirstCol = static_cast<std::int32_t>(std::min<std::int64_t>(min - 1, kLastColumn));
                info.LastCol = static_cast<std::int32_t>(std::min<std::int64_t>(max - 1, kLastColumn));
                const bool hasWidth = r_.HasAttribute(u"width");
                info.Width = static_cast<std::int32_t>(
                    RoundEven(std::clamp(r_.GetSettingAsDouble(u"width", 8.43), 0.0, 255.0) * 256));
                info.XF = r_.GetSettingAsInt(u"style", 0);
                info.Options = (r_.GetSettingAsBool(u"hidden", false) ? 1 : 0) |
                               (hasWidth && r_.GetSettingAsBool(u"customWidth", false) ? 2 : 0) |
                               (r_.GetSettingAsBool(u"bestFit", false) ? 4 : 0) |
                               (r_.GetSettingAsBool(u"phonetic", false) ? 8 : 0) |
                               (OutlineLevel() << 8) |
                               (r_.GetSettingAsBool(u"collapsed", false) ? 0x1000 : 0);
                if (info.FirstCol <= info.LastCol) sheet.ColumnInfo().Add(info);
            }
        }
        r_.SkipElement();
    }
}

void TXlsxSheetLoader::ReadPageSetup(TSheet& sheet) {
    TSetupRecord& setup = *sheet.PageSetup().Setup;
    const std::int32_t orientation = r_.GetSettingAsChoice(u"orientation", {u"default", u"portrait", u"landscape"}, -1);
    const std::int32_t cellComments = r_.GetSettingAsChoice(u"cellComments", {u"none", u"asDisplayed", u"atEnd"}, 0);
    const std::int32_t errors = r_.GetSettingAsChoice(u"errors", {u"displayed", u"blank", u"dash", u"NA"}, 0);
    std::int32_t options = 0;
    if (r_.GetSettingAsChoice(u"pageOrder", {u"downThenOver", u"overThenDown"}, 0) == 1) options |= 0x01;
    // Without an orientation the sheet prints as the spreadsheet's default, portrait.
    if (orientation != 2) options |= 0x02;
    if (!r_.GetSettingAsBool(u"usePrinterDefaults", true)) options |= 0x04;
    if (r_.GetSettingAsBool(u"blackAndWhite", false)) options |= 0x08;
    if (r_.GetSettingAsBool(u"draft", false)) options |= 0x10;
    if (cellComments != 0) options |= 0x20;
    if (orientation == 0) options |= 0x40;
    if (r_.GetSettingAsBool(u"useFirstPageNumber", false)) options |= 0x80;
    if (cellComments == 2) options |= 0x200;
    options |= errors << 10;
    auto word = [&](const char16_t* name, std::int64_t def) {
        return std::clamp<std::int64_t>(r_.GetSettingAsInt64(name, def), 0, 65535);
    };
    setup.SetWord(0, word(u"paperSize", 1));
    setup.SetWord(2, word(u"scale", 100));
    setup.SetWord(4, static_cast<std::uint16_t>(std::clamp<std::int64_t>(r_.GetSettingAsInt64(u"firstPageNumber", 1), -32768, 32767)));
    setup.SetWord(6, word(u"fitToWidth", 1));
    setup.SetWord(8, word(u"fitToHeight", 1));
    setup.SetWord(32, word(u"copies", 1));
    for (const auto& [name, at] : {std::pair<const char16_t*, int>{u"horizontalDpi", 12}, {u"verticalDpi", 14}}) {
        const std::int64_t dpi = r_.GetSettingAsInt64(name, 600);
        if (dpi >= 0 && dpi <= 2147483646) setup.SetWord(at, std::min<std::int64_t>(dpi, 65535));
    }
    setup.SetOptions(options);
    // The printer settings part is kept as the binary file keeps it, in a PLS record (a reserved
    // word, then the printer's own settings); nothing reads it, so a package that lacks it
    // only lacks the record.
    TRecordBytes printer;
    std::u16string contentType;
    if (r_.ReadRelatedPartBytesFromAttribute(u"id", 2, printer, contentType, TPartUse::KeptOnly))
        sheet.PageSetup().Pls = std::make_unique<TxBaseRecord>(biff_id::kPls, std::move(printer));
    r_.FinishElement();
}

void TXlsxSheetLoader::ReadPageMargins(TSheet& sheet) {
    TPageSetup& page = sheet.PageSetup();
    page.LeftMargin = r_.GetSettingAsDouble(u"left", 0);
    page.RightMargin = r_.GetSettingAsDouble(u"right", 0);
    page.TopMargin = r_.GetSettingAsDouble(u"top", 0);
    page.BottomMargin = r_.GetSettingAsDouble(u"bottom", 0);
    page.Setup->SetHeaderMargin(r_.GetSettingAsDouble(u"header", 0));
    page.Setup->SetFooterMargin(r_.GetSettingAsDouble(u"footer", 0));
    r_.FinishElement();
}

// Centering goes into the page setup; headings and grid lines become the PRINTHEADERS,
// PRINTGRIDLINES and GRIDSET records the binary file keeps among the sheet's records.
void TXlsxSheetLoader::ReadPrintOptions(TSheet& sheet) {
    sheet.PageSetup().HCenter = r_.GetSettingAsBool(u"horizontalCentered", false);
    sheet.PageSetup().VCenter = r_.GetSettingAsBool(u"verticalCentered", false);
    for (const auto& [id, name, defaultValue] : {std::tuple<std::int32_t, const char16_t*, bool>{biff_id::kPrintHeaders, u"headings", false},
                                                 {biff_id::kPrintGridLines, u"gridLines", false},
                                                 {biff_id::kGridSet, u"gridLinesSet", true}}) {
        const bool on = r_.GetSettingAsBool(name, defaultValue);
        sheet.SheetGlobals().Others.Add(std::make_unique<TxBaseRecord>(id, TRecordBytes{on ? std::uint8_t{1} : std::uint8_t{0}, 0}));
    }
    r_.FinishElement();
}

}  // namespace tabulor
