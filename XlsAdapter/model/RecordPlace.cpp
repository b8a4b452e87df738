#include "XlsAdapter/model/RecordPlace.h"

#include <exception>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

std::u16string_view BiffRecordName(std::uint16_t id) {
  using namespace biff_id;
  switch (id) {
    case kFormula: return u"FORMULA";
    case kEof: return u"EOF";
    case kProtect: return u"PROTECT";
    case kPassword: return u"PASSWORD";
    case kHeader: return u"HEADER";
    case kFooter: return u"FOOTER";
    case kName: return u"NAME";
    case kWindowProtect: return u"WINDOWPROTECT";
    case kVerticalPageBreaks: return u"VERTICALPAGEBREAKS";
    case kHorizontalPageBreaks: return u"HORIZONTALPAGEBREAKS";
    case kArray: return u"ARRAY";
    case kDateMode: return u"DATEMODE";
    case kPrintHeaders: return u"PRINTHEADERS";
    case kPrintGridLines: return u"PRINTGRIDLINES";
    case kFilePass: return u"FILEPASS";
    case kFont: return u"FONT";
    case kContinue: return u"CONTINUE";
    case kWindow1: return u"WINDOW1";
    case kCodePage: return u"CODEPAGE";
    case kPls: return u"PLS";
    case kFileSharing: return u"FILESHARING";
    case kWriteAccess: return u"WRITEACCESS";
    case kColInfo: return u"COLINFO";
    case kWsBool: return u"WSBOOL";
    case kGridSet: return u"GRIDSET";
    case kBoundSheet: return u"BOUNDSHEET";
    case kWriteProt: return u"WRITEPROT";
    case kPalette: return u"PALETTE";
    case kScl: return u"SCL";
    case kSetup: return u"SETUP";
    case kMulRk: return u"MULRK";
    case kMulBlank: return u"MULBLANK";
    case kRString: return u"RSTRING";
    case kXF: return u"XF";
    case kInterfaceHdr: return u"INTERFACEHDR";
    case kInterfaceEnd: return u"INTERFACEEND";
    case kMergedCells: return u"MERGEDCELLS";
    case kSst: return u"SST";
    case kLabelSst: return u"LABELSST";
    case kProt4Rev: return u"PROT4REV";
    case kHLink: return u"HLINK";
    case kCodeName: return u"CODENAME";
    case kDimensions: return u"DIMENSIONS";
    case kBlank: return u"BLANK";
    case kNumber: return u"NUMBER";
    case kLabel: return u"LABEL";
    case kBoolErr: return u"BOOLERR";
    case kString: return u"STRING";
    case kRow: return u"ROW";
    case kArray2: return u"ARRAY";
    case kDefaultRowHeight: return u"DEFAULTROWHEIGHT";
    case kTable: return u"TABLE";
    case kWindow2: return u"WINDOW2";
    case kRk: return u"RK";
    case kStyle: return u"STYLE";
    case kFormula406: return u"FORMULA";
    case kFormat: return u"FORMAT";
    case kShrFmla: return u"SHRFMLA";
    case kHLinkTooltip: return u"HLINKTOOLTIP";
    case kBof: return u"BOF";
    case kXFCrc: return u"XFCRC";
    case kXFExt: return u"XFEXT";
    case kPlv: return u"PLV";
    case kStyleEx: return u"STYLEEX";
    default: return {};
  }
}

std::u16string BiffRecordText(std::uint16_t id) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text(BiffRecordName(id));
  if (!text.empty()) text += u' ';
  text += u"0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(id >> shift) & 0xF];
  return text;
}

std::u16string RecordPlaceText(const TBaseRecordLoader& loader, std::int64_t sectionStart, std::u16string_view sheet) {
  const TRecordHeader& record = loader.Dispatched();
  const std::u16string of = u" of " + std::u16string(loader.RecordsIn());
  if (record.Id == biff_id::kEof && loader.DispatchedLoaded() && sectionStart >= 0 && record.Offset >= sectionStart) {
    const std::u16string section = sheet.empty() ? u"workbook globals" : u"sheet " + std::u16string(sheet);
    return section + u" at bytes " + IntToText(sectionStart) + u" to " + IntToText(record.Offset + 3) + of;
  }
  std::u16string text;
  if (!sheet.empty()) text += u"sheet " + std::u16string(sheet) + u", ";
  text += u"record " + loader.RecordText(record.Id);
  if (record.Offset >= 0) text += u" at byte " + IntToText(record.Offset) + of;
  return text;
}

namespace {

bool IsBare(const EVevaRuzXlsAdapterException& e, XlsErr number) {
  return e.ErrorCode == static_cast<std::int32_t>(number) &&
         e.Message() == FormatAdapterMessage(static_cast<std::int32_t>(number), {});
}

}  // namespace

void RaiseAgainWithRecordPlace(const std::u16string& place) {
  try {
    throw;
  } catch (const EVevaRuzXlsAdapterException& e) {
    if (IsBare(e, XlsErr::ExcelInvalid)) RaiseInvalidFile(place);
    if (IsBare(e, XlsErr::ErrorReadingRecord))
      throw EVevaRuzXlsAdapterException(
          AdapterTextWithCause(XlsErr::ErrorReadingRecord, place + u": its contents run past its end"), e.ErrorCode);
    // The stream ends inside the record: a cut file.
    if (e.ErrorCode == static_cast<std::int32_t>(XlsErr::EndOfStream))
      throw EVevaRuzXlsAdapterException(DamagedOrCutShortText(place + u": " + e.Message()), e.ErrorCode);
    throw;
  } catch (const ERangeError& e) {
    // The readers call it damage with the cause they are given; the cause now says where.
    throw ERangeError(place + u": " + e.Message());
  } catch (const EReadError& e) {
    throw EReadError(place + u": " + e.Message());
  }
}

}  // namespace tabulor
