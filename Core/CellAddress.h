#pragma once
// Cell references: one cell ("B7", "$C$10", "'My Sheet'!A1") and rectangles ("A1:C10", "B:D").
// Rows and columns are 1-based.
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulor {

// Sheet names to indexes, for references with a sheet prefix.
class ISheetLookup {
public:
    virtual ~ISheetLookup() = default;
    // -1 when no sheet has that name.
    virtual std::int32_t FindSheet(std::u16string_view name) const = 0;
};

struct TParsedRange {
    std::int32_t FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
    std::int32_t FirstSheet = -1, LastSheet = -1;
    bool HasSheets = false;  // the text named its sheets
};

struct TCellAddress {
    std::int32_t Row = 0;
    std::int32_t Col = 0;
    bool RowAbsolute = false;
    bool ColAbsolute = false;
    std::u16string Sheet;

    void Clear() { *this = TCellAddress{}; }
    static TCellAddress Create(std::int32_t row, std::int32_t col);
    static TCellAddress CreateWithSheet(std::u16string sheet, std::int32_t row, std::int32_t col, bool rowAbsolute,
                                        bool colAbsolute);
    // Raises core error 23 when the text is no A1 reference.
    static TCellAddress CreateFromText(std::u16string_view text);
    // The same without raising; on failure `out` holds what was parsed.
    static bool TryParse(std::u16string_view text, TCellAddress& out);

    // Core error 3 for a row outside 1..MaxRow()+1, core error 4 for a column outside 1..MaxColumn()+1.
    void SetRow(std::int32_t row);
    void SetCol(std::int32_t col);

    std::u16string ToString() const;
    bool Equals(const TCellAddress& o) const {
        return Row == o.Row && Col == o.Col && RowAbsolute == o.RowAbsolute && ColAbsolute == o.ColAbsolute &&
               Sheet == o.Sheet;
    }
    bool IsNull() const { return !set_; }
    bool HasValue() const { return set_; }

    // "A" for 1 .. "XFD" for 16384; columns below 1 give "".
    static std::u16string ColumnLetters(std::int32_t col);
    // Letters (either case) from start: the index after them, or -1 when there are none, more
    // than four, or the column would exceed MaxColumn()+1.
    static std::ptrdiff_t ParseColumnLetters(std::u16string_view text, std::size_t start, std::int32_t& col);
    // Digits from start to the end of the text: the end index, or -1 for any other character,
    // no digits, 0, or a row above MaxRow()+1.
    static std::ptrdiff_t ParseRowDigits(std::u16string_view text, std::size_t start, std::int32_t& row);

    // Range text; sheet names need `workbook`. Raises core error 23 when the text does not parse.
    static TParsedRange ParseRange(const ISheetLookup* workbook, std::u16string_view text, std::int32_t defaultSheet);
    static bool TryParseRange(const ISheetLookup* workbook, std::u16string_view text, std::int32_t defaultSheet,
                              TParsedRange& out);

    // Whether a sheet name must be quoted in a reference.
    static bool SheetNameNeedsQuotes(std::u16string_view name);

private:
    bool set_ = false;
};

struct TXlsCellRange {
    bool HasValue = false;
    std::int32_t Left = -1, Top = -1, Right = -1, Bottom = -1;

    static TXlsCellRange Create(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) {
        return TXlsCellRange{true, left, top, right, bottom};
    }
    static TXlsCellRange CreateEmpty() { return TXlsCellRange{true, 0, 0, 0, 0}; }
    static TXlsCellRange Null() { return TXlsCellRange{}; }
    static TXlsCellRange FullSheet();
    // Core error 25 for an empty text or one naming sheets, core error 23 when it does not parse.
    static TXlsCellRange CreateFromText(std::u16string_view text);

    bool IsNull() const { return !HasValue; }
    std::int32_t RowCount() const { return Bottom - Top + 1; }
    std::int32_t ColCount() const { return Right - Left + 1; }
    bool HasRow(std::int32_t row) const { return Top <= row && row <= Bottom; }
    bool HasCol(std::int32_t col) const { return Left <= col && col <= Right; }
    TXlsCellRange OffsetTo(std::int32_t top, std::int32_t left) const;
    // Mode 3 takes the top as 0, mode 2 the left as 0.
    TXlsCellRange OffsetToForInsertMode(std::int32_t top, std::int32_t left, std::int32_t mode) const;
    TXlsCellRange ToZeroBased() const { return TXlsCellRange{HasValue, Left - 1, Top - 1, Right - 1, Bottom - 1}; }
    TXlsCellRange ToOneBased() const { return TXlsCellRange{HasValue, Left + 1, Top + 1, Right + 1, Bottom + 1}; }
    friend bool operator==(const TXlsCellRange&, const TXlsCellRange&) = default;
};

}  // namespace tabulor
