// An encrypted .xlsx with the default password on the workbook road: the grid import reads it as
// the package it holds, and both convert to the same ".dcv" file.
#include "ConvertGrid.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/ScriptedHost.h"
#include "wizard/SettingsTools.h"
#include "wizard/XlsWorkbookImport.h"

using namespace tabulor;
using namespace tabulor::testing;

namespace {

std::string Fixture(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/xlsxcrypto/" + name; }

}  // namespace

TEST(EncryptedXlsxImport, ConvertsLikeThePackageItHolds) {
    TSandbox box;
    TXlsWorkbookImport books;
    std::string expected;
    for (const std::string name : {"plain.xlsx", "oct_agile_default.xlsx", "oct_standard_default.xlsx"}) {
        std::filesystem::create_directories(box.Data(name));
        TDataGrid grid;
        books.ImportSheet(Fixture(name), "Data", grid, nullptr);
        std::string dcv = ConvertGrid(grid, Fixture(name), box.Data(name + "/data.dcv"), "2");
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
