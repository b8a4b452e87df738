// An auto filter over a row of merged ranges: each range gives one drop-down, found in one pass
// over the sheet's merged ranges however many there are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Core/Stream.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/XlsxTestPackage.h"
#include "XlsAdapter/model/MergedCells.h"

using namespace tabulor;

namespace {

// A sheet of `rows` rows, each row from 2 on merged over A:B, and the given header merges and
// auto filter.
std::vector<std::uint8_t> Package(int rows, const std::string& headerMerges, const std::string& filter) {
    std::string data = "<sheetData>", merges;
    for (int r = 1; r <= rows; ++r) {
        data += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                "</v></c></row>";
        if (r > 1) merges += "<mergeCell ref=\"A" + std::to_string(r) + ":B" + std::to_string(r) + "\"/>";
    }
    data += "</sheetData>";
    testutil::TTestWorkbook wb;
    wb.Sheets = {testutil::WorksheetXml(data + filter + "<mergeCells>" + headerMerges + merges + "</mergeCells>")};
    return wb.Build();
}

void Open(const std::vector<std::uint8_t>& bytes, TXlsFile& file) {
    TMemoryStream stream(bytes);
    file.OpenStream(stream, TXlsFile::kDetect);
}

}  // namespace

TEST(XlsxAutoFilterMerges, EachRangeOfTheHeaderRowIsOneDropDown) {
    // The header merges B1:C1 and then, overlapping as a damaged file may hold them, C1:E1. By
    // hand: A alone; B-C (C belongs to B1:C1, the first range over it); D and E belong to C1:E1,
    // which starts in a cell that is not its own, so they have none; F to the last column alone.
    TXlsFile file;
    Open(Package(3, "<mergeCell ref=\"B1:C1\"/><mergeCell ref=\"C1:E1\"/>", "<autoFilter ref=\"A1:XFD3\"/>"), file);
    const auto& columns = file.Workbook().Sheet(0).AutoFilter().FilterColumns;
    ASSERT_EQ(columns.size(), 2u + (16384 - 5));  // A, B-C, then F to XFD
    EXPECT_EQ(columns[0], std::make_pair(0, 0));
    EXPECT_EQ(columns[1], std::make_pair(1, 2));
    EXPECT_EQ(columns[2], std::make_pair(5, 5));
    EXPECT_EQ(columns.back(), std::make_pair(16383, 16383));
}

TEST(XlsxAutoFilterMerges, AFilterOverEveryColumnLooksAtEachRangeOnce) {
    // 60,000 rows, 59,999 of them merged, under a filter over all 16,384 columns. Asking every
    // range for every column of the header compares 16,384 x 59,999 times; one pass over the
    // ranges that gives each column of the header its bounds once takes at most the ranges plus
    // the columns.
    TXlsFile filtered, plain;
    const std::uint64_t before = MergedLookupStepsOnThisThread();
    Open(Package(60000, "", "<autoFilter ref=\"A1:XFD60000\"/>"), filtered);
    const std::uint64_t steps = MergedLookupStepsOnThisThread() - before;
    EXPECT_EQ(filtered.Workbook().Sheet(0).AutoFilter().FilterColumns.size(), 16384u);
    EXPECT_GE(steps, 59999u);
    EXPECT_LE(steps, 59999u + 16384u);
    // Without a filter nothing asks.
    const std::uint64_t again = MergedLookupStepsOnThisThread();
    Open(Package(60000, "", ""), plain);
    EXPECT_EQ(MergedLookupStepsOnThisThread(), again);
    EXPECT_TRUE(plain.Workbook().Sheet(0).AutoFilter().FilterColumns.empty());
}
