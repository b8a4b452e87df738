/*
 * Turns a Pocket Excel stream into the BIFF8 record objects that the shared loader works with.
 * Each record in the stream is a one-byte token followed by a body whose size depends on the token
 * and the file version. The loader works one record ahead: ReadHeader reads the next token and
 * sets RecordHeader to the matching BIFF id and body size, then DoLoadRecord reads that body,
 * builds the record and reads the following header. CheckHeader reads the first five bytes and
 * keeps them, so the first record takes its token and body from them instead of reading again.
 * Text, formula tokens and name data that follow a body are read by the record builders
 * themselves, and every XF index is shifted by xfBase_.
 */
#include "XlsAdapter/pxl/PxlRecordLoader.h"

#include <cmath>
#include <cstring>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/BoundSheets.h"
#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/RecordPlace.h"
#include "XlsAdapter/model/Sections.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/model/StreamBytes.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/model/XFRecords.h"
#include "platform/CodePages.h"

namespace tabulor {

namespace {

// Body sizes are given per version. Version 1 is file version 9, and version 2 is 0x010E or 0x010F
// (see SetVersion).
struct TPxlRecordKind {
    std::uint8_t PxlId;
    std::uint16_t BiffId;
    std::uint8_t SizeV1;
    std::uint8_t SizeV2;
};

enum : std::uint8_t {
    kPxlBlank = 1, kPxlNumber = 3, kPxlLabel = 4, kPxlBoolErr = 5, kPxlFormula = 6, kPxlString = 7,
    kPxlRow = 8, kPxlBof = 9, kPxlEof = 10, kPxlName = 24, kPxlSelection = 29, kPxlFormat = 30,
    kPxlDefaultRowHeight = 37, kPxlFilePass = 47, kPxlFont = 49, kPxlWindow1 = 61, kPxlWindow2 = 62,
    kPxlPane = 65, kPxlCodePage = 66, kPxlDefColWidth = 85, kPxlColInfo = 125, kPxlBoundSheet = 133,
    kPxlCountry = 140, kPxlXF = 224,
};

// Only NAME, WINDOW2 and COLINFO have bodies of a different size in version 2.
constexpr TPxlRecordKind kKinds[] = {
    {kPxlBlank, 0x0201, 5, 5},       {kPxlNumber, 0x0203, 13, 13},   {kPxlLabel, 0x0204, 7, 7},
    {kPxlBoolErr, 0x0205, 7, 7},     {kPxlFormula, 0x0006, 16, 16},  {kPxlString, 0x0207, 2, 2},
    {kPxlRow, 0x0208, 8, 8},         {kPxlBof, 0x0809, 4, 4},        {kPxlEof, 0x000A, 0, 0},
    {kPxlName, 0x0018, 5, 7},        {kPxlSelection, 0x001D, 9, 9},  {kPxlFormat, 0x041E, 1, 1},
    {kPxlDefaultRowHeight, 0x0225, 4, 4}, {kPxlFilePass, 0x002F, 14, 14}, {kPxlFont, 0x0031, 15, 15},
    {kPxlWindow1, 0x003D, 4, 4},     {kPxlWindow2, 0x023E, 3, 5},    {kPxlPane, 0x0041, 9, 9},
    {kPxlCodePage, 0x0042, 2, 2},    {kPxlDefColWidth, 0x0055, 6, 6}, {kPxlColInfo, 0x007D, 6, 9},
    {kPxlBoundSheet, 0x0085, 2, 2},  {kPxlCountry, 0x008C, 4, 4},    {kPxlXF, 0x00E0, 22, 22},
};

// The search is linear; an unknown token yields null, which ReadHeader turns into an
// InvalidPxlToken error.
const TPxlRecordKind* KindOf(std::uint8_t pxlId) {
    for (const TPxlRecordKind& kind : kKinds)
        if (kind.PxlId == pxlId) return &kind;
    return nullptr;
}

bool IsCell(std::uint8_t pxlId) {
    return pxlId == kPxlBlank || pxlId == kPxlNumber || pxlId == kPxlLabel || pxlId == kPxlBoolErr ||
           pxlId == kPxlFormula;
}

// Reads a little-endian word with no range check, so at must be no more than the body size minus
// two.
std::uint16_t Word(const TRecordBytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// Stores only the low 16 bits of v, low byte first.
void PutWord(TRecordBytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Pixels of a version 1 column width in the 1/256 character units of BIFF8, with the digit
// width of the default font (7 pixels) that the window shows.
std::uint16_t ColumnWidthOfPixels(std::uint32_t pixels) {
    // For example, 70 pixels gives 70 * 256 / 7 = 2560, and 100 pixels gives 3657.14 + 0.5,
    // floored to 3657. The small nudge makes a value that lands on .5 round up despite
    // floating-point error, and the result is capped at 65535.
    const double width = std::floor(pixels * 256.0 / 7.0 + 0.5 + 0.00001);
    return static_cast<std::uint16_t>(std::min(width, 65535.0));
}

}  // namespace

// position_ and size_ are taken once here. From then on ReadBytes alone advances position_, so
// nothing else may move the stream while records load.
TPxlRecordLoader::TPxlRecordLoader(TStream& stream, TWorkbookGlobals& globals, std::int32_t xfBase,
                                   std::u16string fileName)
    : TBaseRecordLoader(&globals.SST(), globals.XFMap()),
      stream_(stream),
      globals_(globals),
      position_(stream.Position()),
      size_(stream.Size()),
      xfBase_(xfBase),
      fileName_(std::move(fileName)) {}

TRecordBytes TPxlRecordLoader::ReadBytes(std::int64_t count) {
    // A count from the file is only believed once the bytes are there.
    if (count < 0 || count > size_ - position_) throw EReadError(u"Stream read error");
    TRecordBytes bytes(static_cast<std::size_t>(count));
    if (count > 0) ReadStreamBytesFully(stream_, bytes, 0, count);
    position_ += count;
    return bytes;
}

// Version 2 text is UTF-16 with two bytes per character, low byte first; otherwise each byte is
// decoded with code page 1252. For example, count 3 reads 6 bytes in version 2 and 3 in version 1.
// Before the first BOF sets the version, text is treated as version 1.
std::u16string TPxlRecordLoader::ReadText(std::int64_t count) {
    const bool wide = version_ == 2;
    const TRecordBytes bytes = ReadBytes(wide ? 2 * count : count);
    if (!wide) return DecodeCodePage(1252, bytes);
    std::u16string text(static_cast<std::size_t>(count), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(Word(bytes, 2 * i));
    return text;
}

// The check needs token 9 (BOF), a known version word at offset 1, and the word 5 at offset 3.
// With fewer than 5 bytes left it reads nothing. On a mismatch the 5 bytes stay consumed.
bool TPxlRecordLoader::CheckHeader() {
    if (size_ - position_ < 5) return false;
    const TRecordBytes b = ReadBytes(5);
    const std::uint16_t version = Word(b, 1);
    if (b[0] != kPxlBof || (version != 9 && version != 0x010E && version != 0x010F) || Word(b, 3) != 5) return false;
    header_.emplace();
    std::copy(b.begin(), b.end(), header_->begin());
    return true;
}

void TPxlRecordLoader::ReadHeader() {
    // When the kept header is pending, this record began 5 bytes before the current position.
    RecordHeader.Offset = header_ ? position_ - static_cast<std::int64_t>(header_->size()) : position_;
    pxlId_ = header_ ? (*header_)[0] : ReadBytes(1)[0];
    const TPxlRecordKind* kind = KindOf(pxlId_);
    if (!kind) RaiseAdapterError(XlsErr::InvalidPxlToken, static_cast<std::int32_t>(pxlId_));
    RecordHeader.Id = kind->BiffId;
    // The first BOF is sized while version_ is still 0, so it gets SizeV1 (4). Its body comes from
    // the kept header anyway.
    RecordHeader.Size = version_ == 2 ? kind->SizeV2 : kind->SizeV1;
}

void TPxlRecordLoader::SetVersion(std::uint16_t fileVersion) {
    if (fileVersion == 9) version_ = 1;
    else if (fileVersion == 0x010E || fileVersion == 0x010F) version_ = 2;
    else RaiseAdapterError(XlsErr::InvalidPxl);
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::DoLoadRecord(TRCX* rcx, bool) {
    const std::uint8_t pxlId = pxlId_;
    TRecordBytes body;
    // The kept bytes are the token plus the 4-byte BOF body. Resetting header_ makes only the
    // first record use them.
    if (header_) {
        body.assign(header_->begin() + 1, header_->end());
        header_.reset();
    } else {
        body = ReadBytes(RecordHeader.Size);
    }
    if (rcx) {
        *rcx = TRCX{};
        // The row is the word at 0 when the body has at least three bytes. For cell tokens, the
        // column is byte 2 and the XF is the word at 3 plus xfBase_. Other records keep the
        // default TRCX values.
        if (body.size() >= 3) rcx->Row = Word(body, 0);
        if (IsCell(pxlId)) {
            rcx->Col = body[2];
            rcx->XF = Word(body, 3) + xfBase_;
        }
    }
    // CreateRecord may read text or tokens that follow the body, so the next header can only be
    // read after it returns.
    std::unique_ptr<TBaseRecord> record = CreateRecord(pxlId, body);
    if (Eof()) {
        // The stream's end closes the open section; the id read last no longer applies.
        pxlId_ = kPxlEof;
        RecordHeader = TRecordHeader{biff_id::kEof, 0, position_};
    } else {
        ReadHeader();
    }
    // A STRING record may only follow a formula. If the header just read is STRING and this record
    // is not a formula, the error is blamed on this record.
    if (RecordHeader.Id == biff_id::kString && !dynamic_cast<TFormulaRecord*>(record.get())) {
        BlameCurrentRecord();
        RaiseAdapterError(XlsErr::ExcelInvalid);
    }
    return record;
}

std::u16string TPxlRecordLoader::RecordText(std::uint16_t id) const {
    const std::u16string_view name = BiffRecordName(id);
    // Ids with no BIFF name are described as "of another kind".
    return name.empty() ? u"of another kind" : std::u16string(name);
}

// Every Pocket Excel token is converted by CreateRecord, so the unparsed path always raises.
std::unique_ptr<TBaseRecord> TPxlRecordLoader::DoLoadUnparsedRecord() { RaiseAdapterError(XlsErr::ExcelInvalid); }

std::unique_ptr<TBaseRecord> TPxlRecordLoader::CreateRecord(std::uint8_t pxlId, const TRecordBytes& body) {
    switch (pxlId) {
        case kPxlBof: return MakeBof(body);
        case kPxlEof: return std::make_unique<TEOFRecord>();
        case kPxlCodePage: return std::make_unique<TCodePageRecord>(TCodePageRecord::kId, body);
        case kPxlCountry: return std::make_unique<TxBaseRecord>(0x008C, body);
        case kPxlBlank: return std::make_unique<TBlankRecord>();
        case kPxlNumber: {
            double value;
            // The 8 result bytes at offset 5 are copied straight into the double, in host byte
            // order.
            std::memcpy(&value, body.data() + 5, sizeof value);
            return std::make_unique<TNumberRecord>(value);
        }
        // The value is byte 5 and the flag is byte 6.
        case kPxlBoolErr: return std::make_unique<TBoolErrRecord>(body[5], body[6]);
        case kPxlLabel: {
            // The cell goes through the shared strings like a BIFF8 LABEL: row, column and XF
            // come with the load position, the text after them.
            const std::u16string text = ReadText(Word(body, 5));
            const TExcelString str = TExcelString::Create(2, text);
            // The first 6 bytes stay zero for row, column and XF, and the string is written from
            // offset 6.
            TRecordBytes label(6 + static_cast<std::size_t>(str.TotalSize()), 0);
            str.CopyToBytes(label, 6);
            return std::make_unique<TLabelRecord>(std::move(label));
        }
        case kPxlString: {
            // The string length is a word in version 2 and a byte in version 1.
            const std::int64_t count = version_ == 2 ? Word(body, 0) : body[0];
            return TStringRecord::CreateFromText(ReadText(count));
        }
        case kPxlFormula: return MakeFormula(body);
        case kPxlFormat:
            // Each FORMAT gets the next index from nextFormat_, in file order.
            return TFormatRecord::CreateFromString(ReadText(body[0]), nextFormat_++);
        case kPxlFont: return MakeFont(body);
        case kPxlXF: return MakeXF(body);
        case kPxlRow: return MakeRow(body);
        case kPxlColInfo: return MakeColInfo(body);
        // The sheet name's length is body byte 1.
        case kPxlBoundSheet: return TBoundSheetRecord::CreateFromName(0, ReadText(body[1]), 0);
        case kPxlWindow1: {
            // The 18-byte BIFF8 WINDOW1 takes the body's word at 2 at offset 10, fixed values at 8
            // and 16, and zeros elsewhere.
            TRecordBytes w(18, 0);
            PutWord(w, 10, Word(body, 2));
            w[8] = 0x38;
            PutWord(w, 16, 600);
            return std::make_unique<TWindow1Record>(TWindow1Record::kId, std::move(w));
        }
        case kPxlWindow2: return MakeWindow2(body);
        case kPxlPane: {
            // The 9-byte body gains one zero byte, making the 10-byte BIFF8 PANE.
            TRecordBytes pane(body);
            pane.push_back(0);
            return std::make_unique<TxBaseRecord>(0x0041, std::move(pane));
        }
        // Only body byte 3 is kept, as the low byte of a word.
        case kPxlDefColWidth: return std::make_unique<TxBaseRecord>(0x0055, TRecordBytes{body[3], 0});
        case kPxlDefaultRowHeight: {
            TRecordBytes h(4, 0);
            // Bit 0 of body byte 0 becomes the value 2 in the flags byte.
            h[0] = (body[0] & 1) ? 2 : 0;
            PutWord(h, 2, Word(body, 2));
            return std::make_unique<TxBaseRecord>(0x0225, std::move(h));
        }
        case kPxlSelection: return MakeSelection(body);
        case kPxlName: {
            // Name length at 2, formula length at 3: both follow the body and are read past;
            // the reading API has no use for names.
            ReadText(body[2]);
            ReadBytes(Word(body, 3));
            // NAME yields no record, so the caller must accept null.
            return nullptr;
        }
        case kPxlFilePass:
            RaiseAdapterError(XlsErr::FileIsPasswordProtected, fileName_);
        default:
            RaiseAdapterError(XlsErr::InvalidPxlToken, static_cast<std::int32_t>(pxlId));
    }
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::MakeBof(const TRecordBytes& body) {
    // Only the first BOF sets the version; later sheet BOFs keep it. The body's word at 2 is
    // copied to offset 2 of a 16-byte BIFF8 BOF.
    if (version_ == 0) SetVersion(Word(body, 0));
    TRecordBytes bof(16, 0);
    PutWord(bof, 0, 0x0600);
    PutWord(bof, 2, Word(body, 2));
    PutWord(bof, 4, 0x18D3);
    PutWord(bof, 6, 0x07CD);
    bof[12] = 6;
    bof[13] = 3;
    return std::make_unique<TBOFRecord>(TBOFRecord::kId, std::move(bof));
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::MakeFormula(const TRecordBytes& body) {
    // The token bytes follow the body and their count is the word at 14. For example, 4 token
    // bytes give a 26-byte record: row, column word, XF plus base, the 8 result bytes from body
    // offsets 5 to 12, flags masked with 0x5B, the count at 20 and the tokens from 22.
    const std::uint16_t tokenLength = Word(body, 14);
    const TRecordBytes tokens = ReadBytes(tokenLength);
    TRecordBytes f(22 + tokens.size(), 0);
    PutWord(f, 0, Word(body, 0));
    PutWord(f, 2, body[2]);
    PutWord(f, 4, Word(body, 3) + static_cast<std::uint32_t>(xfBase_));
    std::copy(body.begin() + 5, body.begin() + 13, f.begin() + 6);
    PutWord(f, 14, body[13] & 0x5B);
    // The tokens stay in their Pocket Excel form: only the cached result is ever read.
    PutWord(f, 20, tokenLength);
    std::copy(tokens.begin(), tokens.end(), f.begin() + 22);
    return TFormulaRecord::CreateFormulaRecord(f);
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::MakeFont(const TRecordBytes& body) {
    // The first 15 bytes are kept, and byte 14 stays as the name's length. The wide-character flag
    // and the characters follow, one byte each, or two with the low byte first.
    TRecordBytes font(body.begin(), body.begin() + 15);
    PutWord(font, 4, ConvertColor(body[4]));
    const std::u16string name = ReadText(body[14]);
    const bool wide = NeedsWideChars(name);
    font.push_back(wide ? 1 : 0);
    for (char16_t ch : name) {
        font.push_back(static_cast<std::uint8_t>(ch));
        if (wide) font.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    return std::make_unique<TFontRecord>(0x0031, 0, font);
}

// Field offsets differ by version; the byte at 14 is shared.
std::unique_ptr<TBaseRecord> TPxlRecordLoader::MakeXF(const TRecordBytes& body) {
    const bool v2 = version_ == 2;
    TRecordBytes xf(20, 0);
    PutWord(xf, 0, Word(body, 0));
    PutWord(xf, 2, Word(body, v2 ? 2 : 4));
    xf[4] = 1;
    const int a = body[v2 ? 10 : 12];
    // The high nibble is lowered by one and kept to two bits beside the low nibble. For example,
    // 0x21 gives 0x11, and 0x01 gives 0x31 because 0 - 1 wraps to 3.
    xf[6] = static_cast<std::uint8_t>(((((a >> 4) - 1) << 4) & 0x3F) | (a & 0x0F));
    xf[9] = 0xFC;
    const std::uint8_t lines = body[v2 ? 11 : 13];
    // Line bits 0x02 and 0x08 map to bits 0 and 4 of byte 10, and bits 0x01 and 0x04 map to bits 0
    // and 4 of byte 11.
    if (lines & 0x02) xf[10] = 1;
    if (lines & 0x08) xf[10] |= 0x10;
    if (lines & 0x01) xf[11] |= 0x01;
    if (lines & 0x04) xf[11] |= 0x10;
    if (v2) {
        // Each word packs two converted colours, the first shifted left by 7. Version 1 has no
        // such colours and gets the fixed 0x2040.
        PutWord(xf, 14, ConvertColor(body[18]) << 7 | ConvertColor(body[16]));
        PutWord(xf, 12, ConvertColor(body[19]) << 7 | ConvertColor(body[17]));
    } else {
        PutWord(xf, 14, 0x2040);
        PutWord(xf, 12, 0x2040);
    }
    // Body byte 14 equal to 255 sets only 0xC0 at 18. Any other value sets pattern byte 4 and the
    // converted colour with bit 7.
    if (body[14] == 255) {
        xf[18] = 0xC0;
    } else {
        xf[17] = 4;
        xf[18] = static_cast<std::uint8_t>(ConvertColor(body[14]) | 0x80);
    }
    xf[19] = 32;
    // XFCount counts each XF built, so later XF numbering can follow.
    ++XFCount;
    return TXFRecord::Create(0x00E0, XFMap, globals_.Fills(), globals_.Borders(), xf);
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::MakeRow(const TRecordBytes& body) {
    TRecordBytes row(16, 0);
    PutWord(row, 0, Word(body, 0));
    // A version 1 height is multiplied by 15 (for example, 100 becomes 1500) and capped at 0xFFFF.
    const std::uint32_t height = version_ == 2 ? Word(body, 2) : Word(body, 2) * 15u;
    PutWord(row, 6, std::min<std::uint32_t>(height, 0xFFFF));
    row[12] = static_cast<std::uint8_t>(0xC0 | ((body[4] & 1) ? 0x60 : 0));
    // The XF is the word at 6 plus xfBase_, kept to 12 bits; for example, base 20 and 5 give 25.
    PutWord(row, 14, (Word(body, 6) + static_cast<std::uint32_t>(xfBase_)) & 0x0FFF);
    // The XF is already one of the workbook's: no file map applies.
    return TRowRecord::Create(row, nullptr);
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::MakeColInfo(const TRecordBytes& body) {
    TRecordBytes col(12, 0);
    // Version 2 copies the first 6 bytes and bit 0 of byte 8. Version 1 describes one column
    // (first and last are both the word at 0), with the width taken from the low 14 bits of the
    // word at 2 and bit 6 of byte 3 moved to byte 8.
    if (version_ == 2) {
        std::copy(body.begin(), body.begin() + 6, col.begin());
        PutWord(col, 6, Word(body, 6) + static_cast<std::uint32_t>(xfBase_));
        col[8] = body[8] & 1;
    } else {
        PutWord(col, 0, Word(body, 0));
        PutWord(col, 2, Word(body, 0));
        PutWord(col, 4, ColumnWidthOfPixels(Word(body, 2) & 0x3FFF));
        PutWord(col, 6, Word(body, 4) + static_cast<std::uint32_t>(xfBase_));
        col[8] = (body[3] >> 6) & 1;
    }
    return std::make_unique<TxBaseRecord>(0x007D, std::move(col));
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::MakeWindow2(const TRecordBytes& body) {
    TRecordBytes w(18, 0);
    PutWord(w, 2, Word(body, 0));
    PutWord(w, 4, body[2]);
    // The options start at 0xB6. Version 2 adds 0x0008 for bit 3 of byte 3 and 0x0100 for bit 0 of
    // byte 4.
    std::uint32_t options = 0xB6;
    if (version_ == 2) {
        if (body[3] & 0x08) options |= 0x0008;
        if (body[4] & 0x01) options |= 0x0100;
    }
    PutWord(w, 0, options);
    w[6] = 64;
    return std::make_unique<TWindow2Record>(TWindow2Record::kId, w);
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::MakeSelection(const TRecordBytes& body) {
    // The 15-byte BIFF8 SELECTION holds one range (count 1 at offset 7). The body's word 6 and
    // byte 8 go to offsets 1 and 3, and its words 0 and 3 and bytes 2 and 5 go to the range at
    // offsets 9 to 14.
    TRecordBytes s(15, 0);
    s[0] = 3;
    PutWord(s, 1, Word(body, 6));
    PutWord(s, 3, body[8]);
    PutWord(s, 7, 1);
    PutWord(s, 9, Word(body, 0));
    PutWord(s, 11, Word(body, 3));
    s[13] = body[2];
    s[14] = body[5];
    return std::make_unique<TxBaseRecord>(0x001D, std::move(s));
}

}  // namespace tabulor
