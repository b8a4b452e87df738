// Every XLSX and XLSM workbook of the collection opens, or fails with a numbered reader or core
// error; those that open agree with openpyxl on their sheets and every cell value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/CellValue.h"
#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/tsv_rows.h"

using namespace tabulor;

namespace {

// Walks TABULOR_CORPUS recursively and keeps files whose extension, lowercased byte by byte, is
// .xlsx or .xlsm, so "Book.XLSM" counts too. Sorting the paths fixes the order in which workbooks
// are opened and reported, whatever order the directory iterator yields.
std::vector<std::filesystem::path> CorpusWorkbooks() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(TABULOR_CORPUS)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".xlsx" || ext == ".xlsm") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}


// Compares what openpyxl read (the oracle table) with the open file.
void CompareWithOracle(TXlsFile& file, const std::string& oraclePath) {
    // The oracle is a TSV whose first field names the row kind. An empty oracle fails here,
    // because every workbook that opened must have one.
    const auto rows = tabulor::testing::ReadTsvRows(oraclePath);
    ASSERT_FALSE(rows.empty()) << oraclePath;
    // Only the first field of the first row is checked for the "openpyxl-fails" marker, so the
    // marker must lead the file. Such a workbook has nothing to compare.
    if (rows[0][0] == "openpyxl-fails") return;
    int sheets = 0;
    for (const auto& row : rows) {
        if (row[0] == "sheet") {
            ++sheets;
            // Each sheet row gives an index and an escaped name. Counting these rows gives the
            // total that is checked against SheetCount at the end.
            EXPECT_EQ(Utf16ToUtf8(file.GetSheetName(std::stoi(row[1]))), tabulor::testing::UnescapeTsvField(row[2]));
        } else if (row[0] == "active") {
            EXPECT_EQ(file.GetActiveSheet(), std::stoi(row[1]));
        } else if (row[0] == "date1904") {
            EXPECT_EQ(file.GetOptionsDates1904(), row[1] == "1");
        } else if (row[0] == "cell") {
            const int sheet = std::stoi(row[1]);
            const int r = std::stoi(row[2]);
            const int c = std::stoi(row[3]);
            const std::string where = "sheet " + row[1] + " R" + row[2] + "C" + row[3];
            // GetCellValueNoXF reads the active sheet, so each cell row first switches to its own
            // sheet. This lets oracle rows name their sheets in any order.
            file.SetActiveSheet(sheet);
            TCellValue v = file.GetCellValueNoXF(r, c);
            // A formula cell is judged by its cached result, not by the formula itself.
            if (v.IsFormula()) v = TCellValue::FromFormulaValue(v.FormulaResult);
            // A row without a sixth field expects empty text.
            const std::string expected = row.size() > 5 ? tabulor::testing::UnescapeTsvField(row[5]) : "";
            if (row[4] == "n") {
                ASSERT_TRUE(v.IsNumber() || v.IsDateTime()) << where;
                // Dates count as numbers because they are compared as serials. The tolerance is
                // relative with a floor of 1: 45000.5 may be off by 4.5e-5, while 0.25 may be off
                // by only 1e-9.
                EXPECT_NEAR(v.Number, std::stod(expected), 1e-9 * std::max(1.0, std::fabs(v.Number))) << where;
            } else if (row[4] == "b") {
                ASSERT_TRUE(v.IsBoolean()) << where;
                EXPECT_EQ(v.AsBoolean(), expected == "1") << where;
            } else if (row[4] == "e") {
                // An error expected by the oracle may be read either as an error value or as a
                // string with the same text.
                ASSERT_TRUE(v.IsError() || v.IsString()) << where;
                if (v.IsError()) EXPECT_EQ(Utf16ToUtf8(GetErrorCodeText(v.AsError())), expected) << where;
                else EXPECT_EQ(Utf16ToUtf8(v.AsString().Value), expected) << where;
            } else if (expected.empty()) {
                // An empty shared string shows as nothing, and so does a formula that caches an
                // empty inline text (LibreOffice writes that for =C37 over an empty cell).
                EXPECT_EQ(file.GetStringFromCellNoXF(r, c).Value, u"") << where;
            } else {
                ASSERT_TRUE(v.IsString()) << where;
                EXPECT_EQ(Utf16ToUtf8(v.AsString().Value), expected) << where;
            }
        }
    }
    // A sheet missing from the oracle, or an extra one, makes the counts differ.
    EXPECT_EQ(file.SheetCount(), sheets);
}

}  // namespace

TEST(XlsxCorpus, EveryWorkbookOpensOrFailsWithANumberedError) {
    const auto files = CorpusWorkbooks();
    // At least 50 workbooks are required, so an empty or misplaced corpus directory cannot pass
    // unnoticed.
    ASSERT_GE(files.size(), 50u);
    int opened = 0;
    for (const auto& path : files) {
        // The relative path serves both as the trace label and to locate the oracle at
        // xlsx/corpus/<rel>.expected.tsv.
        const std::string rel = std::filesystem::relative(path, TABULOR_CORPUS).string();
        SCOPED_TRACE(rel);
        TXlsFile file;
        try {
            // A refusal is accepted only if it is one of the two numbered exception kinds, which
            // are printed and skipped. Any other std::exception fails the test, and the workbook
            // is still skipped.
            file.Open(path.string());
        } catch (const EVevaRuzXlsAdapterException& e) {
            std::cout << rel << ": reader error " << e.ErrorCode << "\n";
            continue;
        } catch (const EVevaRuzCoreException& e) {
            std::cout << rel << ": core error " << e.ErrorCode << "\n";
            continue;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "an error without number: " << e.what();
            continue;
        }
        ++opened;
        // Only workbooks that opened are compared with openpyxl.
        CompareWithOracle(file, std::string(TABULOR_FIXTURES) + "/xlsx/corpus/" + rel + ".expected.tsv");
        // Every cell of every sheet has a display text.
        for (int s = 1; s <= file.SheetCount(); ++s) {
            // The text FormatCell returns is discarded; this loop only checks that formatting
            // every stored cell with its own XF completes without throwing.
            file.SetActiveSheet(s);
            for (int r = 1; r <= file.GetRowCount(); ++r)
                file.ForEachCellOfRow(r, [&](std::int32_t c, const TCellValue& v, std::int32_t xf) {
                    (void)file.FormatCell(v, xf);
                });
        }
    }
    // Refusals are allowed, but at least 50 workbooks must actually open.
    EXPECT_GE(opened, 50);
}
