// Every attribute of real .xlsx files, written in turn with each of a few odd values ("x", "1.5",
// "", "-1", "4294967296", "100.0"), the package repacked in memory and opened: the workbook either
// converts with the cells of the whole file (a setting the conversion never reads took its default,
// and the trace notes it where the value cannot be read), or is refused with the part, the element
// and the attribute named. Other cells than the whole file's come only from an attribute the
// conversion reads whose odd value is itself a value of its kind (a sheet named "x", a number
// format whose code is "1.5", a cell reference "x", whose letters alone count) or is empty, which
// every reader takes for the attribute's absence, or, noted, from a row's outline level outside 0
// to 7, which is no outline, a formula type the format lacks, which makes a plain formula of an
// array (the other cells of its range hold the same values as plain cells), or a cell format's
// number format id below 0, which names no format (General): those are listed by hand below,
// each with the reason. Never a crash, a refusal that does not say where, other cells from a
// setting, nor "x" taken by a setting without a note (unless the attribute is never read, or is a
// text: listed by hand).
// In the package's own parts (content types, relationships) a changed value breaks a link, and
// the refusal names a part.
//
// By default each (part, element, attribute) is written once, at its first occurrence (every
// fifth in the sanitizer build); TABULOR_ATTR_SWEEP=full writes every occurrence, and
// TABULOR_ATTR_SWEEP=list (or full,list) prints every outcome.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/CellValue.h"
#include "Core/Exceptions.h"
#include "Core/NumFmtCompiled.h"
#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/ContainerTestUtil.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/converted_cells.h"
#include "XlsAdapter/XlsxTestPackage.h"
#include "XlsAdapter/trace_notes.h"
#include "XlsAdapter/zip/ZipReader.h"

namespace tabulor {
namespace {

// The entries of a zip package in their order, each with its bytes.
testutil::TPartList PackageEntries(const std::string& path) {
    TMemoryStream file(testutil::FileBytes(path));
    TZippyReader zip;
    zip.Open(&file, false);
    testutil::TPartList entries;
    for (std::size_t i = 0; i < zip.Files().Count(); ++i) {
        const std::u16string name = zip.Files().GetItemsByIndex(i).FileName;
        std::unique_ptr<TStream> data = zip.GetStream(name);
        std::string bytes;
        char buffer[4096];
        for (std::size_t got; (got = data->Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
        entries.emplace_back(Utf16ToUtf8(name), std::move(bytes));
    }
    return entries;
}

struct TAttributeAt {
    std::size_t Entry;        // in the package's entries
    std::string Element;      // qualified, as written
    std::string Attribute;    // qualified, as written; empty for the text of a cell's value
    std::size_t ValueBegin;   // of the value's text, inside the quotes
    std::size_t ValueEnd;
    std::string CellType = {};  // for a cell's value: the t of its cell ("" for none)
};

std::string_view LocalOf(std::string_view qualified) {
    const std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The attributes of every start tag of an XML text, in order, and the text of every cell's value
// (a v element) into `values`. Namespace declarations are no attributes: they say which
// vocabulary the elements are, not a value of one.
void CollectAttributes(std::size_t entry, const std::string& xml, std::vector<TAttributeAt>& out,
                       std::vector<TAttributeAt>& values) {
    std::size_t at = 0;
    std::string cellType;
    while ((at = xml.find('<', at)) != std::string::npos) {
        const auto skipTo = [&](const char* end) {
            const std::size_t e = xml.find(end, at);
            at = e == std::string::npos ? xml.size() : e + std::strlen(end);
        };
        if (xml.compare(at, 4, "<!--") == 0) { skipTo("-->"); continue; }
        if (xml.compare(at, 9, "<![CDATA[") == 0) { skipTo("]]>"); continue; }
        if (xml.compare(at, 2, "<?") == 0) { skipTo("?>"); continue; }
        if (xml.compare(at, 2, "<!") == 0 || xml.compare(at, 2, "</") == 0) { skipTo(">"); continue; }
        std::size_t i = at + 1;
        const std::size_t nameBegin = i;
        while (i < xml.size() && !IsSpace(xml[i]) && xml[i] != '>' && xml[i] != '/') ++i;
        const std::string element = xml.substr(nameBegin, i - nameBegin);
        for (;;) {
            while (i < xml.size() && IsSpace(xml[i])) ++i;
            if (i >= xml.size() || xml[i] == '>' || xml[i] == '/') break;
            const std::size_t attrBegin = i;
            while (i < xml.size() && xml[i] != '=' && !IsSpace(xml[i])) ++i;
            const std::string attribute = xml.substr(attrBegin, i - attrBegin);
            while (i < xml.size() && (IsSpace(xml[i]) || xml[i] == '=')) ++i;
            if (i >= xml.size()) break;
            const char quote = xml[i];
            const std::size_t valueEnd = xml.find(quote, i + 1);
            if (valueEnd == std::string::npos) break;
            if (attribute != "xmlns" && attribute.rfind("xmlns:", 0) != 0)
                out.push_back({entry, element, attribute, i + 1, valueEnd});
            if (element == "c" && attribute == "t") cellType = xml.substr(i + 1, valueEnd - i - 1);
            i = valueEnd + 1;
        }
        if (element == "c") {
            // A cell without a type attribute: the type seen is its own, none.
            const std::size_t tagEnd = xml.find('>', at);
            const std::string tag = xml.substr(at, tagEnd - at);
            if (tag.find(" t=") == std::string::npos) cellType.clear();
        }
        if (element == "v" && i < xml.size() && xml[i] == '>') {
            const std::size_t textEnd = xml.find('<', i + 1);
            if (textEnd != std::string::npos) values.push_back({entry, element, "", i + 1, textEnd, cellType});
        }
        at = i;
    }
}

bool IsXmlEntry(const std::string& name) {
    return name.size() >= 4 && (name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".vml"));
}

using testing::Convert;
using testing::TConverted;

const char* const kOddValues[] = {"x", "1.5", "", "-1", "4294967296", "100.0"};

// Attributes the conversion reads whose odd value is itself a value of the attribute's kind,
// read as written, and so converts other cells than the whole file: (element, attribute, value).
struct TAcceptedDifference {
    const char* Element;  // as written in the fixtures
    const char* Attribute;
    std::set<std::string> Values;
    const char* Why;
    bool MustBeNoted = false;  // the trace must note the default the attribute took
};
const std::set<std::string> kEveryValue = {"x", "1.5", "", "-1", "4294967296", "100.0"};
const TAcceptedDifference kAccepted[] = {
    {"numFmt", "formatCode", kEveryValue, "every text is a format code: \"x\" shows an x, \"\" is General"},
    {"sheet", "name", kEveryValue, "every text is the sheet's name, read as written"},
    // An empty value is the attribute's absence, as every reader takes it.
    {"sheet", "r:id", {""}, "a sheet without a relationship has no part: it is empty"},
    {"row", "r", {""}, "a row without its number is the row after the previous one"},
    {"c", "r", {""}, "a cell without its reference is in the column after the previous cell"},
    {"c", "r", {"x"}, "only a reference's letters count: \"x\" is column X of the cell's row"},
    {"c", "t", {""}, "a cell without a type holds a number"},
    {"row", "hidden", {""}, "a row without the flag is not hidden"},
    {"row", "outlineLevel", {""}, "a row without a level is at level 0"},
    // A level draws only the window's outline nodes: one out of 0 to 7 is none, with a note.
    {"row", "outlineLevel", {"x", "1.5", "-1", "4294967296", "100.0"}, "a level out of 0 to 7 is no outline, noted",
     true},
    {"mergeCell", "ref", {""}, "a merged range without its range merges nothing"},
    {"f", "t", {""}, "a formula without a type is a plain one: no array's range"},
    // The other cells of the range hold their own values: plain cells instead of an array's
    // results, which show and convert the same.
    {"f", "t", {"x", "1.5", "-1", "4294967296", "100.0"}, "a type the format lacks is a plain formula, noted", true},
    // An integer the format reads, that names no format: its cells show General.
    {"xf", "numFmtId", {"-1"}, "a cell format's number format below 0 names no format, noted", true},
    {"f", "ref", {""}, "an array without its range covers its own cell alone"},
};

// A cell whose type is emptied holds a number: a value that is none (an error's or a formula
// text's) is refused naming the part and the cell, as a number cell's would be.
bool RefusedAsANumber(const TAttributeAt& a, const std::string& value, const std::string& message) {
    return a.Element == "c" && a.Attribute == "t" && value.empty() &&
           message.find("is not a valid floating point value") != std::string::npos &&
           message.find(", cell ") != std::string::npos;
}

// Parts of the package that say where the others are and what they hold. A value changed there
// breaks a link: the refusal names the part the link leads to or comes from.
bool IsPackagePart(const std::string& name) { return name == "[Content_Types].xml" || name.ends_with(".rels"); }

// Attributes that "x" may leave as they were without a note: the readers never read them, or
// read them as text, for which "x" is a value like any other. Every other attribute that is read
// takes "x" as a value of its kind, refuses it, or notes that it took the default.
bool NeverReadOrText(const std::string& part, const std::string& element, const std::string& attribute) {
    // The document properties are texts; the calculation chain serves recalculation alone.
    if (part.starts_with("docProps/") || part == "xl/calcChain.xml") return true;
    // The lengths of lists, which the readers count themselves.
    if (attribute == "count" || attribute == "uniqueCount" || attribute == "manualBreakCount") return true;
    // Which prefixes a reader may pass over, and white space kept in a text.
    if (attribute == "mc:Ignorable" || attribute == "xml:space") return true;
    static const std::set<std::string> kElements = {
        // Elements passed over whole: names, dimensions, extensions, table and slicer styles.
        "definedName", "dimension", "ext", "tableStyles", "x14:slicerStyles", "x15:timelineStyles",
        "x15:workbookPr", "mx:ArchID", "mx:PLV", "loext:extCalcPr",
        // The colour scheme's name: of the theme, its colours alone are read.
        "a:clrScheme"};
    if (kElements.count(element)) return true;
    static const std::set<std::pair<std::string, std::string>> kAttributes = {
        // Never read.
        {"calcPr", "fullCalcOnLoad"}, {"fileVersion", "appName"}, {"fileVersion", "lowestEdited"},
        {"fileVersion", "rupBuild"}, {"row", "spans"}, {"row", "x14ac:dyDescent"}, {"sheetFormatPr", "outlineLevelCol"},
        {"sheetFormatPr", "outlineLevelRow"}, {"sheetFormatPr", "x14ac:dyDescent"}, {"sheetView", "workbookViewId"},
        {"fonts", "x14ac:knownFonts"}, {"a:sysClr", "val"},
        // A shared formula's index, the range of a formula that is no array, and whether an
        // array is always recalculated: the cells hold the results, which are read instead.
        {"f", "si"}, {"f", "ref"}, {"f", "aca"},
        // The first eight indexed colours are fixed: the palette starts at the ninth.
        {"rgbColor", "rgb"},
        // Texts: names, titles, messages, places and the ids handed on as written.
        {"cellStyle", "name"}, {"name", "val"}, {"dataValidation", "error"}, {"dataValidation", "errorTitle"},
        {"dataValidation", "prompt"}, {"dataValidation", "promptTitle"}, {"hyperlink", "display"},
        {"hyperlink", "location"}, {"hyperlink", "tooltip"}, {"sheetPr", "codeName"}, {"numFmt", "formatCode"},
        {"drawing", "r:id"}};
    return kAttributes.count({element, attribute}) > 0;
}

// The span of the theme's colour scheme, the one place of the theme part a reader reads.
std::pair<std::size_t, std::size_t> ColourScheme(const std::string& theme) {
    const std::size_t begin = theme.find("<a:clrScheme");
    const std::size_t end = theme.find("</a:clrScheme>");
    if (begin == std::string::npos || end == std::string::npos) return {0, 0};
    return {begin, end};
}

const TAcceptedDifference* Accepted(const std::string& element, const std::string& attribute, const std::string& value) {
    for (const auto& a : kAccepted)
        if (element == a.Element && attribute == a.Attribute && a.Values.count(value)) return &a;
    return nullptr;
}

struct TSweepCounts {
    int Tries = 0;
    int Same = 0;             // the same cells, nothing noted
    int SameNoted = 0;        // the same cells, the trace notes the setting's default
    int RefusedNamingIt = 0;  // the refusal names the part, the element and the attribute
    int Accepted = 0;         // other cells, listed in kAccepted
    int PackageRefused = 0;   // a link of the package broken: the refusal names a part
    int Faults = 0;
    std::set<std::string> AttributesTried;
    std::set<std::string> AcceptedSeen;
    std::vector<std::string> FaultTexts;
    std::vector<std::string> Lines;  // every outcome, for TABULOR_ATTR_SWEEP=list
};

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStride = 5;
#else
constexpr std::size_t kStride = 1;
#endif

void Fault(TSweepCounts& counts, const std::string& what) {
    ++counts.Faults;
    if (counts.FaultTexts.size() < 60) counts.FaultTexts.push_back(what);
}

// Whether the odd value of a cell is one its type reads as written: a number in a number cell,
// any text in a text or error cell (an error no code names shows as its text), and the empty
// value, which is the value's absence.
bool CellValueReadAsWritten(const std::string& type, const std::string& value) {
    if (value.empty()) return true;
    if (type == "str" || type == "e" || type == "inlineStr") return true;
    // Dates are read by the tolerant parser of typed dates: "1.5" is a day and a month.
    if (type == "d") return value == "1.5";
    if (type.empty() || type == "n") return value != "x";
    return false;
}

// Sweeps the attributes, or with `cellValues` the text of the cells' values.
TSweepCounts Sweep(const std::string& path, bool full, bool cellValues) {
    const testutil::TPartList entries = PackageEntries(path);
    std::vector<TAttributeAt> attributes, values;
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (IsXmlEntry(entries[e].first)) CollectAttributes(e, entries[e].second, attributes, values);
    if (cellValues) attributes = values;
    const TConverted whole = Convert(testutil::BuildZip(entries, false));

    TSweepCounts counts;
    std::set<std::string> kinds;
    std::size_t kindIndex = 0;
    for (const TAttributeAt& a : attributes) {
        const std::string& partName = entries[a.Entry].first;
        const std::string kind =
            partName + " <" + a.Element + "> " + (cellValues ? "of a cell of type '" + a.CellType + "'" : a.Attribute);
        if (!full) {
            if (!kinds.insert(kind).second) continue;
            if (kindIndex++ % kStride != 0) continue;
        }
        counts.AttributesTried.insert(kind);
        const std::string original = entries[a.Entry].second.substr(a.ValueBegin, a.ValueEnd - a.ValueBegin);
        const std::string_view element = LocalOf(a.Element), attribute = LocalOf(a.Attribute);
        const bool package = IsPackagePart(partName);
        bool quiet = package || cellValues || NeverReadOrText(partName, a.Element, a.Attribute);
        if (partName.starts_with("xl/theme/")) {
            const auto [begin, end] = ColourScheme(entries[a.Entry].second);
            quiet = quiet || a.ValueBegin < begin || a.ValueBegin > end;
        }
        for (const char* value : kOddValues) {
            ++counts.Tries;
            testutil::TPartList changed = entries;
            changed[a.Entry].second.replace(a.ValueBegin, a.ValueEnd - a.ValueBegin, value);
            const std::string what = kind + " at " + std::to_string(a.ValueBegin) + " '" + original + "' -> '" + value + "'";
            std::string outcome;
            testing::TIgnoredSettingNotes notes;
            try {
                const TConverted converted = Convert(testutil::BuildZip(changed, false));
                bool noted = false;
                for (const std::string& setting : notes.Settings)
                    noted = noted || setting == std::string(element) + " " + std::string(attribute) ||
                            setting == std::string(element) + " " + a.Attribute;
                if (converted.Cells == whole.Cells) {
                    ++(noted ? counts.SameNoted : counts.Same);
                    outcome = noted ? "same, noted" : "same";
                    // "x" is no number, flag, place or name a setting has: taken without a word,
                    // it would be read as some other value. Where it is a value of the
                    // attribute's kind (a cell reference's column X) it is read as written.
                    const TAcceptedDifference* asWritten = Accepted(a.Element, a.Attribute, value);
                    if (!noted && !quiet && std::string(value) == "x" && !(asWritten && !asWritten->MustBeNoted))
                        Fault(counts, what + ": the same cells, the setting defaulted without a note");
                } else if (const TAcceptedDifference* accepted =
                               cellValues ? nullptr : Accepted(a.Element, a.Attribute, value);
                           accepted && (noted || !accepted->MustBeNoted)) {
                    ++counts.Accepted;
                    counts.AcceptedSeen.insert(a.Element + " " + a.Attribute + " '" + value + "'");
                    outcome = std::string("other cells, accepted: ") + accepted->Why;
                } else if (cellValues && CellValueReadAsWritten(a.CellType, value)) {
                    ++counts.Accepted;
                    counts.AcceptedSeen.insert("a value of type '" + a.CellType + "' '" + value + "'");
                    outcome = "other cells, read as written";
                } else {
                    outcome = noted ? "other cells from a setting noted as defaulted" : "other cells";
                    Fault(counts, what + ": " + outcome);
                }
            } catch (const EVevaRuzException& e) {
                const std::string message = e.what();
                // A cell's value that cannot be read names the cell it stands in.
                const bool named =
                    message.find("part /" + partName) != std::string::npos &&
                    (cellValues ? message.find(", cell ") != std::string::npos
                                : message.find("element <" + a.Element + ">") != std::string::npos &&
                                      (message.find("attribute " + std::string(attribute) + ")") != std::string::npos ||
                                       message.find("attribute " + a.Attribute + ")") != std::string::npos));
                std::string lower = message;
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (named || (message.find("part /" + partName) != std::string::npos && RefusedAsANumber(a, value, message))) {
                    ++counts.RefusedNamingIt;
                    outcome = "refused by name";
                } else if (package && lower.find("part") != std::string::npos && lower.find('/') != std::string::npos) {
                    ++counts.PackageRefused;
                    outcome = "refused naming a part: " + message;
                } else {
                    outcome = "refused: " + message;
                    Fault(counts, what + ": refused without naming it: " + message);
                }
            } catch (const std::exception& e) {
                outcome = std::string("foreign exception: ") + e.what();
                Fault(counts, what + ": " + outcome);
            }
            counts.Lines.push_back(what + ": " + outcome);
        }
    }
    return counts;
}

// Written by the spreadsheet application (two), openpyxl and LibreOffice (two: sheet elements,
// and formulas with an array and cached results of every type).
const std::vector<std::string> kFixtures = {"corpus/sheetjs/cell_style_simple.xlsx", "corpus/sheetjs/outline.xlsx",
                                            "xlsx_sheet_elements/elements_openpyxl.xlsx",
                                            "xlsx_sheet_elements/elements_lo.xlsx", "xlsx_sheets/formulas_lo.xlsx"};

void SweepFixtures(const std::vector<std::string>& fixtures, bool cellValues) {
    const char* mode = std::getenv("TABULOR_ATTR_SWEEP");
    const bool full = mode && std::string(mode).find("full") != std::string::npos;
    const bool list = mode && std::string(mode).find("list") != std::string::npos;
    int refused = 0, same = 0;  // over all fixtures: the sanitizer build's stride may miss one's
    for (const std::string& name : fixtures) {
        SCOPED_TRACE(name);
        const TSweepCounts c = Sweep(std::string(TABULOR_FIXTURES) + "/" + name, full, cellValues);
        std::printf("%s: %zu %s x %zu values = %d tries: %d the same cells, %d the same cells with the default "
                    "noted, %d refused naming %s, %d package links broken and refused naming a part, "
                    "%d other cells accepted, %d faults\n",
                    name.c_str(), c.AttributesTried.size(), cellValues ? "kinds of cell values" : "attributes",
                    std::size(kOddValues), c.Tries, c.Same, c.SameNoted, c.RefusedNamingIt,
                    cellValues ? "the cell" : "the attribute", c.PackageRefused, c.Accepted, c.Faults);
        for (const std::string& seen : c.AcceptedSeen) std::printf("  accepted: %s\n", seen.c_str());
        if (list)
            for (const std::string& line : c.Lines) std::printf("  %s\n", line.c_str());
        for (const std::string& fault : c.FaultTexts) ADD_FAILURE() << fault;
        EXPECT_EQ(c.Faults, 0);
        refused += c.RefusedNamingIt;
        same += c.Same + c.SameNoted;
    }
    EXPECT_GT(refused, 0);
    if (!cellValues) {
        EXPECT_GT(same, 0);
    }
}

TEST(XlsxAttributeSweep, EveryOddAttributeIsRefusedByNameOrConvertsTheSameCells) { SweepFixtures(kFixtures, false); }

// The text of every kind of cell value (a v element in a cell of each type), written with the
// same odd values: a value its type reads (a number for a number, any text for a text or an
// error, nothing for any) converts as written; any other refuses naming the part and the cell.
// Besides the fixtures above, files with dates (a streaming writer) and the spreadsheet
// application's booleans and errors.
TEST(XlsxAttributeSweep, EveryOddCellValueIsReadAsWrittenOrRefusedNamingTheCell) {
    std::vector<std::string> fixtures = kFixtures;
    for (const char* more : {"corpus/sheetjs/xlsx-stream-d-date-cell.xlsx", "corpus/sheetjs/ErrorTypes.xlsx"})
        fixtures.push_back(more);
    SweepFixtures(fixtures, true);
}

}  // namespace
}  // namespace tabulor
