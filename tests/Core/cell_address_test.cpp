/*
 * Exercises A1-style cell addresses and ranges: column letters both ways, parsing with absolute
 * markers and sheet names, printing with sheet-name quoting, and range text with and without a
 * sheet lookup. Bad input raises EVevaRuzCoreException, and its ErrorCode tells the case: 23 for
 * an invalid cell or range part, 25 for empty range text, 3 and 4 for the row and column setters.
 */
#include <gtest/gtest.h>

#include <map>

#include "Core/CellAddress.h"
#include "Core/Messages.h"
#include "Core/Utf.h"

namespace tabulor {
namespace {

struct ColumnCase {
    int col;
    const char* letters;
};
#include "column_letter_cases.inc"

// Each table case is checked both ways, and ParseColumnLetters must report the whole text as
// consumed; the loop then round-trips every column up to 16384, with ASSERT so that one mismatch
// stops the loop instead of repeating thousands of times.
TEST(CellAddress, ColumnLettersMatchOpenpyxl) {
    for (const auto& c : kColumnCases) {
        EXPECT_EQ(Utf16ToUtf8(TCellAddress::ColumnLetters(c.col)), c.letters) << c.col;
        std::int32_t col = 0;
        const std::u16string text = Utf8ToUtf16(c.letters);
        EXPECT_EQ(TCellAddress::ParseColumnLetters(text, 0, col), static_cast<std::ptrdiff_t>(text.size()));
        EXPECT_EQ(col, c.col);
    }
    for (int col = 1; col <= 16384; ++col) {
        std::int32_t back = 0;
        TCellAddress::ParseColumnLetters(TCellAddress::ColumnLetters(col), 0, back);
        ASSERT_EQ(back, col);
    }
}

// Letters may be lower case, and a dollar marks the part after it as absolute. The sheet is stored
// upper-cased, with its quotes removed and a doubled quote read as one.
TEST(CellAddress, ParsesA1Text) {
    struct Case { const char16_t* text; int row, col; bool rowAbs, colAbs; const char16_t* sheet; };
    const Case cases[] = {
        {u"b7", 7, 2, false, false, u""},
        {u"$C$10", 10, 3, true, true, u""},
        {u"C$10", 10, 3, true, false, u""},
        {u"XFD1048576", 1048576, 16384, false, false, u""},
        {u"Sheet1!A1", 1, 1, false, false, u"SHEET1"},
        {u"'My Sheet'!B2", 2, 2, false, false, u"MY SHEET"},
        {u"'It''s'!B2", 2, 2, false, false, u"IT'S"},
    };
    for (const auto& c : cases) {
        const TCellAddress a = TCellAddress::CreateFromText(c.text);
        EXPECT_EQ(a.Row, c.row) << Utf16ToUtf8(c.text);
        EXPECT_EQ(a.Col, c.col) << Utf16ToUtf8(c.text);
        EXPECT_EQ(a.RowAbsolute, c.rowAbs);
        EXPECT_EQ(a.ColAbsolute, c.colAbs);
        EXPECT_EQ(a.Sheet, c.sheet);
        EXPECT_TRUE(a.HasValue());
    }
    // Rejected inputs: a column past XFD, rows 0 and 1048577, four letters, a missing part,
    // trailing letters, an inner space, a doubled dollar and a twenty-digit row. The message
    // quotes the text as given.
    for (const char16_t* bad : {u"XFE1", u"A0", u"A1048577", u"AAAA1", u"", u"A", u"1", u"A1B", u"A 1", u"$$A1",
                                u"A99999999999999999999"}) {
        try {
            TCellAddress::CreateFromText(bad);
            FAIL() << Utf16ToUtf8(bad);
        } catch (const EVevaRuzCoreException& e) {
            EXPECT_EQ(e.ErrorCode, 23);
            EXPECT_EQ(e.Message(), u"Invalid Cell: \"" + std::u16string(bad) + u"\"");
        }
    }
}

// A default address is null. The setters check bounds, refusing row 0 with code 3 and column 16385
// with code 4, while row 1048576 is accepted.
TEST(CellAddress, RowAndColumnChecks) {
    TCellAddress a;
    EXPECT_TRUE(a.IsNull());
    try {
        a.SetRow(0);
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_EQ(e.Message(), u"Invalid row index: \"0\"");
    }
    try {
        a.SetCol(16385);
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 4);
    }
    a.SetRow(1048576);
    EXPECT_EQ(a.Row, 1048576);
}

TEST(CellAddress, PrintsA1Text) {
    // Names that read as a cell reference, such as A1 or XFD1, are quoted, while XFE1 lies past
    // the last column and stays plain; an apostrophe inside the name is doubled.
    EXPECT_EQ(TCellAddress::CreateWithSheet(u"My Sheet", 3, 28, false, false).ToString(), u"'My Sheet'!AB3");
    EXPECT_EQ(TCellAddress::CreateWithSheet(u"Data", 3, 28, false, false).ToString(), u"Data!AB3");
    EXPECT_EQ(TCellAddress::CreateWithSheet(u"A1", 3, 28, false, false).ToString(), u"'A1'!AB3");
    EXPECT_EQ(TCellAddress::CreateWithSheet(u"It's", 1, 1, true, true).ToString(), u"'It''s'!$A$1");
    EXPECT_EQ(TCellAddress::Create(10, 3).ToString(), u"C10");
    for (const char16_t* quoted : {u"r", u"C", u"TRUE", u"False", u"1abc", u"a-b", u"[Book", u"XFD1"})
        EXPECT_TRUE(TCellAddress::SheetNameNeedsQuotes(quoted)) << Utf16ToUtf8(quoted);
    for (const char16_t* plain : {u"Data", u"_x", u"a.b?", u"RC", u"XFE1", u"Sheet1"})
        EXPECT_FALSE(TCellAddress::SheetNameNeedsQuotes(plain)) << Utf16ToUtf8(plain);
    // Equals compares the absolute flags too, so B1 differs from $B1.
    EXPECT_TRUE(TCellAddress::Create(1, 2).Equals(TCellAddress::CreateFromText(u"B1")));
    EXPECT_FALSE(TCellAddress::Create(1, 2).Equals(TCellAddress::CreateFromText(u"$B1")));
}

// Lookup stub: two known names map to sheets 0 and 1, and any other name to -1.
class Sheets : public ISheetLookup {
public:
    std::int32_t FindSheet(std::u16string_view name) const override {
        if (name == u"First") return 0;
        if (name == u"My Sheet") return 1;
        return -1;
    }
};

// Cell corners keep their written order, so C10:A1 stays right to left. Column and row spans are
// ordered, fill the other axis to its limit and ignore case. Outer spaces are trimmed.
TEST(CellRange, FromText) {
    struct Case { const char16_t* text; int left, top, right, bottom; };
    const Case cases[] = {
        {u"A1:C10", 1, 1, 3, 10},
        {u"C10:A1", 3, 10, 1, 1},
        {u"B:D", 2, 1, 4, 1048576},
        {u"D:b", 2, 1, 4, 1048576},
        {u"3:2", 1, 2, 16384, 3},
        {u" B7 ", 2, 7, 2, 7},
        {u"$A$1:$B$2", 1, 1, 2, 2},
    };
    for (const auto& c : cases) {
        const TXlsCellRange r = TXlsCellRange::CreateFromText(c.text);
        EXPECT_TRUE(r.HasValue);
        EXPECT_EQ(r, TXlsCellRange::Create(c.top, c.left, c.bottom, c.right)) << Utf16ToUtf8(c.text);
    }
    // Without a lookup, a sheet prefix is refused with code 23, as are three parts, a dangling
    // colon, a column paired with a row and columns past XFD; empty text gives code 25 instead.
    for (const char16_t* bad : {u"Sheet1!A1:B2", u"A1:B2:C3", u"A1:", u"A:1", u"XFE:XFF"}) {
        try {
            TXlsCellRange::CreateFromText(bad);
            FAIL() << Utf16ToUtf8(bad);
        } catch (const EVevaRuzCoreException& e) {
            EXPECT_EQ(e.ErrorCode, 23) << Utf16ToUtf8(bad);
        }
    }
    try {
        TXlsCellRange::CreateFromText(u"");
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 25);
        EXPECT_EQ(e.Message(), u"Invalid range: \"\". A valid range is for example A1:A2");
    }
}

// The third argument is the sheet used when the text names none. First:My Sheet spans sheets 0 to
// 1. An unknown name, a missing '!' after the quoted name or an unclosed quote throws.
TEST(CellRange, SheetsThroughTheWorkbook) {
    const Sheets wb;
    TParsedRange r = TCellAddress::ParseRange(&wb, u"'My Sheet'!B2:C3", 5);
    EXPECT_EQ(r.FirstSheet, 1);
    EXPECT_EQ(r.LastRow, 3);
    r = TCellAddress::ParseRange(&wb, u"First:My Sheet!A1", 5);
    EXPECT_EQ(r.FirstSheet, 0);
    EXPECT_EQ(r.LastSheet, 1);
    r = TCellAddress::ParseRange(&wb, u"A1", 5);
    EXPECT_EQ(r.FirstSheet, 5);
    EXPECT_THROW(TCellAddress::ParseRange(&wb, u"Nope!A1", 0), EVevaRuzCoreException);
    EXPECT_THROW(TCellAddress::ParseRange(&wb, u"'My Sheet'A1", 0), EVevaRuzCoreException);
    EXPECT_THROW(TCellAddress::ParseRange(&wb, u"'My Sheet", 0), EVevaRuzCoreException);
}

// Rows 2..5 give 4 and columns 3..4 give 2. OffsetTo moves the top-left corner and keeps the size;
// in the insert-mode variant, 3 starts the rows at 0 instead and 2 starts the columns at 0.
TEST(CellRange, Geometry) {
    const TXlsCellRange r = TXlsCellRange::Create(2, 3, 5, 4);
    EXPECT_EQ(r.RowCount(), 4);
    EXPECT_EQ(r.ColCount(), 2);
    EXPECT_TRUE(r.HasRow(5));
    EXPECT_FALSE(r.HasCol(5));
    EXPECT_EQ(r.OffsetTo(10, 20), TXlsCellRange::Create(10, 20, 13, 21));
    EXPECT_EQ(r.OffsetToForInsertMode(10, 20, 3), TXlsCellRange::Create(0, 20, 3, 21));
    EXPECT_EQ(r.OffsetToForInsertMode(10, 20, 2), TXlsCellRange::Create(10, 0, 13, 1));
    EXPECT_EQ(r.ToZeroBased().ToOneBased(), r);
    EXPECT_TRUE(TXlsCellRange::Null().IsNull());
    EXPECT_EQ(TXlsCellRange::Null().Left, -1);
    EXPECT_FALSE(TXlsCellRange::CreateEmpty().IsNull());
    EXPECT_EQ(TXlsCellRange::FullSheet().Bottom, 1048576);
}

}  // namespace
}  // namespace tabulor
