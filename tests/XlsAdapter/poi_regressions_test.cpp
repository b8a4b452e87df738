// Real workbooks that the readers once refused, compared cell by cell with python3-xlrd's values
// (tests/fixtures/regressions/poi/make_expected.py): a compound file whose header announces a
// mini FAT sector that was never written, a FORMAT record whose character count sits in its
// options byte, and a package whose file version is no whole number.
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Utf.h"
#include "Core/Exceptions.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/trace_notes.h"
#include "tsv_rows.h"

namespace tabulor {
namespace {

const std::string kDir = std::string(TABULOR_FIXTURES) + "/regressions/poi/";


using TCellKey = std::tuple<int, int, int>;  // sheet, row, column, 0-based
struct TCellSeen {
    char Kind;  // n, s, b or e, as in the table
    double Number = 0;
    std::string Text;
};

// Every non-empty cell of the workbook as kind and value, formulas by their cached result.
std::map<TCellKey, TCellSeen> ReadCells(TXlsFile& xls) {
    std::map<TCellKey, TCellSeen> cells;
    for (std::int32_t s = 1; s <= xls.SheetCount(); ++s) {
        xls.SetActiveSheet(s);
        for (std::int32_t r = 1; r <= xls.GetRowCount(); ++r) {
            xls.ForEachCellOfRow(r, [&](std::int32_t c, const TCellValue& cell, std::int32_t) {
                const TCellValue v = cell.IsFormula() ? TCellValue::FromFormulaValue(cell.FormulaResult) : cell;
                const TCellKey key{s - 1, r - 1, c - 1};
                switch (v.Kind) {
                    case TCellValueKind::Number:
                    case TCellValueKind::DateTime: cells[key] = {'n', v.Number, {}}; break;
                    case TCellValueKind::StringValue: cells[key] = {'s', 0, Utf16ToUtf8(v.Text.Value)}; break;
                    case TCellValueKind::Boolean: cells[key] = {'b', 0, v.Number != 0 ? "1" : "0"}; break;
                    case TCellValueKind::Error: cells[key] = {'e', 0, std::to_string(int(v.Number))}; break;
                    default: break;
                }
            });
        }
    }
    return cells;
}

void ExpectSameCellsAsXlrd(const std::string& name) {
    TXlsFile xls;
    xls.Open(kDir + name);
    const auto cells = ReadCells(xls);
    std::size_t expected = 0, sheets = 0;
    for (const auto& row : testing::ReadTsvRows(kDir + name + ".expected.tsv")) {
        if (row[0] == "sheet") {
            ++sheets;
            ASSERT_LE(sheets, std::size_t(xls.SheetCount()));
            EXPECT_EQ(Utf16ToUtf8(xls.GetSheetName(std::int32_t(sheets))), tabulor::testing::UnescapeTsvField(row[2]));
            continue;
        }
        const TCellKey key{std::stoi(row[0]), std::stoi(row[1]), std::stoi(row[2])};
        const auto found = cells.find(key);
        const std::string where = name + " sheet " + row[0] + " row " + row[1] + " col " + row[2];
        ASSERT_NE(found, cells.end()) << where;
        ASSERT_EQ(found->second.Kind, row[3][0]) << where;
        const std::string value = row.size() > 4 ? tabulor::testing::UnescapeTsvField(row[4]) : std::string();
        expected += !(row[3] == "s" && value.empty());
        if (row[3] == "n") {
            double x = 0;
            std::from_chars(value.data(), value.data() + value.size(), x);
            EXPECT_EQ(found->second.Number, x) << where;
        } else {
            EXPECT_EQ(found->second.Text, value) << where;
        }
    }
    EXPECT_EQ(sheets, std::size_t(xls.SheetCount())) << name;
    // Cells that xlrd leaves out are empty strings only.
    std::size_t extra = 0;
    for (const auto& [key, cell] : cells) extra += !(cell.Kind == 's' && cell.Text.empty());
    EXPECT_EQ(extra, expected) << name;
}

TEST(PoiRegressions, MiniFatAnnouncedButNeverWritten) { ExpectSameCellsAsXlrd("46904.xls"); }

TEST(PoiRegressions, FormatCountInTheOptionsByte) { ExpectSameCellsAsXlrd("61045_govdocs1_626534.xls"); }

// A third-party writer's fileVersion says lastEdited="9.0": the version takes its default and the
// trace notes it; every cell is there (the table from zipfile and ElementTree, since openpyxl
// cannot read this file's styles).
TEST(PoiRegressions, FileVersionThatIsNoWholeNumber) {
    testing::TIgnoredSettingNotes trace;
    ExpectSameCellsAsXlrd("style-alternate-content.xlsx");
    EXPECT_EQ(trace.Settings, std::vector<std::string>{"fileVersion lastEdited"});
}

// The two FORMAT records of that file: format 42 claims 51 characters and holds its whole text of
// 50; format 44 stores 00 00 3A and then 58 8-bit characters. Both read as far as the record
// holds them; a count past the end of a record that does not hold the text plainly still fails.
TEST(PoiRegressions, FormatRecordsWithBadCounts) {
    const std::string f42 = "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)";
    const std::string f44 = "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)";
    ASSERT_EQ(f42.size(), 50u);
    ASSERT_EQ(f44.size(), 58u);
    std::vector<std::uint8_t> body42 = {42, 0, 51, 0, 0};
    body42.insert(body42.end(), f42.begin(), f42.end());
    std::vector<std::uint8_t> body44 = {44, 0, 0, 0, 58};
    body44.insert(body44.end(), f44.begin(), f44.end());
    EXPECT_EQ(Utf16ToUtf8(TFormatRecord(body42).FormatString), f42);
    EXPECT_EQ(Utf16ToUtf8(TFormatRecord(body44).FormatString), f44);
    std::vector<std::uint8_t> rich = {42, 0, 51, 0, 0x08, 1, 0};  // rich text runs promised, none there
    rich.insert(rich.end(), f42.begin(), f42.end());
    try {
        TFormatRecord record(rich);
        FAIL() << "read";
    } catch (const EVevaRuzXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode, 14);
    }
}

}  // namespace
}  // namespace tabulor
