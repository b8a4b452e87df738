/*
 * Reads BIFF5/7 records one at a time and turns each into the record object the BIFF8 model loads.
 * Records with a shared layout are kept as raw bytes, and 8-bit texts are rewritten as BIFF8
 * bodies through the Biff5Bodies helpers. Ids the switch does not know become null. DoLoadRecord
 * reads the body, notes its cell position, converts it and advances, then attaches CONTINUE pieces
 * and formula followers. codePage_ is state shared across all records: CODEPAGE sets it, a BIFF8
 * globals BOF sets it to 0 so later bodies pass through unchanged, and cell texts may override it
 * per XF through the font charset cache.
 */
#include "XlsAdapter/biff5/Xls95RecordLoader.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/BoundSheets.h"
#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/KeptRecords.h"
#include "XlsAdapter/model/MergedCells.h"
#include "XlsAdapter/model/Palette.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/Sections.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/model/XFCrc.h"
#include "XlsAdapter/model/XFExt.h"
#include "XlsAdapter/model/XFRecords.h"
#include "XlsAdapter/biff8/XlsRecordLoader.h"
#include "XlsAdapter/biff5/Biff5Bodies.h"

namespace tabulor {

namespace {

using namespace biff_id;

// Records whose layout BIFF5 shares with BIFF8; kept as their bytes where the model keeps them.
bool IsKeptAsInBiff8(std::uint16_t id) {
    // Ids listed here skip the conversion switch in CreateConverted and become TxBaseRecord with
    // their body unchanged.
    switch (id) {
        case 0x000C: case 0x000D: case 0x000E: case 0x000F: case 0x0010: case 0x0011: case 0x0012:
        case 0x0013: case 0x0019: case 0x001D: case 0x0026: case 0x0027: case 0x0028: case 0x0029:
        case 0x002A: case 0x002B: case 0x0040: case 0x0041: case 0x0055: case 0x005F: case 0x0060:
        case 0x0061: case 0x0063: case 0x0080: case 0x0081: case 0x0082: case 0x0083: case 0x0084:
        case 0x008C: case 0x008D: case 0x0099: case 0x00AB: case 0x00DA: case 0x00DD:
        case 0x01AF: case 0x01B7: case 0x01BC: case 0x0225: case 0x1001:
            return true;
        default:
            return false;
    }
}

bool IsCellRecord(std::uint16_t id) {
    switch (id) {
        case kFormula: case kRString: case kBlank: case kNumber: case kLabel: case kBoolErr: case kRk:
        case kFormula406:
            return true;
        default:
            return false;
    }
}

// Little-endian 16-bit word at `at`, with no bounds check, so callers test the body size first, as
// the BOF, BOUNDSHEET and FORMAT cases do. For the bytes E4 04 it gives 0x04E4, that is 1252.
std::uint16_t WordAt(const TRecordBytes& body, std::size_t at) {
    return static_cast<std::uint16_t>(body[at] | (body[at + 1] << 8));
}

}  // namespace

// fontCharsets_ keeps a reference to the same globals, so it sees the XFs and fonts they hold at
// the time a cell asks.
TXls95RecordLoader::TXls95RecordLoader(TOle2File& ole, TEncryptionData& encryption, TWorkbookGlobals& globals,
                                       std::optional<std::int32_t> givenCodePage)
    : TBaseRecordLoader(&globals.SST(), globals.XFMap()),
      records_(ole, encryption),
      globals_(globals),
      fontCharsets_(globals) {
    // A given code page sets codePageGiven_, after which neither CODEPAGE nor a BIFF8 globals BOF
    // changes codePage_.
    if (givenCodePage) {
        codePage_ = *givenCodePage;
        codePageGiven_ = true;
    }
}

void TXls95RecordLoader::ReadHeader() {
    records_.ReadHeader();
    RecordHeader = {records_.Header().Id, records_.Header().Size, records_.Header().Offset};
}

// Advances the stream and copies its new header into RecordHeader, so that the base class and the
// follow rules both see the record after the one just read.
void TXls95RecordLoader::Next() {
    records_.Advance();
    RecordHeader = {records_.Header().Id, records_.Header().Size, records_.Header().Offset};
}

std::int32_t TXls95RecordLoader::CellCodePage(const TRecordBytes& body) {
    // BIFF8 strings carry their own width; a charset cannot change how they read.
    if (codePage_ == 0 || body.size() < 6) return codePage_;
    // The XF number sits at byte 4, after row and column. For a font charset of 204,
    // CodePageOfCharset gives 1251 and the text is read in it; an unknown charset or an XF outside
    // the map gives 0, and the workbook code page is used.
    const std::int32_t fromCharset = CodePageOfCharset(fontCharsets_.GetCharset(WordAt(body, 4)));
    return fromCharset != 0 ? fromCharset : codePage_;
}

std::unique_ptr<TBaseRecord> TXls95RecordLoader::DoLoadRecord(TRCX* rcx, bool inGlobals) {
    const std::uint16_t id = records_.Header().Id;
    TRecordBytes body = records_.ReadBody();
    // The position is taken while the body is still here, before it moves into CreateRecord. Next
    // runs before ApplyFollowRules because the rules look at the header of the following record.
    const TRCX position = RecordPosition(id, body, IsCellRecord(id));
    if (rcx) *rcx = position;
    std::unique_ptr<TBaseRecord> record = CreateRecord(id, std::move(body), inGlobals);
    Next();
    ApplyFollowRules(record, inGlobals);
    return record;
}

// Conversion helpers throw ERangeError when a field lies past the body, and every such case
// becomes the same ErrorReadingRecord adapter error here.
std::unique_ptr<TBaseRecord> TXls95RecordLoader::CreateRecord(std::uint16_t id, TRecordBytes body, bool inGlobals) {
    try {
        return CreateConverted(id, std::move(body), inGlobals);
    } catch (const ERangeError&) {
        // A field the body does not hold: the record is cut short.
        RaiseAdapterError(XlsErr::ErrorReadingRecord);
    }
}

std::unique_ptr<TBaseRecord> TXls95RecordLoader::CreateConverted(std::uint16_t id, TRecordBytes body, bool) {
    if (IsKeptAsInBiff8(id)) return std::make_unique<TxBaseRecord>(id, std::move(body));
    switch (id) {
        case kFilePass:
            // Encrypted BIFF5/7 files use a method this reader does not implement.
            RaiseAdapterError(XlsErr::UnsupportedEncryption);
        case kCodePage:
            // The code page decides every text of the workbook: one the record cannot say is not
            // guessed, unless the caller gave it.
            if (!codePageGiven_ && body.size() < 2)
                RaiseRecordFault(XlsErr::ErrorReadingRecord,
                                 u"it holds " + IntToText(static_cast<std::int64_t>(body.size())) +
                                     u" of its 2 bytes, so the code page of the workbook's texts cannot be told");
            if (!codePageGiven_) {
                const std::int32_t cp = WordAt(body, 0);
                // No code page is numbered 0; such a record leaves the default.
                codePage_ = cp == 0 ? 1252 : cp;
            }
            // CODEPAGE only sets codePage_; no record reaches the model for it.
            return nullptr;
        case kBof: {
            if (body.size() < 4) RaiseAdapterError(XlsErr::ErrorReadingRecord);
            // A BOF whose first word is 0x0600 and whose second is kGlobals starts BIFF8 globals.
            // It sets codePage_ to 0, so every later text record is taken as already holding BIFF8
            // strings. Each BOF is then rebuilt in its BIFF8 form.
            if (!codePageGiven_ && WordAt(body, 0) == 0x0600 && WordAt(body, 2) == TBOFRecord::kGlobals)
                codePage_ = 0;
            return TBOFRecord::CreateBiff8From(body);
        }
        case kEof: return std::make_unique<TEOFRecord>(id, std::move(body));
        case kFormula: return TFormulaRecord::CreateFormulaRecord(body);
        case kFormula406: return TFormulaRecord::CreateFormulaRecord406(body);
        case kArray:
        case kArray2: return std::make_unique<TArrayRecord>(id, std::move(body));
        case kTable: return std::make_unique<TTableRecord>(id, std::move(body));
        case kShrFmla: return std::make_unique<TBiff8ShrFmlaRecord>(id, std::move(body));
        case kString: {
            // STRING holds a formula's text result. In the 8-bit case its 16-bit count at byte 0
            // is read, and the text is decoded and rebuilt as a BIFF8 string; with codePage_ 0 the
            // body is kept as it is.
            if (codePage_ == 0) return std::make_unique<TStringRecord>(id, std::move(body));
            return TStringRecord::CreateFromText(ReadBiff5Text(body, 0, true, codePage_));
        }
        case kDateMode: return T1904Record::Create(body);
        case kFont: {
            // A font's character set says how the cell texts of its XFs read (CellCodePage): a
            // body without it is refused. What follows it serves the display only.
            if (codePage_ != 0 && body.size() < 13) RaiseAdapterError(XlsErr::ErrorReadingRecord);
            // The font reader gets codePage_, where the BIFF8 loader passes 0.
            return TFontRecord::Read(id, codePage_, std::move(body));
        }
        case kContinue: return std::make_unique<TContinueRecord>(id, std::move(body));
        case TWriteAccessRecord::kId:
            // WRITEACCESS, HEADER and FOOTER are rewritten even when codePage_ is 0; the helpers
            // take 0 to mean a body that already holds BIFF8 strings.
            return std::make_unique<TWriteAccessRecord>(id, Biff8WriteAccessBody(body, codePage_));
        case TWriteProtRecord::kId: return std::make_unique<TWriteProtRecord>(id, std::move(body));
        case kWindow1: return std::make_unique<TWindow1Record>(id, std::move(body));
        case kHeader:
        case kFooter: return std::make_unique<TxBaseRecord>(id, Biff8HeaderFooterBody(body, codePage_));
        case kVerticalPageBreaks:
        case kHorizontalPageBreaks: return std::make_unique<TxBaseRecord>(id, Biff8PageBreaksBody(body));
        case kColInfo: return std::make_unique<TxBaseRecord>(id, Biff8ColInfoBody(body));
        case kBoundSheet: {
            if (codePage_ == 0) return std::make_unique<TBoundSheetRecord>(id, std::move(body));
            // The name's 8-bit count is at byte 6, so 7 bytes are the least that reach it. The
            // word at byte 4 and the 32-bit value at byte 0 are handed on as they are.
            if (body.size() < 7) RaiseAdapterError(XlsErr::ErrorReadingRecord);
            const std::u16string name = ReadBiff5Text(body, 6, false, codePage_);
            return TBoundSheetRecord::CreateFromName(WordAt(body, 4), name, GetCardinalChecked(body, 0));
        }
        case kPalette: return std::make_unique<TPaletteRecord>(id, std::move(body));
        case kScl: return std::make_unique<TSCLRecord>(id, std::move(body));
        case kSetup: return std::make_unique<TSetupRecord>(id, std::move(body));
        case kMulRk: return TMulRKRecord::Create(XFMap, std::move(body));
        case kMulBlank: return TMulBlankRecord::Create(XFMap, std::move(body));
        case kXF: {
            if (!XFMap) RaiseAdapterError(XlsErr::InternalError);
            // Both builders get body without a move, because UpdateXFCrc reads the same bytes
            // afterwards to extend the running XF checksum.
            std::unique_ptr<TXFRecord> xf =
                codePage_ == 0 ? TXFRecord::Create(id, XFMap, globals_.Fills(), globals_.Borders(), body)
                               : TXFRecord::CreateBiff5(id, codePage_, XFMap, globals_.Fills(), globals_.Borders(), body);
            auto crc = static_cast<std::uint32_t>(XFCrc);
            UpdateXFCrc(body, crc);
            // XFCrc and XFCount grow with each XF read, in either layout.
            XFCrc = static_cast<std::int32_t>(crc);
            ++XFCount;
            return xf;
        }
        case kMergedCells: return std::make_unique<TCellMergingRecord>(id, std::move(body));
        case kBlank: return std::make_unique<TBlankRecord>();
        case kNumber: return TNumberRecord::Create(body);
        case kBoolErr: return TBoolErrRecord::Create(body);
        case kRk: return TRKRecord::Create(body);
        case kRow: return TRowRecord::Create(body, XFMap);
        // CellCodePage reads the XF word before the helper rewrites the body. With codePage_ 0 it
        // returns 0, which the helpers take as a body already in BIFF8 layout.
        case kLabel: return std::make_unique<TLabelRecord>(Biff8LabelBody(body, CellCodePage(body)));
        case kRString: return std::make_unique<TRStringRecord>(Biff8RStringBody(body, CellCodePage(body)));
        // WINDOW2 is rebuilt only while texts are 8-bit; after a BIFF8 globals BOF its body passes
        // through unchanged.
        case kWindow2: return TWindow2Record::Read(id, codePage_ == 0 ? std::move(body) : Biff8Window2Body(std::move(body)));
        case kStyle: return TStyleRecord::Read(codePage_, XFMap, std::move(body));
        case kXFCrc: return TXFCRCRecord::Read(std::move(body));
        case kXFExt: return TXFExtRecord::Create(id, std::move(body));
        case kStyleEx: return TStyleExRecord::Read(id, std::move(body));
        case kFormat: {
            if (codePage_ == 0) return std::make_unique<TFormatRecord>(body);
            if (body.size() < 3) RaiseAdapterError(XlsErr::ErrorReadingRecord);
            // The format text starts at byte 2 with an 8-bit count, so 3 bytes are the least a
            // body may hold. The word at byte 0 is handed on as it is.
            return TFormatRecord::CreateFromString(ReadBiff5Text(body, 2, false, codePage_), WordAt(body, 0));
        }
        default:
            // Charts, drawings, names, notes and everything else the reading API never consults.
            return nullptr;
    }
}

void TXls95RecordLoader::ReadContinues(TBaseRecord* record) {
    TBaseRecord* last = record;
    while (TXlsRecordLoader::IsContinueId(records_.Header().Id)) {
        const std::uint16_t id = records_.Header().Id;
        TRecordBytes body = records_.ReadBody(true);
        Next();
        // Every following CONTINUE-type record is read and stepped over. When the record was
        // dropped (null), the pieces are discarded so the stream still stays on record boundaries;
        // otherwise each piece is attached in order.
        if (!last) continue;
        last->AddContinue(std::make_unique<TContinueRecord>(id, std::move(body)));
    }
}

void TXls95RecordLoader::ApplyFollowRules(std::unique_ptr<TBaseRecord>& record, bool inGlobals) {
    // Runs with the header of the record after `record` current: CONTINUE pieces are attached
    // first, then formula followers are handled. Unlike the BIFF8 loader, no tooltip rule applies
    // here.
    if (TXlsRecordLoader::IsContinueId(records_.Header().Id)) ReadContinues(record.get());
    ApplyFormulaFollowers(record, records_.Header().Id, inGlobals);
}

std::unique_ptr<TBaseRecord> TXls95RecordLoader::DoLoadUnparsedRecord() {
    const std::uint16_t id = records_.Header().Id;
    TRecordBytes body = records_.ReadBody();
    std::unique_ptr<TBaseRecord> record;
    if (id == kEof) {
        record = std::make_unique<TEOFRecord>(id, std::move(body));
    } else if (id == kBof) {
        // A BOF shorter than 4 bytes raises ErrorReadingRecord, as it does in CreateConverted.
        if (body.size() < 4) RaiseAdapterError(XlsErr::ErrorReadingRecord);
        record = TBOFRecord::CreateBiff8From(body);
    }
    Next();
    return record;
}

void TXls95RecordLoader::AfterLoad() { globals_.ExternSheets().AddAllAtTheirIndexes(externSheets_); }

}  // namespace tabulor
