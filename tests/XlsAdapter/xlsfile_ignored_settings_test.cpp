// Settings the conversion never reads, held in a form the readers cannot take: a print setup, a
// margin or a workbook window record cut short (.xls), a file version that is no number or a password hash
// that is no hexadecimal number (.xlsx). Each takes its default, the trace notes it, and the
// workbook opens with every cell, as other readers open it (python3-xlrd the .xls files).
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/XlsxTestPackage.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/Workbook.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/trace_notes.h"
#include "XlsAdapter/tsv_rows.h"
#include "XlsAdapter/xls_test_util.h"

namespace tabulor {
namespace {

using testing::TIgnoredSettingNotes;

// short_settings.expected.tsv (tests/fixtures/xls/make_short_settings.py): per file the active
// sheet, each sheet's orientation, and every cell as python3-xlrd reads it.
struct TExpectedFile {
    std::int32_t Active = 0;
    std::vector<bool> Landscape;
    std::vector<double> LeftMargin;  // -1: none
    std::map<std::tuple<int, int, int>, std::string> Cells;  // sheet, row, col -> "n:value" or "s:text"
};

std::map<std::string, TExpectedFile> ExpectedShortSettings() {
    std::map<std::string, TExpectedFile> files;
    for (const auto& row : testing::ReadTsvRows(xlstest::XlsFixture("short_settings.expected.tsv"))) {
        TExpectedFile& file = files[row[1]];
        if (row[0] == "file") file.Active = std::stoi(row[3]);
        else if (row[0] == "sheet") {
            file.Landscape.push_back(row[4] == "1");
            file.LeftMargin.push_back(std::stod(row[5]));
        }
        else file.Cells[{std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[4])}] = row[5] + ":" + (row.size() > 6 ? row[6] : "");
    }
    return files;
}

std::string CellAsTable(const TCellValue& value) {
    if (value.Kind == TCellValueKind::StringValue) return "s:" + Utf16ToUtf8(value.Text.Value);
    if (value.Kind == TCellValueKind::Number) {
        // As Python's repr of a float: the shortest text that reads back.
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, value.Number);
        std::string text(buf, r.ptr);
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        return "n:" + text;
    }
    return "?";
}

TEST(XlsFileIgnoredSettings, ShortPrintSetupAndWindowRecordsTakeTheirDefaults) {
    const auto expected = ExpectedShortSettings();
    ASSERT_EQ(expected.size(), 5u);
    // What the trace notes for each file: the records cut short of their full size.
    const std::map<std::string, std::multiset<std::string>> notes = {
        {"short_setup.xls", {"SETUP"}},
        {"short_setup_20.xls", {"SETUP", "SETUP"}},
        {"short_window1.xls", {"WINDOW1"}},
        {"short_margin.xls", {"LEFTMARGIN"}},
        {"empty_settings.xls", {"SETUP", "SETUP", "WINDOW1"}},
    };
    for (const auto& [name, file] : expected) {
        SCOPED_TRACE(name);
        TIgnoredSettingNotes trace;
        TXlsFile xls;
        xls.Open(xlstest::XlsFixture(name));
        EXPECT_EQ(std::multiset<std::string>(trace.Settings.begin(), trace.Settings.end()), notes.at(name));
        EXPECT_EQ(xls.GetActiveSheet(), file.Active);
        ASSERT_EQ(xls.SheetCount(), static_cast<std::int32_t>(file.Landscape.size()));
        std::size_t cells = 0;
        for (std::int32_t sheet = 1; sheet <= xls.SheetCount(); ++sheet) {
            xls.SetActiveSheet(sheet);
            EXPECT_EQ(xls.GetPrintLandscape(), file.Landscape[sheet - 1]) << "sheet " << sheet;
            EXPECT_EQ(xls.Workbook().Sheet(sheet - 1).PageSetup().LeftMargin, file.LeftMargin[sheet - 1]) << "sheet " << sheet;
            for (std::int32_t row = 1; row <= xls.GetRowCount(); ++row) {
                xls.ForEachCellOfRow(row, [&](std::int32_t col, const TCellValue& value, std::int32_t) {
                    if (value.Kind == TCellValueKind::Empty) return;
                    const auto found = file.Cells.find({sheet - 1, row - 1, col - 1});
                    ASSERT_NE(found, file.Cells.end()) << "sheet " << sheet << " row " << row << " col " << col;
                    EXPECT_EQ(CellAsTable(value), found->second) << "sheet " << sheet << " row " << row << " col " << col;
                    ++cells;
                });
            }
        }
        EXPECT_EQ(cells, file.Cells.size());
    }
    // The file they were cut from: nothing to note.
    TIgnoredSettingNotes trace;
    TXlsFile whole;
    whole.Open(std::string(TABULOR_FIXTURES) + "/gridimport/outlines.xls");
    EXPECT_TRUE(trace.Settings.empty());
}

// A one-sheet package whose workbook part carries `workbookHead` (before its sheets) and whose
// sheet carries `sheetTail` after its one cell, A1 = 42.
std::vector<std::uint8_t> Package(const std::string& workbookHead, const std::string& sheetTail) {
    testutil::TTestWorkbook book;
    book.WorkbookPr = workbookHead;
    book.Sheets = {testutil::WorksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData>" + sheetTail)};
    return book.Build();
}

const TxBaseRecord* Kept(const TMiscRecordList& list, std::int32_t id) {
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (list[i]->GetId() == id) return dynamic_cast<const TxBaseRecord*>(list[i]);
    return nullptr;
}

TEST(XlsFileIgnoredSettings, XlsxSettingsThatAreNoNumbersTakeTheirDefaults) {
    const struct {
        const char* what;
        std::string workbookHead, sheetTail;
        std::vector<std::string> notes;  // the settings the trace names
        std::int32_t bofVersion;         // byte 13 of the globals' BOF: 7 for version 6 and later, else 4
        std::int32_t workbookHash;       // the PASSWORD record's hash, -1 for none
        std::int32_t sheetHash;          // -1 for none
        std::int32_t reservationHash;    // FILESHARING's hash, -1 for no FILESHARING
    } cases[] = {
        {"readable values", "<fileVersion lastEdited=\"7\"/><fileSharing reservationPassword=\"AB12\"/>"
                            "<workbookProtection lockStructure=\"1\" workbookPassword=\"CC1A\"/>",
         "<sheetProtection sheet=\"1\" password=\"83AF\"/>", {}, 7, 0xCC1A, 0x83AF, 0xAB12},
        {"a version written as a decimal", "<fileVersion appName=\"HCell\" lastEdited=\"9.0\"/>", "",
         {"fileVersion lastEdited"}, 4, -1, -1, -1},
        {"a workbook password that is no hexadecimal number",
         "<workbookProtection lockStructure=\"1\" workbookPassword=\"G00D\"/>", "",
         {"workbookProtection workbookPassword"}, 4, -1, -1, -1},
        {"a workbook password wider than 16 bits", "<workbookProtection workbookPassword=\"1CC1A\"/>", "",
         {"workbookProtection workbookPassword"}, 4, -1, -1, -1},
        {"a sheet password that is no hexadecimal number", "", "<sheetProtection sheet=\"1\" password=\"-83AF\"/>",
         {"sheetProtection password"}, 4, -1, -1, -1},
        {"a reservation password of a newer form", "<fileSharing reservationPassword=\"x1\" userName=\"Ann\"/>", "",
         {"fileSharing reservationPassword"}, 4, -1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIgnoredSettingNotes trace;
        TMemoryStream stream(Package(c.workbookHead, c.sheetTail));
        TXlsFile xlsx;
        xlsx.OpenStream(stream, 0);
        EXPECT_EQ(trace.Settings, c.notes);
        for (const std::string& message : trace.Messages) EXPECT_NE(message.find("/xl/"), std::string::npos) << message;
        EXPECT_EQ(xlsx.GetCellValueNoXF(1, 1).Number, 42);
        const TWorkbookGlobals& g = xlsx.Globals();
        EXPECT_EQ(g.GetBOF()->Data[13], c.bofVersion);
        const TxBaseRecord* password = Kept(g.WorkbookProtection(), biff_id::kPassword);
        EXPECT_EQ(password ? password->GetWord(0) : -1, c.workbookHash);
        const auto& sheetHash = xlsx.Workbook().Sheet(0).SheetProtection().PasswordHash;
        EXPECT_EQ(sheetHash ? *sheetHash : -1, c.sheetHash);
        const TxBaseRecord* sharing = Kept(g.FileEncryptionRecords(), biff_id::kFileSharing);
        EXPECT_EQ(sharing ? sharing->GetWord(2) : -1, c.reservationHash);
        // A reservation password reserves the file whatever its form.
        EXPECT_EQ(Kept(g.FileEncryptionRecords(), biff_id::kWriteProt) != nullptr, c.reservationHash >= 0);
    }
}

}  // namespace
}  // namespace tabulor
