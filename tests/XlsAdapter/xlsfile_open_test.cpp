#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/SheetLimits.h"
#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "xls_test_util.h"

using namespace tabulor;
using namespace tabulor::xlstest;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Window1(std::uint16_t activeTab) {
    Bytes b(18, 0);
    PutU16(b, 10, activeTab);
    PutU16(b, 14, 1);
    return b;
}

Bytes Number(std::uint16_t row, std::uint16_t col, double v) {
    Bytes b(14, 0);
    PutU16(b, 0, row);
    PutU16(b, 2, col);
    std::memcpy(b.data() + 6, &v, 8);
    return b;
}

// Globals naming `names`, then one worksheet section per entry of `sheetCells`.
Bytes Workbook(const std::vector<std::string>& names, std::uint16_t activeTab,
               const std::vector<std::vector<std::pair<std::uint16_t, Bytes>>>& sheets, bool finalEof = true) {
    Bytes s;
    AddRecord(s, 0x0809, BofBody(0x0005));
    AddRecord(s, 0x003D, Window1(activeTab));
    for (const auto& n : names) AddRecord(s, 0x0085, BoundSheetBody(n));
    AddRecord(s, 0x000A, {});
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        AddRecord(s, 0x0809, BofBody(0x0010));
        for (const auto& [id, body] : sheets[i]) AddRecord(s, id, body);
        if (finalEof || i + 1 < sheets.size()) AddRecord(s, 0x000A, {});
    }
    return s;
}

int OpenError(const Bytes& fileBytes, std::int32_t format = 0) {
    TMemoryStream stream(fileBytes);
    TXlsFile file;
    return ErrorNumber([&] { file.OpenStream(stream, format); });
}

int OpenWorkbookError(const Bytes& workbook) { return OpenError(MakeCompoundFile(u"Workbook", workbook)); }

}  // namespace

TEST(XlsFileOpen, FilesThatAreNoReadableWorkbookFailWithTheirNumber) {
    const Bytes text = {'a', ';', 'b', '\n', '1', ';', '2', '\n'};
    const struct {
        const char* what;
        Bytes bytes;
        std::int32_t format;
        int error;
    } cases[] = {
        {"empty file", {}, 0, 81},
        {"text file", text, 0, 63},
        {"unknown format number", text, 6, 63},
        {"compound file without a workbook stream", MakeCompoundFile(u"Other", Bytes(600, 1)), 0, 63},
        {"BIFF5 Book stream that holds no sheet", MakeCompoundFile(u"Book", [] {
             Bytes s;
             AddRecord(s, 0x0809, BofBody(0x0005, 0x0500));
             return s;
         }()), 0, 4},
        {"text file asked for as Pocket Excel", text, 3, 63},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenError(c.bytes, c.format), c.error) << c.what;

    // Asked for as XLSX, a file that is no zip archive is refused by the zip reader.
    TMemoryStream notZip(text);
    TXlsFile asXlsx;
    try {
        asXlsx.OpenStream(notZip, 4);
        ADD_FAILURE() << "a text file opened as XLSX";
    } catch (const EVevaRuzException& e) {
        EXPECT_STREQ(e.what(), "Invalid zip file.");
    }

    TMemoryStream atEnd(text);
    atEnd.Seek(0, TSeekOrigin::End);
    TXlsFile file;
    EXPECT_EQ(ErrorNumber([&] { file.OpenStream(atEnd, 0); }), 82);
}

TEST(XlsFileOpen, BrokenRecordStreamsFailWithReaderError4) {
    // Globals and no sheet at all.
    EXPECT_EQ(OpenWorkbookError(Workbook({}, 0, {})), 4);
    // A STRING record may only follow a formula.
    EXPECT_EQ(OpenWorkbookError(Workbook({"S"}, 0, {{{0x0203, Number(0, 0, 1)}, {0x0207, {1, 0, 0, 'x'}}}})), 4);
    // An ARRAY record likewise.
    EXPECT_EQ(OpenWorkbookError(Workbook({"S"}, 0, {{{0x0203, Number(0, 0, 1)}, {0x0221, Bytes(12, 0)}}})), 4);
}

TEST(XlsFileOpen, NumberCellsGoStraightIntoTheirCellsUnderTheRecordRules) {
    // NUMBER and RK records skip the record object; what may follow them and the checks of the
    // cell stay those of every record: a CONTINUE after a NUMBER is reader error 4, a column
    // past 16383 reader error 38.
    EXPECT_EQ(OpenWorkbookError(Workbook({"S"}, 0, {{{0x0203, Number(0, 0, 1)}, {0x003C, {1, 2}}}})), 4);
    EXPECT_EQ(OpenWorkbookError(Workbook({"S"}, 0, {{{0x0203, Number(0, 16384, 1)}}})), 38);
    // RK 0x3FF80000 is the double whose high word that is: 1.5 (hand-encoded). Row 3, column 2.
    Bytes rk(10, 0);
    PutU16(rk, 0, 3);
    PutU16(rk, 2, 2);
    PutU32(rk, 6, 0x3FF80000);
    TMemoryStream memory(MakeCompoundFile(u"Workbook", Workbook({"S"}, 0, {{{0x027E, rk}, {0x0203, Number(3, 4, -2.25)}}})));
    TXlsFile file;
    file.OpenStream(memory, 0);
    EXPECT_EQ(file.GetCellValueNoXF(4, 3).AsNumber(), 1.5);
    EXPECT_EQ(file.GetCellValueNoXF(4, 5).AsNumber(), -2.25);
    EXPECT_TRUE(file.GetCellValueNoXF(4, 4).IsEmpty());
}

TEST(XlsFileOpen, HandMadeStreamsLoadAsTheirRecordsSay) {
    // Active tab 5 of a one-sheet workbook gives the first sheet; a CONTINUE after a dropped
    // record goes with it; a stream that ends without its last EOF still loads.
    Bytes stream = Workbook({"Only"}, 5,
                            {{{0x00EF, {1, 2}}, {0x003C, {3, 4, 5}}, {0x0203, Number(1, 2, 42.5)}}}, false);
    TMemoryStream memory(MakeCompoundFile(u"Workbook", stream));
    TXlsFile file;
    file.OpenStream(memory, 0);
    EXPECT_EQ(file.GetActiveSheet(), 1);
    EXPECT_EQ(file.GetCellValueNoXF(2, 3).AsNumber(), 42.5);
    EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(2, 3).Value), "42.5");
    EXPECT_EQ(file.GetRowCount(), 2);
    EXPECT_EQ(file.GetColCountOfSheet(1), 3);

    // The same records in a "Book" stream that starts with a BIFF8 globals BOF: read as BIFF8.
    TMemoryStream book(MakeCompoundFile(u"Book", Workbook({"Only"}, 0, {{{0x0203, Number(0, 0, 7)}}})));
    TXlsFile fromBook;
    fromBook.OpenStream(book, 0);
    EXPECT_EQ(fromBook.GetCellValueNoXF(1, 1).AsNumber(), 7);
}

TEST(XlsFileOpen, SheetQueriesCheckTheSheetsActuallyLoaded) {
    // Two bound sheets, one sheet section.
    TMemoryStream memory(MakeCompoundFile(u"Workbook", Workbook({"One", "Two"}, 0, {{{0x0203, Number(0, 0, 1)}}})));
    TXlsFile file;
    file.OpenStream(memory, 0);
    EXPECT_EQ(file.SheetCount(), 2);
    EXPECT_EQ(file.GetSheetListCount(), 1);
    EXPECT_EQ(Utf16ToUtf8(file.GetSheetName(2)), "Two");
    EXPECT_EQ(ErrorNumber([&] { file.SetActiveSheet(2); }), 34);
    EXPECT_EQ(ErrorNumber([&] { file.GetRowCountOfSheet(2); }), 34);
    EXPECT_EQ(file.GetActiveSheet(), 1);
}

TEST(XlsFileOpen, ReadingApiChecksAndLookups) {
    TXlsFile file;
    // Nothing open: core error 2.
    EXPECT_EQ(ErrorNumber([&] { file.GetCellValueNoXF(1, 1); }), 1002);
    EXPECT_EQ(ErrorNumber([&] { file.SetActiveSheet(1); }), 1002);
    file.Open(XlsFixture("formats_lo.xls"));
    const struct {
        int row, col, error;
    } bad[] = {{0, 1, 1003}, {1, 0, 1004}, {MaxRow() + 2, 1, 1003}, {1, MaxColumn() + 2, 1004}};
    for (const auto& b : bad) EXPECT_EQ(ErrorNumber([&] { file.GetStringFromCellNoXF(b.row, b.col); }), b.error);
    EXPECT_EQ(ErrorNumber([&] { file.SetActiveSheet(4); }), 1005);
    EXPECT_EQ(ErrorNumber([&] { file.SetActiveSheetByName(u"Nowhere"); }), 1009);
    file.SetActiveSheetByName(u"dATES");
    EXPECT_EQ(file.GetActiveSheet(), 2);
    EXPECT_EQ(Utf16ToUtf8(file.GetActiveSheetName()), "Dates");
    EXPECT_EQ(file.GetSheetIndex(u"merged", false), 3);
    EXPECT_EQ(file.GetSheetIndex(u"none", false), -1);

    // Beyond the last row: the empty value, XF -1, and an empty text.
    TCellValue value;
    std::int32_t xf = 0;
    file.GetCellValue(5000, 1, value, xf);
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_EQ(xf, -1);
    EXPECT_EQ(file.GetStringFromCellNoXF(5000, 1).Value, u"");

    // Merged B2:C3 (1-based bounds), and a cell outside any merge is its own range.
    file.SetActiveSheet(3);
    for (auto [r, c] : {std::pair{2, 2}, std::pair{3, 3}}) {
        const TXlsCellRange m = file.CellMergedBounds(r, c);
        EXPECT_EQ(std::tuple(m.Top, m.Left, m.Bottom, m.Right), std::tuple(2, 2, 3, 3));
    }
    const TXlsCellRange single = file.CellMergedBounds(4, 4);
    EXPECT_EQ(std::tuple(single.Top, single.Left, single.Bottom, single.Right), std::tuple(4, 4, 4, 4));
}
