// The workbook part's settings as the reading road keeps them: an XLSX workbook with every
// attribute of its file, sharing, protection, calculation and view elements, checked against
// what python3-openpyxl reads from it; and one workbook saved by LibreOffice as .xls and as
// .xlsx, which must answer alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

// Every fixture these tests open is resolved under this directory, built from the TABULOR_FIXTURES
// macro; the trailing slash lets a file name be appended directly.
const std::string kDir = std::string(TABULOR_FIXTURES) + "/xlsx_workbook/";

// Record ids that the tests look up, with Find in the globals' record lists and with KeptRecord
// among the kept records.
enum : std::int32_t {
    kProtect = 0x0012,
    kPassword = 0x0013,
    kWindowProtect = 0x0019,
    kFileSharing = 0x005B,
    kWriteProt = 0x0086,
    kBookBool = 0x00DA,
    kProt4Rev = 0x01AF,
    kRecalcId = 0x01C1,
    kBookExt = 0x0863,
    kCompat12 = 0x088C,
    kMtrSettings = 0x089A,
    kCompressPictures = 0x089B,
    kForceFullCalculation = 0x08A3,
};

// dynamic_cast yields nullptr when the record is not a TxBaseRecord, so each ASSERT_NE after Raw
// fails both for a missing record and for one of another type.
const TxBaseRecord* Raw(const TBaseRecord* record) { return dynamic_cast<const TxBaseRecord*>(record); }

// Linear scan that returns the first record whose id matches, cast through Raw. It returns nullptr
// when nothing matches, and also when the first match is not a TxBaseRecord.
const TxBaseRecord* Find(const TMiscRecordList& list, std::int32_t id) {
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (list[i]->GetId() == id) return Raw(list[i]);
    return nullptr;
}

// Base-16 parse with std::stoll, so "CC1A" gives 52250. Text with no hex digits throws, which
// fails the test by exception instead of comparing.
std::int64_t Hex(const std::string& text) { return std::stoll(text, nullptr, 16); }

// The oracle's table: "element.attribute" -> value.
std::map<std::string, std::string> Oracle() {
    // Rows whose first field starts with '#' are skipped as comments. Each row is taken to have at
    // least three fields, and a repeated key keeps the last row's value.
    std::map<std::string, std::string> values;
    for (const auto& row : testing::ReadTsvRows(kDir + "settings.expected.tsv"))
        if (row[0][0] != '#') values[row[0] + "." + row[1]] = row[2];
    return values;
}

// Each attribute the oracle table lists is checked against the record, flag or field that the XLSX
// reader fills for it.
TEST(XlsxWorkbookSettings, EveryAttributeAsOpenpyxlReadsIt) {
    auto o = Oracle();
    // Pinning the size means a row added to or lost from the TSV shows up here, before o.at throws
    // std::out_of_range on a missing key further down.
    ASSERT_EQ(o.size(), 59u);
    // True only for the exact text "1", so "true" or "0" reads as false.
    const auto flag = [&](const std::string& key) { return o.at(key) == "1"; };
    TXlsFile file;
    file.Open(kDir + "settings.xlsx");
    const TWorkbookGlobals& g = file.Globals();

    // fileVersion: the version the globals' BOF names (7 in byte 13 for version 6 and later).
    EXPECT_EQ(std::stoi(o.at("fileVersion.lastEdited")) >= 6 ? 7 : 4, g.GetBOF()->Data[13]);
    EXPECT_EQ(Utf16ToUtf8(g.FileVersionCodeName), o.at("fileVersion.codeName"));

    // fileSharing: FILESHARING as the binary file has it, and WRITEPROT for the reservation.
    ASSERT_NE(Find(g.FileEncryptionRecords(), kWriteProt), nullptr);
    const TxBaseRecord* sharing = Find(g.FileEncryptionRecords(), kFileSharing);
    ASSERT_NE(sharing, nullptr);
    // FILESHARING layout as read here: word 0 is the read-only flag (0 or 1), word 2 the
    // reservation hash, word 4 the user name's character count.
    EXPECT_EQ(sharing->GetWord(0), flag("fileSharing.readOnlyRecommended") ? 1 : 0);
    // The oracle writes the hash in hex, so it is parsed to a number before comparing with the
    // stored word.
    EXPECT_EQ(sharing->GetWord(2), Hex(o.at("fileSharing.reservationPassword")));
    const std::u16string user = Utf8ToUtf16(o.at("fileSharing.userName"));
    // The count must match before the loop below compares byte by byte; otherwise the loop could
    // run past the name stored in the record.
    ASSERT_EQ(sharing->GetWord(4), user.size());
    ASSERT_EQ(sharing->Data[6] & 1, 0);  // every character fits one byte
    // With the high-byte flag clear, the characters follow at offset 7 (after the count at 4 and
    // the flag byte at 6), one byte each; << i names the failing position.
    for (std::size_t i = 0; i < user.size(); ++i) EXPECT_EQ(sharing->Data[7 + i], user[i]) << i;

    // workbookPr.
    EXPECT_EQ(g.KeptRecord(kCompressPictures) != nullptr, flag("workbookPr.autoCompressPictures"));
    EXPECT_EQ(g.Backup, flag("workbookPr.backupFile"));
    // Inverted: checkCompatibility is true exactly when no COMPAT12 record is kept.
    EXPECT_EQ(g.KeptRecord(kCompat12) == nullptr, flag("workbookPr.checkCompatibility"));
    EXPECT_EQ(Utf16ToUtf8(g.GetCodeName()), o.at("workbookPr.codeName"));
    EXPECT_EQ(file.GetOptionsDates1904(), flag("workbookPr.date1904"));
    EXPECT_EQ(g.DefaultThemeVersion, std::stoi(o.at("workbookPr.defaultThemeVersion")));
    const TxBaseRecord* ext = Raw(g.KeptRecord(kBookExt));
    ASSERT_NE(ext, nullptr);
    // The size is asserted first so that reading Data[16], Data[20] and Data[21] below stays
    // inside the record.
    ASSERT_EQ(ext->DataSize(), 22);
    EXPECT_EQ((ext->Data[16] & 0x04) != 0, flag("workbookPr.filterPrivacy"));
    EXPECT_EQ((ext->Data[16] & 0x02) != 0, flag("workbookPr.hidePivotFieldList"));
    EXPECT_EQ((ext->Data[20] & 0x01) != 0, flag("workbookPr.promptedSolutions"));
    EXPECT_EQ((ext->Data[20] & 0x02) != 0, flag("workbookPr.showInkAnnotation"));
    EXPECT_EQ((ext->Data[21] & 0x01) != 0, flag("workbookPr.publishItems"));
    EXPECT_EQ((ext->Data[21] & 0x02) != 0, flag("workbookPr.showPivotChartFilter"));
    EXPECT_EQ(g.RefreshAll, flag("workbookPr.refreshAllConnections"));
    const TxBaseRecord* bookBool = Raw(g.KeptRecord(kBookBool));
    ASSERT_NE(bookBool, nullptr);
    // These BOOKBOOL bits are the inverse of the attributes: bit 0x0001 set means external link
    // values are not saved, and bit 0x0100 set means borders of unselected tables are not shown.
    EXPECT_EQ((bookBool->GetWord(0) & 0x0001) != 0, !flag("workbookPr.saveExternalLinkValues"));
    EXPECT_EQ((bookBool->GetWord(0) & 0x0100) != 0, !flag("workbookPr.showBorderUnselectedTables"));
    const std::map<std::string, int> links = {{"userSet", 0}, {"never", 1}, {"always", 2}};
    // Bits 5 and 6 of the word hold updateLinks; for example "always" maps to 2, so the word
    // carries 0x0040.
    EXPECT_EQ((bookBool->GetWord(0) >> 5) & 3, links.at(o.at("workbookPr.updateLinks")));
    const std::map<std::string, int> objects = {{"all", 0}, {"placeholders", 1}, {"none", 2}};
    // HideObj holds the showObjects choice as 0, 1 or 2, in the order the map lists.
    EXPECT_EQ(g.HideObj, objects.at(o.at("workbookPr.showObjects")));

    // workbookProtection.
    const TMiscRecordList& protection = g.WorkbookProtection();
    // Each protection record is asserted present before it is dereferenced, because Find returns
    // nullptr for a missing one.
    ASSERT_NE(Find(protection, kProtect), nullptr);
    EXPECT_EQ(Find(protection, kProtect)->GetWord(0), flag("workbookProtection.lockStructure") ? 1 : 0);
    ASSERT_NE(Find(protection, kWindowProtect), nullptr);
    // WINDOWPROTECT and PROT4REV are expected to hold 1 here; neither value is taken from the
    // oracle.
    EXPECT_EQ(Find(protection, kWindowProtect)->GetWord(0), 1);
    ASSERT_NE(Find(protection, kProt4Rev), nullptr);
    EXPECT_EQ(Find(protection, kProt4Rev)->GetWord(0), 1);
    ASSERT_NE(Find(protection, kPassword), nullptr);
    EXPECT_EQ(Find(protection, kPassword)->GetWord(0), Hex(o.at("workbookProtection.workbookPassword")));

    // calcPr.
    const TxBaseRecord* recalc = Raw(g.KeptRecord(kRecalcId));
    ASSERT_NE(recalc, nullptr);
    // RECALCID keeps calcId as a 32-bit value at byte offset 4.
    EXPECT_EQ(recalc->GetCardinal(4), std::stoll(o.at("calcPr.calcId")));
    // The fixture must use autoNoTable, which the globals hold as Mode 2; the defaults test below
    // shows plain automatic as 1.
    EXPECT_EQ(o.at("calcPr.calcMode"), "autoNoTable");
    EXPECT_EQ(g.CalcOptions.Mode, 2);
    EXPECT_EQ(g.CalcOptions.CalcOnSave, flag("calcPr.calcOnSave"));
    // concurrentCalc must be on, and MTRSETTINGS then holds 1 at offset 12 and the manual thread
    // count at offset 20.
    ASSERT_TRUE(flag("calcPr.concurrentCalc"));
    const TxBaseRecord* threads = Raw(g.KeptRecord(kMtrSettings));
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->GetCardinal(12), 1);
    EXPECT_EQ(threads->GetCardinal(20), std::stoll(o.at("calcPr.concurrentManualCount")));
    EXPECT_EQ(g.KeptRecord(kForceFullCalculation) != nullptr, flag("calcPr.forceFullCalc"));
    // Inverted: PrecisionAsDisplayed is set exactly when fullPrecision is off.
    EXPECT_EQ(g.PrecisionAsDisplayed, !flag("calcPr.fullPrecision"));
    EXPECT_EQ(g.CalcOptions.Iterate, flag("calcPr.iterate"));
    EXPECT_EQ(g.CalcOptions.IterateCount, std::stoi(o.at("calcPr.iterateCount")));
    EXPECT_EQ(g.CalcOptions.IterateDelta, std::stod(o.at("calcPr.iterateDelta")));
    // Any refMode other than "R1C1", including "A1", means A1 references.
    EXPECT_EQ(g.CalcOptions.A1References, o.at("calcPr.refMode") != "R1C1");

    // The two views, in order; the first names the active sheet. Absent attributes read as the
    // oracle's defaults (positions and sizes 0, which a window reads as 1 for its size).
    ASSERT_EQ(g.Window1().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::string v = "workbookView" + std::to_string(i) + ".";
        // An absent attribute reads as 0, and a present one is parsed with std::stoi; the option
        // keys below, by contrast, must exist, since o.at throws otherwise.
        const auto number = [&](const std::string& name) { return o.count(v + name) ? std::stoi(o.at(v + name)) : 0; };
        const TWindow1Record& w = *g.Window1()[i];
        SCOPED_TRACE(v);
        EXPECT_EQ(w.GetWindowLeft(), number("xWindow"));
        EXPECT_EQ(w.GetWindowTop(), number("yWindow"));
        // std::max turns an absent width or height (0) into 1; a windowWidth of 20000 stays 20000.
        EXPECT_EQ(w.GetWindowWidth(), std::max(1, number("windowWidth")));
        EXPECT_EQ(w.GetWindowHeight(), std::max(1, number("windowHeight")));
        EXPECT_EQ(w.GetTabRatio(), number("tabRatio"));
        EXPECT_EQ(w.GetFirstSheetVisible(), number("firstSheet"));
        EXPECT_EQ(w.GetActiveSheet(), number("activeTab"));
        // Example: visibility "visible", both scroll bars and the sheet tabs "1", minimized "0"
        // and autoFilterDateGrouping "1" give 0x08 | 0x10 | 0x20 = 0x38. Grouping is inverted:
        // 0x40 is set when it is not "1".
        const std::int32_t options = (o.at(v + "visibility") == "hidden" ? 0x01 : 0) |
                                     (o.at(v + "visibility") == "veryHidden" ? 0x04 : 0) |
                                     (o.at(v + "minimized") == "1" ? 0x02 : 0) |
                                     (o.at(v + "showHorizontalScroll") == "1" ? 0x08 : 0) |
                                     (o.at(v + "showVerticalScroll") == "1" ? 0x10 : 0) |
                                     (o.at(v + "showSheetTabs") == "1" ? 0x20 : 0) |
                                     (o.at(v + "autoFilterDateGrouping") == "1" ? 0 : 0x40);
        EXPECT_EQ(w.GetOptions(), options);
    }
    // The file's active sheet counts from 1 while activeTab counts from 0, so activeTab 2 is sheet
    // 3.
    EXPECT_EQ(file.GetActiveSheet(), std::stoi(o.at("workbookView0.activeTab")) + 1);

    // Kept for writing back: the first view's extension, the workbook's own extension and the
    // element of another namespace (not the dropped ones), the shared strings' extension.
    ASSERT_EQ(g.Window1()[0]->FutureStorage.size(), 1u);
    // Only the first view keeps a fragment, and that fragment contains the "<kept" element.
    EXPECT_NE(Utf16ToUtf8(g.Window1()[0]->FutureStorage[0]).find("<kept"), std::string::npos);
    EXPECT_TRUE(g.Window1()[1]->FutureStorage.empty());
    // Exactly two workbook-level fragments are kept, in document order: the foreign-namespace
    // element, then the extension holding chartTrackingRefBase.
    ASSERT_EQ(g.XlsxWorkbookKept.size(), 2u);
    EXPECT_NE(Utf16ToUtf8(g.XlsxWorkbookKept[0]).find("thing"), std::string::npos);
    EXPECT_NE(Utf16ToUtf8(g.XlsxWorkbookKept[1]).find("chartTrackingRefBase"), std::string::npos);
    // The shared-strings part keeps its own extension list apart from the workbook's.
    ASSERT_EQ(g.SST().FutureStorage().size(), 1u);
    EXPECT_NE(Utf16ToUtf8(g.SST().FutureStorage()[0]).find("extLst"), std::string::npos);
}

// Without the elements, the defaults: no sharing or protection records, automatic calculation
// with A1 references, external link values saved.
TEST(XlsxWorkbookSettings, DefaultsWithoutTheElements) {
    // The XLSX form of the pair fixture stands in as a workbook without the sharing, protection
    // and calculation elements.
    TXlsFile file;
    file.Open(kDir + "pair_lo.xlsx");
    const TWorkbookGlobals& g = file.Globals();
    EXPECT_EQ(Find(g.FileEncryptionRecords(), kFileSharing), nullptr);
    EXPECT_EQ(Find(g.FileEncryptionRecords(), kWriteProt), nullptr);
    // Mode 1 is automatic, against Mode 2 for autoNoTable in the first test.
    EXPECT_EQ(g.CalcOptions.Mode, 1);
    EXPECT_TRUE(g.CalcOptions.A1References);
    EXPECT_EQ(g.KeptRecord(kRecalcId), nullptr);
    EXPECT_EQ(g.KeptRecord(kForceFullCalculation), nullptr);
    EXPECT_EQ(g.KeptRecord(kMtrSettings), nullptr);
}

// One workbook saved by LibreOffice in both forms answers every question of the reading API
// alike, and keeps the same window and the same BOOKBOOL, HIDEOBJ and BACKUP values.
TEST(XlsxWorkbookSettings, TheSameWorkbookSavedAsXlsAndXlsxAnswersAlike) {
    TXlsFile xls, xlsx;
    xls.Open(kDir + "pair_lo.xls");
    xlsx.Open(kDir + "pair_lo.xlsx");
    // Each file's format is asserted first, so the comparisons below really set the two readers
    // against each other.
    ASSERT_EQ(xls.GetFileFormat(), TXlsFile::kXls);
    ASSERT_EQ(xlsx.GetFileFormat(), TXlsFile::kXlsx);
    // Three sheets with two visible means exactly one is hidden; the active sheet is the third,
    // counted from 1.
    ASSERT_EQ(xls.SheetCount(), 3);
    EXPECT_EQ(xlsx.SheetCount(), xls.SheetCount());
    EXPECT_EQ(xls.VisibleSheetCount(), 2);
    EXPECT_EQ(xlsx.VisibleSheetCount(), xls.VisibleSheetCount());
    EXPECT_EQ(xls.GetActiveSheet(), 3);
    EXPECT_EQ(xlsx.GetActiveSheet(), xls.GetActiveSheet());
    EXPECT_TRUE(xls.GetOptionsDates1904());
    EXPECT_EQ(xlsx.GetOptionsDates1904(), xls.GetOptionsDates1904());
    // The file-level API counts sheets from 1, unlike the 0-based GetSheetName of the globals.
    for (std::int32_t s = 1; s <= xls.SheetCount(); ++s) {
        EXPECT_EQ(xlsx.GetSheetName(s), xls.GetSheetName(s));
        EXPECT_EQ(xlsx.GetSheetType(s), xls.GetSheetType(s));
    }
    // Both files get sheet 1 as active sheet before the cell reads below, so both are read on
    // their first sheet.
    xls.SetActiveSheet(1);
    xlsx.SetActiveSheet(1);
    for (std::int32_t c = 1; c <= 2; ++c)
        EXPECT_EQ(xlsx.GetStringFromCellNoXF(1, c).Value, xls.GetStringFromCellNoXF(1, c).Value) << c;

    const TWorkbookGlobals& a = xls.Globals();
    const TWorkbookGlobals& b = xlsx.Globals();
    // Non-empty is asserted before [0] is taken from either window list.
    ASSERT_FALSE(a.Window1().empty());
    ASSERT_FALSE(b.Window1().empty());
    // The raw WINDOW1 bytes are compared whole, so every window field must agree between the two
    // forms.
    EXPECT_EQ(b.Window1()[0]->Data, a.Window1()[0]->Data);
    ASSERT_NE(Raw(a.KeptRecord(kBookBool)), nullptr);
    ASSERT_NE(Raw(b.KeptRecord(kBookBool)), nullptr);
    // Only word 0 of BOOKBOOL is compared, and each record is asserted present before it is
    // dereferenced.
    EXPECT_EQ(Raw(b.KeptRecord(kBookBool))->GetWord(0), Raw(a.KeptRecord(kBookBool))->GetWord(0));
    EXPECT_EQ(b.HideObj, a.HideObj);
    EXPECT_EQ(b.Backup, a.Backup);
}

}  // namespace
}  // namespace tabulor
