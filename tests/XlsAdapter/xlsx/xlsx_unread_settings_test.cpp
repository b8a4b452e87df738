// Settings the conversion never reads (zooms, print setup, window sizes, calculation ids, fonts,
// fills, column widths, protection, panes, links), written in a form the readers cannot take: a
// zoom of "100.0", a paper size of "9.0", a flag of "yes", an orientation of "sideways", a link to
// a relationship the part lacks. Each takes its default, the trace notes it, and the workbook
// opens with every cell as it shows it. A value the conversion does read (a cell's
// style index, a number format's id, the date system, a row's number) still
// refuses the workbook, and the refusal names the part, the element and the attribute.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/XlsxTestPackage.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/Workbook.h"
#include "XlsAdapter/trace_notes.h"

namespace tabulor {
namespace {

using testing::TIgnoredSettingNotes;

// The pieces a case changes; the rest is a one-sheet workbook whose cells are A1 = 0.5 in the
// built-in format 10 ("0.00%"), B1 = the shared string "text", C1 = a formula whose cached
// result is 3, and A2 = 42 in row 2, an outline row.
struct TPieces {
    std::string workbook;      // children of <workbook> before <sheets>
    std::string sheetHead;     // children of <worksheet> before <sheetData>
    std::string rowAttributes; // on row 1
    std::string cellA1 = "r=\"A1\" s=\"1\"";
    std::string formula = "<f>1+2</f>";
    std::string sheetTail;     // children of <worksheet> after <sheetData>
    std::string numFmts;
    std::string fonts = "<font><sz val=\"11\"/><name val=\"Calibri\"/></font>";
    std::string styleXf = "<xf numFmtId=\"0\" fontId=\"0\"/>";
    std::string cellXf = "<xf numFmtId=\"10\" fontId=\"0\" applyNumberFormat=\"1\"/>";
    std::string dxfs;
    std::string string = "<si><t>text</t></si>";
    std::string sheetRels;          // the sheet's relationships part, when it has one
    testutil::TPartList extra;      // further parts
};

std::vector<std::uint8_t> Package(const TPieces& p) {
    testutil::TTestWorkbook book;
    book.WorkbookPr = p.workbook;
    book.Sheets = {testutil::WorksheetXml(p.sheetHead + "<sheetData><row r=\"1\"" + p.rowAttributes + "><c " + p.cellA1 + "><v>0.5</v></c><c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\">" +
                                          p.formula + "<v>3</v></c></row><row r=\"2\" outlineLevel=\"1\"><c r=\"A2\"><v>42</v></c>"
                                          "</row></sheetData>" + p.sheetTail)};
    book.SharedStrings = testutil::SstXml(p.string);
    if (!p.sheetRels.empty())
        book.SheetRels = {{"1", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                "relationships\">" + p.sheetRels + "</Relationships>"}};
    book.Extra = p.extra;
    book.Styles = "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + testutil::kMainNs + "\">" + p.numFmts +
                  "<fonts>" + p.fonts + "</fonts><cellStyleXfs>" + p.styleXf + "</cellStyleXfs><cellXfs><xf numFmtId=\"0\"/>" +
                  p.cellXf + "</cellXfs>" + p.dxfs + "</styleSheet>";
    return book.Build();
}

std::string Shown(const TXlsFile& file, int row, int col) {
    return Utf16ToUtf8(file.GetStringFromCellNoXF(row, col).Value);
}

TEST(XlsxUnreadSettings, ASettingNoReaderTakesGivesWayToItsDefaultAndIsNoted) {
    const struct {
        const char* what;
        TPieces pieces;
        std::vector<std::string> notes;  // the settings the trace names, in any order
    } cases[] = {
        {"nothing odd", {}, {}},
        {"zooms written as decimals",
         {.sheetHead = "<sheetViews><sheetView zoomScale=\"100.0\" zoomScaleNormal=\"85.0\" "
                       "zoomScalePageLayoutView=\"x\" zoomScaleSheetLayoutView=\"60.0\" workbookViewId=\"0\"/></sheetViews>"},
         {"sheetView zoomScale", "sheetView zoomScaleNormal", "sheetView zoomScalePageLayoutView",
          "sheetView zoomScaleSheetLayoutView"}},
        {"sheet view flags and places",
         {.sheetHead = "<sheetViews><sheetView showGridLines=\"no\" tabSelected=\"yes\" colorId=\"64.0\" "
                       "topLeftCell=\"top\" zoomToFit=\"2\"><pane xSplit=\"half\" topLeftCell=\"A0\"/>"
                       "<selection activeCell=\"here\" activeCellId=\"0.0\" sqref=\"A1 ZZZZ9\"/></sheetView></sheetViews>"},
         {"sheetView showGridLines", "sheetView tabSelected", "sheetView colorId", "sheetView topLeftCell", "pane xSplit",
          "pane topLeftCell", "selection activeCell", "selection activeCellId", "selection sqref"}},
        {"a page setup written as decimals",
         {.sheetTail = "<pageMargins left=\"0.7in\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"x\"/>"
                       "<pageSetup paperSize=\"9.0\" scale=\"100.0\" fitToWidth=\"1.0\" firstPageNumber=\"1.5\" "
                       "horizontalDpi=\"600.0\" blackAndWhite=\"yes\" orientation=\"landscape\"/>"
                       "<printOptions gridLines=\"yes\"/><headerFooter differentFirst=\"2\"/>"
                       "<rowBreaks><brk id=\"1.0\" man=\"1\"/></rowBreaks>"},
         {"pageMargins left", "pageMargins footer", "pageSetup paperSize", "pageSetup scale", "pageSetup fitToWidth",
          "pageSetup firstPageNumber", "pageSetup horizontalDpi", "pageSetup blackAndWhite", "printOptions gridLines",
          "headerFooter differentFirst", "brk id"}},
        {"the workbook's window, calculation and file settings",
         {.workbook = "<fileVersion lastEdited=\"6.0\"/><workbookPr defaultThemeVersion=\"124226.0\" backupFile=\"yes\"/>"
                      "<bookViews><workbookView xWindow=\"-0.5\" windowWidth=\"28800.0\" tabRatio=\"600.0\" "
                      "showSheetTabs=\"yes\"/></bookViews><calcPr calcId=\"124519.0\" iterateCount=\"100.0\" "
                      "fullCalcOnLoad=\"1\" iterate=\"no\"/><fileSharing readOnlyRecommended=\"yes\"/>"
                      "<workbookProtection lockStructure=\"yes\"/>"},
         {"fileVersion lastEdited", "workbookPr defaultThemeVersion", "workbookPr backupFile", "workbookView xWindow",
          "workbookView windowWidth", "workbookView tabRatio", "workbookView showSheetTabs", "calcPr calcId",
          "calcPr iterateCount", "calcPr iterate", "fileSharing readOnlyRecommended", "workbookProtection lockStructure"}},
        // An active tab that cannot be read is the first sheet, as one that names no sheet is.
        {"an active tab written as a decimal",
         {.workbook = "<bookViews><workbookView activeTab=\"1.0\" firstSheet=\"0.0\"/></bookViews>"},
         {"workbookView activeTab", "workbookView firstSheet"}},
        {"column widths and a default row height in units",
         {.sheetHead = "<sheetFormatPr defaultRowHeight=\"15pt\" baseColWidth=\"8.0x\" customHeight=\"yes\"/>"
                       "<cols><col min=\"1.0\" max=\"2\" width=\"9\"/><col min=\"3\" max=\"3\" width=\"wide\" "
                       "style=\"0.0\" hidden=\"no\" outlineLevel=\"1.0\"/></cols>"},
         {"sheetFormatPr defaultRowHeight", "sheetFormatPr baseColWidth", "sheetFormatPr customHeight", "col min",
          "col width", "col style", "col hidden", "col outlineLevel"}},
        {"a row's height, style and switches",
         {.rowAttributes = " ht=\"12.5pt\" customHeight=\"yes\" s=\"1.0\" customFormat=\"ja\" thickBot=\"2\""},
         {"row ht", "row customHeight", "row s", "row customFormat", "row thickBot"}},
        {"a formula's recalculation switches", {.formula = "<f ca=\"yes\" bx=\"no\">1+2</f>"}, {"f ca", "f bx"}},
        // A formula of a type the format lacks is a normal one with its cached result.
        {"a formula of no type the format has", {.formula = "<f t=\"matrix\" ref=\"C1:D1\">1+2</f>"}, {"f t"}},
        {"sheet properties, protection, filters, links and validations",
         {.sheetHead = "<sheetPr filterMode=\"maybe\" syncRef=\"?\"><tabColor rgb=\"red\"/>"
                       "<outlinePr summaryBelow=\"yes\"/></sheetPr>",
          .sheetTail = "<sheetProtection sheet=\"yes\" formatCells=\"no\"/><autoFilter ref=\"A1:?\"/>"
                       "<hyperlinks><hyperlink ref=\"bogus\" location=\"'Sheet1'!A1\"/></hyperlinks>"
                       "<dataValidations xWindow=\"1.0\"><dataValidation type=\"whole\" allowBlank=\"yes\" "
                       "sqref=\"A1 !!\"/></dataValidations>"},
         {"sheetPr filterMode", "sheetPr syncRef", "tabColor rgb", "outlinePr summaryBelow", "sheetProtection sheet",
          "sheetProtection formatCells", "autoFilter ref", "hyperlink ref", "dataValidations xWindow",
          "dataValidation allowBlank", "dataValidation sqref"}},
        {"fonts, fills, borders and the other parts of a cell's style",
         {.fonts = "<font><b val=\"yes\"/><sz val=\"11pt\"/><color rgb=\"red\" tint=\"much\"/><family val=\"2.0\"/>"
                   "<name val=\"Calibri\"/></font>",
          .styleXf = "<xf numFmtId=\"0.0\" fontId=\"0.0\" applyFont=\"yes\"/>",
          .cellXf = "<xf numFmtId=\"10\" fontId=\"0.0\" fillId=\"0.0\" borderId=\"x\" xfId=\"0.0\" applyFont=\"yes\" "
                    "quotePrefix=\"no\"><alignment textRotation=\"90.0\" wrapText=\"yes\"/><protection locked=\"no\"/></xf>",
          .dxfs = "<dxfs count=\"1\"><dxf><numFmt numFmtId=\"x\" formatCode=\"0\"/></dxf></dxfs>"},
         {"b val", "sz val", "color rgb", "color tint", "family val", "xf numFmtId", "xf fontId", "xf applyFont",
          "xf fontId", "xf fillId", "xf borderId", "xf xfId", "xf applyFont", "xf quotePrefix", "alignment textRotation",
          "alignment wrapText", "protection locked", "numFmt numFmtId"}},
        {"a font size no font can have", {.fonts = "<font><sz val=\"1E300\"/><name val=\"Calibri\"/></font>"}, {"sz val"}},
        // Names no setting of the kind has: each takes the default, noted, as a number would.
        {"views, panes and page setup named otherwise",
         {.sheetHead = "<sheetViews><sheetView view=\"x\" workbookViewId=\"0\"><pane activePane=\"middle\" state=\"melted\"/>"
                       "<selection pane=\"1.5\"/></sheetView></sheetViews>",
          .sheetTail = "<dataValidations><dataValidation type=\"whole number\" errorStyle=\"-1\" imeMode=\"on!\" "
                       "operator=\"within\" sqref=\"A1\"/></dataValidations>"
                       "<pageSetup orientation=\"sideways\" pageOrder=\"x\" cellComments=\"everywhere\" errors=\"#N/A\"/>"},
         {"sheetView view", "pane activePane", "pane state", "selection pane", "dataValidation type",
          "dataValidation errorStyle", "dataValidation imeMode", "dataValidation operator", "pageSetup orientation",
          "pageSetup pageOrder", "pageSetup cellComments", "pageSetup errors"}},
        {"the workbook's window, objects, links and calculation named otherwise",
         {.workbook = "<workbookPr showObjects=\"some\" updateLinks=\"sometimes\"/><bookViews>"
                      "<workbookView visibility=\"half\"/></bookViews><calcPr calcMode=\"automatic\" refMode=\"B2\"/>"},
         {"workbookPr showObjects", "workbookPr updateLinks", "workbookView visibility", "calcPr calcMode", "calcPr refMode"}},
        {"alignments, patterns, borders, underlines and schemes named otherwise",
         {.fonts = "<font><u val=\"wavy\"/><vertAlign val=\"up\"/><scheme val=\"minor1\"/><sz val=\"11\"/>"
                   "<name val=\"Calibri\"/></font>",
          .cellXf = "<xf numFmtId=\"10\" fontId=\"0\" applyNumberFormat=\"1\"><alignment horizontal=\"middle\" "
                    "vertical=\"1\"/></xf>",
          .dxfs = "<fills><fill><patternFill patternType=\"stripes\"/></fill><fill><gradientFill type=\"radial\"/></fill>"
                  "</fills><borders><border><left style=\"wavy\"/></border></borders>"},
         {"u val", "vertAlign val", "scheme val", "alignment horizontal", "alignment vertical", "patternFill patternType",
          "gradientFill type", "left style"}},
        // An outline level only draws the window's outline nodes: one out of 0 to 7 is no level.
        {"outline levels out of 0 to 7",
         {.sheetHead = "<cols><col min=\"4\" max=\"4\" outlineLevel=\"-1\"/><col min=\"5\" max=\"5\" "
                       "outlineLevel=\"9\"/></cols>",
          .rowAttributes = " outlineLevel=\"-1\""},
         {"row outlineLevel", "col outlineLevel", "col outlineLevel"}},
        {"a row's outline level past 7", {.rowAttributes = " outlineLevel=\"9\""}, {"row outlineLevel"}},
        {"a row's outline level that is no integer", {.rowAttributes = " outlineLevel=\"1.5\""}, {"row outlineLevel"}},
        // A style's number format is no cell's: one past the indexes a format has is noted.
        {"a cell style's number format out of range", {.styleXf = "<xf numFmtId=\"-1\" fontId=\"0\"/>"}, {"xf numFmtId"}},
        // Links and printer settings are not read: one whose relationship the sheet part lacks,
        // or whose part has no content type, is left out.
        {"a hyperlink and printer settings the sheet has no relationship for",
         {.sheetTail = "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId7\"/></hyperlinks><pageSetup r:id=\"rId8\"/>"},
         {"hyperlink r:id", "pageSetup r:id"}},
        {"printer settings without a content type",
         {.sheetTail = "<pageSetup r:id=\"rId1\"/>",
          .sheetRels = "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/printerSettings\" Target=\"../printerSettings/settings.dat\"/>",
          .extra = {{"xl/printerSettings/settings.dat", "printer"}}},
         {"part /xl/printerSettings/settings.dat"}},
        {"the font of a shared string's run",
         {.string = "<si><r><t>te</t></r><r><rPr><b val=\"yes\"/><sz val=\"11.0pt\"/></rPr><t>xt</t></r></si>"},
         {"b val", "sz val"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIgnoredSettingNotes trace;
        TMemoryStream stream(Package(c.pieces));
        TXlsFile file;
        ASSERT_NO_THROW(file.OpenStream(stream, 0));
        std::vector<std::string> notes = trace.Settings, expected = c.notes;
        std::sort(notes.begin(), notes.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(notes, expected);
        // Each note names the value and the part it stands in.
        for (const std::string& message : trace.Messages) EXPECT_NE(message.find("part /xl/"), std::string::npos) << message;
        EXPECT_EQ(file.SheetCount(), 1);
        EXPECT_EQ(file.GetActiveSheet(), 1);
        EXPECT_EQ(Shown(file, 1, 1), "50.00%");
        EXPECT_EQ(Shown(file, 1, 2), "text");
        EXPECT_EQ(Shown(file, 1, 3), "3");
        EXPECT_EQ(Shown(file, 2, 1), "42");
        EXPECT_EQ(file.GetRowOutlineLevel(2), 1);
    }
}

// A row's or a column's outline level only decides the outline nodes the window draws: one out
// of 0 to 7, or no integer, is no outline (level 0), noted; kept in three bits, -1 would be level
// 7 and 9 level 1. The cells are those of the workbook without it.
TEST(XlsxUnreadSettings, AnOutlineLevelOutOfZeroToSevenIsNoOutline) {
    for (const char* level : {"-1", "9", "8", "x", "2147483648"}) {
        SCOPED_TRACE(level);
        const std::string l = level;
        TIgnoredSettingNotes trace;
        TMemoryStream stream(Package({.sheetHead = "<cols><col min=\"1\" max=\"1\" outlineLevel=\"" + l +
                                                   "\"/><col min=\"2\" max=\"2\" outlineLevel=\"3\"/></cols>",
                                      .rowAttributes = " outlineLevel=\"" + l + "\""}));
        TXlsFile file;
        ASSERT_NO_THROW(file.OpenStream(stream, 0));
        EXPECT_EQ(file.GetRowOutlineLevel(1), 0);
        EXPECT_EQ(file.GetRowOutlineLevel(2), 1);
        // The reading API has no column outline query: the column's record holds the level.
        const TColumnInfoList& columns = file.Workbook().Sheets()[0].ColumnInfo();
        ASSERT_NE(columns.Find(0), nullptr);
        ASSERT_NE(columns.Find(1), nullptr);
        EXPECT_EQ((columns.Find(0)->Options >> 8) & 7, 0);
        EXPECT_EQ((columns.Find(1)->Options >> 8) & 7, 3);
        EXPECT_EQ(trace.Settings, (std::vector<std::string>{"col outlineLevel", "row outlineLevel"}));
        EXPECT_EQ(Shown(file, 1, 1), "50.00%");
        EXPECT_EQ(Shown(file, 1, 2), "text");
        EXPECT_EQ(Shown(file, 1, 3), "3");
        EXPECT_EQ(Shown(file, 2, 1), "42");
    }
}

// A cell format's number format below 0 is an integer the format reads, and names no format:
// its cells show General, as those of an id no numFmt defines do, noted. A numFmt of id 0 does
// not make it that format.
TEST(XlsxUnreadSettings, ACellFormatsNumberFormatBelowZeroShowsGeneral) {
    for (const char* id : {"-1", "-2147483648"}) {
        for (const char* numFmts : {"", "<numFmts count=\"1\"><numFmt numFmtId=\"0\" formatCode=\"0.00\"/></numFmts>"}) {
            SCOPED_TRACE(std::string(id) + " " + numFmts);
            TIgnoredSettingNotes trace;
            TMemoryStream stream(Package({.cellA1 = "r=\"A1\" s=\"1\"",
                                          .numFmts = numFmts,
                                          .cellXf = "<xf numFmtId=\"" + std::string(id) +
                                                    "\" fontId=\"0\" applyNumberFormat=\"1\"/>"}));
            TXlsFile file;
            ASSERT_NO_THROW(file.OpenStream(stream, 0));
            EXPECT_EQ(trace.Settings, std::vector<std::string>{"xf numFmtId"});
            ASSERT_EQ(trace.Messages.size(), 1u);
            EXPECT_NE(trace.Messages[0].find("part /xl/styles.xml"), std::string::npos) << trace.Messages[0];
            EXPECT_EQ(file.GetFormatString(1), u"");
            EXPECT_EQ(Shown(file, 1, 1), "0.5");
            // XF 0, of number format 0, shows the numFmt of id 0 where the file defines one.
            EXPECT_EQ(Shown(file, 2, 1), *numFmts ? "42.00" : "42");
        }
    }
}

TEST(XlsxUnreadSettings, AValueTheConversionReadsRefusesTheWorkbookNamingItsPlace) {
    const struct {
        const char* what;
        TPieces pieces;
        std::string says;  // the refusal's text
    } cases[] = {
        {"a cell format's number format",
         {.cellXf = "<xf numFmtId=\"10.0\" fontId=\"0\"/>"},
         "'10.0' is not a valid integer value (part /xl/styles.xml, element <xf>, attribute numFmtId)"},
        {"a number format's id",
         {.numFmts = "<numFmts count=\"1\"><numFmt numFmtId=\"164.0\" formatCode=\"0.0\"/></numFmts>"},
         "'164.0' is not a valid integer value (part /xl/styles.xml, element <numFmt>, attribute numFmtId)"},
        {"the date system",
         {.workbook = "<workbookPr date1904=\"yes\"/>"},
         "Invalid cell value: \"yes\" (part /xl/workbook.xml, element <workbookPr>, attribute date1904)"},
        {"a cell's style index",
         {.cellA1 = "r=\"A1\" s=\"1.0\""},
         "'1.0' is not a valid integer value (part /xl/worksheets/sheet1.xml, cell Sheet1!A1, element <c>, attribute s)"},
        {"a cell's reference",
         {.cellA1 = "r=\"1A\" s=\"1\""},
         "Invalid Cell: \"1A\" (part /xl/worksheets/sheet1.xml, row Sheet1!1, element <c>, attribute r)"},
        {"a row's hidden flag",
         {.rowAttributes = " hidden=\"yes\""},
         "Invalid cell value: \"yes\" (part /xl/worksheets/sheet1.xml, row Sheet1!1, element <row>, attribute hidden)"},
        {"an array formula's range",
         {.formula = "<f t=\"array\" ref=\"C1:?\">1+2</f>"},
         "Invalid Cell: \"C1:?\" (part /xl/worksheets/sheet1.xml, cell Sheet1!C1, element <f>, attribute ref)"},
        {"a merged range",
         {.sheetTail = "<mergeCells count=\"1\"><mergeCell ref=\"A1:B\"/></mergeCells>"},
         "Invalid Cell: \"A1:B\" (part /xl/worksheets/sheet1.xml, element <mergeCell>, attribute ref)"},
        // The format reads a cell format's number format as a 32-bit integer.
        {"a cell format's number format past 2^31 - 1",
         {.cellXf = "<xf numFmtId=\"2147483648\" fontId=\"0\"/>"},
         "'2147483648' is not a valid integer value (part /xl/styles.xml, element <xf>, attribute numFmtId)"},
        {"a cell format's number format past 2^32",
         {.cellXf = "<xf numFmtId=\"4294967296\" fontId=\"0\"/>"},
         "'4294967296' is not a valid integer value (part /xl/styles.xml, element <xf>, attribute numFmtId)"},
        {"a cell format's number format below -2^31",
         {.cellXf = "<xf numFmtId=\"-2147483649\" fontId=\"0\"/>"},
         "'-2147483649' is not a valid integer value (part /xl/styles.xml, element <xf>, attribute numFmtId)"},
        // A format definition without its id, or with one below 0, is one no cell can name.
        {"a number format's id below 0",
         {.numFmts = "<numFmts count=\"1\"><numFmt numFmtId=\"-1\" formatCode=\"0.0\"/></numFmts>"},
         "'-1' is not an index from 0 to 2147483647 (part /xl/styles.xml, element <numFmt>, attribute numFmtId)"},
        {"a number format without its id",
         {.numFmts = "<numFmts count=\"1\"><numFmt formatCode=\"0.0\"/></numFmts>"},
         "A number format has no id (part /xl/styles.xml, element <numFmt>, attribute numFmtId)"},
        // Read as a number, the shared string's index 0 would show as "0".
        {"a cell's type",
         {.cellA1 = "r=\"A1\" s=\"1\" t=\"x\""},
         "'x' is not a cell type (b, d, e, inlineStr, n, s or str) (part /xl/worksheets/sheet1.xml, cell Sheet1!A1, "
         "element <c>, attribute t)"},
        {"a boolean cell's value",
         {.cellA1 = "r=\"A1\" s=\"1\" t=\"b\""},
         "Invalid cell value: \"0.5\" (part /xl/worksheets/sheet1.xml, cell Sheet1!A1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream stream(Package(c.pieces));
        TXlsFile file;
        try {
            file.OpenStream(stream, 0);
            ADD_FAILURE() << "opened";
        } catch (const EVevaRuzException& e) {
            EXPECT_EQ(e.what(), c.says);
        }
    }
}

}  // namespace
}  // namespace tabulor
