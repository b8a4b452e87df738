#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "XlsAdapter/ContainerTestUtil.h"
#include "Core/CellAddress.h"
#include "Core/ErrorInfo.h"
#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxPackageLoader.h"
#include "XlsAdapter/XlsxTestPackage.h"
#include "XlsAdapter/trace_notes.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

const std::string kDir = std::string(TABULOR_FIXTURES) + "/xlsx_sheets/";


double ParseDouble(const std::string& s) {
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// A cell's value as the oracle tables write it: kind and text; formulas by their cached result.
std::pair<std::string, std::string> Describe(const TCellValue& cell) {
    const TCellValue v = cell.IsFormula() ? TCellValue::FromFormulaValue(cell.FormulaResult) : cell;
    switch (v.Kind) {
        case TCellValueKind::Number:
        case TCellValueKind::DateTime: return {"n", ""};
        case TCellValueKind::StringValue: return {"s", Utf16ToUtf8(v.Text.Value)};
        case TCellValueKind::Boolean: return {"b", v.Number != 0 ? "1" : "0"};
        case TCellValueKind::Error: return {"e", Utf16ToUtf8(GetErrorCodeText(static_cast<std::int32_t>(v.Number)))};
        default: return {"-", ""};
    }
}

double NumberOf(const TCellValue& cell) {
    return cell.IsFormula() ? cell.FormulaResult.Number : cell.Number;
}

struct TOpened {
    TXlsFile file;
    // "Sheet!A1" -> value, for every cell the sheets hold.
    std::map<std::string, TCellValue> cells;
    std::set<std::string> merges;
};

void OpenAll(const std::string& path, TOpened& out) {
    out.file.Open(path);
    for (std::int32_t s = 1; s <= out.file.SheetCount(); ++s) {
        out.file.SetActiveSheet(s);
        const std::string sheet = Utf16ToUtf8(out.file.GetSheetName(s));
        for (std::int32_t r = 1; r <= out.file.GetRowCount(); ++r)
            out.file.ForEachCellOfRow(r, [&](std::int32_t c, const TCellValue& v, std::int32_t) {
                out.cells[sheet + "!" + Utf16ToUtf8(TCellAddress::ColumnLetters(c)) + std::to_string(r)] = v;
            });
        for (const TXlsCellRange& m : out.file.MergedRanges())
            out.merges.insert(sheet + "!" + Utf16ToUtf8(TCellAddress::ColumnLetters(m.Left)) + std::to_string(m.Top) + ":" +
                              Utf16ToUtf8(TCellAddress::ColumnLetters(m.Right)) + std::to_string(m.Bottom));
    }
}

// Every cell value and merged range of files written by openpyxl and LibreOffice, and of the
// hand-made package, agrees with the oracle table; no cell holds a value the table lacks.
TEST(XlsxSheets, CellValuesAndMergesAgreeWithTheOracle) {
    for (const char* name : {"values_openpyxl", "values1904_openpyxl", "writeonly_openpyxl", "formulas_lo", "handmade", "formula_results"}) {
        SCOPED_TRACE(name);
        TOpened o;
        OpenAll(kDir + name + ".xlsx", o);
        std::set<std::string> expectedMerges, seen;
        for (const auto& row : testutil::ReadTable(kDir + name + ".expected.tsv")) {
            if (row[0] == "merge") {
                expectedMerges.insert(row[1] + "!" + row[2]);
                continue;
            }
            const std::string key = row[0] + "!" + row[1];
            seen.insert(key);
            const std::string value = row.size() > 3 ? tabulor::testing::UnescapeTsvField(row[3]) : "";
            auto it = o.cells.find(key);
            if (row[2] == "-") {
                if (it != o.cells.end()) {
                    EXPECT_EQ(Describe(it->second).first, "-") << key;
                }
                continue;
            }
            ASSERT_NE(it, o.cells.end()) << key;
            const auto [kind, text] = Describe(it->second);
            // "d": a date-time the oracle rounded to the microsecond.
            EXPECT_EQ(kind, row[2] == "d" ? "n" : row[2]) << key;
            if (row[2] == "d") {
                EXPECT_NEAR(NumberOf(it->second), ParseDouble(value), 1e-10) << key;
            } else if (kind == "n") {
                EXPECT_EQ(NumberOf(it->second), ParseDouble(value)) << key;
            } else {
                EXPECT_EQ(text, value) << key;
            }
        }
        for (const auto& [key, v] : o.cells)
            if (!seen.count(key)) {
                EXPECT_EQ(Describe(v).first, "-") << key << " holds a value the oracle does not";
            }
        EXPECT_EQ(o.merges, expectedMerges);
    }
}

TEST(XlsxSheets, FileFormatsDateSystemAndSheets) {
    TXlsFile file;
    file.Open(kDir + "values_openpyxl.xlsx");
    EXPECT_EQ(file.GetFileFormat(), TXlsFile::kXlsx);
    EXPECT_FALSE(file.GetOptionsDates1904());
    EXPECT_EQ(file.SheetCount(), 2);
    EXPECT_EQ(file.GetSheetName(2), u"Second sheet");
    TXlsFile f1904;
    f1904.Open(kDir + "values1904_openpyxl.xlsx");
    EXPECT_TRUE(f1904.GetOptionsDates1904());
}

TEST(XlsxSheets, SheetSettingsOfTheHandmadePackage) {
    TXlsFile file;
    file.Open(kDir + "handmade.xlsx");
    EXPECT_EQ(file.GetSheetZoom(), 85);
    EXPECT_FALSE(file.GetPrintLandscape());
    // The rich shared string keeps its one run with a font of its own, at character 1.
    TCellValue v;
    std::int32_t xf = -1;
    file.GetCellValue(4, 3, v, xf);
    ASSERT_TRUE(v.IsString());
    ASSERT_EQ(v.Text.RTFRuns.size(), 1u);
    EXPECT_EQ(v.Text.RTFRuns[0].FirstChar, 1);
    EXPECT_EQ(v.Text.RTFRuns[0].Font.Name, u"Calibri");
    EXPECT_EQ(v.Text.RTFRuns[0].Font.Size, 240);
    EXPECT_EQ(v.Text.RTFRuns[0].Font.Style & 1, 1);
}

// Opens a one-sheet package in memory.
void OpenSheet(TXlsFile& file, const std::string& body, const std::string& sst = "", testutil::TPartList sheetRels = {}) {
    testutil::TTestWorkbook wb;
    wb.Sheets = {testutil::WorksheetXml(body)};
    wb.SharedStrings = sst;
    wb.SheetRels = std::move(sheetRels);
    TMemoryStream stream(wb.Build());
    file.OpenStream(stream, TXlsFile::kDetect);
}

int AdapterError(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVevaRuzXlsAdapterException& e) {
        return e.ErrorCode;
    } catch (const EVevaRuzCoreException& e) {
        return 1000 + e.ErrorCode;
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return -1;
    }
    return 0;
}

TEST(XlsxSheets, PrintOrientation) {
    struct {
        const char* pageSetup;
        bool landscape;
    } cases[] = {
        {"", false},
        {"<pageSetup paperSize=\"9\"/>", false},  // no orientation: the spreadsheet's default, portrait
        {"<pageSetup orientation=\"portrait\"/>", false},
        {"<pageSetup orientation=\"default\"/>", false},
        {"<pageSetup orientation=\"landscape\"/>", true},
    };
    for (const auto& c : cases) {
        TXlsFile file;
        OpenSheet(file, std::string("<sheetData/>") + c.pageSetup);
        EXPECT_EQ(file.GetPrintLandscape(), c.landscape) << c.pageSetup;
    }
}

// The printer settings are only kept, never read: a sheet whose printer settings part is
// missing still opens, its page setup read from the element.
TEST(XlsxSheets, PrinterSettingsPartMissingDoesNotFailTheSheet) {
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + testutil::kRelTypes + "printerSettings\" Target=\"../printerSettings/p1.bin\"/>"
        "</Relationships>";
    TXlsFile file;
    EXPECT_EQ(AdapterError([&] { OpenSheet(file, "<sheetData/><pageSetup orientation=\"landscape\" r:id=\"rId1\"/>", "", {{"1", rels}}); }),
              0);
    EXPECT_TRUE(file.GetPrintLandscape());
}

TEST(XlsxSheets, ZoomViewsAndColumns) {
    TXlsFile file;
    OpenSheet(file,
              "<sheetViews><sheetView zoomScale=\"130\" showZeros=\"0\"/><sheetView tabSelected=\"1\"/></sheetViews>"
              "<cols><col min=\"0\" max=\"3\" width=\"20\"/><col min=\"2\" max=\"2\" width=\"20\" customWidth=\"1\"/></cols>"
              "<sheetData><row r=\"2\"><c r=\"B2\"><v>0</v></c></row></sheetData>");
    // The zoom of an earlier view stays when the last view has none; the last view's window wins.
    EXPECT_EQ(file.GetSheetZoom(), 130);
    EXPECT_FALSE(file.GetHideZeroValues());
    TXlsFile plain;
    OpenSheet(plain, "<sheetViews><sheetView showZeros=\"0\"/></sheetViews><sheetData/>");
    EXPECT_EQ(plain.GetSheetZoom(), 100);
    EXPECT_TRUE(plain.GetHideZeroValues());
}

TEST(XlsxSheets, StyleIndexOutsideTheListReadsAsXF0) {
    TXlsFile file;
    OpenSheet(file, "<sheetData><row r=\"1\"><c r=\"A1\" s=\"70000\"><v>0.5</v></c><c r=\"B1\" s=\"500\"><v>2.25</v></c></row></sheetData>");
    EXPECT_EQ(file.GetStringFromCellNoXF(1, 1).Value, u"0.5");
    EXPECT_EQ(file.GetStringFromCellNoXF(1, 2).Value, u"2.25");
}

// Every stored number reads as the double nearest to its text, as the standard library's
// conversion gives it (signed zero included): short texts, texts at the edges of exact
// integers and powers of ten, long ones, exponents, and a deterministic spread of others.
TEST(XlsxSheets, NumbersReadAsTheNearestDouble) {
    std::vector<std::string> texts = {"0", "-0", "-0.0", "0.1", "0.30000000000000004", "4.35", "-999.2689",
                                      "43831.00042824074", "9007199254740992", "9007199254740993",
                                      "9007199254740992.5", "123456789012345678", "1.7976931348623157",
                                      "0.0000000000000000000001", "0.00000000000000000000001",
                                      "00000000000000000000001.5", "1234567.8901234567890123", "1e-5", "-2.5E+300",
                                      "8.98846567431158e307", "1234567890123456789", "12345678901234567890",
                                      "0.99999999999999999999", "5e-324", "3.0000000000000000000"};
    std::uint64_t seed = 12345;
    auto next = [&] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
    for (int i = 0; i < 600; ++i) {
        std::string digits = std::to_string(next() >> (next() % 60));
        const std::size_t point = next() % (digits.size() + 1);
        std::string text = (next() % 2 ? "-" : "") + digits.substr(0, point);
        if (point < digits.size()) text += (point == 0 ? "0." : ".") + digits.substr(point);
        texts.push_back(text);
    }
    std::string row;
    for (std::size_t i = 0; i < texts.size(); ++i)
        row += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\"><v>" + texts[i] + "</v></c></row>";
    TXlsFile file;
    OpenSheet(file, "<sheetData>" + row + "</sheetData>");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double expected = ParseDouble(texts[i]);
        const double read = file.GetCellValueNoXF(static_cast<std::int32_t>(i + 1), 1).Number;
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << texts[i] << " read as " << read;
    }
}

// Only the letters of a cell's r count: the cell is in its row element's row whatever follows
// them. No letters, more than three, or a column past XFD are no column and refuse naming the place.
TEST(XlsxSheets, OnlyTheLettersOfACellReferenceCount) {
    TXlsFile file;
    OpenSheet(file,
              "<sheetData><row r=\"3\"><c r=\"B\"><v>2.5</v></c><c r=\"d7\"><v>4</v></c><c r=\"E3?\" t=\"str\">"
              "<v>e</v></c><c><v>6</v></c></row></sheetData>");
    EXPECT_EQ(file.GetCellValueNoXF(3, 2).Number, 2.5);
    EXPECT_EQ(file.GetCellValueNoXF(3, 4).Number, 4.0);
    EXPECT_EQ(file.GetCellValueNoXF(3, 5).Text.Value, u"e");
    EXPECT_EQ(file.GetCellValueNoXF(3, 6).Number, 6.0);
    EXPECT_EQ(file.GetRowCount(), 3);
    const struct {
        const char* ref;
        const char* says;
    } refused[] = {
        {"7", "Invalid Cell: \"7\" (part /xl/worksheets/sheet1.xml, row Sheet1!3, element <c>, attribute r)"},
        {"?B3", "Invalid Cell: \"?B3\" (part /xl/worksheets/sheet1.xml, row Sheet1!3, element <c>, attribute r)"},
        {"ABCD3", "Invalid Column (ABCD3) (part /xl/worksheets/sheet1.xml, row Sheet1!3, element <c>, attribute r)"},
        {"XFE", "Invalid Column (XFE) (part /xl/worksheets/sheet1.xml, row Sheet1!3, element <c>, attribute r)"},
    };
    for (const auto& r : refused) {
        try {
            OpenSheet(file, std::string("<sheetData><row r=\"3\"><c r=\"") + r.ref + "\"><v>1</v></c></row></sheetData>");
            ADD_FAILURE() << r.ref << " opened";
        } catch (const EVevaRuzException& e) {
            EXPECT_STREQ(e.what(), r.says);
        }
    }
}

// A formula type the format lacks is read as a normal formula with its cached result, noted. The
// other cells of the range it names carry their own values in their own c elements, so they show
// as they would under an array formula.
TEST(XlsxSheets, AFormulaOfAnUnknownTypeIsANormalFormula) {
    const auto sheet = [](const std::string& type) {
        return "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"" + type + "\" ref=\"A1:B2\">{42,7;1,2}</f><v>42</v></c>"
               "<c r=\"B1\"><v>7</v></c></row><row r=\"2\"><c r=\"A2\" t=\"str\"><v>x</v></c><c r=\"B2\"/></row>"
               "</sheetData>";
    };
    TXlsFile array;
    OpenSheet(array, sheet("array"));
    testing::TIgnoredSettingNotes trace;
    TXlsFile file;
    ASSERT_NO_THROW(OpenSheet(file, sheet("matrix")));
    EXPECT_EQ(trace.Settings, std::vector<std::string>{"f t"});
    const TCellValue a1 = file.GetCellValueNoXF(1, 1);
    EXPECT_TRUE(a1.IsFormula());
    EXPECT_EQ(NumberOf(a1), 42.0);
    EXPECT_EQ(file.GetCellValueNoXF(1, 2).Number, 7.0);
    EXPECT_EQ(file.GetCellValueNoXF(2, 1).Text.Value, u"x");
    for (std::int32_t r = 1; r <= 2; ++r)
        for (std::int32_t c = 1; c <= 2; ++c)
            EXPECT_EQ(file.GetStringFromCellNoXF(r, c).Value, array.GetStringFromCellNoXF(r, c).Value) << r << "," << c;
}

TEST(XlsxSheets, SharedStringIndexPastTheTableNamesTheCell) {
    TXlsFile file;
    try {
        OpenSheet(file, "<sheetData><row r=\"3\"><c r=\"C3\" t=\"s\"><v>4</v></c></row></sheetData>",
                  testutil::SstXml("<si><t>a</t></si>"));
        FAIL() << "no error";
    } catch (const EVevaRuzXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode, 4);
        EXPECT_STREQ(e.what(), "Error reading Excel records. File invalid (part /xl/worksheets/sheet1.xml, cell "
                               "Sheet1!C3: no shared string 4: the shared string table holds 1 string).");
    }
}

TEST(XlsxSheets, NumbersThatAreNoNumbersAndBooleansThatAreNoBooleans) {
    TXlsFile file;
    EXPECT_THROW(OpenSheet(file, "<sheetData><row><c><v>abc</v></c></row></sheetData>"), EConvertError);
    // Each says where it stands: the part, and the cell or row once one is reached.
    const struct {
        const char* sheetData;
        const char* says;
    } places[] = {
        {"<row><c><v>abc</v></c></row>",
         "'abc' is not a valid floating point value (part /xl/worksheets/sheet1.xml, cell Sheet1!A1)"},
        {"<row r=\"2\"/><row r=\"x\"/>",
         "'x' is not a valid integer value (part /xl/worksheets/sheet1.xml, element <row>, attribute r)"},
        // What the display texts come from: the element and the attribute are named.
        {"<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\" s=\"0.0\"><v>1</v></c></row>",
         "'0.0' is not a valid integer value (part /xl/worksheets/sheet1.xml, cell Sheet1!B3, element <c>, attribute s)"},
        {"<row r=\"4\"><c r=\"B4\"><v>1</v></c><c r=\"C4\" t=\"s\"><v>99999999999999999999</v></c></row>",
         "Error reading Excel records. File invalid (part /xl/worksheets/sheet1.xml, cell Sheet1!C4: no shared string "
         "99999999999999999999: the shared string table holds 0 strings)."},
        // Kept: a formula's cached boolean that is none, and a type the format lacks ("S" would
        // read shared string 3 as the number 3).
        {"<row r=\"5\"><c r=\"D5\" t=\"b\"><f>1=1</f><v>yes</v></c></row>",
         "Invalid cell value: \"yes\" (part /xl/worksheets/sheet1.xml, cell Sheet1!D5)"},
        {"<row r=\"6\"><c r=\"E6\" t=\"S\"><v>3</v></c></row>",
         "'S' is not a cell type (b, d, e, inlineStr, n, s or str) (part /xl/worksheets/sheet1.xml, cell Sheet1!E6, "
         "element <c>, attribute t)"},
    };
    for (const auto& p : places) {
        try {
            OpenSheet(file, std::string("<sheetData>") + p.sheetData + "</sheetData>");
            ADD_FAILURE() << p.sheetData << " opened";
        } catch (const EVevaRuzException& e) {
            EXPECT_STREQ(e.what(), p.says);
        }
    }
    EXPECT_EQ(AdapterError([&] { OpenSheet(file, "<sheetData><row><c t=\"b\"><v>yes</v></c></row></sheetData>"); }), 1001);
}

// A formula's cached result given in a form no formula can hold (v beside t="inlineStr" or
// t="s") empties that cell only: the workbook opens, the rest reads, and each such cell is
// reported through the trace with its place.
TEST(XlsxSheets, AnUnreadableCachedResultEmptiesItsCellAndIsReported) {
    std::vector<std::pair<std::int32_t, std::string>> reports;
    VevaRuzTrace::OnError = [&](const TVevaRuzErrorInfo& info) {
        reports.emplace_back(info.ErrorKind, Utf16ToUtf8(info.Message));
    };
    TXlsFile file;
    const int error = AdapterError([&] { file.Open(kDir + "formula_results.xlsx"); });
    VevaRuzTrace::OnError = nullptr;
    ASSERT_EQ(error, 0);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].second.find("Results!F1"), std::string::npos) << reports[0].second;
    EXPECT_NE(reports[1].second.find("Results!G1"), std::string::npos) << reports[1].second;
    for (const std::int32_t col : {6, 7}) {
        EXPECT_TRUE(file.GetCellValueNoXF(1, col).FormulaResult.IsEmpty()) << col;
        EXPECT_EQ(file.GetStringFromCellNoXF(1, col).Value, u"") << col;
    }
    EXPECT_EQ(file.GetStringFromCellNoXF(1, 11).Value, u"2.5");
}

// Formulas saved without a result, or with an empty text, show nothing: no 0 stands in for a
// number that was never stored.
TEST(XlsxSheets, FormulaResultsThatShowNothing) {
    TXlsFile file;
    file.Open(kDir + "formula_results.xlsx");
    for (const std::int32_t col : {1, 2, 3, 4, 8, 9, 10}) EXPECT_EQ(file.GetStringFromCellNoXF(1, col).Value, u"") << col;
    // Real files: LibreOffice shows Text!B16 of the stress test empty (T() of a number), and
    // B11 of the streamed workbook caches its text in an inline string.
    TXlsFile stress;
    stress.Open(std::string(TABULOR_CORPUS) + "/sheetjs/formula_stress_test.xlsx");
    stress.SetActiveSheet(10);
    ASSERT_EQ(stress.GetSheetName(10), u"Text");
    const TCellValue t = stress.GetCellValueNoXF(16, 2);
    ASSERT_TRUE(t.IsFormula());
    EXPECT_TRUE(t.FormulaResult.IsString());
    EXPECT_EQ(stress.GetStringFromCellNoXF(16, 2).Value, u"");
    TXlsFile streamed;
    streamed.Open(std::string(TABULOR_CORPUS) + "/sheetjs/xlsx-stream-d-date-cell.xlsx");
    EXPECT_EQ(streamed.GetStringFromCellNoXF(11, 2).Value, u"String1");
}

// Every damaged package gives its numbered error, every hostile one that is still a workbook
// reads; a huge array range or promised counts allocate nothing up front.
TEST(XlsxSheets, HostilePackages) {
    for (const auto& row : testutil::ReadTable(kDir + "hostile.expected.tsv")) {
        SCOPED_TRACE(row[0]);
        TXlsFile file;
        if (row[1].rfind("reads ", 0) == 0) {
            ASSERT_EQ(AdapterError([&] { file.Open(kDir + row[0]); }), 0);
            EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(1, 1).Value), row[1].substr(6));
            continue;
        }
        const int expected = std::stoi(row[1].substr(row[1].find(' ') + 1)) + (row[1].rfind("core", 0) == 0 ? 1000 : 0);
        EXPECT_EQ(AdapterError([&] { file.Open(kDir + row[0]); }), expected);
    }
}

}  // namespace
}  // namespace tabulor

namespace tabulor {
namespace {

// Default column widths by the spreadsheet's formula from the base width and the default font's
// digit width (Calibri 11: 7 pixels): base 8 gives 9.140625 characters, base 10 gives
// 11.42578125 (the values the spreadsheet writes as defaultColWidth for them); a stated width
// wins; the default row height in twips.
TEST(XlsxSheets, DefaultColumnWidthAndRowHeight) {
    const std::string calibri =
        "<styleSheet xmlns=\"" + testutil::kMainNs + "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\"/></cellXfs></styleSheet>";
    struct {
        const char* format;
        std::int32_t width256, heightTwips;
    } cases[] = {
        {"<sheetFormatPr defaultRowHeight=\"15\"/>", 2340, 300},
        {"<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"12.75\"/>", 2925, 255},
        {"<sheetFormatPr defaultColWidth=\"8.5390625\" defaultRowHeight=\"20\"/>", 2186, 400},
    };
    for (const auto& c : cases) {
        testutil::TTestWorkbook wb;
        wb.Sheets = {testutil::WorksheetXml(std::string(c.format) + "<sheetData/>")};
        wb.Styles = calibri;
        TMemoryStream stream(wb.Build());
        TOpenXmlReader reader(stream, true, false, TOpenXmlReader::ErrorOnMissingPart, u"t.xlsx", nullptr, true);
        TWorkbook workbook;
        TXlsxPackageLoader loader(reader);
        workbook.LoadFromParts(loader);
        EXPECT_EQ(workbook.Sheet(0).ColumnInfo().DefColWidth, c.width256) << c.format;
        EXPECT_EQ(workbook.Sheet(0).GetDefaultRowHeight(), c.heightTwips) << c.format;
    }
}

}  // namespace
}  // namespace tabulor
