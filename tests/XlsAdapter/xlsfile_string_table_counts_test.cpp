// The counts at the head of a workbook's string table only size it: a table that holds fewer
// strings than it counts converts the cells it converts with true counts, as the spreadsheet's own
// files show (one written by the application for the Macintosh counts 1,761 strings and holds
// none). A cell that names a string the table lacks is what is refused, where it stands.
#include <gtest/gtest.h>

#include <string>

#include "Core/Exceptions.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/converted_cells.h"

using namespace tabulor;

namespace {

const std::string kFixtures = std::string(TABULOR_FIXTURES) + "/";

std::vector<std::uint8_t> Fixture(const std::string& name) { return tabulor::testing::ReadFileBytes(kFixtures + name); }

TEST(XlsFileStringTableCounts, CountsThatSayMoreThanTheTableHoldsChangeNoCell) {
    const struct {
        const char* altered;
        const char* original;
    } cases[] = {
        // 0 in all and 1,761 distinct over a table of no strings.
        {"messages/sst_counts_none.xls", "corpus/sheetjs/1904/1904.xls"},
        // 10 strings under a distinct count of 1,761.
        {"messages/sst_counts_short.xls", "corpus/xlrd/formula_test_sjmachin.xls"},
        // 0 in all and 1,761 distinct over the same 10 strings.
        {"messages/sst_counts_zero_total.xls", "corpus/xlrd/formula_test_sjmachin.xls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altered);
        const std::string original = tabulor::testing::Convert(Fixture(c.original)).Cells;
        ASSERT_NE(original.find("sheet "), std::string::npos);
        try {
            EXPECT_EQ(tabulor::testing::Convert(Fixture(c.altered)).Cells, original);
        } catch (const EVevaRuzException& e) {
            ADD_FAILURE() << "refused: " << e.what();
        }
    }
}

// Cells of the altered files as python3-xlrd reads those of the originals: the 1904 date system
// and a formula's text of 1904.xls, the Cyrillic text of formula_test_sjmachin.xls, which comes
// from its string table.
TEST(XlsFileStringTableCounts, TheAlteredFilesShowTheOriginalsCells) {
    auto open = [](TXlsFile& file, const char* name) {
        file.Open(kFixtures + name);
        file.SetActiveSheet(1);
    };
    TXlsFile none;
    open(none, "messages/sst_counts_none.xls");
    EXPECT_TRUE(none.GetOptionsDates1904());
    EXPECT_EQ(none.GetCellValueNoXF(5, 1).Number, 11111.0);
    EXPECT_EQ(none.GetStringFromCellNoXF(5, 3).Value, u"1934-06-03");
    for (const char* name : {"messages/sst_counts_short.xls", "messages/sst_counts_zero_total.xls"}) {
        SCOPED_TRACE(name);
        TXlsFile file;
        open(file, name);
        EXPECT_EQ(file.GetStringFromCellNoXF(1, 1).Value, u"Description");
        EXPECT_EQ(file.GetStringFromCellNoXF(2, 2).Value, u"\u041C\u041E\u0421\u041A\u0412\u0410 \u041C\u043E\u0441\u043A\u0432\u0430");
    }
}

// The index and the table's size come from the file (python3-olefile: the first LABELSST, at
// byte 11859 of the stream, names string 10 of a table of 10).
TEST(XlsFileStringTableCounts, ACellThatNamesAStringTheTableLacksIsRefusedSayingWhich) {
    try {
        tabulor::testing::Convert(Fixture("messages/labelsst_missing.xls"));
        ADD_FAILURE() << "opened";
    } catch (const EVevaRuzXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode, 4);
        EXPECT_STREQ(e.what(),
                     "Error reading Excel records. File invalid (sheet Sheet1, record LABELSST 0x00FD at byte 11859 "
                     "of the workbook stream: it names string 10 (counted from 0), and the string table holds 10 "
                     "strings).");
    }
}

}  // namespace
