/*
 * Reads BIFF8 records from the stream and builds model records from their bodies, while
 * DoLoadNumberCell is a fast path that turns NUMBER and RK records straight into cells. After each
 * record the loader advances and applies follow rules to the next header, folding CONTINUE pieces,
 * formula followers and HLINK tooltips into the record just read. A FILEPASS record sets up
 * decryption for everything after it. Ids in IsDropped yield null; other ids the switch does not
 * know are kept as raw bytes.
 */
#include "XlsAdapter/biff8/XlsRecordLoader.h"

#include "Core/Messages.h"
#include "XlsAdapter/biff8/XlsThemePackage.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/BorderFillTables.h"
#include "XlsAdapter/model/BoundSheets.h"
#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/CellStore.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/KeptRecords.h"
#include "XlsAdapter/model/MergedCells.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/Palette.h"
#include "XlsAdapter/model/SST.h"
#include "XlsAdapter/model/Sections.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/model/XFCrc.h"
#include "XlsAdapter/model/XFExt.h"
#include "XlsAdapter/model/XFRecords.h"

namespace tabulor {

namespace {

using namespace biff_id;

// Records the reading path has no use for and the model does not keep.
bool IsDropped(std::uint16_t id) {
    switch (id) {
        case 0x0059: case 0x005A: case 0x00D7: case 0x00ED: case 0x00EF: case 0x00FF:
        case 0x01C2: case 0x020B: case 0x1060: case 0x1068:
            return true;
        default:
            return false;
    }
}

// Cell records: their body starts with row, column and XF number.
bool IsCellRecord(std::uint16_t id) {
    switch (id) {
        case kFormula: case kRString: case kLabelSst: case kBlank: case kNumber: case kLabel:
        case kBoolErr: case kRk: case kFormula406:
            return true;
        default:
            return false;
    }
}

// Little-endian 16-bit word with no bounds check; DoLoadNumberCell tests the declared size first.
std::uint16_t WordAt(const TRecordBytes& body, std::size_t at) {
    return static_cast<std::uint16_t>(body[at] | (body[at + 1] << 8));
}

// Records whose arrival right after another one ApplyFollowRules checks or attaches.
bool FollowRuleApplies(std::uint16_t id) {
    switch (id) {
        case kArray: case kArray2: case kTable: case kHLinkTooltip: case kString:
            return true;
        default:
            // Any CONTINUE-type id counts as a follower too.
            return TXlsRecordLoader::IsContinueId(id);
    }
}

}  // namespace

// fills and borders may be null here; an XF record then raises InternalError instead of being
// built.
TXlsRecordLoader::TXlsRecordLoader(TOle2File& ole, TEncryptionData& encryption, TSST* sst, TBiff8XFMap* xfMap,
                                   TPatternList* fills, TBorderList* borders)
    : TBaseRecordLoader(sst, xfMap), records_(ole, encryption), fills_(fills), borders_(borders) {}

// Reads the package into `theme` and always returns true.
bool TXlsRecordLoader::ReadThemePackage(TStream& package, TTheme& theme) const {
    ReadXlsThemePackage(package, theme);
    return true;
}

// The six ids treated as pieces of the record before them; both loaders use this one set.
bool TXlsRecordLoader::IsContinueId(std::uint16_t id) {
    return id == 0x003C || id == 0x043C || id == 0x0812 || id == 0x0875 || id == 0x087F || id == 0x089F;
}

void TXlsRecordLoader::ReadHeader() {
    records_.ReadHeader();
    RecordHeader = {records_.Header().Id, records_.Header().Size, records_.Header().Offset};
}

void TXlsRecordLoader::Next() {
    records_.Advance();
    RecordHeader = {records_.Header().Id, records_.Header().Size, records_.Header().Offset};
}

std::unique_ptr<TBaseRecord> TXlsRecordLoader::DoLoadRecord(TRCX* rcx, bool inGlobals) {
    const std::uint16_t id = records_.Header().Id;
    TRecordBytes body = records_.ReadBody();
    // The position is taken while body is still here. Next runs before ApplyFollowRules, which
    // inspects the following header, and `id` is passed on because the header has moved past it.
    const TRCX position = RecordPosition(id, body, IsCellRecord(id));
    if (rcx) *rcx = position;
    std::unique_ptr<TBaseRecord> record = CreateRecord(id, std::move(body), inGlobals);
    Next();
    ApplyFollowRules(record, id, inGlobals);
    return record;
}

// Turns NUMBER and RK records into a cell without a record object, reading into the reused
// cellBody_ buffer. For other ids or short bodies it returns false before consuming anything, so
// the caller takes the record path instead.
bool TXlsRecordLoader::DoLoadNumberCell(TRCX& rcx, TCell& cell) {
    const std::uint16_t id = records_.Header().Id;
    const std::uint16_t size = records_.Header().Size;
    // NUMBER needs 14 bytes: row, column and XF (2 bytes each, 6 in all) plus an 8-byte double at
    // byte 6. RK needs 10: the same 6 plus a 4-byte value at byte 6.
    const bool isNumber = id == kNumber && size >= 14;
    if (!isNumber && !(id == kRk && size >= 10)) return false;  // the record path raises for short bodies
    cellBody_.resize(size);
    records_.ReadBodyInto(cellBody_);
    rcx = TRCX{};
    rcx.Row = WordAt(cellBody_, 0);
    rcx.Col = WordAt(cellBody_, 2);
    const std::uint16_t fileXF = WordAt(cellBody_, 4);
    // The file XF number becomes the model's cell XF through XFMap when one is set.
    rcx.XF = XFMap ? XFMap->GetCellXF(fileXF) : fileXF;
    const double number = isNumber ? GetDoubleChecked(cellBody_, 6) : 0;
    const auto rk = isNumber ? 0u : static_cast<std::uint32_t>(GetCardinalChecked(cellBody_, 6));
    Next();
    if (FollowRuleApplies(records_.Header().Id)) {
        // What may follow a record is checked against the record itself, as for every other one.
        std::unique_ptr<TBaseRecord> record;
        // This record exists only for the check; after ApplyFollowRules it is dropped, and the
        // cell built below carries the value.
        if (isNumber) record = std::make_unique<TNumberRecord>(number);
        else record = std::make_unique<TRKRecord>(rk);
        ApplyFollowRules(record, id, false);
    }
    cell = isNumber ? TCell::CreateNumber(rcx.Col, rcx.XF, number) : TCell::CreateRK(rcx.Col, rcx.XF, rk);
    return true;
}

std::unique_ptr<TBaseRecord> TXlsRecordLoader::CreateRecord(std::uint16_t id, TRecordBytes body, bool inGlobals) {
    // Dropped ids return null before the switch, so the default case never keeps them as raw
    // bytes.
    if (IsDropped(id)) return nullptr;
    switch (id) {
        case kFilePass:
            // Everything after it is encrypted; the record itself has no place in the model.
            records_.SetUpDecryption(std::move(body));
            return nullptr;
        case kFormula: return TFormulaRecord::CreateFormulaRecord(body);
        case kFormula406: return TFormulaRecord::CreateFormulaRecord406(body);
        case kEof: return std::make_unique<TEOFRecord>(id, std::move(body));
        case kArray:
        case kArray2: return std::make_unique<TArrayRecord>(id, std::move(body));
        case kDateMode: return T1904Record::Create(body);
        case TNameRecord::kId: return std::make_unique<TNameRecord>(id, std::move(body));
        // Code page 0, as the BIFF5/7 loader also passes once it reads BIFF8 strings.
        case kFont: return TFontRecord::Read(id, 0, std::move(body));
        case kContinue: return std::make_unique<TContinueRecord>(id, std::move(body));
        case kWindow1: return std::make_unique<TWindow1Record>(id, std::move(body));
        case kCodePage: return std::make_unique<TCodePageRecord>(id, std::move(body));
        case TFileSharingRecord::kId: return std::make_unique<TFileSharingRecord>(id, std::move(body));
        case TWriteAccessRecord::kId: return std::make_unique<TWriteAccessRecord>(id, std::move(body));
        case kBoundSheet: return std::make_unique<TBoundSheetRecord>(id, std::move(body));
        case TWriteProtRecord::kId: return std::make_unique<TWriteProtRecord>(id, std::move(body));
        case kPalette: return std::make_unique<TPaletteRecord>(id, std::move(body));
        case kScl: return std::make_unique<TSCLRecord>(id, std::move(body));
        case kSetup: return std::make_unique<TSetupRecord>(id, std::move(body));
        case kMulRk: return TMulRKRecord::Create(XFMap, std::move(body));
        case kMulBlank: return TMulBlankRecord::Create(XFMap, std::move(body));
        case kRString: return std::make_unique<TRStringRecord>(std::move(body));
        case kXF: {
            // The XF builder needs both tables, and the constructor may have been given null for
            // either.
            if (!fills_ || !borders_) RaiseAdapterError(XlsErr::InternalError);
            auto xf = TXFRecord::Create(id, XFMap, *fills_, *borders_, body);
            // Each XF's raw body extends the running checksum and count; body is still whole
            // because it was not moved.
            auto crc = static_cast<std::uint32_t>(XFCrc);
            UpdateXFCrc(body, crc);
            XFCrc = static_cast<std::int32_t>(crc);
            ++XFCount;
            return xf;
        }
        case TInterfaceHdrRecord::kId: return std::make_unique<TInterfaceHdrRecord>(id, std::move(body));
        case TInterfaceEndRecord::kId: return std::make_unique<TInterfaceEndRecord>(id, std::move(body));
        case kMergedCells: return std::make_unique<TCellMergingRecord>(id, std::move(body));
        case kSst: return std::make_unique<TSSTRecord>(id, std::move(body));
        case kLabelSst: return TLabelSSTRecord::Create(body);
        case kDimensions: return std::make_unique<TDimensionsRecord>(id, std::move(body));
        case kBlank: return std::make_unique<TBlankRecord>();
        case kNumber: return TNumberRecord::Create(body);
        case kLabel: return std::make_unique<TLabelRecord>(std::move(body));
        case kBoolErr: return TBoolErrRecord::Create(body);
        case kString: return std::make_unique<TStringRecord>(id, std::move(body));
        case kRow: return TRowRecord::Create(body, XFMap);
        case kTable: return std::make_unique<TTableRecord>(id, std::move(body));
        case kWindow2: return TWindow2Record::Read(id, std::move(body));
        case kRk: return TRKRecord::Create(body);
        case kStyle: return TStyleRecord::Read(0, XFMap, std::move(body));
        case kFormat: return std::make_unique<TFormatRecord>(body);
        case kShrFmla: return std::make_unique<TBiff8ShrFmlaRecord>(id, std::move(body));
        case kBof: return std::make_unique<TBOFRecord>(id, std::move(body));
        case kXFCrc: return TXFCRCRecord::Read(std::move(body));
        case kXFExt: return TXFExtRecord::Create(id, std::move(body));
        case kStyleEx: return TStyleExRecord::Read(id, std::move(body));
        default:
            // Records the reading API never consults are kept as their bytes.
            return std::make_unique<TxBaseRecord>(id, std::move(body));
    }
}

void TXlsRecordLoader::ReadContinues(TBaseRecord* record) {
    TBaseRecord* last = record;
    while (IsContinueId(records_.Header().Id)) {
        const std::uint16_t id = records_.Header().Id;
        TRecordBytes body = records_.ReadBody(true);
        Next();
        // With a null record the pieces are still read and stepped over, which keeps the stream on
        // record boundaries.
        if (!last) continue;
        auto piece = std::make_unique<TContinueRecord>(id, std::move(body));
        // Each piece is attached to the record; TxBaseRecord keeps them in order.
        last->AddContinue(std::move(piece));
    }
}

void TXlsRecordLoader::ApplyFollowRules(std::unique_ptr<TBaseRecord>& record, std::uint16_t id, bool inGlobals) {
    // The header here is the one after `record`. CONTINUE pieces come first; if the formula
    // followers handled the next record, nothing else applies.
    if (IsContinueId(records_.Header().Id)) ReadContinues(record.get());
    if (ApplyFormulaFollowers(record, records_.Header().Id, inGlobals)) return;
    // A tooltip may only follow a HLINK record; a null record or any other record is blamed and
    // raised as ExcelInvalid.
    if (records_.Header().Id == kHLinkTooltip) {
        if (!record || record->GetId() != kHLink) {
            BlameCurrentRecord();
            RaiseAdapterError(XlsErr::ExcelInvalid);
        }
        // The tooltip rides with its hyperlink, as one more piece of it.
        const std::uint16_t tipId = records_.Header().Id;
        TRecordBytes tip = records_.ReadBody();
        Next();
        record->AddContinue(std::make_unique<TContinueRecord>(tipId, std::move(tip)));
        // The recursion lets CONTINUE pieces, formula followers or another tooltip after this one
        // attach too. Each pass consumes a record, so it ends at the first header none of the
        // rules take.
        ApplyFollowRules(record, id, inGlobals);
    }
}

// Steps over a record of an unread sheet. Unlike the BIFF5/7 loader, every id yields a record
// here, and ids other than BOF and EOF are kept as raw bytes.
std::unique_ptr<TBaseRecord> TXlsRecordLoader::DoLoadUnparsedRecord() {
    const std::uint16_t id = records_.Header().Id;
    TRecordBytes body = records_.ReadBody();
    std::unique_ptr<TBaseRecord> record;
    if (id == kEof) record = std::make_unique<TEOFRecord>(id, std::move(body));
    else if (id == kBof) record = std::make_unique<TBOFRecord>(id, std::move(body));
    else record = std::make_unique<TxBaseRecord>(id, std::move(body));
    Next();
    return record;
}

}  // namespace tabulor
