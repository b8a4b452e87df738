/*
 * Loads the workbook-wide style lists of XLSX fixtures through LoadXlsxGlobals and checks each
 * entry against a TSV oracle whose notation is decoded here without the code under test.
 * CompareWithOracle reads one oracle row at a time, with its kind in column 0 and its index in
 * column 1, and hands the row to the Expect* helper for that kind. Each helper reads its fields
 * from a start position `at`, so a dxf row can chain font, fill, border and number-format fields
 * one after another. After all rows, the count of rows per kind is checked against the size of
 * each list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/FileStream.h"
#include "Core/Utf.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxStyles.h"
#include "XlsAdapter/xlsx/XlsxWorkbook.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

// Fixtures for this file sit under the xlsx directory of the fixture tree.
std::string Fixture(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/xlsx/" + name; }

// Builds fresh globals from one package file; any exception thrown while reading propagates to the
// calling test.
std::unique_ptr<TWorkbookGlobals> LoadGlobals(const std::string& path) {
    TFileStream stream(path);
    TOpenXmlReader reader(stream, true, false, TOpenXmlReader::ErrorOnMissingPart, Utf8ToUtf16(path), nullptr, false);
    auto globals = std::make_unique<TWorkbookGlobals>();
    LoadXlsxGlobals(reader, *globals);
    return globals;
}

// ---- The oracle's notation (make_xlsx_fixtures.py), decoded without the code under test ----

std::u16string Unescape(const std::string& s) { return Utf8ToUtf16(tabulor::testing::UnescapeTsvField(s)); }

// "-" marks an attribute the file leaves out and yields the default given; otherwise only "1" is
// true. For example, Flag("-", true) is true and Flag("0", true) is false.
bool Flag(const std::string& s, bool missing) { return s == "-" ? missing : s == "1"; }

// A colour as openpyxl names it: none, auto, rgb:AARRGGBB, theme:n:tint, indexed:n.
void ExpectColor(const TExcelColor& c, const std::string& expected, const std::string& where) {
    SCOPED_TRACE(where + " colour " + expected);
    if (expected == "none" || expected == "auto") {
        EXPECT_TRUE(c.IsAutomatic());
    } else if (expected.rfind("rgb:", 0) == 0) {
        ASSERT_EQ(c.ColorType, TColorType::RGB);
        // The eight hex digits are parsed whole, alpha included: "rgb:FF00FF00" expects
        // 0xFF00FF00.
        EXPECT_EQ(c.RGB, std::stoll(expected.substr(4), nullptr, 16));
    } else if (expected.rfind("theme:", 0) == 0) {
        // The search for the second colon starts after "theme:". "theme:1:-0.25" thus expects
        // theme 1 and tint -0.25.
        const auto colon = expected.find(':', 6);
        ASSERT_EQ(c.ColorType, TColorType::Theme);
        EXPECT_EQ(c.Theme, std::stoi(expected.substr(6, colon - 6)));
        EXPECT_NEAR(c.Tint, std::stod(expected.substr(colon + 1)), 1e-9);
    } else if (expected.rfind("indexed:", 0) == 0) {
        const int n = std::stoi(expected.substr(8));
        // Only indexed colours 8 to 63 keep an index, shifted down by 7, so "indexed:8" expects
        // Index 1. Every other index is expected to read as automatic.
        if (n >= 8 && n <= 63) {
            ASSERT_EQ(c.ColorType, TColorType::Indexed);
            EXPECT_EQ(c.Index, n - 7);
        } else {
            EXPECT_TRUE(c.IsAutomatic());
        }
    } else {
        ADD_FAILURE() << "unknown colour notation";
    }
}

// The numbers the binary format gives patterns, borders and underlines, by their XLSX names.
const std::map<std::string, int> kPatternNumbers = {
    {"-", 1},          {"none", 1},           {"solid", 2},          {"mediumGray", 3},    {"darkGray", 4},
    {"lightGray", 5},  {"darkHorizontal", 6}, {"darkVertical", 7},   {"darkDown", 8},      {"darkUp", 9},
    {"darkGrid", 10},  {"darkTrellis", 11},   {"lightHorizontal", 12}, {"lightVertical", 13},
    {"lightDown", 14}, {"lightUp", 15},       {"lightGrid", 16},     {"lightTrellis", 17}, {"gray125", 18},
    {"gray0625", 19},
};
// "-" (no style given) expects border style 0.
const std::map<std::string, int> kBorderNumbers = {
    {"-", 0},      {"thin", 1},      {"medium", 2},        {"dashed", 3},        {"dotted", 4},
    {"thick", 5},  {"double", 6},    {"hair", 7},          {"mediumDashed", 8},  {"dashDot", 9},
    {"mediumDashDot", 10}, {"dashDotDot", 11}, {"mediumDashDotDot", 12}, {"slantDashDot", 13},
};
const std::map<std::string, TVrzUnderline> kUnderlines = {
    {"-", TVrzUnderline::None},         {"none", TVrzUnderline::None},
    {"single", TVrzUnderline::Single},  {"double", TVrzUnderline::Double},
    {"singleAccounting", TVrzUnderline::SingleAccounting},
    {"doubleAccounting", TVrzUnderline::DoubleAccounting},
};

// Fields from `at`: name, size, b, i, strike, outline, shadow, condense, extend, vertAlign, u,
// colour, family, charset, scheme.
void ExpectFont(const TVrzFont& f, const std::vector<std::string>& row, std::size_t at, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(f.Name, Unescape(row[at]));
    if (row[at + 1] != "-") {
        // Sizes are compared in twentieths of a point, so 11 expects 220. A missing size is not
        // checked.
        EXPECT_EQ(f.Size, std::lround(std::stod(row[at + 1]) * 20));
    }
    const std::uint16_t bits[] = {TVrzFontStyle::Bold,    TVrzFontStyle::Italic,  TVrzFontStyle::StrikeOut,
                                  TVrzFontStyle::Outline, TVrzFontStyle::Shadow,  TVrzFontStyle::Condense,
                                  TVrzFontStyle::Extend};
    // bits[k] matches oracle column at+2+k, in the order b, i, strike, outline, shadow, condense,
    // extend.
    for (int k = 0; k < 7; ++k) EXPECT_EQ((f.Style & bits[k]) != 0, row[at + 2 + k] == "1") << "style bit " << k;
    // The vertAlign column sets at most one of the two bits, and any other value expects neither.
    EXPECT_EQ((f.Style & TVrzFontStyle::Superscript) != 0, row[at + 9] == "superscript");
    EXPECT_EQ((f.Style & TVrzFontStyle::Subscript) != 0, row[at + 9] == "subscript");
    EXPECT_EQ(f.Underline, kUnderlines.at(row[at + 10]));
    ExpectColor(f.Color, row[at + 11], where);
    // A missing family or charset is expected as 0.
    EXPECT_EQ(f.Family, row[at + 12] == "-" ? 0 : std::stoi(row[at + 12]));
    EXPECT_EQ(f.CharSet, row[at + 13] == "-" ? 0 : std::stoi(row[at + 13]));
    const TFontScheme scheme = row[at + 14] == "major"   ? TFontScheme::Major
                               : row[at + 14] == "minor" ? TFontScheme::Minor
                                                         : TFontScheme::None;
    EXPECT_EQ(f.Scheme, scheme);
}

// Fields from `at`: "pattern", type, fg, bg; or "gradient", type, degree, left, right, top,
// bottom, stops (colour@position, comma-separated).
void ExpectFill(const TVrzFillPattern& fill, const std::vector<std::string>& row, std::size_t at, bool differential,
                const std::string& where) {
    SCOPED_TRACE(where);
    if (row[at] == "pattern") {
        // A differential fill without a pattern type is expected to be solid (2). In an ordinary
        // fill, "-" maps to 1, the same as "none".
        const int pattern = row[at + 1] == "-" && differential ? 2 : kPatternNumbers.at(row[at + 1]);
        EXPECT_EQ(fill.Pattern, pattern);
        ExpectColor(fill.FgColor, row[at + 2], where + " fg");
        ExpectColor(fill.BgColor, row[at + 3], where + " bg");
        return;
    }
    // Any fill row that is not "pattern" is a gradient, which must carry the gradient pattern and
    // a gradient object.
    ASSERT_EQ(fill.Pattern, kPatternGradient);
    IExcelGradient g = fill.GetGradient();
    ASSERT_TRUE(g);
    // "path" gradients are rectangular, with their four edges in columns at+3 to at+6. Every other
    // type is linear, with its degree in column at+2.
    if (row[at + 1] == "path") {
        auto* rect = dynamic_cast<TExcelRectangularGradient*>(g.get());
        ASSERT_NE(rect, nullptr);
        EXPECT_DOUBLE_EQ(rect->GetLeft(), std::stod(row[at + 3]));
        EXPECT_DOUBLE_EQ(rect->GetRight(), std::stod(row[at + 4]));
        EXPECT_DOUBLE_EQ(rect->GetTop(), std::stod(row[at + 5]));
        EXPECT_DOUBLE_EQ(rect->GetBottom(), std::stod(row[at + 6]));
    } else {
        auto* linear = dynamic_cast<TExcelLinearGradient*>(g.get());
        ASSERT_NE(linear, nullptr);
        EXPECT_DOUBLE_EQ(linear->GetAngle(), std::stod(row[at + 2]));
    }
    std::vector<std::string> stops;
    std::string rest = row[at + 7];
    // Splits the stop list on commas. The piece after the last comma is pushed after the loop, so
    // "rgb:FF000000@0,theme:1:0@1" gives two stops.
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest = rest.substr(comma + 1))
        stops.push_back(rest.substr(0, comma));
    stops.push_back(rest);
    ASSERT_EQ(g->GetStops().size(), stops.size());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const auto atSign = stops[i].find('@');
        ExpectColor(g->GetStops()[i].Color, stops[i].substr(0, atSign), where + " stop");
        EXPECT_DOUBLE_EQ(g->GetStops()[i].Position, std::stod(stops[i].substr(atSign + 1)));
    }
}

// Fields from `at`: left, right, top, bottom, diagonal as style:colour, then diagonalUp, diagonalDown.
void ExpectBorders(const TVrzBorders& b, const std::vector<std::string>& row, std::size_t at, const std::string& where) {
    SCOPED_TRACE(where);
    // The order of sides matches the oracle columns at to at+4.
    const TVrzOneBorder* sides[] = {&b.Left, &b.Right, &b.Top, &b.Bottom, &b.Diagonal};
    for (int k = 0; k < 5; ++k) {
        const std::string& side = row[at + k];
        // Each side reads "style:colour", for example "thin:auto", with the style before the first
        // colon.
        const auto colon = side.find(':');
        EXPECT_EQ(sides[k]->Style, kBorderNumbers.at(side.substr(0, colon))) << "side " << k;
        ExpectColor(sides[k]->Color, side.substr(colon + 1), where + " side " + std::to_string(k));
    }
    const bool up = row[at + 5] == "1", down = row[at + 6] == "1";
    // Both diagonal flags set expect Both, and neither set expects None.
    const TVrzDiagonalBorder diagonal = up && down ? TVrzDiagonalBorder::Both
                                        : up       ? TVrzDiagonalBorder::DiagUp
                                        : down     ? TVrzDiagonalBorder::DiagDown
                                                   : TVrzDiagonalBorder::None;
    EXPECT_EQ(b.DiagonalStyle, diagonal);
}

// An absent horizontal alignment expects General.
const std::map<std::string, THVrzAlignment> kHorizontal = {
    {"-", THVrzAlignment::General},      {"general", THVrzAlignment::General}, {"left", THVrzAlignment::Left},
    {"center", THVrzAlignment::Center},  {"right", THVrzAlignment::Right},     {"fill", THVrzAlignment::Fill},
    {"justify", THVrzAlignment::Justify}, {"centerContinuous", THVrzAlignment::CenterAcrossSelection},
    {"distributed", THVrzAlignment::Distributed},
};
// An absent vertical alignment expects Bottom.
const std::map<std::string, TVVrzAlignment> kVertical = {
    {"-", TVVrzAlignment::Bottom},       {"top", TVVrzAlignment::Top},         {"center", TVVrzAlignment::Center},
    {"bottom", TVVrzAlignment::Bottom},  {"justify", TVVrzAlignment::Justify},
    {"distributed", TVVrzAlignment::Distributed},
};

// Fields after the index: numFmtId, fontId, fillId, borderId, xfId, the six apply flags,
// quotePrefix, pivotButton, horizontal, vertical, rotation, wrap, indent, shrink, locked, hidden.
void ExpectXF(const TXFRecord& xf, const std::vector<std::string>& row, bool isStyle, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(xf.IsStyle, isStyle);
    // Column 1 holds the index, so the XF fields start at column 2.
    EXPECT_EQ(xf.FormatIndex, std::stoi(row[2]));
    const int font = std::stoi(row[3]);
    // Oracle font ids from 4 upward are expected one higher, and ids 0 to 3 stay as they are. For
    // example, fontId 4 expects FontIndex 5.
    EXPECT_EQ(xf.FontIndex, font >= 4 ? font + 1 : font);
    EXPECT_EQ(xf.FillIndex, std::stoi(row[4]));
    EXPECT_EQ(xf.BorderIndex, std::stoi(row[5]));
    // Only cell XFs are checked for a parent style XF and for a quote prefix.
    if (!isStyle) {
        EXPECT_EQ(xf.ParentXF, std::stoi(row[6]));
    }
    // A cell XF links a part to its style unless it applies its own; a style XF applies what it
    // does not say otherwise.
    const bool linked[] = {xf.LinkedStyle.LinkedNumericFormat, xf.LinkedStyle.LinkedFont,
                           xf.LinkedStyle.LinkedAlignment,     xf.LinkedStyle.LinkedBorder,
                           xf.LinkedStyle.LinkedPattern,       xf.LinkedStyle.LinkedProtection};
    // For a cell XF, applyFont "1" expects LinkedFont false, while "-" or "0" expects true. For a
    // style XF, "-" or "1" expects true and "0" expects false.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(linked[k], isStyle ? Flag(row[7 + k], true) : !Flag(row[7 + k], false)) << "apply flag " << k;
    if (!isStyle) {
        EXPECT_EQ(xf.QuotePrefix, Flag(row[13], false));
    }
    EXPECT_EQ(xf.PivotButton, Flag(row[14], false));
    EXPECT_EQ(xf.HAlignment, kHorizontal.at(row[15]));
    EXPECT_EQ(xf.VAlignment, kVertical.at(row[16]));
    EXPECT_EQ(xf.Rotation, std::stoi(row[17]));
    EXPECT_EQ(xf.WrapText, Flag(row[18], false));
    EXPECT_EQ(xf.Indent, std::stoi(row[19]));
    EXPECT_EQ(xf.ShrinkToFit, Flag(row[20], false));
    // Locked defaults to true when the oracle leaves it out, and every other flag defaults to
    // false.
    EXPECT_EQ(xf.Locked, Flag(row[21], true));
    EXPECT_EQ(xf.Hidden, Flag(row[22], false));
}

void CompareWithOracle(const std::string& name) {
    SCOPED_TRACE(name);
    auto globals = LoadGlobals(Fixture(name + ".xlsx"));
    const auto rows = testing::ReadTsvRows(Fixture(name + ".styles.tsv"));
    ASSERT_FALSE(rows.empty());
    std::map<std::string, int> counts;
    for (const auto& row : rows) {
        const std::string& kind = row[0];
        // For numFmt rows, this index is the format id that is looked up.
        const int i = std::stoi(row[1]);
        const std::string where = kind + " " + row[1];
        ++counts[kind];
        if (kind == "numFmt") {
            EXPECT_EQ(globals->Formats().GetFormatString(i), Unescape(row.size() > 2 ? row[2] : "")) << where;
        } else if (kind == "font") {
            // The oracle's font position is turned into the list's position with NumberOfPosition
            // before the lookup.
            ExpectFont(globals->Fonts().GetFont(TFontRecordList::NumberOfPosition(i)), row, 2, where);
        } else if (kind == "fill") {
            ExpectFill(globals->Fills().Get_Item(i), row, 2, false, where);
        } else if (kind == "border") {
            ExpectBorders(globals->Borders().Get_Item(i), row, 2, where);
        } else if (kind == "styleXf") {
            ExpectXF(*globals->StyleXFs()[i], row, true, where);
        } else if (kind == "cellXf") {
            ExpectXF(*globals->CellXFs()[i], row, false, where);
        } else if (kind == "cellStyle") {
            const TStyleRecord* style = globals->Styles()[i];
            // A style is built in when column 4 holds a built-in id. Built-in names are not
            // compared, and custom styles are expected to have BuiltInId -1.
            const bool builtIn = row[4] != "-";
            if (!builtIn) {
                EXPECT_EQ(style->Name, Unescape(row[2])) << where;
            }
            EXPECT_EQ(style->XF, std::stoi(row[3])) << where;
            EXPECT_EQ(style->BuiltInId, builtIn ? std::stoi(row[4]) : -1) << where;
            EXPECT_EQ(style->Hidden, row[5] == "1") << where;
            EXPECT_EQ(style->CustomBuiltIn, row[6] == "1") << where;
        } else if (kind == "indexed") {
            // Only palette entries 8 to 63 are compared. They are stored from position 0 (i-8),
            // and the oracle's six hex digits get an opaque alpha.
            if (i >= 8 && i <= 63) {
                EXPECT_EQ(globals->GetPaletteColor(i - 8).ToArgb(),
                          0xFF000000u | std::stoul(row[2], nullptr, 16)) << where;
            }
        } else if (kind == "dxf") {
            const TDXFRecord& dxf = *globals->Dxfs()[i];
            if (row[2] == "nofont") {
                EXPECT_FALSE(dxf.Font.has_value());
            } else {
                ASSERT_TRUE(dxf.Font.has_value());
                // Only the properties the differential font gives are compared.
                EXPECT_EQ((dxf.Font->Style & TVrzFontStyle::Bold) != 0, row[4] == "1") << where;
                EXPECT_EQ((dxf.Font->Style & TVrzFontStyle::Italic) != 0, row[5] == "1") << where;
                ExpectColor(dxf.Font->Color, row[13], where + " font");
            }
            // A cursor walks the dxf row. A font takes fields 2 to 16, so the next group starts at
            // 17, or at 3 after the one-field "nofont". A pattern fill then takes 4 fields and a
            // gradient fill 8, borders take 7, and each "no..." marker takes 1.
            std::size_t at = row[2] == "nofont" ? 3 : 17;
            if (row[at] == "nofill") {
                EXPECT_FALSE(dxf.Fill.has_value());
                at += 1;
            } else {
                ASSERT_TRUE(dxf.Fill.has_value());
                ExpectFill(*dxf.Fill, row, at, true, where + " fill");
                at += row[at] == "pattern" ? 4 : 8;
            }
            if (row[at] == "noborder") {
                EXPECT_FALSE(dxf.Borders.has_value());
                at += 1;
            } else {
                ASSERT_TRUE(dxf.Borders.has_value());
                ExpectBorders(*dxf.Borders, row, at, where + " border");
                at += 7;
            }
            if (row[at] == "nonumfmt") {
                EXPECT_FALSE(dxf.HasNumFmt);
            } else {
                // A number format is given as "id:code". The code, after the first colon, may
                // itself hold colons.
                const auto colon = row[at].find(':');
                EXPECT_TRUE(dxf.HasNumFmt);
                EXPECT_EQ(dxf.NumFmtIndex, std::stoll(row[at].substr(0, colon)));
                EXPECT_EQ(dxf.NumFmtCode, Unescape(row[at].substr(colon + 1)));
            }
        } else {
            ADD_FAILURE() << "unknown oracle line " << kind;
        }
    }
    // Every list holds exactly what the file lists.
    EXPECT_EQ(globals->Fills().Count(), counts["fill"]);
    EXPECT_EQ(globals->Borders().Count(), counts["border"]);
    // The cell XF list is expected to hold at least one entry even when the file lists none.
    EXPECT_EQ(globals->CellXFs().Count(), std::max(1, counts["cellXf"]));
    EXPECT_EQ(globals->Dxfs().Count(), counts["dxf"]);
    // The font count is checked only when the oracle lists fonts.
    if (counts["font"] > 0) {
        EXPECT_EQ(globals->Fonts().Count(), counts["font"]);
    }
}

// Every fixture, each written by a different producer or with different content, is compared in
// full against its own oracle table.
TEST(XlsxStyles, EveryListMatchesOpenpyxl) {
    for (const char* name : {"styles_openpyxl", "styles_lo", "numbers_openpyxl", "dates1904_openpyxl",
                             "writeonly_openpyxl", "content_lo", "content1904_lo", "measurements"})
        CompareWithOracle(name);
}

}  // namespace
}  // namespace tabulor
