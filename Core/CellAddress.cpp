/*
 * Parses and prints A1-style cell references and ranges. TryParse splits off an optional sheet
 * prefix at "!" and uppercases the text. It then hands the cell part to ParseCellPart, which reads
 * the column with ParseColumnLetters and the row with ParseRowDigits, and stores both through
 * SetRow and SetCol. TryParseRange handles whole-column ("B:D"), whole-row ("3:7") and cell
 * ranges, resolving sheet names through an ISheetLookup. ToString goes the other way, quoting the
 * sheet when SheetNameNeedsQuotes asks for it, and TXlsCellRange builds its text form on
 * ParseRange.
 */
#include "Core/CellAddress.h"

#include <algorithm>
#include <string>

#include "Core/Messages.h"
#include "Core/SheetLimits.h"
#include "Core/TextHelpers.h"

namespace tabulor {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "$"? letters "$"? digits, covering the whole text.
bool ParseCellPart(std::u16string_view text, TCellAddress& a) {
    std::size_t i = 0;
    bool colAbs = false, rowAbs = false;
    if (i < text.size() && text[i] == u'$') { colAbs = true; ++i; }
    std::int32_t col = 0, row = 0;
    // ParseColumnLetters returns -1 when there are no letters, so "$5" or "12" fail here.
    const std::ptrdiff_t afterLetters = TCellAddress::ParseColumnLetters(text, i, col);
    if (afterLetters < 0) return false;
    i = static_cast<std::size_t>(afterLetters);
    if (i < text.size() && text[i] == u'$') { rowAbs = true; ++i; }
    // ParseRowDigits reads to the end of the text, so anything after the digits, such as "A1x",
    // fails.
    if (TCellAddress::ParseRowDigits(text, i, row) < 0) return false;
    // The parsers already keep the column within 1..MaxColumn()+1 and the row within
    // 1..MaxRow()+1, so these calls only store the values and mark the address as set.
    a.SetRow(row);
    a.SetCol(col);
    a.RowAbsolute = rowAbs;
    a.ColAbsolute = colAbs;
    return true;
}

// Quoted sheet text from an opening quote: the name with "''" read as "'" and the index after
// the closing quote, or npos when it never closes.
std::size_t ReadQuoted(std::u16string_view text, std::size_t open, std::u16string& name) {
    // Starts just past the opening quote. Example: "'O''Brien'" gives the name O'Brien and returns
    // 10, the index after the closing quote.
    std::size_t i = open + 1;
    while (i < text.size()) {
        if (text[i] == u'\'') {
            if (i + 1 < text.size() && text[i + 1] == u'\'') {
                name += u'\'';
                i += 2;
                continue;
            }
            return i + 1;
        }
        name += text[i++];
    }
    return std::u16string_view::npos;
}

bool OnlyLetters(std::u16string_view p) {
    // A leading "$" is allowed, as in "$B:$D", but a bare "$" is rejected because nothing is left
    // after it.
    if (!p.empty() && p[0] == u'$') p.remove_prefix(1);
    if (p.empty()) return false;
    for (char16_t c : p)
        if (!IsAsciiLetter(c)) return false;
    return true;
}

bool OnlyDigits(std::u16string_view p) {
    if (!p.empty() && p[0] == u'$') p.remove_prefix(1);
    if (p.empty()) return false;
    for (char16_t c : p)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

}  // namespace

// Writes the fields directly instead of calling SetRow and SetCol, so no range check is made here.
TCellAddress TCellAddress::Create(std::int32_t row, std::int32_t col) {
    TCellAddress a;
    a.Row = row;
    a.Col = col;
    a.set_ = true;
    return a;
}

TCellAddress TCellAddress::CreateWithSheet(std::u16string sheet, std::int32_t row, std::int32_t col,
                                           bool rowAbsolute, bool colAbsolute) {
    TCellAddress a = Create(row, col);
    a.Sheet = std::move(sheet);
    a.RowAbsolute = rowAbsolute;
    a.ColAbsolute = colAbsolute;
    return a;
}

TCellAddress TCellAddress::CreateFromText(std::u16string_view text) {
    TCellAddress a;
    if (!TryParse(text, a)) RaiseCoreError(CoreErr::InvalidCell, text);
    return a;
}

bool TCellAddress::TryParse(std::u16string_view text, TCellAddress& out) {
    // Resets out first, so nothing from an earlier value survives; row and column start at 1.
    out = Create(1, 1);
    // The whole text is uppercased, so the sheet name stored in out.Sheet is uppercase as well.
    const std::u16string upper = UpperCaseAscii(text);
    std::u16string_view ref = upper;
    const std::size_t bang = upper.find(u'!');
    if (bang != std::u16string::npos) {
        const std::u16string_view sheet = std::u16string_view(upper).substr(0, bang);
        ref = std::u16string_view(upper).substr(bang + 1);
        // A name that starts with a quote and is longer than two characters goes through
        // ReadQuoted, which drops the quotes and turns "''" into "'". Any other prefix is kept as
        // written.
        if (sheet.size() > 2 && sheet[0] == u'\'') {
            std::u16string name;
            ReadQuoted(sheet, 0, name);
            out.Sheet = name;
        } else {
            out.Sheet = std::u16string(sheet);
        }
    }
    return ParseCellPart(ref, out);
}

void TCellAddress::SetRow(std::int32_t row) {
    // The upper bound is MaxRow()+1 because rows are 1-based.
    if (row < 1 || row > MaxRow() + 1) RaiseCoreError(CoreErr::InvalidRowIndex, row);
    Row = row;
    set_ = true;
}

void TCellAddress::SetCol(std::int32_t col) {
    if (col < 1 || col > MaxColumn() + 1) RaiseCoreError(CoreErr::InvalidColumnIndex, col);
    Col = col;
    set_ = true;
}

std::u16string TCellAddress::ColumnLetters(std::int32_t col) {
    std::u16string out;
    while (col > 0) {
        // Bijective base 26: subtracting 1 first makes 26 give "Z" rather than a carry. Example:
        // 28 gives 27 % 26 = 1, so 'B', and col becomes 1; then 0 % 26 gives 'A', so the result is
        // "AB".
        out.insert(out.begin(), static_cast<char16_t>(u'A' + (col - 1) % 26));
        col = (col - 1) / 26;
    }
    return out;
}

std::ptrdiff_t TCellAddress::ParseColumnLetters(std::u16string_view text, std::size_t start, std::int32_t& col) {
    std::int32_t value = 0;
    std::size_t i = start;
    // Stops before reading one more letter than maxLetters allows. The count cap also keeps value
    // well inside int32 before the MaxColumn check.
    const std::size_t maxLetters = static_cast<std::size_t>(MaxColumnLetters()) + 1;
    while (i < text.size() && IsAsciiLetter(text[i])) {
        if (i - start >= maxLetters) return -1;
        const char16_t c = AsciiUpperChar(text[i]);
        // Example: "AB" gives 1, then 1 * 26 + 2 = 28.
        value = value * 26 + (c - u'A' + 1);
        ++i;
    }
    if (i == start || value > MaxColumn() + 1) return -1;
    col = value;
    return static_cast<std::ptrdiff_t>(i);
}

std::ptrdiff_t TCellAddress::ParseRowDigits(std::u16string_view text, std::size_t start, std::int32_t& row) {
    // The 64-bit accumulator, checked after each digit, stops a long run of digits from
    // overflowing.
    std::int64_t value = 0;
    std::size_t i = start;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i])) return -1;
        value = value * 10 + (text[i] - u'0');
        if (value > MaxRow() + 1) return -1;
    }
    // Rejects both an empty digit run and an explicit row 0, as in "A0".
    if (value == 0) return -1;
    row = static_cast<std::int32_t>(value);
    return static_cast<std::ptrdiff_t>(i);
}

bool TCellAddress::SheetNameNeedsQuotes(std::u16string_view name) {
    if (name.empty()) return false;
    const char16_t first = name[0];
    // The first character must be a letter, "_" or "\", or a "[" that has a "]" somewhere later in
    // the name.
    bool firstOk = IsAsciiLetter(first) || first == u'_' || first == u'\\';
    if (first == u'[' && name.find(u']', 1) != std::u16string_view::npos) firstOk = true;
    if (!firstOk) return true;
    for (std::size_t i = 1; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_' || c == u'\\' || c == u'?' || c == u'.')) return true;
    }
    // A name that itself reads as a cell reference, such as "A1", must be quoted so it is not
    // taken for one.
    TCellAddress probe;
    if (TryParse(name, probe)) return true;
    if (name == u"R" || name == u"r" || name == u"C" || name == u"c") return true;
    const std::u16string lower = LowerCaseAscii(name);
    return lower == u"true" || lower == u"false";
}

std::u16string TCellAddress::ToString() const {
    std::u16string out;
    if (!Sheet.empty()) {
        if (SheetNameNeedsQuotes(Sheet)) {
            out += u'\'';
            // Inner quotes are doubled, which is the form ReadQuoted reads back.
            for (char16_t c : Sheet) {
                if (c == u'\'') out += u'\'';
                out += c;
            }
            out += u'\'';
        } else {
            out += Sheet;
        }
        out += u'!';
    }
    if (ColAbsolute) out += u'$';
    out += ColumnLetters(Col);
    if (RowAbsolute) out += u'$';
    // std::to_string gives ASCII digits, which are widened one by one into the UTF-16 output.
    const std::string digits = std::to_string(Row);
    out.append(digits.begin(), digits.end());
    return out;
}

bool TCellAddress::TryParseRange(const ISheetLookup* workbook, std::u16string_view text, std::int32_t defaultSheet,
                                 TParsedRange& out) {
    out = TParsedRange{};
    out.FirstSheet = out.LastSheet = defaultSheet;
    std::u16string_view ref = text;
    if (text.find(u'!') != std::u16string_view::npos) {
        if (!workbook) return false;
        std::u16string sheets;
        // A quoted prefix is read quote-aware, so a "!" inside the name does not split it; an
        // unquoted prefix splits at the last "!".
        if (!text.empty() && text[0] == u'\'') {
            const std::size_t after = ReadQuoted(text, 0, sheets);
            // The closing quote must be followed directly by "!"; "'S'A1" or an unclosed quote
            // fails.
            if (after == std::u16string_view::npos || after >= text.size() || text[after] != u'!') return false;
            ref = text.substr(after + 1);
        } else {
            const std::size_t bang = text.rfind(u'!');
            sheets = std::u16string(text.substr(0, bang));
            ref = text.substr(bang + 1);
        }
        // "Sheet1:Sheet3" names a span of sheets; without a colon both ends are the same sheet.
        // The names go to FindSheet as written, with no case change.
        const std::size_t colon = sheets.find(u':');
        const std::u16string first = sheets.substr(0, colon);
        const std::u16string last = colon == std::u16string::npos ? first : sheets.substr(colon + 1);
        out.FirstSheet = workbook->FindSheet(first);
        out.LastSheet = workbook->FindSheet(last);
        if (out.FirstSheet < 0 || out.LastSheet < 0) return false;
        out.HasSheets = true;
    }
    const std::size_t colon = ref.find(u':');
    const std::u16string_view p1 = ref.substr(0, colon);
    const std::u16string_view p2 = colon == std::u16string_view::npos ? std::u16string_view{} : ref.substr(colon + 1);
    // Three parts, as in "A1:B2:C3", are rejected.
    if (colon != std::u16string_view::npos && p2.find(u':') != std::u16string_view::npos) return false;

    if (colon != std::u16string_view::npos && OnlyLetters(p1) && OnlyLetters(p2)) {
        std::int32_t c1 = 0, c2 = 0;
        // The start index is 1 when the part begins with "$" (the bool converts to 1). The
        // returned index must equal the part's length, so every character has to be a letter.
        if (ParseColumnLetters(p1, p1[0] == u'$', c1) != static_cast<std::ptrdiff_t>(p1.size())) return false;
        if (ParseColumnLetters(p2, p2[0] == u'$', c2) != static_cast<std::ptrdiff_t>(p2.size())) return false;
        out.FirstRow = 1;
        out.LastRow = MaxRow() + 1;
        // Whole-column ranges are put in order, so "D:B" gives columns 2 to 4, and they cover
        // every row.
        out.FirstCol = std::min(c1, c2);
        out.LastCol = std::max(c1, c2);
        return true;
    }
    if (colon != std::u16string_view::npos && OnlyDigits(p1) && OnlyDigits(p2)) {
        std::int32_t r1 = 0, r2 = 0;
        // Like the column case, the start index skips a leading "$", and the rows are then put in
        // order, so "7:3" gives rows 3 to 7.
        if (ParseRowDigits(p1, p1[0] == u'$', r1) < 0 || ParseRowDigits(p2, p2[0] == u'$', r2) < 0) return false;
        out.FirstCol = 1;
        out.LastCol = MaxColumn() + 1;
        out.FirstRow = std::min(r1, r2);
        out.LastRow = std::max(r1, r2);
        return true;
    }
    // Cell ranges keep their corners in the order written and are not reordered; a single cell
    // such as "B2" becomes a one-cell range.
    TCellAddress a, b;
    if (!ParseCellPart(p1, a)) return false;
    if (colon == std::u16string_view::npos) b = a;
    else if (!ParseCellPart(p2, b)) return false;
    out.FirstRow = a.Row;
    out.FirstCol = a.Col;
    out.LastRow = b.Row;
    out.LastCol = b.Col;
    return true;
}

TParsedRange TCellAddress::ParseRange(const ISheetLookup* workbook, std::u16string_view text,
                                      std::int32_t defaultSheet) {
    TParsedRange r;
    if (!TryParseRange(workbook, text, defaultSheet, r)) RaiseCoreError(CoreErr::InvalidCell, text);
    return r;
}

TXlsCellRange TXlsCellRange::FullSheet() { return Create(1, 1, MaxRow() + 1, MaxColumn() + 1); }

TXlsCellRange TXlsCellRange::CreateFromText(std::u16string_view text) {
    if (text.empty()) RaiseCoreError(CoreErr::InvalidRange, text);
    std::size_t a = 0, b = text.size();
    while (a < b && text[a] <= u' ') ++a;
    while (b > a && text[b - 1] <= u' ') --b;
    // With no workbook, any text containing "!" fails in TryParseRange, so ParseRange raises core
    // error 23.
    const TParsedRange p = TCellAddress::ParseRange(nullptr, text.substr(a, b - a), -1);
    if (p.HasSheets) RaiseCoreError(CoreErr::InvalidRange, text);
    return Create(p.FirstRow, p.FirstCol, p.LastRow, p.LastCol);
}

TXlsCellRange TXlsCellRange::OffsetTo(std::int32_t top, std::int32_t left) const {
    // Moves the top-left corner while keeping the width and height, and carries HasValue over
    // unchanged.
    return TXlsCellRange{HasValue, left, top, left + (Right - Left), top + (Bottom - Top)};
}

TXlsCellRange TXlsCellRange::OffsetToForInsertMode(std::int32_t top, std::int32_t left, std::int32_t mode) const {
    // Mode 3 places the range at top 0 and mode 2 at left 0; any other mode uses both arguments as
    // given.
    return OffsetTo(mode == 3 ? 0 : top, mode == 2 ? 0 : left);
}

}  // namespace tabulor
