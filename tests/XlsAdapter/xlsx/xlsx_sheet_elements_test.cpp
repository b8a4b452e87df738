// The worksheet elements around the cells, read through the reading API's workbook: a workbook
// written by openpyxl against what openpyxl reads back from it, small packages whose XML states
// the expected values, and the same workbook saved by LibreOffice as .xls and as .xlsx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "Core/CellAddress.h"
#include "Core/ErrorInfo.h"
#include "Core/Stream.h"
#include "Core/TextConvert.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/XlsxTestPackage.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

// Fixtures of this test file: each path below is this directory plus a file name, except the
// sheetjs corpus files picked in SettingsAgreeWithWhatOpenpyxlReads.
const std::string kDir = std::string(TABULOR_FIXTURES) + "/xlsx_sheet_elements/";

// Formats a zero-based range as A1 text for comparison with oracle fields. Both corners are made
// one-based first, and a one-cell range gives only its corner. Example: R1=R2=1, C1=0, C2=2 gives
// "A2:C2"; R1=R2=3, C1=C2=3 gives "D4".
std::string RangeText(const TExcelRange& r) {
    std::u16string text = TCellAddress::ColumnLetters(r.C1 + 1) + IntToText(r.R1 + 1);
    if (r.R1 != r.R2 || r.C1 != r.C2) text += u":" + TCellAddress::ColumnLetters(r.C2 + 1) + IntToText(r.R2 + 1);
    return Utf16ToUtf8(text);
}

// Short alias so EXPECT_EQ can compare the sheet model's UTF-16 fields with the UTF-8 text read
// from the TSV files.
std::string Utf8(const std::u16string& s) { return Utf16ToUtf8(s); }

// Opens path into the caller's TXlsFile and returns a reference into its workbook, so the
// reference lives only as long as that file object. The sheet index is zero-based here, unlike the
// one-based SetActiveSheet.
const TSheet& OpenSheet(TXlsFile& file, const std::string& path, int sheet = 0) {
    file.Open(path);
    return file.Workbook().Sheet(sheet);
}

// Builds the package bytes and opens them from memory with format detection, so the small XML
// packages go through the same reader as files on disk. The tests go on using the returned sheet
// after the local bytes and stream are gone.
const TSheet& OpenPackageSheet(TXlsFile& file, const testutil::TTestWorkbook& wb) {
    auto bytes = wb.Build();
    TMemoryStream stream(bytes);
    file.OpenStream(stream, TXlsFile::kDetect);
    return file.Workbook().Sheet(0);
}

// Loads the oracle TSV into a multimap keyed by its first column, so keys such as hyperlink,
// selection or validation may repeat and keep their file order.
TEST(XlsxSheetElements, AgreeWithWhatOpenpyxlReadsBack) {
    std::multimap<std::string, std::vector<std::string>> expected;
    for (auto& row : testing::ReadTsvRows(kDir + "elements_openpyxl.expected.tsv")) {
        const std::string key = row[0];
        row.erase(row.begin());
        // Pads or cuts each row to nine fields so later indexes up to 8, the validation's prompt,
        // stay in range for rows that end early.
        row.resize(9);
        expected.emplace(key, row);
    }
    // Gives the values of the first row listed under key, for keys that are read as single values.
    auto one = [&](const std::string& key) { return expected.find(key)->second; };
    TXlsFile file;
    const TSheet& sheet = OpenSheet(file, kDir + "elements_openpyxl.xlsx");

    const TSheetProperties& p = sheet.Properties();
    ASSERT_TRUE(p.TabColor.has_value());
    // The oracle writes the tab color as hex text, so it is parsed in base 16 to compare with the
    // stored RGB.
    EXPECT_EQ(p.TabColor->GetRGB(), std::stoll(one("tabColor")[0], nullptr, 16));
    EXPECT_EQ(Utf8(sheet.GetCodeName()), one("codeName")[0]);
    // Oracle booleans are "1" for true; any other text compares as false.
    EXPECT_EQ(p.SummaryBelow, one("summaryBelow")[0] == "1");
    EXPECT_EQ(p.SummaryRight, one("summaryRight")[0] == "1");
    EXPECT_EQ(p.FitToPage, one("fitToPage")[0] == "1");

    const THeaderFooter& hf = sheet.PageSetup().XlsxHeaderFooter;
    EXPECT_EQ(Utf8(hf.OddHeader), one("oddHeader")[0]);
    EXPECT_EQ(hf.DifferentFirst, one("differentFirst")[0] == "1");
    // The first-page header is compared with fixed text rather than with an oracle field.
    EXPECT_EQ(Utf8(hf.FirstHeader), "&LFirst");

    ASSERT_EQ(sheet.PageBreaks().Horizontal.size(), 1u);
    EXPECT_EQ(sheet.PageBreaks().Horizontal[0].Id, std::stoi(one("rowBreak")[0]));
    ASSERT_EQ(sheet.PageBreaks().Vertical.size(), 1u);
    EXPECT_EQ(sheet.PageBreaks().Vertical[0].Id, std::stoi(one("colBreak")[0]));
    // The column break's Max is compared with a fixed value, not one taken from the oracle.
    EXPECT_EQ(sheet.PageBreaks().Vertical[0].Max, 16383);

    // A1:E20 with B1:C1 merged: the drop-downs are A, B-C, D and E.
    ASSERT_TRUE(sheet.AutoFilter().Active());
    EXPECT_EQ(RangeText(*sheet.AutoFilter().Range), one("autoFilter")[0]);
    // Each pair is the first and last zero-based column of one drop-down group; the merge makes
    // columns 1 and 2 a single group, so four groups cover the filter's five columns.
    const std::vector<std::pair<std::int32_t, std::int32_t>> groups = {{0, 0}, {1, 2}, {3, 3}, {4, 4}};
    EXPECT_EQ(sheet.AutoFilter().FilterColumns, groups);

    // Targets as openpyxl reads them, with the kind the target gives and "file:///" taken off.
    const std::map<std::string, std::pair<THyperlinkKind, std::string>> kinds = {
        {"A3", {THyperlinkKind::Url, "https://example.org/run?id=7"}},
        {"A4", {THyperlinkKind::Url, "mailto:lab@example.org"}},
        {"A5", {THyperlinkKind::UncFile, "data/run7.csv"}},
        {"A6", {THyperlinkKind::LocalFile, "other.xlsx"}},
        {"A7", {THyperlinkKind::CurrentWorkbook, ""}}};
    // Hyperlinks are compared in order, the i-th oracle row against the i-th link of the sheet,
    // once the counts agree.
    auto links = expected.equal_range("hyperlink");
    ASSERT_EQ(static_cast<std::size_t>(std::distance(links.first, links.second)), sheet.Hyperlinks().size());
    std::size_t i = 0;
    for (auto it = links.first; it != links.second; ++it, ++i) {
        const auto& want = it->second;
        const THyperlink& link = sheet.Hyperlinks()[i];
        EXPECT_EQ(RangeText(link.Range), want[0]);
        // kinds.at throws for a cell missing from the table above, so an unexpected oracle cell
        // fails the test instead of reading a default.
        const auto& kind = kinds.at(want[0]);
        EXPECT_EQ(link.Kind, kind.first) << want[0];
        EXPECT_EQ(Utf8(link.Text), kind.second) << want[0];
        // For a UNC-file link, Text is checked only against the table above; an empty oracle
        // target skips this check as well.
        if (!want[1].empty() && kind.first != THyperlinkKind::UncFile) {
            EXPECT_EQ(Utf8(link.Text), want[1]);
        }
        // Fields 2 to 4 of a hyperlink row hold location, tooltip and display text, in that order.
        EXPECT_EQ(Utf8(link.Location), want[2]);
        EXPECT_EQ(Utf8(link.Tooltip), want[3]);
        EXPECT_EQ(Utf8(link.Display), want[4]);
    }

    // One validation per range of its sqref; an explicit list keeps its items apart by NUL.
    const auto& dvs = sheet.DataValidations().Items;
    // Three items: the first validation's sqref has two ranges, which become dvs[0] and dvs[1],
    // and a third validation covers D2:D20.
    ASSERT_EQ(dvs.size(), 3u);
    // Field 0 of the oracle's first validation row is its space-separated sqref, so the two split
    // items are joined back with a space before comparing.
    const auto list = expected.equal_range("validation").first->second;
    EXPECT_EQ(RangeText(dvs[0].Range) + " " + RangeText(dvs[1].Range), list[0]);
    EXPECT_EQ(dvs[0].Type, 3);
    // Field 3 holds the list items separated by commas. Swapping each comma for NUL gives the
    // stored form, so for example "a,b" is expected as "=a" NUL "b".
    std::string items = list[3];
    std::replace(items.begin(), items.end(), ',', '\0');
    EXPECT_EQ(Utf8(dvs[0].Formula1), "=" + items);
    EXPECT_TRUE(dvs[0].AllowBlank);
    EXPECT_EQ(Utf8(dvs[0].Error), list[7]);
    EXPECT_EQ(Utf8(dvs[0].Prompt), list[8]);
    EXPECT_EQ(RangeText(dvs[2].Range), "D2:D20");
    EXPECT_EQ(dvs[2].Type, 1);      // whole
    EXPECT_EQ(dvs[2].Operator, 0);  // between
    EXPECT_EQ(dvs[2].ErrorStyle, 1);  // warning
    EXPECT_EQ(Utf8(dvs[2].Formula1), "=1");
    EXPECT_EQ(Utf8(dvs[2].Formula2), "=100");

    // The file's locks become what stays allowed.
    const auto prot = one("protection");
    const TSheetProtection& sp = sheet.SheetProtection();
    ASSERT_TRUE(sp.HasOptions);
    // Contents protection keeps the file's polarity, while the allow options invert the lock
    // flags: a "1" (locked) in fields 1 to 3 must read as not allowed.
    EXPECT_EQ(sp.Options[kProtectContents], prot[0] == "1");
    EXPECT_EQ(sp.Options[kAllowFormatCells], prot[1] != "1");
    EXPECT_EQ(sp.Options[kAllowSort], prot[2] != "1");
    EXPECT_EQ(sp.Options[kAllowSelectLockedCells], prot[3] != "1");
    EXPECT_FALSE(sp.Options[kAllowInsertRows]);  // insertRows="1" in the file: locked
    ASSERT_TRUE(sp.PasswordHash.has_value());
    // The password hash comes as hex text in field 4 and is parsed in base 16.
    EXPECT_EQ(*sp.PasswordHash, std::stoi(prot[4], nullptr, 16));

    // Frozen at B2: one column and one row, the lower right pane active, one selection a pane.
    const auto pane = one("pane");
    const TWindow& window = sheet.Window();
    ASSERT_TRUE(window.Split.has_value());
    // The oracle may write split counts as decimals, so they are parsed as double and truncated
    // before comparing with the integer split.
    EXPECT_EQ(window.Split->XSplit, static_cast<int>(std::stod(pane[0])));
    EXPECT_EQ(window.Split->YSplit, static_cast<int>(std::stod(pane[1])));
    EXPECT_EQ(window.Split->TopRow, 1);
    EXPECT_EQ(window.Split->LeftCol, 1);
    EXPECT_EQ(window.Split->ActivePane, 0);
    // Each oracle selection row must match one kept pane selection, and the last one must be on
    // pane 0 with active row 0.
    EXPECT_EQ(window.PaneSelections.size(), static_cast<std::size_t>(expected.count("selection")));
    EXPECT_EQ(window.PaneSelections.back().Pane, 0);
    EXPECT_EQ(window.PaneSelections.back().ActiveRow, 0);
    // Zoom and orientation come through TXlsFile, which answers for its active sheet, here the
    // sheet just opened.
    EXPECT_EQ(file.GetSheetZoom(), std::stoi(one("zoom")[0]));
    EXPECT_EQ(file.GetPrintLandscape(), one("orientation")[0] == "landscape");
}

// The print setup, print options, breaks, panes, selections, hyperlinks, auto filter and
// protection of workbooks written by openpyxl, LibreOffice and the spreadsheet itself, against
// what openpyxl reads from each (settings_openpyxl.expected.tsv, make_settings_oracle.py).
TEST(XlsxSheetElements, SettingsAgreeWithWhatOpenpyxlReads) {
    // Caches one TXlsFile per file name so each workbook opens once, however many oracle rows name
    // it; unique_ptr keeps each file at a fixed address behind the references open returns.
    std::map<std::string, std::unique_ptr<TXlsFile>> files;
    auto open = [&](const std::string& name) -> TXlsFile& {
        auto& file = files[name];
        if (!file) {
            file = std::make_unique<TXlsFile>();
            // Names starting with "elements_" are fixtures of this directory; every other name is
            // looked up in the sheetjs corpus.
            const bool own = name.rfind("elements_", 0) == 0;
            file->Open((own ? kDir : std::string(TABULOR_CORPUS) + "/sheetjs/") + name);
        }
        return *file;
    };
    // An empty oracle field counts as 0, so a missing margin or split compares as zero instead of
    // making stod throw.
    auto number = [](const std::string& text) { return text.empty() ? 0.0 : std::stod(text); };
    // Maps pane names to the stored numbers: bottomRight 0, topRight 1, bottomLeft 2, and any
    // other text, topLeft included, 3.
    auto paneNumber = [](const std::string& name) {
        return name == "bottomRight" ? 0 : name == "topRight" ? 1 : name == "bottomLeft" ? 2 : 3;
    };
    // Returns the first word of the first record with the given id among the sheet's other
    // records, or -1 when there is none, so a missing record fails the comparison instead of
    // crashing.
    auto word = [](const TSheet& sheet, std::int32_t id) {
        const TMiscRecordList& others = sheet.SheetGlobals().Others;
        for (std::int32_t i = 0; i < others.Count(); ++i)
            if (others[i]->GetId() == id) return static_cast<int>(dynamic_cast<const TxBaseRecord&>(*others[i]).GetWord(0));
        return -1;
    };
    // Per sheet: what the oracle lists of the things a sheet may have or not.
    std::map<std::string, std::map<std::string, std::vector<std::vector<std::string>>>> listed;
    for (auto row : testing::ReadTsvRows(kDir + "settings_openpyxl.expected.tsv")) {
        // Nine fields: file, sheet number, key and up to six values, which is what margins needs.
        row.resize(9);
        const std::string where = row[0] + " sheet " + row[1];
        SCOPED_TRACE(where + " " + row[2]);
        // Oracle sheet numbers are one-based and the workbook's Sheet index is zero-based.
        const TSheet& sheet = open(row[0]).Workbook().Sheet(std::stoi(row[1]) - 1);
        const std::string& key = row[2];
        const std::vector<std::string> v(row.begin() + 3, row.end());
        listed[where][key].push_back(v);
        if (key == "margins") {
            const TPageSetup& p = sheet.PageSetup();
            // Same order as the oracle's margin fields: left, right, top, bottom, header, footer.
            // The 1e-12 tolerance allows only rounding from text conversion.
            const double got[] = {p.LeftMargin, p.RightMargin, p.TopMargin, p.BottomMargin, p.Setup->GetHeaderMargin(),
                                  p.Setup->GetFooterMargin()};
            for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], number(v[i]), 1e-12) << "margin " << i;
        } else if (key == "setup") {
            const TSetupRecord& setup = *sheet.PageSetup().Setup;
            // Words at offsets 0, 2, 6 and 8 of the setup record are compared with the oracle's
            // paper size, scale and fit counts, as the messages name them.
            EXPECT_EQ(setup.GetWord(0), std::stoi(v[0])) << "paper size";
            EXPECT_EQ(setup.GetWord(2), std::stoi(v[1])) << "scale";
            EXPECT_EQ(setup.GetWord(6), std::stoi(v[2])) << "fit to width";
            EXPECT_EQ(setup.GetWord(8), std::stoi(v[3])) << "fit to height";
        } else if (key == "orientation") {
            EXPECT_EQ(sheet.GetPrintLandscape(), v[0] == "landscape");
        } else if (key == "print") {
            EXPECT_EQ(word(sheet, 0x002A), std::stoi(v[0])) << "headings";
            EXPECT_EQ(word(sheet, 0x002B), std::stoi(v[1])) << "grid lines";
            EXPECT_EQ(word(sheet, 0x0082), std::stoi(v[2])) << "grid lines set";
            EXPECT_EQ(sheet.PageSetup().HCenter, v[3] == "1");
            EXPECT_EQ(sheet.PageSetup().VCenter, v[4] == "1");
        } else if (key == "fitToPage") {
            EXPECT_EQ(sheet.Properties().FitToPage, v[0] == "1");
        } else if (key == "pane") {
            ASSERT_TRUE(sheet.Window().Split.has_value());
            const TPaneSplit& split = *sheet.Window().Split;
            EXPECT_EQ(split.XSplit, static_cast<int>(number(v[0])));
            EXPECT_EQ(split.YSplit, static_cast<int>(number(v[1])));
            TCellAddress topLeft;
            // topLeftCell is parsed as one-based A1 text, while the split stores a zero-based row
            // and column, hence the minus one.
            ASSERT_TRUE(TCellAddress::TryParse(Utf8ToUtf16(v[2]), topLeft));
            EXPECT_EQ(split.TopRow, topLeft.Row - 1);
            EXPECT_EQ(split.LeftCol, topLeft.Col - 1);
            EXPECT_EQ(split.ActivePane, paneNumber(v[3]));
            // Both bits of the mask 0x108 in the window options must be set for a frozen pane and
            // both clear otherwise.
            EXPECT_EQ(sheet.Window().Window2->GetOptions() & 0x108, v[4] == "frozen" ? 0x108 : 0);
        }
    }
    // What a sheet holds of each kind, in order, against the oracle's lines of that kind.
    for (const auto& [name, file] : files) {
        // Every sheet of every opened file is checked, including sheets the first loop saw no row
        // for, whose expectations are then empty for every key.
        for (std::int32_t s = 0; s < file->SheetCount(); ++s) {
            const std::string where = name + " sheet " + std::to_string(s + 1);
            SCOPED_TRACE(where);
            auto& want = listed[where];
            const TSheet& sheet = file->Workbook().Sheet(s);
            // Turns each oracle row of a key into one "a|b|" line with trailing empty fields
            // dropped, so padded oracle rows and lines built by join compare as equal strings.
            auto lines = [&](const std::string& key) {
                std::vector<std::string> out;
                for (auto v : want[key]) {
                    while (!v.empty() && v.back().empty()) v.pop_back();
                    std::string line;
                    for (const auto& f : v) line += f + "|";
                    out.push_back(line);
                }
                return out;
            };
            // Builds a line from the reader's values the same way lines does from oracle rows:
            // trailing empty fields are dropped and each remaining field ends with "|". Example:
            // {"A1", "", ""} gives "A1|".
            auto join = [](std::initializer_list<std::string> fields) {
                std::vector<std::string> v(fields);
                while (!v.empty() && v.back().empty()) v.pop_back();
                std::string line;
                for (const auto& f : v) line += f + "|";
                return line;
            };
            EXPECT_EQ(sheet.Window().Split.has_value(), !want["pane"].empty());
            std::vector<std::string> breaks;
            // Row and column breaks are handled alike, each key paired with the sheet's own list
            // for it.
            for (const auto& [key, list] : {std::pair<std::string, const std::vector<TPageBreak>*>{"rowBreak", &sheet.PageBreaks().Horizontal},
                                            {"colBreak", &sheet.PageBreaks().Vertical}}) {
                std::vector<std::string> manual;
                // Only oracle lines ending in a "1" field, the manual breaks, are kept; each break
                // of the sheet is rebuilt as id, min and a manual flag of 1 to match them.
                for (const std::string& line : lines(key))
                    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "1|") == 0) manual.push_back(line);
                std::vector<std::string> got;
                for (const TPageBreak& b : *list) got.push_back(join({std::to_string(b.Id), std::to_string(b.Min), "1"}));
                EXPECT_EQ(got, manual) << key;
            }
            std::vector<std::string> links;
            for (const THyperlink& link : sheet.Hyperlinks()) {
                const std::u16string target = link.Kind == THyperlinkKind::UncFile ? u"file:///" + link.Text : link.Text;
                links.push_back(join({RangeText(link.Range), Utf8(target), Utf8(link.Location), Utf8(link.Display)}));
            }
            EXPECT_EQ(links, lines("hyperlink"));
            std::vector<std::string> filter;
            if (sheet.AutoFilter().Range) filter.push_back(join({RangeText(*sheet.AutoFilter().Range)}));
            EXPECT_EQ(filter, lines("autoFilter"));
            std::vector<std::string> protection;
            const TSheetProtection& sp = sheet.SheetProtection();
            // Protection gives a line only when contents are protected; the hash is written as
            // four uppercase hex digits, or left empty when there is none.
            if (sp.HasOptions && sp.Options[kProtectContents]) {
                char hex[8] = "";
                if (sp.PasswordHash) std::snprintf(hex, sizeof hex, "%04X", *sp.PasswordHash);
                protection.push_back(join({hex}));
            }
            std::vector<std::string> wantProtection = lines("protection");
            // The oracle's hex may be lowercase, so its lines are uppercased to compare with the
            // %04X output.
            for (auto& line : wantProtection)
                std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::toupper(c); });
            EXPECT_EQ(protection, wantProtection);
            // Selections by pane. The sheet keeps an active cell or range the file leaves out as
            // "not given"; openpyxl reads it as the schema's default, the first cell, and so does a
            // view without any selection.
            std::vector<std::string> selections;
            // Indexed by the stored pane number, the reverse of paneNumber; masking with 3 keeps
            // the index inside the array.
            const char* paneNames[] = {"bottomRight", "topRight", "bottomLeft", "topLeft"};
            for (const TPaneSelection& sel : sheet.Window().PaneSelections) {
                std::string sqref;
                // A selection's ranges are joined into one space-separated sqref, as the file
                // writes it.
                for (const TExcelRange& r : sel.Ranges) sqref += (sqref.empty() ? "" : " ") + RangeText(r);
                if (sqref.empty()) sqref = "A1";
                const std::string active =
                    sel.ActiveRow < 0 ? "A1" : Utf8(TCellAddress::ColumnLetters(sel.ActiveCol + 1) + IntToText(sel.ActiveRow + 1));
                selections.push_back(join({paneNames[sel.Pane & 3], active, sqref}));
            }
            // A sheet without selections stands for one topLeft selection at A1, which is what the
            // oracle writes for a view without any.
            if (selections.empty()) selections.push_back(join({"topLeft", "A1", "A1"}));
            std::vector<std::string> wantSelections = lines("selection");
            // Both sides are sorted because the reader's order of selections need not be the
            // oracle's.
            std::sort(selections.begin(), selections.end());
            std::sort(wantSelections.begin(), wantSelections.end());
            EXPECT_EQ(selections, wantSelections);
        }
    }
    // Counts the workbooks the oracle rows opened; any other number means the oracle names
    // different files than expected.
    EXPECT_EQ(files.size(), 8u);
    // The spreadsheet's own printer settings (220 bytes) kept after the record's reserved word.
    const auto* pls = dynamic_cast<const TxBaseRecord*>(open("internal_link.xlsx").Workbook().Sheet(0).PageSetup().Pls.get());
    // internal_link.xlsx comes from the corpus cache, opened here if no oracle row opened it
    // already.
    ASSERT_NE(pls, nullptr);
    // Two bytes of the reserved word come before the kept bytes.
    EXPECT_EQ(pls->Data.size(), 2u + 220u);
}

TEST(XlsxSheetElements, SmallPackagesStateWhatTheSheetKeeps) {
    testutil::TTestWorkbook wb;
    // One sheet carries many elements at once, so a single load checks properties, views,
    // protection, filter, breaks, drawing ids and the element kept for writing back.
    wb.Sheets = {testutil::WorksheetXml(
        "<sheetPr syncHorizontal=\"1\" syncRef=\"C4\" published=\"0\"><outlinePr applyStyles=\"1\"/></sheetPr>"
        "<sheetViews><sheetView zoomScale=\"120\" view=\"pageLayout\" showRuler=\"0\" zoomScaleSheetLayoutView=\"90\">"
        "<pane xSplit=\"2400.5\" ySplit=\"-3\" topLeftCell=\"D10\" activePane=\"topRight\" state=\"split\"/>"
        "<selection pane=\"topRight\" activeCell=\"E3\" activeCellId=\"1\" sqref=\"A1 E3:F4\"/></sheetView>"
        "<sheetView zoomScale=\"75\"/></sheetViews>"
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
        "<sheetProtection/>"
        "<protectedRanges><protectedRange sqref=\"A1:B2 D4\" name=\"Inputs\" password=\"CC1A\"/></protectedRanges>"
        "<autoFilter ref=\"B1:B5\"><filterColumn colId=\"0\"><filters><filter val=\"1\"/></filters></filterColumn></autoFilter>"
        "<mergeCells><mergeCell ref=\"A1:C1\"/></mergeCells>"
        "<rowBreaks><brk id=\"4\" max=\"9\" man=\"1\"/><brk id=\"8\"/></rowBreaks>"
        "<drawing r:id=\"rId7\"/><legacyDrawing r:id=\"rId8\"/><legacyDrawingHF r:id=\"rId9\"/>"
        "<conditionalFormatting sqref=\"A1\"/><extLst><ext uri=\"{later}\"><x/></ext></extLst>")};
    TXlsFile file;
    const TSheet& sheet = OpenPackageSheet(file, wb);

    const TSheetProperties& p = sheet.Properties();
    ASSERT_TRUE(p.SyncCell.has_value());
    // syncRef C4 is kept zero-based as row 3, column 2.
    EXPECT_EQ(*p.SyncCell, std::make_pair(3, 2));
    EXPECT_TRUE(p.SyncHorizontal);
    EXPECT_FALSE(p.Published);
    EXPECT_TRUE(p.ApplyOutlineStyles);
    EXPECT_TRUE(p.SummaryBelow);  // the default where outlinePr does not say

    // The last view wins: its zoom, and no pane or selection of the first view.
    EXPECT_EQ(file.GetSheetZoom(), 75);
    EXPECT_FALSE(sheet.Window().Split.has_value());
    EXPECT_TRUE(sheet.Window().PaneSelections.empty());

    // An empty sheetProtection locks nothing of the contents and allows the default operations.
    const TSheetProtection& sp = sheet.SheetProtection();
    EXPECT_TRUE(sp.HasOptions);
    EXPECT_FALSE(sp.Options[kProtectContents]);
    EXPECT_FALSE(sp.Options[kAllowFormatCells]);
    EXPECT_TRUE(sp.Options[kAllowSelectLockedCells]);
    EXPECT_FALSE(sp.PasswordHash.has_value());

    // The sqref "A1:B2 D4" splits into two ranges of one protected range, and its password stays
    // the file's text rather than a number.
    ASSERT_EQ(sheet.ProtectedRanges().size(), 1u);
    const TProtectedRange& pr = sheet.ProtectedRanges()[0];
    ASSERT_EQ(pr.Ranges.size(), 2u);
    EXPECT_EQ(RangeText(pr.Ranges[0]), "A1:B2");
    EXPECT_EQ(RangeText(pr.Ranges[1]), "D4");
    EXPECT_EQ(pr.Name, u"Inputs");
    EXPECT_EQ(pr.PasswordHash, u"CC1A");

    // B1 lies inside the merge A1:C1, which starts left of the filter: no drop-down, no filter.
    EXPECT_FALSE(sheet.AutoFilter().Active());
    // Though inactive, the filter keeps its filterColumn XML for writing back.
    EXPECT_NE(sheet.AutoFilter().KeptXml.find(u"filterColumn"), std::u16string::npos);

    // Only manual breaks count.
    ASSERT_EQ(sheet.PageBreaks().Horizontal.size(), 1u);
    // The break with id 8 has no man attribute and is dropped; the kept one keeps id 4 and max 9.
    EXPECT_EQ(sheet.PageBreaks().Horizontal[0].Id, 4);
    EXPECT_EQ(sheet.PageBreaks().Horizontal[0].Max, 9);

    EXPECT_EQ(sheet.DrawingIds().Drawing, u"rId7");
    EXPECT_EQ(sheet.DrawingIds().LegacyDrawing, u"rId8");
    EXPECT_EQ(sheet.DrawingIds().LegacyDrawingHF, u"rId9");

    // Elements the sheet reader drops leave nothing; one it does not know is kept whole.
    ASSERT_EQ(sheet.KeptXlsxElements().size(), 1u);
    // The one kept element is found by its ext uri.
    EXPECT_NE(sheet.KeptXlsxElements()[0].find(u"{later}"), std::u16string::npos);
}

TEST(XlsxSheetElements, PaneAndPageLayoutOfOneView) {
    testutil::TTestWorkbook wb;
    // The same pane and selection as the first view of the previous test, but here in the only
    // view, so they survive.
    wb.Sheets = {testutil::WorksheetXml(
        "<sheetViews><sheetView view=\"pageLayout\" showRuler=\"0\" zoomScaleSheetLayoutView=\"90\">"
        "<pane xSplit=\"2400.5\" ySplit=\"-3\" topLeftCell=\"D10\" activePane=\"topRight\" state=\"split\"/>"
        "<selection pane=\"topRight\" activeCell=\"E3\" activeCellId=\"1\" sqref=\"A1 E3:F4\"/>"
        "<selection pane=\"topRight\" activeCell=\"F4\"/></sheetView></sheetViews><sheetData/>")};
    TXlsFile file;
    const TSheet& sheet = OpenPackageSheet(file, wb);
    const TWindow& window = sheet.Window();
    ASSERT_TRUE(window.Split.has_value());
    EXPECT_EQ(window.Split->XSplit, 2400);  // twips, truncated
    EXPECT_EQ(window.Split->YSplit, 0);     // a negative split is none
    // topLeftCell D10 is one-based, so the split keeps row 9 and column 3; topRight becomes pane 1
    // as in paneNumber.
    EXPECT_EQ(window.Split->TopRow, 9);
    EXPECT_EQ(window.Split->LeftCol, 3);
    EXPECT_EQ(window.Split->ActivePane, 1);
    // A second selection of the same pane replaces the first.
    ASSERT_EQ(window.PaneSelections.size(), 1u);
    // F4 becomes zero-based row 3, column 5; the replacing selection has no sqref, so Ranges stays
    // empty.
    EXPECT_EQ(window.PaneSelections[0].ActiveRow, 3);
    EXPECT_EQ(window.PaneSelections[0].ActiveCol, 5);
    EXPECT_TRUE(window.PaneSelections[0].Ranges.empty());
    // PLV: id, the layout view's zoom at 12, page layout on and the ruler off at 14.
    const auto* plv = dynamic_cast<const TxBaseRecord*>(window.Plv.get());
    ASSERT_NE(plv, nullptr);
    // The record's id is repeated as its first data word.
    EXPECT_EQ(plv->GetId(), 0x088B);
    EXPECT_EQ(plv->GetWord(0), 0x088B);
    EXPECT_EQ(plv->GetWord(12), 90);
    EXPECT_EQ(plv->GetWord(14), 1);
    // The window is not marked selected after reading this view.
    EXPECT_FALSE(window.Window2->GetSelected());
}

// Print options become the binary form's PRINTHEADERS, PRINTGRIDLINES and GRIDSET records; the
// printer settings part is kept whole in a PLS record after its reserved word, and a package
// without it (or a pageSetup whose id names nothing) only lacks the record; a view's children
// that no reader knows stay with the window.
TEST(XlsxSheetElements, PrintOptionsPrinterSettingsAndKeptViewChildren) {
    // The sheet's relationships give rId1 the printer-settings type, pointing to a part under
    // xl/printerSettings.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + testutil::kRelTypes + "printerSettings\" Target=\"../printerSettings/p1.bin\"/>"
        "</Relationships>";
    // The two extLst elements, one inside the sheetView and one after it, are what KeptXml must
    // hold; the pivotSelection is not among them.
    const std::string body =
        "<sheetViews><sheetView><pivotSelection pane=\"topLeft\"/><extLst><ext uri=\"{view}\"/></extLst></sheetView>"
        "<extLst><ext uri=\"{views}\"/></extLst></sheetViews><sheetData/>"
        "<printOptions headings=\"1\" gridLines=\"true\"/><pageSetup orientation=\"landscape\" r:id=\"rId1\"/>";
    // Same lookup as word in the previous test, but returns the record itself, or null when no
    // record has the id.
    auto record = [](const TSheet& sheet, std::int32_t id) -> const TxBaseRecord* {
        const TMiscRecordList& others = sheet.SheetGlobals().Others;
        for (std::int32_t i = 0; i < others.Count(); ++i)
            if (others[i]->GetId() == id) return dynamic_cast<const TxBaseRecord*>(others[i]);
        return nullptr;
    };
    testutil::TTestWorkbook wb;
    wb.Sheets = {testutil::WorksheetXml(body)};
    wb.SheetRels = {{"1", rels}};
    // Six bytes including a NUL, given an explicit length since the literal alone would stop at
    // the NUL.
    wb.Extra = {{"xl/printerSettings/p1.bin", std::string("DEVM\0\1", 6)}};
    TXlsFile file;
    const TSheet& sheet = OpenPackageSheet(file, wb);
    // Each of the three print records must hold one two-byte word whose low byte is the flag and
    // whose high byte is zero.
    for (const auto& [id, word] : {std::pair{0x002A, 1}, {0x002B, 1}, {0x0082, 1}}) {
        const TxBaseRecord* r = record(sheet, id);
        ASSERT_NE(r, nullptr) << id;
        EXPECT_EQ(r->Data, (TRecordBytes{static_cast<std::uint8_t>(word), 0})) << id;
    }
    const auto* pls = dynamic_cast<const TxBaseRecord*>(sheet.PageSetup().Pls.get());
    ASSERT_NE(pls, nullptr);
    EXPECT_EQ(pls->GetId(), 0x004D);
    // The PLS data is the two zero bytes of the reserved word followed by the part's six bytes
    // unchanged.
    EXPECT_EQ(pls->Data, (TRecordBytes{0, 0, 'D', 'E', 'V', 'M', 0, 1}));
    ASSERT_EQ(sheet.Window().KeptXml.size(), 2u);
    EXPECT_NE(sheet.Window().KeptXml[0].find(u"{view}"), std::u16string::npos);
    EXPECT_NE(sheet.Window().KeptXml[1].find(u"{views}"), std::u16string::npos);
    EXPECT_TRUE(file.GetPrintLandscape());

    // Without the part: the sheet opens, the missing part is reported, there is no PLS record.
    std::vector<std::u16string> reports;
    // Collects every message the reader reports; only the missing printer-settings part is
    // expected.
    VevaRuzTrace::OnError = [&](const TVevaRuzErrorInfo& info) { reports.push_back(info.Message); };
    // A copy of wb that differs only by lacking the extra part, so that one difference accounts
    // for the missing record.
    testutil::TTestWorkbook missing = wb;
    missing.Extra.clear();
    TXlsFile withoutPart;
    const TSheet& bare = OpenPackageSheet(withoutPart, missing);
    VevaRuzTrace::OnError = nullptr;
    EXPECT_EQ(bare.PageSetup().Pls, nullptr);
    // Orientation still comes through because it is an attribute of pageSetup, not of the missing
    // part.
    EXPECT_TRUE(withoutPart.GetPrintLandscape());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(Utf8(reports[0]).find("printerSettings/p1.bin"), std::string::npos) << Utf8(reports[0]);

    // An id the sheet's relationships do not have names nothing to keep.
    testutil::TTestWorkbook dangling = wb;
    // Without sheet relationships rId1 resolves to nothing, and the sheet still opens without a
    // PLS record.
    dangling.SheetRels.clear();
    TXlsFile withoutId;
    EXPECT_EQ(OpenPackageSheet(withoutId, dangling).PageSetup().Pls, nullptr);

    // printOptions without attributes: headings and grid lines off, grid lines set.
    testutil::TTestWorkbook plain;
    plain.Sheets = {testutil::WorksheetXml("<sheetData/><printOptions/>")};
    TXlsFile defaults;
    const TSheet& d = OpenPackageSheet(defaults, plain);
    // record() is dereferenced directly, so these lines also require that an empty printOptions
    // still produces all three records.
    EXPECT_EQ(record(d, 0x002A)->GetWord(0), 0);
    EXPECT_EQ(record(d, 0x002B)->GetWord(0), 0);
    EXPECT_EQ(record(d, 0x0082)->GetWord(0), 1);
}

// A sheet part of the spreadsheet's own macro form is not read but kept whole as XML, and the
// sheets after it still load.
TEST(XlsxSheetElements, AMacroSheetOfTheOwnFormIsKeptAsXml) {
    testutil::TTestWorkbook wb;
    // The first sheet is a macrosheet in the xm namespace and the second a plain worksheet, to
    // show that loading goes on past the kept sheet.
    wb.Sheets = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xm:macrosheet xmlns=\"" + testutil::kMainNs +
                     "\" xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><sheetData><row r=\"1\">"
                     "<c r=\"A1\"><v>5</v></c></row></sheetData></xm:macrosheet>\n",
                 testutil::WorksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>")};
    TXlsFile file;
    const TSheet& macro = OpenPackageSheet(file, wb);
    // The macro sheet carries its whole XML, from the root element on and with its cell value, as
    // one kept element.
    EXPECT_EQ(macro.SheetType(), 4);
    ASSERT_EQ(macro.KeptXlsxElements().size(), 1u);
    EXPECT_EQ(macro.KeptXlsxElements()[0].rfind(u"<xm:macrosheet", 0), 0u);
    EXPECT_NE(macro.KeptXlsxElements()[0].find(u"<v>5</v>"), std::u16string::npos);
    // SetActiveSheet is one-based, so 2 is the worksheet after the macro sheet; its A1 must read
    // 7.
    file.SetActiveSheet(2);
    EXPECT_EQ(file.GetStringFromCellNoXF(1, 1).Value, u"7");
}

// The same workbook saved by LibreOffice in both forms answers the reading API alike.
TEST(XlsxSheetElements, XlsAndXlsxOfOneWorkbookAnswerAlike) {
    TXlsFile xls, xlsx;
    xls.Open(kDir + "elements_lo.xls");
    xlsx.Open(kDir + "elements_lo.xlsx");
    ASSERT_EQ(xls.SheetCount(), xlsx.SheetCount());
    // Sheet, row and column numbers of TXlsFile's API are one-based here, and both files are
    // switched to the same sheet before each query.
    for (std::int32_t s = 1; s <= xls.SheetCount(); ++s) {
        xls.SetActiveSheet(s);
        xlsx.SetActiveSheet(s);
        SCOPED_TRACE(Utf8(xls.GetSheetName(s)));
        EXPECT_EQ(xls.GetSheetName(s), xlsx.GetSheetName(s));
        EXPECT_EQ(xls.GetPrintLandscape(), xlsx.GetPrintLandscape());
        EXPECT_EQ(xls.GetSheetZoom(), xlsx.GetSheetZoom());
        EXPECT_EQ(xls.GetHideZeroValues(), xlsx.GetHideZeroValues());
        ASSERT_EQ(xls.GetRowCount(), xlsx.GetRowCount());
        for (std::int32_t r = 1; r <= xls.GetRowCount(); ++r) {
            EXPECT_EQ(xls.GetRowOutlineLevel(r), xlsx.GetRowOutlineLevel(r)) << "row " << r;
            // Only the first five columns of each row are compared.
            for (std::int32_t c = 1; c <= 5; ++c) {
                // Merged bounds are compared field by field, so a cell outside any merge must also
                // give the same bounds in both forms.
                const TXlsCellRange a = xls.CellMergedBounds(r, c), b = xlsx.CellMergedBounds(r, c);
                EXPECT_TRUE(a.Top == b.Top && a.Left == b.Left && a.Bottom == b.Bottom && a.Right == b.Right)
                    << "row " << r << " col " << c;
                // Both forms must give the same text for each compared cell.
                EXPECT_EQ(xls.GetStringFromCell(r, c, -1).Text.Value, xlsx.GetStringFromCell(r, c, -1).Text.Value);
            }
        }
    }
    // What openpyxl wrote: the first sheet landscape with rows 5-7 at level 2 and B1:C1 merged.
    xls.SetActiveSheet(1);
    EXPECT_TRUE(xls.GetPrintLandscape());
    // Row 6 lies within the rows 5 to 7 that were written at level 2.
    EXPECT_EQ(xls.GetRowOutlineLevel(6), 2);
    // Column 3 of row 1 is C1, inside B1:C1, so its merge starts at column 2.
    EXPECT_EQ(xls.CellMergedBounds(1, 3).Left, 2);
    xls.SetActiveSheet(2);
    EXPECT_FALSE(xls.GetPrintLandscape());
}

}  // namespace
}  // namespace tabulor
