#pragma once
// Ids of the BIFF records that the loaders turn into records of the model, and that the XLSX
// loader builds: the one table of them (each record class's kId is its entry). BIFF5/7 streams
// use the same ids for the records they share with BIFF8. Beside it, the one table of record
// names that refusals and notes use.
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulor::biff_id {

enum : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kProtect = 0x0012,
    kPassword = 0x0013,
    kHeader = 0x0014,
    kFooter = 0x0015,
    kName = 0x0018,
    kWindowProtect = 0x0019,
    kVerticalPageBreaks = 0x001A,
    kHorizontalPageBreaks = 0x001B,
    kArray = 0x0021,
    kDateMode = 0x0022,
    kPrintHeaders = 0x002A,
    kPrintGridLines = 0x002B,
    kFilePass = 0x002F,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kPls = 0x004D,
    kFileSharing = 0x005B,
    kWriteAccess = 0x005C,
    kColInfo = 0x007D,
    kWsBool = 0x0081,
    kGridSet = 0x0082,
    kBoundSheet = 0x0085,
    kWriteProt = 0x0086,
    kPalette = 0x0092,
    kScl = 0x00A0,
    kSetup = 0x00A1,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kRString = 0x00D6,
    kXF = 0x00E0,
    kInterfaceHdr = 0x00E1,
    kInterfaceEnd = 0x00E2,
    kMergedCells = 0x00E5,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kProt4Rev = 0x01AF,
    kHLink = 0x01B8,
    kCodeName = 0x01BA,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRow = 0x0208,
    kArray2 = 0x0221,
    kDefaultRowHeight = 0x0225,
    kTable = 0x0236,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kFormula406 = 0x0406,
    kFormat = 0x041E,
    kShrFmla = 0x04BC,
    kHLinkTooltip = 0x0800,
    kBof = 0x0809,
    kXFCrc = 0x087C,
    kXFExt = 0x087D,
    kPlv = 0x088B,
    kStyleEx = 0x0892,
};

}  // namespace tabulor::biff_id

namespace tabulor {

// The name of a record ("LABEL" for 0x0204); empty for an id the table does not know.
std::u16string_view BiffRecordName(std::uint16_t id);

// "LABEL 0x0204": the record's name where the table has one, and its id.
std::u16string BiffRecordText(std::uint16_t id);

}  // namespace tabulor
