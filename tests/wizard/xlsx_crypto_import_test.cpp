// An encrypted .xlsx with the default password on the workbook road: the grid import reads it as
// the package it holds, and both convert to the same ".dcv" file.
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/ScriptedHost.h"
#include "wizard/SettingsTools.h"
#include "wizard/XlsWorkbookImport.h"

using namespace tabulor;
using namespace tabulor::testing;

namespace {

std::string Fixture(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/xlsxcrypto/" + name; }

// The sheet "Data": a date-time column and a number column from row 2 on.
std::string Convert(TDataGrid& grid, const std::string& input, const std::string& output) {
    NumberTableHeaders(grid);
    TConversionSettings settings;
    settings.timeformat = "1YYYY-MM-DD HH:NN:SS";
    settings.datacolumns = "2";
    settings.descrow = 1;
    settings.start_row = 2;
    settings.end_row = grid.RowCount() - 1;
    settings.currentYear = 2024;
    TWizardFiles files{input, ExtractFilePath(output)};
    TParams params;
    ScriptedHost host;
    host.saveAnswer = output;
    TConversionEngine engine;
    EXPECT_EQ(engine.data_to_file(grid, settings, files, params, host), 1) << input;
    for (const auto& e : host.errors) ADD_FAILURE() << input << ": " << e;
    return Slurp(output);
}

}  // namespace

TEST(EncryptedXlsxImport, ConvertsLikeThePackageItHolds) {
    TSandbox box;
    TXlsWorkbookImport books;
    std::string expected;
    for (const std::string name : {"plain.xlsx", "oct_agile_default.xlsx", "oct_standard_default.xlsx"}) {
        std::filesystem::create_directories(box.Data(name));
        TDataGrid grid;
        books.ImportSheet(Fixture(name), "Data", grid, nullptr);
        std::string dcv = Convert(grid, Fixture(name), box.Data(name + "/data.dcv"));
        // 120 rows of 1 channel: records of 8 + 4 bytes, 4 header records, one channel block,
        // the summary block and 4 zero bytes. The header's two creation stamps differ by the clock.
        const std::size_t R = 12;
        ASSERT_EQ(dcv.size(), (4 + 120) * R + 2 * 1024 + 4) << name;
        for (std::size_t at : {R + 4, 2 * R + 4}) dcv.replace(at, 8, 8, '\0');
        if (expected.empty())
            expected = dcv;
        else
            EXPECT_TRUE(dcv == expected) << name;
    }
}

TEST(EncryptedXlsxImport, WindowRefusesOtherPasswordsWithAReason) {
    TSandbox box;
    TScriptHost host;
    TXlsWorkbookImport books;
    TMainFlow flow(host, box.folders, books);
    host.openFiles.push_back(Fixture("oct_agile_default.xlsx"));
    flow.OpenClick();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(flow.state().page, pgWorkbookPreview);
    ASSERT_EQ(flow.sheets().size(), 1u);
    EXPECT_EQ(flow.sheets()[0].name, "Data");

    host.openFiles.push_back(Fixture("oct_agile_other.xlsx"));
    flow.OpenClick();
    EXPECT_FALSE(host.boxes.empty());
    EXPECT_TRUE(flow.sheets().empty());
}
