// A package whose view, print and calculation settings are written as decimals ("100.0") converts
// through the executable as the same package with plain settings does; one whose cell format's
// number format is written so is refused with the part, the element and the attribute named.
#include <gtest/gtest.h>

#include "XlsAdapter/XlsxTestPackage.h"
#include "cli/RunTabulor.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tabulor::testing::TRun;
using tabulor::testing::TRunOptions;

// Time and value columns: three rows under a header, the values 1.5, 2.5 and 3.5 in the format
// the cell format `cellXf` gives; `rowAttributes` on each of the three rows, `cols` before the
// sheet's data.
std::vector<std::uint8_t> Package(const std::string& workbook, const std::string& view, const std::string& tail,
                                  const std::string& cellXf, const std::string& rowAttributes = "",
                                  const std::string& cols = "") {
    std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Time</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>Value</t></is></c></row>";
    for (int i = 0; i < 3; ++i) {
        const std::string r = std::to_string(i + 2);
        rows += "<row r=\"" + r + "\"" + rowAttributes + "><c r=\"A" + r + "\" t=\"str\"><v>2024-01-0" + std::to_string(i + 1) +
                " 00:00:00</v></c><c r=\"B" + r + "\" s=\"1\"><v>" + std::to_string(i + 1) + ".5</v></c></row>";
    }
    tabulor::testutil::TTestWorkbook book;
    book.WorkbookPr = workbook;
    book.Sheets = {tabulor::testutil::WorksheetXml("<sheetViews><sheetView workbookViewId=\"0\" " + view +
                                                   "/></sheetViews>" + cols + "<sheetData>" + rows + "</sheetData>" + tail)};
    book.Styles = "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + tabulor::testutil::kMainNs +
                  "\"><fonts><font/></fonts><cellXfs><xf numFmtId=\"0\"/>" + cellXf + "</cellXfs></styleSheet>";
    return book.Build();
}

class XlsxOddSettingsCli : public ::testing::Test {
protected:
    void SetUp() override { root_ = tabulor::testing::MakeSandbox("tabulor_odd_settings"); }
    void TearDown() override { fs::remove_all(root_); }

    // Writes the package and converts it; the ".dcv" file's rows (without its header and summary)
    // come back in `rows`.
    TRun Convert(const std::string& name, const std::vector<std::uint8_t>& package, std::string& rows) const {
        const fs::path input = root_ / name, out = root_ / (name + ".dcv");
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(package.data()),
                                                     static_cast<std::streamsize>(package.size()));
        TRunOptions options;
        options.root = root_;
        const TRun r = tabulor::testing::RunTabulor(
            {input.string(), "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2", "-rws:1,2,a", "-dcv:" + out.string()}, options);
        rows.clear();
        if (fs::exists(out)) {
            std::ifstream in(out, std::ios::binary);
            const std::string dcv((std::istreambuf_iterator<char>(in)), {});
            int recordSize = 0, count = 0;
            std::memcpy(&recordSize, dcv.data(), 4);
            std::memcpy(&count, dcv.data() + 4, 4);
            rows = dcv.substr(static_cast<std::size_t>(4 * recordSize), static_cast<std::size_t>(count * recordSize));
        }
        return r;
    }

    fs::path root_;
};

TEST_F(XlsxOddSettingsCli, SettingsWrittenAsDecimalsConvertAsPlainOnes) {
    std::string plain, odd;
    const TRun p = Convert("plain.xlsx",
                           Package("<bookViews><workbookView tabRatio=\"600\"/></bookViews><calcPr calcId=\"124519\"/>",
                                   "zoomScale=\"100\" zoomScaleNormal=\"85\"", "<pageSetup paperSize=\"9\" scale=\"100\"/>",
                                   "<xf numFmtId=\"2\" fontId=\"0\"/>"),
                           plain);
    ASSERT_EQ(p.status, 0) << p.err;
    ASSERT_EQ(plain.size(), 3u * (8 + 4));
    const TRun o = Convert("odd.xlsx",
                           Package("<bookViews><workbookView tabRatio=\"600.0\"/></bookViews><calcPr calcId=\"124519.0\"/>",
                                   "zoomScale=\"100.0\" zoomScaleNormal=\"85.0\"",
                                   "<pageSetup paperSize=\"9.0\" scale=\"100.0\"/>", "<xf numFmtId=\"2\" fontId=\"0.0\"/>"),
                           odd);
    EXPECT_EQ(o.status, 0) << o.err;
    // Nothing but the usual line: the defaults taken are no news to a script.
    EXPECT_EQ(o.err, "tabulor: information: File odd.xlsx.dcv saved.\n");
    EXPECT_TRUE(odd == plain);
    float second = 0;
    std::memcpy(&second, plain.data() + 12 + 8, 4);
    EXPECT_EQ(second, 2.5f);
}

// An outline level only decides the outline nodes the window draws: rows and columns whose level
// is -1 or 9 convert with the cells of the plain package.
TEST_F(XlsxOddSettingsCli, OutlineLevelsOutOfZeroToSevenConvertAsPlainOnes) {
    std::string plain;
    const TRun p = Convert("plain.xlsx", Package("", "", "", "<xf numFmtId=\"2\" fontId=\"0\"/>"), plain);
    ASSERT_EQ(p.status, 0) << p.err;
    ASSERT_EQ(plain.size(), 3u * (8 + 4));
    for (const char* level : {"-1", "9"}) {
        SCOPED_TRACE(level);
        const std::string l = level, name = std::string("outline") + level + ".xlsx";
        std::string odd;
        const TRun o = Convert(name,
                               Package("", "", "", "<xf numFmtId=\"2\" fontId=\"0\"/>", " outlineLevel=\"" + l + "\"",
                                       "<cols><col min=\"1\" max=\"2\" outlineLevel=\"" + l + "\"/></cols>"),
                               odd);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "tabulor: information: File " + name + ".dcv saved.\n");
        EXPECT_TRUE(odd == plain);
    }
}

TEST_F(XlsxOddSettingsCli, ANumberFormatWrittenAsADecimalIsRefusedWhereItStands) {
    std::string rows;
    const TRun r = Convert("format.xlsx", Package("", "", "", "<xf numFmtId=\"2.0\"/>"), rows);
    EXPECT_EQ(r.status, 1);
    const std::string input = (root_ / "format.xlsx").string();
    EXPECT_EQ(r.err, "tabulor: error: " + input +
                         ": Check the excel file version. '2.0' is not a valid integer value (part /xl/styles.xml, "
                         "element <xf>, attribute numFmtId)\n");
    EXPECT_FALSE(fs::exists(root_ / "format.xlsx.dcv"));
}

}  // namespace
