// One workbook saved as .xls and as .xlsx keeps the same sheet settings: the binary form's
// records (page setup, margins, print options, headers, page breaks, panes, selections,
// protection, hyperlinks, data validations, auto filter, outline and fit-to-page switches),
// decoded here from their bytes, against what the XLSX reader made of the elements. The pairs
// were written from one source each: by LibreOffice (xlsx_sheet_elements/elements_lo.*) and by
// the spreadsheet itself (pairs of the public test-file collection). Both forms also answer the
// reading API alike: sheets, visibility, active sheet, date system, palette, print orientation,
// zoom, zero display, column formats, outline levels and merged ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/Workbook.h"

namespace tabulor {
namespace {

enum : std::int32_t {
    kHeader = 0x0014,
    kFooter = 0x0015,
    kProtect = 0x0012,
    kPassword = 0x0013,
    kVerticalBreaks = 0x001A,
    kHorizontalBreaks = 0x001B,
    kSelection = 0x001D,
    kPrintHeaders = 0x002A,
    kPrintGridLines = 0x002B,
    kPane = 0x0041,
    kWsBool = 0x0081,
    kGridSet = 0x0082,
    kAutoFilterInfo = 0x009D,
    kHLink = 0x01B8,
    kDv = 0x01BE,
    kSheetProtection = 0x0867,
};

// ---- Reading the binary form's record bodies ----

class TBody {
public:
    explicit TBody(const TRecordBytes& data, std::size_t pos = 0) : d_(data), pos_(pos) {}
    bool Has(std::size_t n) const { return pos_ + n <= d_.size(); }
    std::uint32_t Int(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(d_.at(pos_ + i)) << (8 * i);
        pos_ += bytes;
        return v;
    }
    void Skip(std::size_t n) { pos_ += n; }
    std::size_t Pos() const { return pos_; }
    void Seek(std::size_t pos) { pos_ = pos; }
    // A string of `count` characters, one or two bytes each.
    std::u16string Chars(std::size_t count, bool wide) {
        std::u16string s;
        for (std::size_t i = 0; i < count; ++i) s += static_cast<char16_t>(Int(wide ? 2 : 1));
        return s;
    }
    // A 16-bit counted string with its option byte.
    std::u16string String16() {
        const std::uint32_t n = Int(2);
        const bool wide = (Int(1) & 1) != 0;
        return Chars(n, wide);
    }
    // A 32-bit counted UTF-16 string whose count includes its terminating NUL.
    std::u16string HyperlinkString() {
        const std::uint32_t n = Int(4);
        std::u16string s = Chars(n, true);
        if (!s.empty() && s.back() == u'\0') s.pop_back();
        return s;
    }

private:
    const TRecordBytes& d_;
    std::size_t pos_;
};

const TxBaseRecord* Raw(const TBaseRecord* record) { return dynamic_cast<const TxBaseRecord*>(record); }

// The records of a binary sheet with that id, wherever the sheet keeps them.
std::vector<const TxBaseRecord*> Records(const TSheet& sheet, std::int32_t id) {
    std::vector<const TxBaseRecord*> found;
    for (const TMiscRecordList* list : {&sheet.OtherRecords(), &sheet.SheetGlobals().Others, &sheet.PageSetup().HeaderFooter,
                                        &sheet.Window().Selection})
        for (std::int32_t i = 0; i < list->Count(); ++i)
            if ((*list)[i]->GetId() == id && Raw((*list)[i])) found.push_back(Raw((*list)[i]));
    if (id == kPane && sheet.Window().Pane && Raw(sheet.Window().Pane.get())) found.push_back(Raw(sheet.Window().Pane.get()));
    if (id == kWsBool && sheet.SheetGlobals().WsBool) found.push_back(sheet.SheetGlobals().WsBool.get());
    return found;
}

std::optional<std::int32_t> Word(const TSheet& sheet, std::int32_t id) {
    const auto records = Records(sheet, id);
    if (records.empty() || records[0]->Data.size() < 2) return std::nullopt;
    return records[0]->GetWord(0);
}

std::string Text(const std::u16string& s) { return Utf16ToUtf8(s); }

// A validation formula (its size, a reserved word, its tokens) as the XLSX reader keeps it: an
// explicit list or a whole number; nullopt for formulas this test does not decode.
std::optional<std::u16string> ValidationFormula(TBody& b) {
    const std::uint32_t size = b.Int(2);
    b.Skip(2);
    const std::size_t end = b.Pos() + size;
    std::optional<std::u16string> text;
    if (size == 0) {
        text = u"";
    } else {
        const std::uint32_t token = b.Int(1);
        if (token == 0x17) {  // a string
            const std::uint32_t n = b.Int(1);
            const bool wide = (b.Int(1) & 1) != 0;
            text = u"=\"" + b.Chars(n, wide) + u"\"";
        } else if (token == 0x1E && size == 3) {  // an integer
            text = u"=" + Utf8ToUtf16(std::to_string(b.Int(2)));
        }
    }
    b.Seek(end);
    return text;
}

// An empty text of a validation is stored as one NUL character.
std::u16string ValidationText(TBody& b) {
    std::u16string s = b.String16();
    return s == std::u16string(1, u'\0') ? std::u16string() : s;
}

std::string RangeText(const TExcelRange& r) {
    return std::to_string(r.R1) + "," + std::to_string(r.C1) + ":" + std::to_string(r.R2) + "," + std::to_string(r.C2);
}

// ---- The comparisons, one sheet of each form ----

// How many of each were compared over all pairs: every kind must have been met.
struct TTally {
    int Breaks = 0, Panes = 0, Selections = 0, Protected = 0, Hyperlinks = 0, Validations = 0, Filters = 0, Headers = 0;
};
TTally tally;

void ComparePrintSettings(const TSheet& xls, const TSheet& xlsx) {
    const TSetupRecord& a = *xls.PageSetup().Setup;
    const TSetupRecord& b = *xlsx.PageSetup().Setup;
    // Fit to width and height; paper size, scale and copies where the binary form says they
    // count (bit 2 of its options, which has no XLSX counterpart of one meaning).
    const bool printerFields = (a.GetWord(10) & 0x04) == 0;
    for (const std::int32_t at : {0, 2, 6, 8, 32})
        if (printerFields || at == 6 || at == 8) {
            EXPECT_EQ(a.GetWord(at), b.GetWord(at)) << "page setup word " << at;
        }
    EXPECT_EQ(a.GetLandscape(false), b.GetLandscape(false));
    EXPECT_EQ(a.GetWord(10) & 0x9B, b.GetWord(10) & 0x9B) << "page order, orientation, black and white, draft, first page number";
    // The XLSX form writes margins with fewer digits.
    constexpr double kDigits = 1e-12;
    EXPECT_NEAR(a.GetHeaderMargin(), b.GetHeaderMargin(), kDigits);
    EXPECT_NEAR(a.GetFooterMargin(), b.GetFooterMargin(), kDigits);
    const TPageSetup& p = xls.PageSetup();
    const TPageSetup& q = xlsx.PageSetup();
    // A binary sheet without margin records has the default margins.
    auto margin = [](double m, double byDefault) { return m < 0 ? byDefault : m; };
    EXPECT_NEAR(margin(p.LeftMargin, 0.75), q.LeftMargin, kDigits);
    EXPECT_NEAR(margin(p.RightMargin, 0.75), q.RightMargin, kDigits);
    EXPECT_NEAR(margin(p.TopMargin, 1), q.TopMargin, kDigits);
    EXPECT_NEAR(margin(p.BottomMargin, 1), q.BottomMargin, kDigits);
    EXPECT_EQ(p.HCenter, q.HCenter);
    EXPECT_EQ(p.VCenter, q.VCenter);
    // Headings and grid lines off, grid lines set, where the file does not say.
    EXPECT_EQ(Word(xls, kPrintHeaders).value_or(0), Word(xlsx, kPrintHeaders).value_or(0));
    EXPECT_EQ(Word(xls, kPrintGridLines).value_or(0), Word(xlsx, kPrintGridLines).value_or(0));
    EXPECT_EQ(Word(xls, kGridSet).value_or(1), Word(xlsx, kGridSet).value_or(1));
    // Headers and footers of odd pages (the binary form's HEADER and FOOTER).
    for (const auto& [id, text] : {std::pair{kHeader, &xlsx.PageSetup().XlsxHeaderFooter.OddHeader},
                                   std::pair{kFooter, &xlsx.PageSetup().XlsxHeaderFooter.OddFooter}}) {
        const auto records = Records(xls, id);
        std::u16string binary;
        if (!records.empty() && !records[0]->Data.empty()) {
            TBody body(records[0]->Data);
            binary = body.String16();
        }
        EXPECT_EQ(Text(binary), Text(*text)) << (id == kHeader ? "header" : "footer");
        if (!binary.empty()) ++tally.Headers;
    }
}

// Manual page breaks: the row or column each comes before and where it starts. Where it ends is
// "to the end" in both forms, at each form's own limit.
void CompareBreaks(const TSheet& xls, const std::vector<TPageBreak>& xlsx, std::int32_t id) {
    std::vector<std::pair<std::int32_t, std::int32_t>> a, b;
    for (const TxBaseRecord* r : Records(xls, id)) {
        TBody body(r->Data);
        const std::uint32_t count = body.Int(2);
        for (std::uint32_t i = 0; i < count && body.Has(6); ++i) {
            const auto at = static_cast<std::int32_t>(body.Int(2));
            const auto first = static_cast<std::int32_t>(body.Int(2));
            body.Skip(2);
            a.emplace_back(at, first);
            ++tally.Breaks;
        }
    }
    for (const TPageBreak& brk : xlsx) b.emplace_back(brk.Id, brk.Min);
    EXPECT_EQ(a, b) << (id == kHorizontalBreaks ? "row breaks" : "column breaks");
}

void CompareWindow(const TSheet& xls, const TSheet& xlsx) {
    constexpr std::int32_t kFrozenFlags = 0x08 | 0x100;
    EXPECT_EQ(xls.Window().Window2->GetOptions() & kFrozenFlags, xlsx.Window().Window2->GetOptions() & kFrozenFlags);
    const auto panes = Records(xls, kPane);
    ASSERT_EQ(panes.empty(), !xlsx.Window().Split.has_value());
    if (!panes.empty()) {
        TBody body(panes[0]->Data);
        const TPaneSplit& split = *xlsx.Window().Split;
        ++tally.Panes;
        EXPECT_EQ(static_cast<std::int32_t>(body.Int(2)), split.XSplit);
        EXPECT_EQ(static_cast<std::int32_t>(body.Int(2)), split.YSplit);
        EXPECT_EQ(static_cast<std::int32_t>(body.Int(2)), split.TopRow);
        EXPECT_EQ(static_cast<std::int32_t>(body.Int(2)), split.LeftCol);
        EXPECT_EQ(static_cast<std::int32_t>(body.Int(1)), split.ActivePane);
    }
    // Each pane's selection: pane, active cell, active range and the ranges. The binary form
    // always has one; a sheet view without selection means the first cell.
    std::vector<std::string> a, b;
    for (const TxBaseRecord* r : Records(xls, kSelection)) {
        TBody body(r->Data);
        std::string s = std::to_string(body.Int(1));
        s += " " + std::to_string(body.Int(2));
        s += "," + std::to_string(body.Int(2));
        s += " #" + std::to_string(body.Int(2));
        const std::uint32_t count = body.Int(2);
        for (std::uint32_t i = 0; i < count && body.Has(6); ++i) {
            TExcelRange range;
            range.R1 = static_cast<std::int32_t>(body.Int(2));
            range.R2 = static_cast<std::int32_t>(body.Int(2));
            range.C1 = static_cast<std::int32_t>(body.Int(1));
            range.C2 = static_cast<std::int32_t>(body.Int(1));
            s += " " + RangeText(range);
        }
        a.push_back(s);
        ++tally.Selections;
    }
    for (const TPaneSelection& sel : xlsx.Window().PaneSelections) {
        std::string s = std::to_string(sel.Pane) + " " + std::to_string(std::max(sel.ActiveRow, 0)) + "," +
                        std::to_string(std::max(sel.ActiveCol, 0)) + " #" + std::to_string(sel.ActiveCellId);
        for (const TExcelRange& r : sel.Ranges) s += " " + RangeText(r);
        b.push_back(s);
    }
    // The binary form has a selection for every pane of the view; the XLSX form leaves out those
    // at the first cell, and a view without selection means the first cell.
    std::set<char> listed;
    for (const std::string& s : b) listed.insert(s[0]);
    if (b.empty() && !a.empty()) b.push_back("3 0,0 #0 0,0:0,0");
    a.erase(std::remove_if(a.begin(), a.end(),
                           [&](const std::string& s) { return !listed.empty() && !listed.count(s[0]) && s.substr(1) == " 0,0 #0 0,0:0,0"; }),
            a.end());
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "selections";
}

void CompareProtection(const TSheet& xls, const TSheet& xlsx) {
    const TSheetProtection& p = xlsx.SheetProtection();
    const bool locked = Word(xls, kProtect).value_or(0) != 0;
    EXPECT_EQ(locked, p.HasOptions && p.Options[kProtectContents]);
    if (!locked) return;
    ++tally.Protected;
    const auto password = Word(xls, kPassword);
    EXPECT_EQ(password.value_or(0), p.PasswordHash.value_or(0));
    // The binary form's switches are what a user may do: objects and scenarios first, then the
    // thirteen the XLSX reader keeps as allowed.
    const auto enhanced = Records(xls, kSheetProtection);
    if (enhanced.empty()) return;
    const std::uint32_t flags = TBody(enhanced[0]->Data, 19).Int(2);
    EXPECT_EQ((flags & 1) != 0, !p.Options[kProtectObjects]);
    EXPECT_EQ((flags & 2) != 0, !p.Options[kProtectScenarios]);
    for (std::int32_t bit = 2; bit <= 14; ++bit)
        EXPECT_EQ((flags >> bit & 1) != 0, p.Options[kAllowFormatCells + bit - 2]) << "protection switch " << bit;
}

// A binary hyperlink: its range, its address (a URL or file moniker), location and display text.
struct TBinaryLink {
    TExcelRange Range;
    std::u16string Address, Location, Display;
};

TBinaryLink DecodeHyperlink(const TRecordBytes& data) {
    static const std::uint8_t kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                                 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
    static const std::uint8_t kFileMoniker[16] = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    TBinaryLink link;
    TBody b(data);
    link.Range.R1 = static_cast<std::int32_t>(b.Int(2));
    link.Range.R2 = static_cast<std::int32_t>(b.Int(2));
    link.Range.C1 = static_cast<std::int32_t>(b.Int(2));
    link.Range.C2 = static_cast<std::int32_t>(b.Int(2));
    b.Skip(16 + 4);  // the class id and the stream version
    const std::uint32_t flags = b.Int(4);
    if ((flags & 0x14) == 0x14) link.Display = b.HyperlinkString();
    if (flags & 0x80) b.HyperlinkString();  // a target frame
    if (flags & 0x01) {
        if (flags & 0x100) {
            link.Address = b.HyperlinkString();
        } else {
            const std::size_t at = b.Pos();
            const bool url = std::equal(kUrlMoniker, kUrlMoniker + 16, data.begin() + static_cast<std::ptrdiff_t>(at));
            const bool file = std::equal(kFileMoniker, kFileMoniker + 16, data.begin() + static_cast<std::ptrdiff_t>(at));
            b.Skip(16);
            if (url) {
                const std::uint32_t bytes = b.Int(4);
                const std::size_t end = b.Pos() + bytes;
                for (char16_t c; b.Pos() < end && (c = static_cast<char16_t>(b.Int(2))) != 0;) link.Address += c;
                b.Seek(end);
            } else if (file) {
                // The path in the code page, with as many "..\\" before it as it goes up; the
                // UTF-16 copy after it is not written alike by every writer.
                const std::uint32_t up = b.Int(2);
                std::u16string path = b.Chars(b.Int(4), false);
                if (!path.empty() && path.back() == u'\0') path.pop_back();
                std::replace(path.begin(), path.end(), u'\\', u'/');
                for (std::uint32_t i = 0; i < up; ++i) path = u"../" + path;
                link.Address = path;
            } else {
                return link;  // a moniker this test does not read
            }
        }
    }
    if (flags & 0x08) link.Location = b.HyperlinkString();
    return link;
}

void CompareHyperlinks(const TSheet& xls, const TSheet& xlsx) {
    const auto records = Records(xls, kHLink);
    ASSERT_EQ(records.size(), xlsx.Hyperlinks().size()) << "hyperlinks";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TBinaryLink a = DecodeHyperlink(records[i]->Data);
        const THyperlink& b = xlsx.Hyperlinks()[i];
        SCOPED_TRACE("hyperlink " + RangeText(b.Range));
        ++tally.Hyperlinks;
        EXPECT_EQ(RangeText(a.Range), RangeText(b.Range));
        // The XLSX reader takes "file:///" off a file's address.
        const std::u16string address = b.Kind == THyperlinkKind::UncFile ? u"file:///" + b.Text : b.Text;
        EXPECT_EQ(Text(a.Address), Text(address));
        EXPECT_EQ(Text(a.Location), Text(b.Location));
        // The binary form may repeat the cell's text as the link's display text; the XLSX form
        // says it only when it differs.
        if (!b.Display.empty()) {
            EXPECT_EQ(Text(a.Display), Text(b.Display));
        }
    }
}

void CompareValidations(const TSheet& xls, const TSheet& xlsx) {
    std::vector<TDataValidation> binary;
    for (const TxBaseRecord* r : Records(xls, kDv)) {
        TBody b(r->Data);
        const std::uint32_t flags = b.Int(4);
        TDataValidation dv;
        dv.Type = static_cast<std::int32_t>(flags & 0x0F);
        dv.ErrorStyle = static_cast<std::int32_t>(flags >> 4 & 7);
        dv.AllowBlank = (flags >> 8 & 1) != 0;
        dv.HideDropDown = (flags >> 9 & 1) != 0;
        dv.ImeMode = static_cast<std::int32_t>(flags >> 10 & 0xFF);
        dv.ShowInputMessage = (flags >> 18 & 1) != 0;
        dv.ShowErrorMessage = (flags >> 19 & 1) != 0;
        dv.Operator = static_cast<std::int32_t>(flags >> 20 & 0x0F);
        dv.PromptTitle = ValidationText(b);
        dv.ErrorTitle = ValidationText(b);
        dv.Prompt = ValidationText(b);
        dv.Error = ValidationText(b);
        const auto f1 = ValidationFormula(b);
        const auto f2 = ValidationFormula(b);
        dv.Formula1 = f1.value_or(u"?");
        dv.Formula2 = f2.value_or(u"?");
        const std::uint32_t count = b.Int(2);
        for (std::uint32_t i = 0; i < count && b.Has(8); ++i) {
            dv.Range.R1 = static_cast<std::int32_t>(b.Int(2));
            dv.Range.R2 = static_cast<std::int32_t>(b.Int(2));
            dv.Range.C1 = static_cast<std::int32_t>(b.Int(2));
            dv.Range.C2 = static_cast<std::int32_t>(b.Int(2));
            binary.push_back(dv);
        }
    }
    const auto& items = xlsx.DataValidations().Items;
    ASSERT_EQ(binary.size(), items.size()) << "validations";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TDataValidation& a = binary[i];
        const TDataValidation& b = items[i];
        SCOPED_TRACE("validation " + RangeText(b.Range));
        ++tally.Validations;
        EXPECT_EQ(RangeText(a.Range), RangeText(b.Range));
        EXPECT_EQ(a.Type, b.Type);
        EXPECT_EQ(a.ErrorStyle, b.ErrorStyle);
        EXPECT_EQ(a.Operator, b.Operator);
        EXPECT_EQ(a.ImeMode, b.ImeMode);
        EXPECT_EQ(a.AllowBlank, b.AllowBlank);
        EXPECT_EQ(a.HideDropDown, b.HideDropDown);
        EXPECT_EQ(a.ShowInputMessage, b.ShowInputMessage);
        EXPECT_EQ(a.ShowErrorMessage, b.ShowErrorMessage);
        EXPECT_EQ(Text(a.PromptTitle), Text(b.PromptTitle));
        EXPECT_EQ(Text(a.ErrorTitle), Text(b.ErrorTitle));
        EXPECT_EQ(Text(a.Prompt), Text(b.Prompt));
        EXPECT_EQ(Text(a.Error), Text(b.Error));
        if (a.Formula1 != u"?") {
            EXPECT_EQ(Text(a.Formula1), Text(b.Formula1));
        }
        // A second formula the type does not use is written by some writers and not by others.
        if (a.Formula2 != u"?" && a.Type != 3) {
            EXPECT_EQ(Text(a.Formula2), Text(b.Formula2));
        }
    }
}

void CompareSheetSwitches(const TSheet& xls, const TSheet& xlsx) {
    const auto filter = Records(xls, kAutoFilterInfo);
    ASSERT_EQ(filter.empty(), !xlsx.AutoFilter().Range.has_value()) << "auto filter";
    if (!filter.empty()) {
        const TExcelRange& range = *xlsx.AutoFilter().Range;
        ++tally.Filters;
        EXPECT_EQ(static_cast<std::int32_t>(filter[0]->GetWord(0)), range.C2 - range.C1 + 1) << "filter columns";
    }
    // WSBOOL: automatic page breaks, outline styles, summary rows below, summary columns right,
    // fit to page.
    const std::int32_t wsBool = Word(xls, kWsBool).value_or(0x04C1);
    const TSheetProperties& p = xlsx.Properties();
    EXPECT_EQ((wsBool & 0x001) != 0, p.AutoPageBreaks);
    EXPECT_EQ((wsBool & 0x020) != 0, p.ApplyOutlineStyles);
    EXPECT_EQ((wsBool & 0x040) != 0, p.SummaryBelow);
    EXPECT_EQ((wsBool & 0x080) != 0, p.SummaryRight);
    EXPECT_EQ((wsBool & 0x100) != 0, p.FitToPage);
}

// What the reading API answers of each sheet.
void CompareReadingApi(TXlsFile& xls, TXlsFile& xlsx, bool samePalette) {
    ASSERT_EQ(xls.SheetCount(), xlsx.SheetCount());
    EXPECT_EQ(xls.GetActiveSheet(), xlsx.GetActiveSheet());
    EXPECT_EQ(xls.VisibleSheetCount(), xlsx.VisibleSheetCount());
    EXPECT_EQ(xls.GetOptionsDates1904(), xlsx.GetOptionsDates1904());
    for (int i = 1; samePalette && i <= 56; ++i) EXPECT_EQ(xls.GetColorPalette(i), xlsx.GetColorPalette(i)) << "palette " << i;
    for (std::int32_t s = 1; s <= xls.SheetCount(); ++s) {
        xls.SetActiveSheet(s);
        xlsx.SetActiveSheet(s);
        SCOPED_TRACE(Text(xls.GetSheetName(s)));
        EXPECT_EQ(xls.GetSheetName(s), xlsx.GetSheetName(s));
        // A macro sheet of the XLSX form's own kind is kept unread (an unsupported sheet) where
        // the binary form reads it as a macro sheet.
        if (xlsx.GetSheetType(s) == 4) {
            EXPECT_EQ(xls.GetSheetType(s), 3);
            continue;
        }
        EXPECT_EQ(xls.GetSheetType(s), xlsx.GetSheetType(s));
        EXPECT_EQ(xls.GetPrintLandscape(), xlsx.GetPrintLandscape());
        EXPECT_EQ(xls.GetSheetZoom(), xlsx.GetSheetZoom());
        EXPECT_EQ(xls.GetHideZeroValues(), xlsx.GetHideZeroValues());
        // Column formats: the forms number their cell formats apart, and one writes a column's
        // default format where the other writes none, so the number format a column shows counts.
        for (std::int32_t c = 1; c <= 20; ++c) {
            const std::int32_t a = std::max(xls.GetColFormat(c), 0), b = std::max(xlsx.GetColFormat(c), 0);
            EXPECT_EQ(xls.GetFormatString(a), xlsx.GetFormatString(b)) << "column " << c;
        }
        for (std::int32_t r = 1; r <= std::min(xls.GetRowCount(), 200); ++r) {
            EXPECT_EQ(xls.GetRowOutlineLevel(r), xlsx.GetRowOutlineLevel(r)) << "row " << r;
            for (std::int32_t c = 1; c <= 10; ++c) {
                const TXlsCellRange a = xls.CellMergedBounds(r, c), b = xlsx.CellMergedBounds(r, c);
                EXPECT_TRUE(a.Top == b.Top && a.Left == b.Left && a.Bottom == b.Bottom && a.Right == b.Right)
                    << "row " << r << " col " << c;
            }
        }
    }
}

struct TPairCase {
    std::string Base;  // the path without its extension
    std::string XlsxExtension = ".xlsx";
    // The spreadsheet for the Macintosh writes its own palette into the .xls only.
    bool SamePalette = true;
};

TEST(XlsxBothForms, OneWorkbookSavedInBothFormsKeepsTheSameSheetSettings) {
    const std::string fixtures = std::string(TABULOR_FIXTURES) + "/";
    const std::string corpus = std::string(TABULOR_CORPUS) + "/sheetjs/";
    const TPairCase pairs[] = {
        {fixtures + "xlsx_sheet_elements/elements_lo"},  // LibreOffice, from openpyxl's workbook
        {corpus + "freeze"},  // frozen panes and their selections
        {corpus + "hyperlink_stress_test_2011", ".xlsx", false},  // links to the web, files and places
        {corpus + "internal_link"},
        {corpus + "AutoFilter", ".xlsx", false},
        {corpus + "LONumbers"},  // page setup, margins, headers and footers
        {corpus + "merge_cells", ".xlsx", false},
        {corpus + "outline"},
        {corpus + "BlankSheetTypes", ".xlsm", false},  // chart, dialog and macro sheets
        // Not page_margins_2016: its .xls holds another state of the workbook (another active
        // sheet, other margins).
    };
    for (const TPairCase& pair : pairs) {
        SCOPED_TRACE(pair.Base);
        TXlsFile xls, xlsx;
        xls.Open(pair.Base + ".xls");
        xlsx.Open(pair.Base + pair.XlsxExtension);
        ASSERT_EQ(xls.GetFileFormat(), TXlsFile::kXls);
        CompareReadingApi(xls, xlsx, pair.SamePalette);
        for (std::int32_t s = 0; s < xls.SheetCount(); ++s) {
            const TSheet& a = xls.Workbook().Sheet(s);
            const TSheet& b = xlsx.Workbook().Sheet(s);
            SCOPED_TRACE("sheet " + std::to_string(s + 1));
            if (b.SheetType() == 4) continue;
            ComparePrintSettings(a, b);
            CompareBreaks(a, b.PageBreaks().Horizontal, kHorizontalBreaks);
            CompareBreaks(a, b.PageBreaks().Vertical, kVerticalBreaks);
            CompareWindow(a, b);
            CompareProtection(a, b);
            CompareHyperlinks(a, b);
            CompareValidations(a, b);
            CompareSheetSwitches(a, b);
        }
    }
    EXPECT_EQ(tally.Breaks, 2);
    EXPECT_GE(tally.Panes, 4);
    EXPECT_GE(tally.Selections, 10);
    EXPECT_EQ(tally.Protected, 2);
    EXPECT_GE(tally.Hyperlinks, 10);
    EXPECT_EQ(tally.Validations, 3);
    EXPECT_GE(tally.Filters, 2);
    EXPECT_GE(tally.Headers, 3);
}

}  // namespace
}  // namespace tabulor
