/*
 * Opens two fixture workbooks and compares the text shown for every cell of each of their three
 * sheets against that sheet's CSV export, skipping the cells listed in kSkips. The second test
 * opens password-protected fixtures and checks that they were decrypted and read back with their
 * writer's values. Both tests read sheets by making each one active in turn, so the sheet-level
 * calls after SetActiveSheet apply to that sheet.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "xls_test_util.h"

using namespace tabulor;
using namespace tabulor::xlstest;

namespace {

// Cells where LibreOffice's "as shown" export and the spreadsheet application's display part
// ways; they are left out of the comparison.
struct TSkip {
    std::string file, sheet;
    int row, col;  // 1-based
    const char* why;
};
const TSkip kSkips[] = {
    {"formats_lo", "Numbers", 13, 1, "General of 1e-7: LibreOffice writes small numbers out in full"},
    {"formats_lo", "Numbers", 13, 3, "the same through a formula"},
    {"formats_lo", "Numbers", 15, 1, "General of 123456789012345: LibreOffice ignores the General width"},
    {"formats_lo", "Numbers", 15, 3, "the same through a formula"},
    {"formats_lo", "Numbers", 17, 1, "-0.0001 in 0.000: LibreOffice drops the sign of a negative zero"},
    {"formats_lo", "Numbers", 17, 3, "the same through a formula"},
    {"formats_lo", "Numbers", 22, 1, "LibreOffice exports the boolean TRUE as 1"},
    {"formats_lo", "Numbers", 23, 1, "LibreOffice exports the boolean FALSE as 0"},
    {"formats_gn", "Numbers", 13, 1, "General of 1e-7: LibreOffice writes small numbers out in full"},
    {"formats_gn", "Numbers", 13, 3, "the same through a formula"},
    {"formats_gn", "Numbers", 15, 1, "General of 123456789012345: LibreOffice ignores the General width"},
    {"formats_gn", "Numbers", 15, 3, "the same through a formula"},
    {"formats_gn", "Numbers", 17, 1, "-0.0001 in 0.000: LibreOffice drops the sign of a negative zero"},
    {"formats_gn", "Numbers", 17, 3, "the same through a formula"},
    {"formats_gn", "Numbers", 22, 1, "LibreOffice exports the boolean TRUE as 1"},
    {"formats_gn", "Numbers", 23, 1, "LibreOffice exports the boolean FALSE as 0"},
};

// All four keys must match; file is the fixture's base name without ".xls", as the test builds it.
bool Skipped(const std::string& file, const std::string& sheet, int row, int col) {
    for (const auto& s : kSkips)
        if (s.file == file && s.sheet == sheet && s.row == row && s.col == col) return true;
    return false;
}

}  // namespace

TEST(XlsFileDisplay, EveryCellShowsWhatLibreOfficeShows) {
    // Sheet names and the active sheet as python3-xlrd reads them from the two files.
    struct TFile {
        std::string name;
        int active;
    };
    // The second field is the active sheet each file must report right after opening, before the
    // loop below changes it.
    for (const TFile& f : {TFile{"formats_lo", 3}, TFile{"formats_gn", 1}}) {
        TXlsFile file;
        file.Open(XlsFixture(f.name + ".xls"));
        ASSERT_EQ(file.SheetCount(), 3) << f.name;
        EXPECT_EQ(file.GetActiveSheet(), f.active) << f.name;
        int compared = 0;
        for (int s = 1; s <= file.SheetCount(); ++s) {
            file.SetActiveSheet(s);
            const std::string sheet = Utf16ToUtf8(file.GetActiveSheetName());
            // Both files must hold the same three sheet names in this order; s is 1-based, hence s
            // - 1.
            EXPECT_EQ(sheet, (std::vector<std::string>{"Numbers", "Dates", "Merged"})[s - 1]);
            const auto csv = ReadCsv(XlsFixture(f.name + "-" + sheet + ".csv"));
            ASSERT_FALSE(csv.empty()) << f.name << " " << sheet;
            // The ranges take the larger of the workbook's and the CSV's extents, so a cell
            // present on only one side is still compared against an empty string. For example, 25
            // sheet rows and 24 CSV lines make row 25 expected "".
            const int rows = std::max<int>(file.GetRowCount(), int(csv.size()));
            int cols = file.GetColCountOfSheet(s);
            for (const auto& line : csv) cols = std::max<int>(cols, int(line.size()));
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= cols; ++c) {
                    if (Skipped(f.name, sheet, r, c)) continue;
                    std::string expected;
                    // Beyond the CSV's last line, or past the end of a shorter line, the expected
                    // text stays empty.
                    if (r <= int(csv.size()) && c <= int(csv[r - 1].size())) expected = csv[r - 1][c - 1];
                    EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(r, c).Value), expected)
                        << f.name << " " << sheet << " R" << r << "C" << c;
                    ++compared;
                }
        }
        // The floor catches a run where both extents came out small and the loops compared almost
        // nothing.
        EXPECT_GT(compared, 90) << f.name;
    }
}

TEST(XlsFileDisplay, DefaultPasswordFilesOpenAndReadLikeTheirWriter) {
    // make_encrypted_xls.py wrote "Time"/"Value" headers, then rows of a time text and row * 1.25.
    for (const char* name : {"rc4_default.xls"}) {
        TXlsFile file;
        file.Open(std::string(TABULOR_FIXTURES) + "/crypto/" + name);
        EXPECT_TRUE(file.WasDecrypted());
        EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(1, 1).Value), "Time");
        EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(1, 2).Value), "Value");
        EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(3, 1).Value), "01.02.2024 10:00:02");
        // Data rows start under the header in row 1, so row 5 holds 4 * 1.25 = 5.0, which is exact
        // and safe to compare with ==.
        EXPECT_EQ(file.GetCellValueNoXF(5, 2).AsNumber(), 4 * 1.25);
        EXPECT_EQ(file.GetRowCount(), 200);
    }
    // make_xor_xls.py had LibreOffice read "Time;Value;Other" lines split at the comma only.
    TXlsFile xorFile;
    xorFile.Open(std::string(TABULOR_FIXTURES) + "/crypto/xor_default.xls");
    EXPECT_TRUE(xorFile.WasDecrypted());
    EXPECT_EQ(xorFile.GetRowCount(), 301);
    EXPECT_EQ(Utf16ToUtf8(xorFile.GetStringFromCellNoXF(1, 1).Value), "Time;Value;Other");
    // Splitting only at the comma means a line such as "01.02.2024 10:00:01;1,25;7" lands in two
    // cells, "01.02.2024 10:00:01;1" and "25;7", which the next check confirms.
    EXPECT_EQ(Utf16ToUtf8(xorFile.GetStringFromCellNoXF(3, 1).Value), "01.02.2024 10:00:01;1");
    EXPECT_EQ(Utf16ToUtf8(xorFile.GetStringFromCellNoXF(3, 2).Value), "25;7");
}
