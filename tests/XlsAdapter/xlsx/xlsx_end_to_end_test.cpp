// The XLSX road through the reading API against other programs: openpyxl for the workbook
// structure and every cell value, LibreOffice's "as shown" export for the display texts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/CellValue.h"
#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/tsv_rows.h"
#include "XlsAdapter/xls_test_util.h"

using namespace tabulor;
using namespace tabulor::xlstest;

namespace {

// Each fixture name maps to three kinds of file under TABULOR_FIXTURES/xlsx: <name>.xlsx,
// <name>.expected.tsv, and one <name>-<sheet>.csv per sheet.
std::string Fixture(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/xlsx/" + name; }

// Both tests iterate over this list, so each name needs all three kinds of file.
const char* const kFixtures[] = {"styles_openpyxl",    "styles_lo",          "numbers_openpyxl",
                                 "dates1904_openpyxl", "writeonly_openpyxl", "content_lo",
                                 "content1904_lo",     "measurements"};


// A formula cell stands for its cached result.
TCellValue Shown(const TCellValue& v) { return v.IsFormula() ? TCellValue::FromFormulaValue(v.FormulaResult) : v; }

// Cells where LibreOffice's "as shown" export and the spreadsheet application's display part
// ways; they are left out of the comparison.
struct TSkip {
    std::string file, sheet;
    int row, col;  // 1-based
    const char* why;
};
// Entries match on fixture name, sheet name, row and column exactly. Only the display-text test
// consults them.
const TSkip kSkips[] = {
    {"numbers_openpyxl", "Numbers", 22, 1, "LibreOffice exports the boolean TRUE as 1"},
    {"numbers_openpyxl", "Numbers", 23, 1, "LibreOffice exports the boolean FALSE as 0"},
    {"content_lo", "Calc", 3, 1, "LibreOffice exports the boolean TRUE of a formula as 1"},
    {"content1904_lo", "Calc", 3, 1, "LibreOffice exports the boolean TRUE of a formula as 1"},
    {"content_lo", "Calc", 3, 2, "SQRT(-1): LibreOffice shows its own Err:502, the file caches #VALUE!"},
    {"content1904_lo", "Calc", 3, 2, "SQRT(-1): LibreOffice shows its own Err:502, the file caches #VALUE!"},
    {"styles_openpyxl", "Styles", 14, 1,
     "serial 13.5 as a date: LibreOffice counts serials below 60 from 30 December 1899, the spreadsheet "
     "from 31 December 1899 (January 13, 1900)"},
    {"styles_lo", "Styles", 14, 1, "the same serial below 60"},
};

// A linear scan over kSkips, which is enough for a list this short.
bool Skipped(const std::string& file, const std::string& sheet, int row, int col) {
    for (const auto& s : kSkips)
        if (s.file == file && s.sheet == sheet && s.row == row && s.col == col) return true;
    return false;
}

}  // namespace

TEST(XlsxEndToEnd, StructureAndEveryValueAsOpenpyxlReadsThem) {
    for (const std::string name : kFixtures) {
        SCOPED_TRACE(name);
        TXlsFile file;
        file.Open(Fixture(name + ".xlsx"));
        const auto rows = tabulor::testing::ReadTsvRows(Fixture(name + ".expected.tsv"));
        // Every (sheet, row, column) the oracle mentions is recorded here. A later pass uses it to
        // flag values that openpyxl did not see.
        std::set<std::tuple<int, int, int>> seen;
        // Merged ranges are keyed by sheet index and stored as the A1 text openpyxl writes, for
        // example "B2:C3".
        std::map<int, std::set<std::string>> merges;
        int sheets = 0, visible = 0, values = 0;
        for (const auto& row : rows) {
            if (row[0] == "sheet") {
                ++sheets;
                // Only the fourth field "visible" counts toward visibility; any other state does
                // not.
                if (row[3] == "visible") ++visible;
                EXPECT_EQ(Utf16ToUtf8(file.GetSheetName(std::stoi(row[1]))), tabulor::testing::UnescapeTsvField(row[2]));
            } else if (row[0] == "active") {
                EXPECT_EQ(file.GetActiveSheet(), std::stoi(row[1]));
            } else if (row[0] == "date1904") {
                EXPECT_EQ(file.GetOptionsDates1904(), row[1] == "1");
            } else if (row[0] == "merge") {
                merges[std::stoi(row[1])].insert(row[2]);
            } else if (row[0] == "cell") {
                const int sheet = std::stoi(row[1]);
                const int r = std::stoi(row[2]);
                const int c = std::stoi(row[3]);
                const std::string where = "sheet " + row[1] + " R" + row[2] + "C" + row[3];
                file.SetActiveSheet(sheet);
                TCellValue raw;
                // GetCellValue fills in both the raw value and its XF index. The XF index is then
                // used to look up the number format.
                std::int32_t xf = -1;
                file.GetCellValue(r, c, raw, xf);
                const TCellValue v = Shown(raw);
                const std::string& type = row[4];
                // Unlike the corpus test, the field stays escaped here and is unescaped only for
                // strings at the last branch; numbers, booleans and errors are parsed as written.
                const std::string expected = row.size() > 5 ? row[5] : "";
                if (type == "n") {
                    ASSERT_TRUE(v.IsNumber() || v.IsDateTime()) << where;
                    EXPECT_NEAR(v.Number, std::stod(expected), 1e-9 * std::max(1.0, std::fabs(v.Number))) << where;
                } else if (type == "b") {
                    ASSERT_TRUE(v.IsBoolean()) << where;
                    EXPECT_EQ(v.AsBoolean(), expected == "1") << where;
                } else if (type == "e") {
                    // Stricter than the corpus test: an expected error must read as an error
                    // value, and a string is not accepted.
                    ASSERT_TRUE(v.IsError()) << where;
                    EXPECT_EQ(Utf16ToUtf8(GetErrorCodeText(v.AsError())), expected) << where;
                } else {
                    ASSERT_TRUE(v.IsString()) << where;
                    EXPECT_EQ(Utf16ToUtf8(v.AsString().Value), tabulor::testing::UnescapeTsvField(expected)) << where;
                }
                // Number formats the workbook defines itself read as written; built-in ones
                // (General, 0.00, ...) are openpyxl's spelling of an index and are checked by
                // the display texts below.
                const std::string format = row.size() > 6 ? tabulor::testing::UnescapeTsvField(row[6]) : "";
                // These are the names openpyxl gives to built-in format indices. They may not
                // match the format's own text, so they are left to the display comparison.
                static const std::set<std::string> kBuiltInSpellings = {
                    "General", "mm-dd-yy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM",
                    "h:mm", "h:mm:ss", "m/d/yy h:mm", "mm:ss", "[h]:mm:ss", "mmss.0"};
                // A row with no seventh field yields an empty format, which is not in the set.
                // Such a cell must therefore report an empty format string.
                if (!kBuiltInSpellings.count(format)) {
                    EXPECT_EQ(Utf16ToUtf8(file.GetFormatString(xf)), format) << where;
                }
                seen.insert({sheet, r, c});
                ++values;
            }
        }
        // The file's sheet count must equal the number of sheet rows in the oracle.
        EXPECT_EQ(file.SheetCount(), sheets);
        // The file's visible-sheet count must equal the number of rows marked "visible".
        EXPECT_EQ(file.VisibleSheetCount(), visible);
        EXPECT_GT(values, 0);
        // Merged ranges, and no value where openpyxl has none.
        for (int s = 1; s <= sheets; ++s) {
            file.SetActiveSheet(s);
            std::set<std::string> ours;
            for (const TXlsCellRange& r : file.MergedRanges()) {
                // Converts a column number to bijective base-26 letters. For 28: (28-1)%26=1 gives
                // 'B', then c=27/26=1 gives 'A', so "AB". For 26: 'Z', then c=25/26=0 stops.
                auto a1 = [](int row, int col) {
                    std::string letters;
                    for (int c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
                    return letters + std::to_string(row);
                };
                ours.insert(a1(r.Top, r.Left) + ":" + a1(r.Bottom, r.Right));
            }
            // merges[s] creates an empty set for a sheet the oracle gave no merges, so such a
            // sheet must report none.
            EXPECT_EQ(ours, merges[s]) << "sheet " << s;
            for (int r = 1; r <= file.GetRowCount(); ++r)
                file.ForEachCellOfRow(r, [&](std::int32_t c, const TCellValue& v, std::int32_t) {
                    // A formula whose cached result is empty counts as empty. Any other value at a
                    // position the oracle never listed fails the test.
                    if (!Shown(v).IsEmpty() && !seen.count({s, r, c}))
                        ADD_FAILURE() << "sheet " << s << " R" << r << "C" << c << " has a value openpyxl does not see";
                });
        }
    }
}

TEST(XlsxEndToEnd, EveryCellShowsWhatLibreOfficeShows) {
    for (const std::string name : kFixtures) {
        SCOPED_TRACE(name);
        TXlsFile file;
        file.Open(Fixture(name + ".xlsx"));
        int compared = 0;
        for (int s = 1; s <= file.SheetCount(); ++s) {
            file.SetActiveSheet(s);
            const std::string sheet = Utf16ToUtf8(file.GetActiveSheetName());
            const std::string csvPath = Fixture(name + "-" + sheet + ".csv");
            ASSERT_TRUE(std::filesystem::exists(csvPath)) << csvPath;
            const auto csv = ReadCsv(csvPath);
            // Rows and columns take the larger of the file's extent and the CSV's. Cells present
            // on only one side are then compared against empty text.
            const int rows = std::max<int>(file.GetRowCount(), int(csv.size()));
            int cols = file.GetColCountOfSheet(s);
            for (const auto& line : csv) cols = std::max<int>(cols, int(line.size()));
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= cols; ++c) {
                    if (Skipped(name, sheet, r, c)) continue;
                    std::string expected;
                    // A cell beyond the CSV's rows, or beyond the end of its line, is expected to
                    // show nothing.
                    if (r <= int(csv.size()) && c <= int(csv[r - 1].size())) expected = csv[r - 1][c - 1];
                    EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(r, c).Value), expected)
                        << sheet << " R" << r << "C" << c;
                    ++compared;
                }
        }
        // Guards against a fixture whose sheets all turn out empty.
        EXPECT_GT(compared, 5);
    }
}
