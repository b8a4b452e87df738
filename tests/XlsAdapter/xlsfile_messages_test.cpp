// What TXlsFile says when it refuses a file: what is wrong and where, in words a user can act on,
// with the class and number of the reader's error; and packages with bytes after their end open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "tsv_rows.h"

using namespace tabulor;

namespace {

const std::string kFixtures = std::string(TABULOR_FIXTURES) + "/";

// "class number: text" of what opening the file raises; "opened" when nothing is raised.
std::string OpenOutcome(const std::string& path) {
    TXlsFile file;
    try {
        file.Open(path);
    } catch (const EVevaRuzXlsAdapterException& e) {
        return "reader " + std::to_string(e.ErrorCode) + ": " + e.what();
    } catch (const EConvertError& e) {
        return std::string("convert: ") + e.what();
    } catch (const EVevaRuzException& e) {
        return std::string("plain: ") + e.what();
    }
    return "opened";
}

// A copy of the file cut to its first `size` bytes.
std::string CutCopy(const std::string& fixture, std::uintmax_t size, const std::string& name) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::filesystem::copy_file(kFixtures + fixture, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path, size);
    return path.string();
}

TEST(XlsFileMessages, EachRefusalSaysWhatIsWrongAndWhere) {
    const struct {
        std::string file, outcome;
    } cases[] = {
        {"messages/cut.xlsx", "reader 4: The file is damaged or cut short (the zip directory at its end is missing)."},
        {"messages/cut.xls",
         "reader 4: The file is damaged or cut short (it ends at byte 5000, its sector tables go on to byte 9216)."},
        {"messages/unclosed.xlsx",
         "reader 4: The file is damaged or cut short (part /xl/worksheets/sheet1.xml ends before its elements are "
         "closed)."},
        {"messages/theme.thmx", "reader 4: The package is a theme (.thmx), not a workbook."},
        {"messages/prerelease.xlsx",
         "reader 4: Part /xl/workbook.xml is a workbook in the namespace "
         "\"http://schemas.openxmlformats.org/spreadsheetml/2006/5/main\", which is not read: only the final form of "
         "the format is. Save it as .xlsx or .xls to convert it."},
        {"messages/prerelease_rels.xlsx",
         "reader 4: The package names its main part through "
         "\"http://schemas.openxmlformats.org/officeDocument/2006/5/relationships/officeDocument\", which is not read: "
         "only the final form of the format is. Save it as .xlsx or .xls to convert it."},
        {"messages/big_index.xlsx",
         "reader 4: Error reading Excel records. File invalid (part /xl/worksheets/sheet1.xml, cell Data!A2: no "
         "shared string 9223372036854775808: the shared string table holds 3 strings)."},
        {"messages/spreadsheet.ods",
         "reader 4: An OpenDocument spreadsheet (.ods) is not read. Save it as .xlsx or .xls to convert it."},
        {"messages/spreadsheet.numbers",
         "reader 4: A Numbers spreadsheet (.numbers) is not read. Export it as .xlsx to convert it."},
        // Records refused where they stand: offsets from the record headers (python3-olefile).
        {"messages/sst_overrun.xls",
         "reader 14: Error reading record (record SST 0x00FC at byte 1128 of the workbook stream: its contents run "
         "past its end)."},
        {"messages/cut_record.xls",
         "reader 13: The file is damaged or cut short (sheet measurements, record EOF 0x000A at byte 5435 of the "
         "workbook stream: End of stream reached with 64 bytes left to read)."},
        {"messages/stray_string.xls",
         "reader 4: Error reading Excel records. File invalid (sheet measurements, record STRING 0x0207 at byte 3251 "
         "of the workbook stream)."},
        // Code page 10000 (Mac Roman) with Shift-JIS bytes: in a single-byte code page the RSTRING's
        // 11 characters are 11 bytes, and its runs no longer fit.
        {"corpus/sheetjs/biff5/phonetic_text.xls",
         "reader 14: Error reading record (sheet Sheet1, record RSTRING 0x00D6 at byte 7368 of the workbook stream: "
         "its contents run past its end)."},
        {"conversion/csv_oracle_comma.csv",
         "reader 63: The file is not a workbook of a supported kind (.xls of Excel 5 or newer, .xlsx, .xlsm or Pocket "
         "Excel .pxl)."},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenOutcome(kFixtures + c.file), c.outcome) << c.file;
}

// Wherever a package or a compound file is cut, the open fails and says that the file is damaged
// or cut short, never that it is of another kind.
TEST(XlsFileMessages, AFileCutAnywhereSaysSo) {
    for (const char* fixture : {"xlsxcrypto/plain.xlsx", "xls/measurements.xls"}) {
        const std::uintmax_t size = std::filesystem::file_size(kFixtures + fixture);
        // Tenths of the file; a cut in the padding of the last sector loses nothing.
        for (std::uintmax_t cut = size / 10; cut < size * 9 / 10 + 1; cut += size / 10) {
            const std::string path = CutCopy(fixture, cut, "tabulor_cut_" + std::to_string(cut) + "_" +
                                                               std::filesystem::path(fixture).filename().string());
            const std::string outcome = OpenOutcome(path);
            EXPECT_NE(outcome.find("The file is damaged or cut short ("), std::string::npos)
                << fixture << " cut at " << cut << ": " << outcome;
            std::filesystem::remove(path);
        }
    }
}

// The LibreOffice workbook of 7,680 bytes cut where the issue of a cut file shows: in the
// signature, in the header, in the FAT (sector 0, bytes 512 to 1023) and in the "Workbook"
// stream's directory entry (bytes 6784 to 6911). The figures, from python3-olefile's layout: the
// header ends at 512; FAT entry 0 marks the FAT's own sector (in use: the file reaches 1024),
// entry 2 ends the mini FAT's chain in sector 2 (2048), entry 3 links sector 3 to sector 4 (3072);
// with all 14 entries present the file reaches sector 13, the directory's last (7680).
TEST(XlsFileMessages, ACutXlsSaysHowFarItsHeaderAndTablesGoOn) {
    const std::string fixture = "corpus/xlrd/formula_test_names.xls";
    auto says = [](std::uintmax_t size, const std::string& what, std::uintmax_t end) {
        return "reader 4: The file is damaged or cut short (it ends at byte " + std::to_string(size) + ", its " + what +
               " on to byte " + std::to_string(end) + ").";
    };
    const struct {
        std::uintmax_t size;
        std::string outcome;
    } cases[] = {
        {4, says(4, "header goes", 512)},       {40, says(40, "header goes", 512)},
        {511, says(511, "header goes", 512)},   {512, says(512, "sector tables go", 1024)},
        {516, says(516, "sector tables go", 1024)}, {524, says(524, "sector tables go", 2048)},
        {528, says(528, "sector tables go", 3072)}, {700, says(700, "sector tables go", 7680)},
        {1000, says(1000, "sector tables go", 7680)}, {6856, says(6856, "sector tables go", 7680)},
        {6900, says(6900, "sector tables go", 7680)}, {6911, says(6911, "sector tables go", 7680)},
    };
    for (const auto& c : cases) {
        const std::string path = CutCopy(fixture, c.size, "tabulor_cut_lo_" + std::to_string(c.size) + ".xls");
        EXPECT_EQ(OpenOutcome(path), c.outcome) << "cut to " << c.size;
        std::filesystem::remove(path);
    }
    // Cut after the "Workbook" entry, every stream the conversion reads is whole: the cells of
    // the whole file.
    TXlsFile whole, cut;
    whole.Open(kFixtures + fixture);
    const std::string path = CutCopy(fixture, 6912, "tabulor_cut_lo_6912.xls");
    cut.Open(path);
    std::filesystem::remove(path);
    ASSERT_EQ(cut.GetRowCount(), whole.GetRowCount());
    for (std::int32_t row = 1; row <= whole.GetRowCount(); ++row)
        for (std::int32_t col = 1; col <= 3; ++col)
            EXPECT_EQ(Utf16ToUtf8(cut.GetStringFromCell(row, col, -1).Text.Value),
                      Utf16ToUtf8(whole.GetStringFromCell(row, col, -1).Text.Value))
                << row << "," << col;
}

// Bytes after the end record (one NUL, or a line of text) are passed over as other zip readers
// do: every cell reads as openpyxl reads it in the same files.
TEST(XlsFileMessages, APackageWithATailOpensWithAllItsCells) {
    const auto expected = tabulor::testing::ReadTsvRows(kFixtures + "messages/tail_expected.tsv");
    ASSERT_EQ(expected.size(), 363u);
    for (const char* name : {"messages/tail_nul.xlsx", "messages/tail_bytes.xlsx"}) {
        TXlsFile file;
        file.Open(kFixtures + name);
        EXPECT_EQ(Utf16ToUtf8(file.GetActiveSheetName()), "Data");
        std::size_t cells = 0;
        for (std::int32_t row = 1; row <= file.GetRowCount(); ++row)
            file.ForEachCellOfRow(row, [&](std::int32_t, const TCellValue&, std::int32_t) { ++cells; });
        EXPECT_EQ(cells, expected.size()) << name;
        for (const auto& cell : expected) {
            const TCellValue value = file.GetCellValueNoXF(std::stoi(cell[0]), std::stoi(cell[1]));
            const std::string where = std::string(name) + " " + cell[0] + "," + cell[1];
            if (cell[2] == "n") {
                ASSERT_TRUE(value.IsNumber()) << where;
                EXPECT_DOUBLE_EQ(value.AsNumber(), std::strtod(cell[3].c_str(), nullptr)) << where;
            } else {
                ASSERT_TRUE(value.IsString()) << where;
                EXPECT_EQ(Utf16ToUtf8(value.AsString().Value), cell[3]) << where;
            }
        }
    }
}

}  // namespace
