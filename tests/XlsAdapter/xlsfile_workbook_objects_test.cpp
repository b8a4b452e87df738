// What the workbook object holds beside its cells, read through TXlsFile from real and hand-made
// files: the sheet list, the fonts a file leaves out, the palette version, the protection, the
// document properties and the theme.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "xls_test_util.h"

using namespace tabulor;
using namespace tabulor::xlstest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A workbook stream of one empty sheet whose globals hold `globalsRecords` after the BOF.
Bytes OneSheetWorkbook(const std::vector<std::pair<std::uint16_t, Bytes>>& globalsRecords) {
    Bytes s;
    AddRecord(s, 0x0809, BofBody(0x0005));
    for (const auto& [id, body] : globalsRecords) AddRecord(s, id, body);
    AddRecord(s, 0x0085, BoundSheetBody("S"));
    AddRecord(s, 0x000A, {});
    AddRecord(s, 0x0809, BofBody(0x0010));
    AddRecord(s, 0x000A, {});
    return s;
}

void OpenBytes(TXlsFile& xls, const Bytes& workbookStream) {
    TMemoryStream memory(MakeCompoundFile(u"Workbook", workbookStream));
    xls.OpenStream(memory, TXlsFile::kDetect);
}

}  // namespace

TEST(XlsFileWorkbookObjects, AWorkbookWithoutFontsGetsADefaultFontThatIsNotShared) {
    // One cell XF (all fields 0: font 0, General) and no FONT record.
    TXlsFile xls;
    OpenBytes(xls, OneSheetWorkbook({{0x00E0, Bytes(20, 0)}}));
    const TFontRecordList& fonts = xls.Globals().Fonts();
    ASSERT_EQ(fonts.Count(), 1);
    EXPECT_EQ(fonts[0]->Name, u"Arial");
    EXPECT_EQ(fonts[0]->Size, 200);
    // A font the workbook adds later must not be folded into the one the file never named.
    EXPECT_FALSE(fonts[0]->Shareable);
    EXPECT_EQ(xls.GetFormat(0).Font.Name, u"Arial");
}

TEST(XlsFileWorkbookObjects, TheLoadedSheetsAreTheWorkbooksSheetList) {
    TXlsFile xls;
    xls.Open(XlsFixture("formats_lo.xls"));
    const TSheetList& sheets = xls.Workbook().Sheets();
    ASSERT_EQ(sheets.Count(), xls.GetSheetListCount());
    for (std::int32_t i = 0; i < sheets.Count(); ++i) EXPECT_EQ(&sheets[i], &xls.Workbook().Sheet(i));
}

TEST(XlsFileWorkbookObjects, PaletteVersionIsReportedForWorkbooksWithAPaletteOfTheirOwn) {
    // openpyxl writes indexedColors, which set the palette entries one by one.
    TXlsFile xlsx;
    xlsx.Open(std::string(TABULOR_FIXTURES) + "/records/records_input.xlsx");
    EXPECT_NE(xlsx.GetPaletteVersion(), 0);
    EXPECT_EQ(xlsx.GetPaletteVersion(), PaletteVersion());
    // Gnumeric writes a PALETTE record; LibreOffice leaves it out.
    TXlsFile withPalette;
    withPalette.Open(XlsFixture("formats_gn.xls"));
    EXPECT_EQ(withPalette.GetPaletteVersion(), PaletteVersion());
    TXlsFile defaultColours;
    defaultColours.Open(XlsFixture("formats_lo.xls"));
    EXPECT_EQ(defaultColours.GetPaletteVersion(), 0);
}

// ---- Protection: the password that opens an encrypted file ----

namespace {

std::string Fixture(const std::string& relative) { return std::string(TABULOR_FIXTURES) + "/" + relative; }

}  // namespace

TEST(XlsFileWorkbookObjects, ThePasswordAHandlerGaveIsKeptByTheFilesProtection) {
    // Sheet names as the writers were told them (make_encrypted_xls.py; plain.xlsx by openpyxl).
    const std::pair<const char*, const char16_t*> files[] = {{"crypto/rc4_other.xls", u"Sheet1"},
                                                             {"xlsxcrypto/oct_standard_other.xlsx", u"Data"}};
    for (const auto& [file, sheet] : files) {
        TXlsFile xls;
        int asked = 0;
        TExcelFile* askedFor = nullptr;
        xls.Protection().SetOnPassword([&](TOnPasswordEventArgs& args) {
            ++asked;
            askedFor = args.File;
            args.Password = u"secret";
        });
        xls.Open(Fixture(file));
        EXPECT_EQ(asked, 1) << file;
        EXPECT_EQ(askedFor, &xls) << file;
        EXPECT_TRUE(xls.WasDecrypted()) << file;
        EXPECT_EQ(xls.Protection().GetOpenPassword(), u"secret") << file;
        EXPECT_EQ(xls.GetSheetName(1), sheet) << file;
    }
}

TEST(XlsFileWorkbookObjects, TheProtectionsPasswordOpensAFileAndTheDefaultNeedsNone) {
    // Without handler and password, a file with another password stays shut.
    TXlsFile shut;
    EXPECT_EQ(ErrorNumber([&] { shut.Open(Fixture("crypto/rc4_other.xls")); }), 52);
    TXlsFile given;
    given.Protection().SetOpenPassword(u"secret");
    given.Open(Fixture("crypto/rc4_other.xls"));
    EXPECT_TRUE(given.WasDecrypted());
    EXPECT_EQ(given.Protection().GetOpenPassword(), u"secret");
    // The default password opens without being asked for; the protection keeps standing for it.
    for (const char* file : {"crypto/rc4_default.xls", "crypto/xor_default.xls", "xlsxcrypto/oct_agile_default.xlsx"}) {
        TXlsFile xls;
        bool asked = false;
        xls.Protection().SetOnPassword([&](TOnPasswordEventArgs&) { asked = true; });
        xls.Open(Fixture(file));
        EXPECT_TRUE(xls.WasDecrypted()) << file;
        EXPECT_FALSE(asked) << file;
        EXPECT_EQ(xls.Protection().GetOpenPassword(), u"") << file;
    }
}

// ---- Document properties and theme colours, against zipfile + ElementTree and openpyxl, and
// olefile for the THEME records of XLS files ----

namespace {

struct TExpectedRow {
    std::string Kind, Name, Value, Type;
};

std::map<std::string, std::vector<TExpectedRow>> ExpectedDocumentParts() {
    std::ifstream in(Fixture("docprops/expected.tsv"), std::ios::binary);
    std::map<std::string, std::vector<TExpectedRow>> byFile;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        if (f.size() == 5) byFile[f[0]].push_back({f[1], f[2], f[3], f[4]});
    }
    return byFile;
}

TPropertySet SetOf(const std::string& kind) {
    return kind == "core" ? TPropertySet::Core : kind == "extended" ? TPropertySet::Extended : TPropertySet::Custom;
}

}  // namespace

TEST(XlsFileWorkbookObjects, DocumentPropertiesAndThemeColoursAreThePackages) {
    const auto expected = ExpectedDocumentParts();
    ASSERT_EQ(expected.size(), 8u);
    const std::map<std::string, std::string> paths = {
        {"custom_properties.xlsx", "corpus/sheetjs/custom_properties.xlsx"},
        {"author_snowman.xlsx", "corpus/sheetjs/author_snowman.xlsx"},
        {"Attendance.xlsx", "corpus/sheetjs/Attendance.xlsx"},
        {"minimal_112.xlsx", "corpus/sheetjs/minimal_112.xlsx"},
        // The encrypted package holds plain.xlsx.
        {"plain.xlsx", "xlsxcrypto/oct_agile_default.xlsx"},
        // The theme package of a THEME record; the property streams of a compound file are not
        // read.
        {"author_snowman.xls", "corpus/sheetjs/author_snowman.xls"},
        {"1900.xls", "corpus/sheetjs/1904/1900.xls"},
        {"xf_class.xls", "corpus/xlrd/xf_class.xls"},
    };
    for (const auto& [name, rows] : expected) {
        SCOPED_TRACE(name);
        TXlsFile xls;
        xls.Open(Fixture(paths.at(name)));
        const TDocumentProperties& properties = xls.DocumentProperties();
        std::size_t propertyRows = 0;
        for (const TExpectedRow& row : rows) {
            SCOPED_TRACE(row.Name);
            if (row.Kind == "theme") {
                const TUIColor colour = xls.Globals().GetTheme().GetColor(std::stoi(row.Type));
                EXPECT_EQ(colour.ToArgb(), 0xFF000000u | std::stoul(row.Value, nullptr, 16));
                // Theme colours of cells resolve against the workbook's theme.
                EXPECT_EQ(TExcelColor::FromTheme(std::stoi(row.Type)).ToColor(&xls.Globals()).ToArgb(), colour.ToArgb());
                continue;
            }
            ++propertyRows;
            const TDocumentProperty* p = properties.Find(SetOf(row.Kind), Utf8ToUtf16(row.Name));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->Value, Utf8ToUtf16(row.Value));
            EXPECT_EQ(p->Type, Utf8ToUtf16(row.Type));
        }
        EXPECT_EQ(properties.Items().size(), propertyRows) << "nothing beyond what the package holds";
    }
}

TEST(XlsFileWorkbookObjects, AnotherOpenReplacesTheDocumentPropertiesAndTheTheme) {
    TXlsFile xls;
    xls.Open(Fixture("corpus/sheetjs/Attendance.xlsx"));
    EXPECT_FALSE(xls.Globals().GetTheme().IsDefault());
    xls.Open(Fixture("corpus/sheetjs/custom_properties.xlsx"));
    EXPECT_EQ(xls.DocumentProperties().Get(TPropertySet::Custom, u"Text Prop"), u"aha!");
    EXPECT_TRUE(xls.Globals().GetTheme().IsDefault()) << "the package's theme is the default one";
    xls.Open(XlsFixture("formats_lo.xls"));
    EXPECT_TRUE(xls.DocumentProperties().Items().empty());
    EXPECT_TRUE(xls.Globals().GetTheme().IsDefault());
}

TEST(XlsFileWorkbookObjects, SheetsOfAPackageKnowTheRelationshipThatNamesTheirPart) {
    // The sheet element of xl/workbook.xml: <sheet name="Attendance - Attendance" sheetId="1" r:id="rId4"/>.
    TXlsFile xlsx;
    xlsx.Open(Fixture("corpus/sheetjs/Attendance.xlsx"));
    EXPECT_EQ(xlsx.Globals().GetSheetRelationshipId(0), u"rId4");
    TXlsFile xls;
    xls.Open(XlsFixture("formats_lo.xls"));
    EXPECT_EQ(xls.Globals().GetSheetRelationshipId(0), u"");
}

TEST(XlsFileWorkbookObjects, ExtendedThemeColoursRecordTheFilesOwnTheme) {
    // 1900.xls carries a theme whose colours differ from the default theme's (accent 1 4472C4).
    std::map<int, std::uint32_t> theme;
    const auto expected = ExpectedDocumentParts();
    for (const TExpectedRow& row : expected.at("1900.xls"))
        theme[std::stoi(row.Type)] = 0xFF000000u | std::stoul(row.Value, nullptr, 16);
    TXlsFile xls;
    xls.Open(Fixture("corpus/sheetjs/1904/1900.xls"));
    int themed = 0;
    // The themed fills and borders are those of the built-in styles (Accent1 and the like).
    for (const TXFRecordList* xfs : {&xls.Globals().StyleXFs(), &xls.Globals().CellXFs()})
        for (std::int32_t i = 0; i < xfs->Count(); ++i)
            for (const TXFExtColor& slot : (*xfs)[i]->ExtColors)
                if (slot.Used && slot.NewColor.ColorType == TColorType::Theme) {
                    ++themed;
                    EXPECT_EQ(slot.ThemeColor.ToArgb(), theme.at(slot.NewColor.Theme)) << "XF " << i;
                }
    EXPECT_GT(themed, 0);
}

TEST(XlsFileWorkbookObjects, ADamagedThemePackageLeavesTheDefaultTheme) {
    // THEME: a 12-byte future header with its id, version 0, then bytes that begin like a zip
    // archive and are none.
    Bytes theme(16, 0);
    PutU16(theme, 0, 0x0896);
    for (char c : std::string("PK\x03\x04 not a theme package")) theme.push_back(std::uint8_t(c));
    TXlsFile xls;
    OpenBytes(xls, OneSheetWorkbook({{0x0896, theme}}));
    EXPECT_TRUE(xls.Globals().GetTheme().IsDefault());
    ASSERT_NE(xls.Globals().ThemeRecord(), nullptr) << "the record itself is kept";
    EXPECT_EQ(xls.SheetCount(), 1);
}

TEST(XlsFileWorkbookObjects, BookkeepingOfTheFileObject) {
    TXlsFile xls;
    xls.SetModified(true);
    xls.Open(XlsFixture("formats_lo.xls"));
    EXPECT_FALSE(xls.GetModified()) << "every open clears it";
    EXPECT_EQ(xls.GetActiveFileName(), XlsFixture("formats_lo.xls"));
    xls.SetActiveFileName("other.xls");
    EXPECT_EQ(xls.GetActiveFileName(), "other.xls");
    EXPECT_EQ(xls.GetActiveSheetByName(), xls.GetSheetName(xls.GetActiveSheet()));
    EXPECT_EQ(xls.GetRecalcMode(), 0);
}
