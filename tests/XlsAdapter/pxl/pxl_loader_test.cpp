#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/pxl/PxlRecordLoader.h"
#include "XlsAdapter/tsv_rows.h"
#include "XlsAdapter/xls_test_util.h"

using namespace tabulor;
using namespace tabulor::xlstest;

namespace {

const std::string kPxlFixtures = std::string(TABULOR_FIXTURES) + "/pxl/";

std::vector<std::vector<std::string>> Expected() {
    return tabulor::testing::ReadTsvRows(kPxlFixtures + "expected.tsv");
}

}  // namespace

// Both versions: sheets, the active one, display texts and format strings as the script wrote
// them (8-bit and UTF-16 texts, own FORMAT records 233 and 234, built-in Pocket Excel formats,
// formulas with cached number, string, boolean and error results).
TEST(PxlLoader, FilesOfBothVersionsShowWhatTheirScriptWrote) {
    std::map<std::string, std::unique_ptr<TXlsFile>> files;
    std::map<std::string, int> activeOnOpen;
    int cells = 0;
    for (const auto& row : Expected()) {
        if (row[0] == "error") continue;
        auto& file = files[row.at(1)];
        if (!file) {
            file = std::make_unique<TXlsFile>();
            file->Open(kPxlFixtures + row[1]);
            EXPECT_EQ(file->GetFileFormat(), TXlsFile::kPocketExcel) << row[1];
            activeOnOpen[row[1]] = file->GetActiveSheet();
        }
        if (row[0] == "active") {
            EXPECT_EQ(activeOnOpen[row[1]], std::stoi(row.at(2))) << row[1];
            continue;
        }
        const int sheet = std::stoi(row.at(2));
        if (row[0] == "sheet") {
            EXPECT_EQ(Utf16ToUtf8(file->GetSheetName(sheet)), row.at(3)) << row[1];
            continue;
        }
        file->SetActiveSheet(sheet);
        const int r = std::stoi(row.at(3));
        const int c = std::stoi(row.at(4));
        const std::string where = row[1] + " sheet " + row[2] + " R" + row[3] + "C" + row[4];
        EXPECT_EQ(Utf16ToUtf8(file->GetStringFromCellNoXF(r, c).Value), row.size() > 5 ? row[5] : "") << where;
        EXPECT_EQ(Utf16ToUtf8(file->GetFormatString(file->GetCellFormat(r, c))), row.size() > 6 ? row[6] : "") << where;
        ++cells;
    }
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files["v1_basic.pxl"]->SheetCount(), 2);
    EXPECT_EQ(files["v2_unicode.pxl"]->SheetCount(), 3);
    EXPECT_EQ(files["v2_unicode.pxl"]->GetSheetListCount(), 3);
    EXPECT_GT(cells, 25);
}

// Cells keep their Pocket Excel XF numbers shifted past the cell XFs of the empty workbook they
// are moved into, and their values survive the move.
TEST(PxlLoader, CellFormatsFollowTheTemplatesOwn) {
    TXlsFile file;
    file.Open(kPxlFixtures + "v1_basic.pxl");
    file.SetActiveSheet(1);
    TCellValue value;
    std::int32_t xf = -1;
    file.GetCellValue(2, 1, value, xf);
    EXPECT_EQ(value.AsNumber(), 1234.5);
    // XF 1 of the file ("0.00") comes after the template's own cell XFs.
    EXPECT_GT(xf, 1);
    EXPECT_EQ(file.GetFormatString(xf), u"0.00");
    file.GetCellValue(4, 2, value, xf);
    EXPECT_TRUE(value.IsEmpty()) << "a BLANK cell";
    EXPECT_EQ(file.GetFormatString(xf), u"0.00");
    // Opening by asking for the format reads the same.
    std::ifstream in(kPxlFixtures + "v1_basic.pxl", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    TMemoryStream stream(bytes);
    TXlsFile asked;
    asked.OpenStream(stream, TXlsFile::kPocketExcel);
    EXPECT_EQ(asked.SheetCount(), 2);
}

TEST(PxlLoader, NewFileMakesEmptySheets) {
    TXlsFile file;
    file.NewFile(3);
    EXPECT_EQ(file.GetSheetListCount(), 3);
    EXPECT_EQ(file.GetRowCountOfSheet(2), 0);
    EXPECT_EQ(ErrorNumber([&] { file.NewFile(0); }), 1005);
}

// Hostile files: each fails with its numbered error, or with the stream-read error when a count
// runs past the end of the file; nothing is allocated for what is not there.
TEST(PxlLoader, HostileFilesFailWithTheirError) {
    int checked = 0;
    for (const auto& row : Expected()) {
        if (row[0] != "error") continue;
        const std::string path = kPxlFixtures + row.at(1);
        TXlsFile file;
        if (row.at(2) == "read") {
            EXPECT_THROW(file.Open(path), EReadError) << row[1];
        } else {
            EXPECT_EQ(ErrorNumber([&] { file.Open(path); }), std::stoi(row[2])) << row[1];
        }
        EXPECT_EQ(file.GetActiveSheet(), 0) << row[1] << ": the empty template must not look open";
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

TEST(PxlLoader, PasswordMessageNamesTheFile) {
    const std::string path = kPxlFixtures + "h_filepass.pxl";
    TXlsFile file;
    try {
        file.Open(path);
        FAIL() << "a protected file opened";
    } catch (const EVevaRuzXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_EQ(std::string(e.what()), "File \"" + path + "\" is password protected");
    }
}

TEST(PxlLoader, UnknownIdNamesTheId) {
    TXlsFile file;
    try {
        file.Open(kPxlFixtures + "h_unknown_id.pxl");
        FAIL();
    } catch (const EVevaRuzXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode, 59);
        EXPECT_NE(std::string(e.what()).find("\"0xFF\""), std::string::npos) << e.what();
    }
}

TEST(PxlLoader, HeaderCheck) {
    using Bytes = std::vector<std::uint8_t>;
    const struct {
        Bytes bytes;
        bool isPxl;
    } cases[] = {
        {{9, 9, 0, 5, 0}, true},
        {{9, 0x0E, 1, 5, 0}, true},
        {{9, 0x0F, 1, 5, 0}, true},
        {{9, 0x10, 1, 5, 0}, false},  // version 0x0110
        {{9, 9, 0, 6, 0}, false},     // not a globals BOF
        {{8, 9, 0, 5, 0}, false},
        {{9, 9, 0, 5}, false},        // 4 bytes
    };
    for (const auto& c : cases) {
        TMemoryStream stream(c.bytes);
        TWorkbook book;
        TPxlRecordLoader loader(stream, book.Globals(), 0, {});
        EXPECT_EQ(loader.CheckHeader(), c.isPxl);
    }
    EXPECT_EQ(TPxlRecordLoader::ConvertColor(0x80), 64);
    EXPECT_EQ(TPxlRecordLoader::ConvertColor(0), 8);
    EXPECT_EQ(TPxlRecordLoader::ConvertColor(127), 7);
}
