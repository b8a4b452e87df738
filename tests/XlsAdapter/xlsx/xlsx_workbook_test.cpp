/*
 * Tests of reading an XLSX workbook part and its styles part into TWorkbookGlobals. Package builds
 * a small zip in memory holding the content types, the package relationships, the workbook and, if
 * a body is given, a styles part. Load reads those bytes through TOpenXmlReader and
 * LoadXlsxGlobals into fresh globals, and LoadStyles pairs any styles body with a one-sheet list.
 * The checks cover sheets, views and the date system, the reader's errors on broken sheet lists,
 * and the edges of fonts, fills, colours, borders, number formats and count attributes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Stream.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxWorkbook.h"
#include "XlsAdapter/XlsxTestPackage.h"
#include "XlsAdapter/record_test_util.h"
#include "XlsAdapter/trace_notes.h"

using tabulor::testing::ReaderErrorOf;

namespace tabulor {
namespace {

using testutil::kMainNs;
using testutil::kRelNs;
using testutil::kRelTypes;

// One visible sheet, the least a workbook may list; an empty list fails with reader error 4 below.
const std::string kSheets = "<sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";

// A package with the given workbook body and, unless empty, a styles part of the given body.
std::vector<std::uint8_t> Package(const std::string& workbookBody, const std::string& stylesBody = "") {
    // The workbook's relationships name the styles part only when a styles body is given. No
    // relationship exists for any sheet's r:id, since only the globals are loaded here.
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    if (!stylesBody.empty())
        rels += "<Relationship Id=\"rIdY\" Type=\"" + kRelTypes + "styles\" Target=\"styles.xml\"/>";
    rels += "</Relationships>";
    // The workbook body is wrapped in the main and relationship namespaces so that r:id attributes
    // resolve; the package relationships point the office document at xl/workbook.xml.
    testutil::TPartList parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + kRelTypes + "officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">" + workbookBody + "</workbook>"},
        {"xl/_rels/workbook.xml.rels", rels},
    };
    // The styles part is added only together with its relationship above, so each package either
    // has both or neither.
    if (!stylesBody.empty())
        parts.emplace_back("xl/styles.xml", "<styleSheet xmlns=\"" + kMainNs + "\">" + stylesBody + "</styleSheet>");
    return testutil::BuildZip(parts);
}

std::unique_ptr<TWorkbookGlobals> Load(const std::vector<std::uint8_t>& bytes) {
    // The stream and reader are locals, so LoadXlsxGlobals must be done with them before Load
    // returns. Fresh globals per call keep no state between loads.
    TMemoryStream stream(bytes);
    TOpenXmlReader reader(stream, true, false, TOpenXmlReader::ErrorOnMissingPart, u"test.xlsx", nullptr, false);
    auto globals = std::make_unique<TWorkbookGlobals>();
    LoadXlsxGlobals(reader, *globals);
    return globals;
}

// Every styles test gets the same single sheet, so only the styles body varies.
std::unique_ptr<TWorkbookGlobals> LoadStyles(const std::string& stylesBody) { return Load(Package(kSheets, stylesBody)); }

TEST(XlsxWorkbook, SheetsViewsAndDateSystem) {
    auto g = Load(Package(
        "<workbookPr date1904=\"true\"/>"
        "<bookViews><workbookView activeTab=\"2\" firstSheet=\"1\" tabRatio=\"700\" windowWidth=\"20000\"/>"
        "<workbookView activeTab=\"0\"/></bookViews>"
        "<sheets><sheet name=\"Shown\" sheetId=\"4\" r:id=\"rId1\"/>"
        "<sheet name=\"Hidden\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/>"
        "<sheet name=\"Very\" sheetId=\"3\" state=\"veryHidden\" r:id=\"rId3\"/></sheets>"));
    // The sheets keep document order whatever their sheetId; GetSheetName counts from 0.
    ASSERT_EQ(g->SheetCount(), 3);
    EXPECT_EQ(g->GetSheetName(0), u"Shown");
    EXPECT_EQ(g->GetSheetName(2), u"Very");
    auto& records = g->BoundSheets().Records;
    // Options 0, 1 and 2 stand for visible, hidden and veryHidden.
    EXPECT_EQ(records[0]->GetOptions(), 0);
    EXPECT_EQ(records[1]->GetOptions(), 1);
    EXPECT_EQ(records[2]->GetOptions(), 2);
    EXPECT_EQ(records[1]->RelationshipId, u"rId2");
    // The tab id comes from sheetId (4), not from the sheet's position (0).
    EXPECT_EQ(g->BoundSheets().GetTabId(0), 4);
    // Two views give two windows; the first tells the active sheet.
    ASSERT_EQ(g->Window1().size(), 2u);
    // The second view's activeTab 0 does not change the active index; it is taken from the first
    // view only.
    EXPECT_EQ(g->GetActiveSheetIndex(), 2);
    EXPECT_EQ(g->Window1()[0]->GetTabRatio(), 700);
    EXPECT_EQ(g->Window1()[0]->GetWindowWidth(), 20000);
    // "true" is accepted as a boolean spelling alongside "1".
    EXPECT_TRUE(g->Dates1904());
    // Without workbookPr the 1900 system holds.
    EXPECT_FALSE(Load(Package(kSheets))->Dates1904());
}

TEST(XlsxWorkbook, BrokenSheetListsFailWithTheirErrors) {
    // No sheets at all.
    EXPECT_EQ(ReaderErrorOf([] { Load(Package("<sheets/>")); }), 4);
    // Two sheets of one name (names compare without ASCII case).
    EXPECT_EQ(ReaderErrorOf([] {
                  // "A" and "a" clash as names, giving reader error 35.
                  Load(Package("<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "<sheet name=\"a\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"));
              }),
              35);
    // A sheet without its number, and one whose number is no number.
    EXPECT_THROW(Load(Package("<sheets><sheet name=\"A\" r:id=\"rId1\"/></sheets>")), EConvertError);
    // A sheetId with no digits throws EConvertError, just as a missing one does.
    EXPECT_THROW(Load(Package("<sheets><sheet name=\"A\" sheetId=\"x\" r:id=\"rId1\"/></sheets>")), EConvertError);
    // A boolean that is none of the XML spellings.
    EXPECT_THROW(Load(Package("<workbookPr date1904=\"yes\"/>" + kSheets)), EVevaRuzCoreException);
}

TEST(XlsxWorkbook, ANameSharingTheHashOfAKnownElementIsNotTakenForIt) {
    // "pqptuaa" has the hash of "cellStyles"; "pqptuaa" lists no sheets and no styles.
    auto g = LoadStyles("<pqptuaa><cellStyle name=\"Impostor\" xfId=\"0\"/></pqptuaa>"
                        "<cellStyles><cellStyle name=\"Real\" xfId=\"0\" builtinId=\"-1\"/></cellStyles>");
    // The impostor element's child is not taken as a cell style, while the real cellStyles entry
    // is.
    EXPECT_FALSE(g->Styles().HasStyle(u"Impostor"));
    EXPECT_TRUE(g->Styles().HasStyle(u"Real"));
}

TEST(XlsxStylesEdges, XFLinksFontNumbersAndOutOfRangeIndexes) {
    auto g = LoadStyles(
        "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"0.000\"/></numFmts>"
        "<fonts count=\"6\"><font/><font/><font/><font/><font><b/></font><font><i/></font></fonts>"
        "<cellXfs count=\"3\"><xf/><xf fontId=\"4\" applyFont=\"1\" numFmtId=\"170\"/><xf fontId=\"5\"/></cellXfs>");
    // The count attribute matches the xf elements here, so all three are read.
    ASSERT_EQ(g->CellXFs().Count(), 3);
    const TLinkedStyle all = g->CellXFs()[0]->LinkedStyle;
    // An xf with no apply attributes links every part of its style.
    EXPECT_TRUE(all.LinkedNumericFormat && all.LinkedFont && all.LinkedAlignment && all.LinkedBorder &&
                all.LinkedPattern && all.LinkedProtection);
    // applyFont="1" turns LinkedFont off, while the number format stays linked even though
    // numFmtId is given.
    EXPECT_FALSE(g->CellXFs()[1]->LinkedStyle.LinkedFont);
    EXPECT_TRUE(g->CellXFs()[1]->LinkedStyle.LinkedNumericFormat);
    // The fifth font element is font number 5, the sixth number 6: the model has no font 4.
    EXPECT_EQ(g->CellXFs()[1]->FontIndex, 5);
    EXPECT_EQ(g->CellXFs()[2]->FontIndex, 6);
    EXPECT_EQ(g->Fonts().GetFont(5).Style, TVrzFontStyle::Bold);
    EXPECT_EQ(g->Fonts().GetFont(6).Style, TVrzFontStyle::Italic);
    // Format string from custom numFmt 170, which the second xf names.
    EXPECT_EQ(g->GetCellFormatString(1), u"0.000");
    // A cell whose style index lies outside the list shows as XF 0.
    EXPECT_EQ(g->GetCellFormatString(3), g->GetCellFormatString(0));
    // Even the largest 32-bit index is accepted without failing, and it yields an empty format
    // string.
    EXPECT_EQ(g->GetCellFormatString(2147483647), u"");
}

TEST(XlsxStylesEdges, FontsFillsAndColours) {
    auto g = LoadStyles(
        "<fonts><font><u/><sz val=\"11\"/><name val=\"Calibri\"/></font>"
        "<font><b val=\"0\"/><i val=\"false\"/><u val=\"none\"/><sz val=\"10.5\"/><color theme=\"12\" rgb=\"FF0000FF\"/></font>"
        "<font><u val=\"bogus\"/><color indexed=\"64\"/><vertAlign val=\"superscript\"/><vertAlign val=\"baseline\"/></font>"
        "<font><color theme=\"3\" tint=\"0.5\"/><sz val=\"10.25\"/></font></fonts>"
        "<fills><fill><patternFill/></fill><fill><patternFill patternType=\"nonsense\"/></fill>"
        "<fill><gradientFill/></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF0000FF\"/><bgColor auto=\"1\"/></patternFill></fill></fills>"
        "<cellXfs><xf/></cellXfs>"
        "<dxfs><dxf><fill><patternFill><bgColor indexed=\"10\"/></patternFill></fill></dxf>"
        "<dxf><font><b/></font><numFmt numFmtId=\"200\" formatCode=\"0.0\"/></dxf></dxfs>");
    const TVrzFont single = g->Fonts().GetFont(0);
    EXPECT_EQ(single.Underline, TVrzUnderline::Single);  // u without val
    // Sizes are stored in twentieths of a point: 11 × 20 = 220, and 10.5 × 20 = 210 below.
    EXPECT_EQ(single.Size, 220);                          // 11 points
    const TVrzFont second = g->Fonts().GetFont(1);
    // b val="0" and i val="false" leave no style bits set.
    EXPECT_EQ(second.Style, 0);
    EXPECT_EQ(second.Underline, TVrzUnderline::None);
    EXPECT_EQ(second.Size, 210);
    // A theme index outside 0..11 is not a theme colour: the rgb stands.
    ASSERT_EQ(second.Color.ColorType, TColorType::RGB);
    EXPECT_EQ(second.Color.RGB, 0xFF0000FF);
    const TVrzFont third = g->Fonts().GetFont(2);
    // An underline value that is no known spelling reads as single.
    EXPECT_EQ(third.Underline, TVrzUnderline::Single);
    EXPECT_TRUE(third.Color.IsAutomatic());  // indexed 64 is the system foreground
    // superscript followed by baseline leaves neither bit set, so the later vertAlign decides.
    EXPECT_EQ(third.Style & (TVrzFontStyle::Superscript | TVrzFontStyle::Subscript), 0);
    const TVrzFont fourth = g->Fonts().GetFont(3);
    EXPECT_EQ(fourth.Size, 205);  // 205.0 exactly; halves go to even: 10.125 would be 202
    ASSERT_EQ(fourth.Color.ColorType, TColorType::Theme);
    EXPECT_DOUBLE_EQ(fourth.Color.Tint, 0.5);

    EXPECT_EQ(g->Fills().Get_Item(0).Pattern, 1);  // a fill without patternType has none
    EXPECT_EQ(g->Fills().Get_Item(1).Pattern, 1);
    EXPECT_EQ(g->Fills().Get_Item(2).Pattern, 1);  // an empty gradientFill leaves no gradient
    EXPECT_FALSE(g->Fills().Get_Item(2).GetGradient());
    const TVrzFillPattern solid = g->Fills().Get_Item(3);
    // "solid" gives pattern 2, while the three fills without a usable pattern all read as 1.
    EXPECT_EQ(solid.Pattern, 2);
    EXPECT_EQ(solid.FgColor.RGB, 0xFF0000FF);
    EXPECT_EQ(solid.BgColor.AutomaticKind, 2);  // the automatic background colour

    ASSERT_EQ(g->Dxfs().Count(), 2);
    // In a differential format a patternFill without patternType is solid.
    EXPECT_EQ(g->Dxfs()[0]->Fill->Pattern, 2);
    EXPECT_EQ(g->Dxfs()[0]->Fill->BgColor.Index, 3);
    // A differential format that has only a fill carries no font.
    EXPECT_FALSE(g->Dxfs()[0]->Font.has_value());
    // A dxf font with only <b/> records just the Bold part and has no name.
    EXPECT_EQ(g->Dxfs()[1]->FontParts, TDxfFontPart::Bold);
    EXPECT_FALSE(g->Dxfs()[1]->Font->HasName());
    // The dxf's number format code is kept as written.
    EXPECT_EQ(g->Dxfs()[1]->NumFmtCode, u"0.0");
}

// Font sizes serve the layout only: a size no font can have, or no number at all, leaves the
// font's own (11 points, 220 twips) and is noted, instead of overflowing or refusing the file.
TEST(XlsxStylesEdges, SizesThatNoFontHasTakeTheDefault) {
    // One size overflows a double's range and the other has no digits; both must take the default.
    for (const char* size : {"1E300", "big"}) {
        SCOPED_TRACE(size);
        // The trace collects notes for this load only; the loop expects exactly one "sz val" note
        // each time.
        testing::TIgnoredSettingNotes trace;
        auto g = LoadStyles(std::string("<fonts><font><sz val=\"") + size + "\"/></font><font><sz val=\"12\"/></font></fonts>");
        EXPECT_EQ(g->Fonts().GetFont(0).Size, 220);
        // The second font's 12 points (240) is unaffected by the first font's bad size.
        EXPECT_EQ(g->Fonts().GetFont(1).Size, 240);
        EXPECT_EQ(trace.Settings, std::vector<std::string>{"sz val"});
    }
}

TEST(XlsxStylesEdges, IndexedColoursSetThePaletteFromTheNinth) {
    std::string eight, all;
    // With only eight entries there is no palette at all; Palette() stays nullptr.
    for (int i = 0; i < 8; ++i) eight += "<rgbColor rgb=\"00112233\"/>";
    for (int i = 0; i < 66; ++i) {
        char rgb[9];
        // Entry i repeats i in each channel, for example i = 10 gives "000A0A0A".
        std::snprintf(rgb, sizeof rgb, "00%06X", 0x010101 * i);
        all += std::string("<rgbColor rgb=\"") + rgb + "\"/>";
    }
    EXPECT_EQ(LoadStyles("<colors><indexedColors>" + eight + "</indexedColors></colors>")->Palette(), nullptr);
    auto g = LoadStyles("<colors><indexedColors>" + all + "</indexedColors></colors>");
    // Palette index i − 8 holds file entry i, with alpha forced to FF although the file gives 00;
    // for example palette 0 is 0xFF080808. Entries 64 and 65 are not checked.
    for (int i = 8; i < 64; ++i) EXPECT_EQ(g->GetPaletteColor(i - 8).ToArgb(), 0xFF000000u | (0x010101u * i)) << i;
}

TEST(XlsxStylesEdges, CountAttributesAllocateNothing) {
    // Counts that promise billions of entries: the lists hold what is there.
    auto g = LoadStyles(
        "<numFmts count=\"2147483647\"/><fonts count=\"4294967295\"><font/></fonts>"
        "<fills count=\"2147483647\"><fill/></fills><borders count=\"99999999999\"><border/></borders>"
        "<cellStyleXfs count=\"2147483647\"><xf/></cellStyleXfs><cellXfs count=\"2147483647\"><xf/></cellXfs>"
        "<dxfs count=\"2147483647\"/>");
    // Each list holds only the elements present, whatever its count attribute says; the count
    // above 32 bits does not fail either.
    EXPECT_EQ(g->Fonts().Count(), 1);
    EXPECT_EQ(g->Fills().Count(), 1);
    EXPECT_EQ(g->Borders().Count(), 1);
    EXPECT_EQ(g->CellXFs().Count(), 1);
    EXPECT_EQ(g->Dxfs().Count(), 0);
}

TEST(XlsxStylesEdges, BordersAndDiagonals) {
    auto g = LoadStyles(
        "<borders><border diagonalUp=\"1\" diagonalDown=\"1\"><left style=\"thin\"><color rgb=\"FFFF0000\"/></left>"
        "<right style=\"weird\"/><horizontal style=\"thick\"/><diagonal style=\"dashed\"/></border>"
        "<border diagonalDown=\"true\"><top/></border></borders>"
        "<dxfs><dxf><border><horizontal style=\"thick\"/><bottom style=\"hair\"/></border></dxf></dxfs>");
    const TVrzBorders first = g->Borders().Get_Item(0);
    // Style numbers as mapped: thin 1, unknown "weird" 0, dashed 3; in the dxf, thick 5 and hair
    // 7.
    EXPECT_EQ(first.Left.Style, 1);
    EXPECT_EQ(first.Left.Color.RGB, 0xFFFF0000);
    EXPECT_EQ(first.Right.Style, 0);
    EXPECT_EQ(first.Diagonal.Style, 3);
    // diagonalUp and diagonalDown together give Both; "true" counts the same as "1".
    EXPECT_EQ(first.DiagonalStyle, TVrzDiagonalBorder::Both);
    const TVrzBorders second = g->Borders().Get_Item(1);
    EXPECT_EQ(second.DiagonalStyle, TVrzDiagonalBorder::DiagDown);
    // A border edge with no style attribute has style 0.
    EXPECT_EQ(second.Top.Style, 0);
    const TDXFRecord& dxf = *g->Dxfs()[0];
    // In a dxf the horizontal edge goes to InnerHorizontal, not to Borders, and BorderParts flags
    // both edges that are given.
    EXPECT_EQ(dxf.InnerHorizontal.Style, 5);
    EXPECT_EQ(dxf.Borders->Bottom.Style, 7);
    EXPECT_EQ(dxf.BorderParts, TDxfBorderPart::Horizontal | TDxfBorderPart::Bottom);
}

}  // namespace
}  // namespace tabulor
