// The workbook road with the real grid import: the same table as .csv and as .xls converts to
// the same ".dcv" file, and the preview keeps what the spreadsheet shows.
#include "ConvertGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "conversion/ScriptedHost.h"
#include "conversion/DelimitedReader.h"
#include "wizard/SettingsTools.h"

#include "wizard/XlsWorkbookImport.h"

using namespace tabulor;
using namespace tabulor::testing;

namespace {

std::string Xls(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/xls/" + name; }

}  // namespace

TEST(XlsWorkbookImport, CsvAndXlsOfOneTableGiveTheSameDcv) {
    // measurements.xls is LibreOffice's conversion of measurements.csv. The text road: the
    // delimited-text reader with ',' from grid row and column 1; the workbook road: the chosen
    // sheet through the grid import.
    TSandbox box;
    std::filesystem::create_directories(box.Data("csv"));
    std::filesystem::create_directories(box.Data("xls"));
    TDataGrid csvGrid;
    TCsvLoadOptions options;
    options.delimiter = ",";
    options.startCol = 1;
    options.startRow = 1;
    LoadFromCSVText(csvGrid, Slurp(Xls("measurements.csv")), options);
    std::string fromCsv = ConvertGrid(csvGrid, Xls("measurements.csv"), box.Data("csv/measurements.dcv"));

    TXlsWorkbookImport books;
    TDataGrid xlsGrid;
    books.ImportSheet(Xls("measurements.xls"), "measurements", xlsGrid, nullptr);
    std::string fromXls = ConvertGrid(xlsGrid, Xls("measurements.xls"), box.Data("xls/measurements.dcv"));

    // 40 rows of 3 channels: records of 8 + 4 * 3 bytes, 4 header records, then 3 channel blocks,
    // the summary block and 4 zero bytes.
    const std::size_t R = 20;
    ASSERT_EQ(fromCsv.size(), (4 + 40) * R + 4 * 1024 + 4);
    ASSERT_EQ(fromXls.size(), fromCsv.size());
    // The two creation-time stamps of the header records differ by the clock only.
    for (std::size_t at : {R + 4, 2 * R + 4}) {
        fromCsv.replace(at, 8, 8, '\0');
        fromXls.replace(at, 8, 8, '\0');
    }
    EXPECT_TRUE(fromCsv == fromXls);
    // 2024-03-01 00:15:00, the second data row, as python3 datetime counts from 1899-12-30.
    double second;
    std::memcpy(&second, fromXls.data() + 5 * R, 8);
    EXPECT_NEAR(second, 45352.0 + 15.0 / 1440, 1e-9);
}

TEST(XlsWorkbookImport, PreviewShowsTextsAndDataGridGetsNumbers) {
    TXlsWorkbookImport books;
    std::vector<TWorkbookSheet> sheets;
    int calls = 0;
    books.ImportAll(Xls("formats_lo.xls"), sheets, [&](int, int) { ++calls; });
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, "Numbers");
    EXPECT_EQ(sheets[0].grid.CellText(1, 4), "1,234,568");
    EXPECT_EQ(sheets[0].grid.CellText(1, 6), "50%");
    EXPECT_GT(calls, 24);

    TDataGrid grid;
    books.ImportSheet(Xls("formats_lo.xls"), "Numbers", grid, nullptr);
    EXPECT_EQ(grid.CellText(1, 4), "1234567.891");
    EXPECT_EQ(grid.CellText(1, 6), "0.5");

    EXPECT_THROW(books.ImportAll(Xls("measurements.csv"), sheets, nullptr), std::exception);
}

TEST(XlsWorkbookImport, WindowOpensWorkbooksAndReportsUnreadableOnes) {
    TSandbox box;
    TScriptHost host;
    TXlsWorkbookImport books;
    TMainFlow flow(host, box.folders, books);
    host.openFiles.push_back(Xls("formats_lo.xls"));
    flow.OpenClick();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(flow.state().page, pgWorkbookPreview);
    ASSERT_EQ(flow.sheets().size(), 3u);
    EXPECT_EQ(flow.sheets()[2].name, "Merged");

    // An encrypted file with a password other than the default one, and a file that only
    // claims to be a workbook.
    // Each says the reader's own reason beside the advice.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(TABULOR_FIXTURES) + "/crypto/rc4_other.xls",
         "Invalid password to open or create a file."},
        {box.Write("bad.xls", "junk"),
         "The file is not a workbook of a supported kind (.xls of Excel 5 or newer, .xlsx, .xlsm or Pocket Excel .pxl)."},
    };
    for (const auto& [bad, reason] : cases) {
        host.boxes.clear();
        host.openFiles.push_back(bad);
        flow.OpenClick();
        ASSERT_EQ(host.boxes.size(), 1u) << bad;
        EXPECT_EQ(host.boxes[0].rfind("error: Check the excel file version. " + reason, 0), 0u)
            << host.boxes[0];
        EXPECT_EQ(flow.state().page, pgTextPreview) << bad;
        EXPECT_TRUE(flow.sheets().empty()) << bad;
    }
}

TEST(XlsWorkbookImport, Excel95AndPocketExcelFilesOfTheTableGiveTheSameDcv) {
    // The same table as an Excel 5/95 workbook (Gnumeric) and as a Pocket Excel file (written by
    // the fixture script from measurements.csv): both roads end in the .dcv of the CSV file.
    TSandbox box;
    for (const char* dir : {"csv", "biff5", "pxl"}) std::filesystem::create_directories(box.Data(dir));
    TDataGrid csvGrid;
    TCsvLoadOptions options;
    options.delimiter = ",";
    options.startCol = 1;
    options.startRow = 1;
    LoadFromCSVText(csvGrid, Slurp(Xls("measurements.csv")), options);
    std::string fromCsv = ConvertGrid(csvGrid, Xls("measurements.csv"), box.Data("csv/measurements.dcv"));
    const std::size_t R = 20;
    for (std::size_t at : {R + 4, 2 * R + 4}) fromCsv.replace(at, 8, 8, '\0');

    const std::string fixtures = std::string(TABULOR_FIXTURES);
    const struct {
        std::string file, sheet, out;
    } books[] = {
        {fixtures + "/biff5/gn_measurements.xls", "measurements", box.Data("biff5/measurements.dcv")},
        {fixtures + "/pxl/measurements.pxl", "measurements", box.Data("pxl/measurements.dcv")},
    };
    for (const auto& b : books) {
        TXlsWorkbookImport import;
        TDataGrid grid;
        import.ImportSheet(b.file, b.sheet, grid, nullptr);
        std::string dcv = ConvertGrid(grid, b.file, b.out);
        ASSERT_EQ(dcv.size(), fromCsv.size()) << b.file;
        for (std::size_t at : {R + 4, 2 * R + 4}) dcv.replace(at, 8, 8, '\0');
        EXPECT_TRUE(dcv == fromCsv) << b.file;
    }
}

namespace {

void ExpectSameGrid(const TDataGrid& a, const TDataGrid& b, const std::string& what) {
    ASSERT_EQ(a.RowCount(), b.RowCount()) << what;
    ASSERT_EQ(a.ColCount(), b.ColCount()) << what;
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c) EXPECT_EQ(a.CellText(c, r), b.CellText(c, r)) << what << " " << c << "," << r;
}

// The data grid of a sheet as a road that opens the file for it alone gives it.
void FreshSheet(const std::string& path, const std::string& sheet, TDataGrid& grid) {
    TXlsWorkbookImport alone;
    alone.ImportSheet(path, sheet, grid, nullptr);
    EXPECT_EQ(alone.Opens(), 1);
}

}  // namespace

TEST(XlsWorkbookImport, PreviewAndDataGridComeFromOneOpen) {
    TSandbox box;
    const std::string path = box.Data("book.xls");
    std::filesystem::copy_file(Xls("formats_lo.xls"), path);

    TXlsWorkbookImport books;
    std::vector<TWorkbookSheet> sheets;
    books.ImportAll(path, sheets, nullptr);
    EXPECT_EQ(books.Opens(), 1);
    // Continue, Back, another sheet, Continue: still the workbook loaded for the preview, and
    // the same grids as a fresh open gives.
    for (const char* sheet : {"Numbers", "Dates", "Numbers", "Merged"}) {
        TDataGrid grid, fresh;
        books.ImportSheet(path, sheet, grid, nullptr);
        FreshSheet(path, sheet, fresh);
        ExpectSameGrid(grid, fresh, sheet);
    }
    EXPECT_EQ(books.Opens(), 1);

    // Opening the file again reads it again; so does a data grid of a file rewritten since.
    books.ImportAll(path, sheets, nullptr);
    EXPECT_EQ(books.Opens(), 2);
    std::filesystem::copy_file(Xls("measurements.xls"), path, std::filesystem::copy_options::overwrite_existing);
    TDataGrid grid;
    books.ImportSheet(path, "measurements", grid, nullptr);
    EXPECT_EQ(books.Opens(), 3);
    EXPECT_EQ(grid.CellText(1, 1), "time");
}

TEST(XlsWorkbookImport, WithoutADisplayThePreviewIsNotRendered) {
    // A headless run: the tabs carry the sheet names only, no progress is reported for them, and
    // the data grid is the one the window gets.
    TXlsWorkbookImport headless(false), window;
    std::vector<TWorkbookSheet> quiet, shown;
    int calls = 0;
    headless.ImportAll(Xls("formats_lo.xls"), quiet, [&](int, int) { ++calls; });
    window.ImportAll(Xls("formats_lo.xls"), shown, nullptr);
    ASSERT_EQ(quiet.size(), shown.size());
    for (std::size_t i = 0; i < quiet.size(); ++i) {
        EXPECT_EQ(quiet[i].name, shown[i].name);
        EXPECT_EQ(quiet[i].grid.RowCount(), 0);
        EXPECT_GT(shown[i].grid.RowCount(), 1);
    }
    EXPECT_EQ(calls, 0);
    TDataGrid a, b;
    headless.ImportSheet(Xls("formats_lo.xls"), "Dates", a, nullptr);
    window.ImportSheet(Xls("formats_lo.xls"), "Dates", b, nullptr);
    ExpectSameGrid(a, b, "Dates");
    EXPECT_EQ(headless.Opens(), 1);
    EXPECT_EQ(window.Opens(), 1);
}
