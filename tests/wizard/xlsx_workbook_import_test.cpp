// The XLSX road with the real grid import: the same table as .csv, .xls and .xlsx converts to
// the same ".dcv" file, and the window takes .xlsx and .xlsm as it takes .xls.
#include "ConvertGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "conversion/DelimitedReader.h"
#include "conversion/ScriptedHost.h"
#include "wizard/SettingsTools.h"
#include "wizard/XlsWorkbookImport.h"

using namespace tabulor;
using namespace tabulor::testing;

namespace {

std::string Fixture(const std::string& path) { return std::string(TABULOR_FIXTURES) + "/" + path; }

}  // namespace

TEST(XlsxWorkbookImport, CsvXlsAndXlsxOfOneTableGiveTheSameDcv) {
    // measurements.xls and measurements.xlsx are LibreOffice's conversions of measurements.csv.
    TSandbox box;
    for (const char* dir : {"csv", "xls", "xlsx"}) std::filesystem::create_directories(box.Data(dir));
    TDataGrid csvGrid;
    TCsvLoadOptions options;
    options.delimiter = ",";
    options.startCol = 1;
    options.startRow = 1;
    LoadFromCSVText(csvGrid, Slurp(Fixture("xls/measurements.csv")), options);
    std::string fromCsv = ConvertGrid(csvGrid, Fixture("xls/measurements.csv"), box.Data("csv/measurements.dcv"));

    TXlsWorkbookImport books;
    TDataGrid xlsGrid, xlsxGrid;
    books.ImportSheet(Fixture("xls/measurements.xls"), "measurements", xlsGrid, nullptr);
    std::string fromXls = ConvertGrid(xlsGrid, Fixture("xls/measurements.xls"), box.Data("xls/measurements.dcv"));
    books.ImportSheet(Fixture("xlsx/measurements.xlsx"), "measurements", xlsxGrid, nullptr);
    std::string fromXlsx = ConvertGrid(xlsxGrid, Fixture("xlsx/measurements.xlsx"), box.Data("xlsx/measurements.dcv"));

    // 40 rows of 3 channels: records of 8 + 4 * 3 bytes, 4 header records, then 3 channel blocks,
    // the summary block and 4 zero bytes.
    const std::size_t R = 20;
    ASSERT_EQ(fromCsv.size(), (4 + 40) * R + 4 * 1024 + 4);
    ASSERT_EQ(fromXlsx.size(), fromCsv.size());
    // The two creation-time stamps of the header records differ by the clock only.
    for (std::string* dcv : {&fromCsv, &fromXls, &fromXlsx})
        for (std::size_t at : {R + 4, 2 * R + 4}) dcv->replace(at, 8, 8, '\0');
    EXPECT_TRUE(fromXlsx == fromCsv);
    EXPECT_TRUE(fromXlsx == fromXls);
    // 2024-03-01 00:15:00, the second data row, as python3 datetime counts from 1899-12-30.
    double second;
    std::memcpy(&second, fromXlsx.data() + 5 * R, 8);
    EXPECT_NEAR(second, 45352.0 + 15.0 / 1440, 1e-9);
}

TEST(XlsxWorkbookImport, WindowOpensXlsxAndXlsmAsWorkbooks) {
    TSandbox box;
    TScriptHost host;
    TXlsWorkbookImport books;
    TMainFlow flow(host, box.folders, books);
    // An upper-case extension too: extensions compare without case.
    std::filesystem::copy_file(Fixture("corpus/sheetjs/number_format.xlsm"), box.Data("macros.XLSM"));
    const std::pair<std::string, std::string> cases[] = {
        {Fixture("xlsx/numbers_openpyxl.xlsx"), "Numbers"},
        {box.Data("macros.XLSM"), ""},
    };
    for (const auto& [path, firstSheet] : cases) {
        host.boxes.clear();
        host.openFiles.push_back(path);
        flow.OpenClick();
        EXPECT_TRUE(host.boxes.empty()) << path;
        EXPECT_EQ(flow.inputKind(), ikWorkbook) << path;
        EXPECT_EQ(flow.state().page, pgWorkbookPreview) << path;
        ASSERT_FALSE(flow.sheets().empty()) << path;
        if (!firstSheet.empty()) {
            EXPECT_EQ(flow.sheets()[0].name, firstSheet);
        }
    }
    // The preview shows what the spreadsheet shows: LibreOffice's export of numbers_openpyxl.
    host.openFiles.push_back(Fixture("xlsx/numbers_openpyxl.xlsx"));
    flow.OpenClick();
    ASSERT_EQ(flow.sheets().size(), 3u);
    EXPECT_EQ(flow.sheets()[0].grid.CellText(1, 4), "1,234,568");
    EXPECT_EQ(flow.sheets()[1].name, "Dates");
}
