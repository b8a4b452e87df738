#pragma once
// The values a cell holds: nothing, a number, a date-time, a rich string, a boolean, an error
// code, or a formula with the result the file stored for it.
#include <cstdint>
#include <string>
#include <vector>

#include "Core/ByteHelpers.h"
#include "Core/Font.h"
#include "Core/SerialDates.h"

namespace tabulor {

// --- Formula error codes -------------------------------------------------------------------
namespace TVrzFormulaErrorValue {
inline constexpr std::int32_t ErrNull = 0;    // "#NULL!"
inline constexpr std::int32_t ErrDiv0 = 7;    // "#DIV/0!"
inline constexpr std::int32_t ErrValue = 15;  // "#VALUE!"
inline constexpr std::int32_t ErrRef = 23;    // "#REF!"
inline constexpr std::int32_t ErrName = 29;   // "#NAME?"
inline constexpr std::int32_t ErrNum = 36;    // "#NUM!"
inline constexpr std::int32_t ErrNA = 42;     // "#N/A"
}  // namespace TVrzFormulaErrorValue

bool IsFormulaErrorCode(std::int32_t code);
// Text of a code 0 to 42 (empty for codes that are no error); other codes raise ERangeError.
std::u16string GetErrorCodeText(std::int32_t code);
// Exact match against the seven texts; unknown text gives 42 ("#N/A"), or raises core
// error 92 when `raise` is set.
std::int32_t ParseErrorCodeText(std::u16string_view text, bool raise);

// Formula syntax texts: 0 "#", 1 "TRUE", 2 "FALSE", 3 "=", then the reference characters.
namespace TFormulaSyntax {
inline constexpr std::int32_t Hash = 0;
inline constexpr std::int32_t True = 1;
inline constexpr std::int32_t False = 2;
inline constexpr std::int32_t Equal = 3;
inline constexpr std::int32_t Absolute = 4;        // "$"
inline constexpr std::int32_t SheetSeparator = 5;  // "!"
inline constexpr std::int32_t RangeSeparator = 6;  // ":"
inline constexpr std::int32_t SheetQuote = 7;      // "'"
inline constexpr std::int32_t Count = 39;
}  // namespace TFormulaSyntax
std::u16string GetFormulaSyntaxText(std::int32_t index);
char16_t GetFormulaSyntaxChar(std::int32_t index);

// "1", "on", "true" give 1; "0", "off", "false" give 0 (exact case); anything else raises
// core error 1.
std::int32_t ParseXmlBoolean(std::u16string_view text);

// --- Rich strings --------------------------------------------------------------------------
struct TRTFRun {
    std::int32_t FirstChar = 0;  // 0-based index into the text
    TVrzFont Font;
    static TRTFRun Create(std::int32_t firstChar, const TVrzFont& font) { return TRTFRun{firstChar, font}; }
    friend bool operator==(const TRTFRun& a, const TRTFRun& b) { return a.FirstChar == b.FirstChar && a.Font == b.Font; }
};

// Orders runs by FirstChar.
struct RTFFirstCharComparer {
    bool operator()(const TRTFRun& a, const TRTFRun& b) const { return a.FirstChar < b.FirstChar; }
};

struct TRichString {
    std::u16string Value;
    std::vector<TRTFRun> RTFRuns;

    static TRichString CreateEmpty() { return {}; }
    static TRichString Create(std::u16string value) { return TRichString{std::move(value), {}}; }
    static TRichString FromString(std::u16string value) { return Create(std::move(value)); }
    static TRichString CreateWithRuns(std::u16string value, const std::vector<TRTFRun>& runs) {
        return TRichString{std::move(value), runs};
    }
    // Takes over the runs without copying them.
    static TRichString CreateSharingRuns(std::u16string value, std::vector<TRTFRun>&& runs) {
        return TRichString{std::move(value), std::move(runs)};
    }
    // Four bytes per run (FirstChar, font index; little-endian words); trailing bytes short of
    // a whole run are ignored. Runs stay in file order.
    static TRichString CreateFromBiff8Runs(std::u16string text, TByteView runBytes, const IFontSource& fonts);

    // Run i; raises ERangeError outside 0 to count - 1.
    TRTFRun GetRTFRun(std::int32_t i) const;
    std::int32_t RTFRunCount() const { return static_cast<std::int32_t>(RTFRuns.size()); }
    std::int32_t Length() const { return static_cast<std::int32_t>(Value.size()); }
    const std::u16string& ToString() const { return Value; }
    const std::u16string& AsString() const { return Value; }

    friend bool operator==(const TRichString& a, const TRichString& b) {
        return a.Value == b.Value && a.RTFRuns == b.RTFRuns;
    }
    // b's runs follow a's with FirstChar moved by a's length; an empty side gives the other.
    static TRichString Concat(const TRichString& a, const TRichString& b);
};

// --- Formula results -----------------------------------------------------------------------
enum class TFormulaValueKind : std::int32_t {
    Empty = 0, Number = 1, DateTime = 2, StringValue = 3, Boolean = 4, Error = 5,
    MissingArg = 6, CellAddress = 7, CellRange = 8, Range3D = 9, Average = 10,
};
std::u16string FormulaValueKindName(TFormulaValueKind k);

struct TOneCellRef {
    std::int32_t Row = 0;  // 1-based
    std::int32_t Col = 0;  // 1-based
    static TOneCellRef Create(std::int32_t row, std::int32_t col) { return TOneCellRef{row, col}; }
    bool Matches(std::int32_t row, std::int32_t col) const { return Row == row && Col == col; }
    bool IsInvalid() const { return Row < 1 || Col < 1; }
    friend bool operator==(const TOneCellRef&, const TOneCellRef&) = default;
};

struct TSingleFormulaValue {
    TFormulaValueKind Kind = TFormulaValueKind::Empty;
    double Number = 0;
    std::u16string Text;
    std::vector<TOneCellRef> References;  // formula evaluation only
    double Number2 = 0;                   // the Average kind only

    static TSingleFormulaValue CreateEmpty() { return {}; }
    static TSingleFormulaValue CreateNumber(double v);
    static TSingleFormulaValue CreateDateTime(TDateTime v);
    static TSingleFormulaValue CreateString(std::u16string s);
    static TSingleFormulaValue CreateBoolean(bool b);
    static TSingleFormulaValue CreateError(std::int32_t code);

    bool IsEmpty() const { return Kind == TFormulaValueKind::Empty; }
    bool IsNumber() const { return Kind == TFormulaValueKind::Number; }
    bool IsDateTime() const { return Kind == TFormulaValueKind::DateTime; }
    bool IsString() const { return Kind == TFormulaValueKind::StringValue; }
    bool IsBoolean() const { return Kind == TFormulaValueKind::Boolean; }
    bool IsError() const { return Kind == TFormulaValueKind::Error; }
    bool IsMissingArg() const { return Kind == TFormulaValueKind::MissingArg; }

    // Each raises EVevaRuzCoreException (code 0) on a value of another kind.
    double AsNumber() const;
    TDateTime AsDateTime() const;
    const std::u16string& AsString() const;
    bool AsBoolean() const;
    std::int32_t AsError() const;

    bool Equals(const TSingleFormulaValue& other) const;
    // With the process regional settings.
    std::u16string ToString() const;
};

struct TFormulaSpan {
    std::int32_t RowsMinusOne = 0;
    std::int32_t ColsMinusOne = 0;
    bool NotTopLeft = false;

    static TFormulaSpan Create(std::int32_t rowCount, std::int32_t colCount, bool isTopLeft) {
        return TFormulaSpan{rowCount - 1, colCount - 1, !isTopLeft};
    }
    static TFormulaSpan CreateOneCell() { return Create(1, 1, true); }
    std::int32_t RowCount() const { return RowsMinusOne + 1; }
    std::int32_t ColCount() const { return ColsMinusOne + 1; }
    bool IsTopLeft() const { return !NotTopLeft; }
    bool IsOneCell() const { return RowCount() <= 1 && ColCount() <= 1; }
    friend bool operator==(const TFormulaSpan&, const TFormulaSpan&) = default;
};

struct TFormula {
    TSingleFormulaValue Result;
    std::u16string Text;
    TFormulaSpan Span;

    static TFormula Create(std::u16string text, TSingleFormulaValue result, TFormulaSpan span) {
        return TFormula{std::move(result), std::move(text), span};
    }
    static TFormula CreateFromText(std::u16string text, TSingleFormulaValue result) {
        return Create(std::move(text), std::move(result), TFormulaSpan::CreateOneCell());
    }
    static TFormula CreateFromTextOnly(std::u16string text) { return CreateFromText(std::move(text), {}); }
    void Clear() { *this = TFormula{}; }
    void ClearText() { Text.clear(); }
    void SetText(std::u16string t) { Text = std::move(t); }
    // Same span and text; the cached results are not compared.
    bool Equals(const TFormula& o) const { return Span == o.Span && Text == o.Text; }
};

// --- Cell values ---------------------------------------------------------------------------
enum class TCellValueKind : std::int32_t {
    Empty = 0, Number = 1, DateTime = 2, StringValue = 3, Boolean = 4, Error = 5, Formula = 6,
};
std::u16string CellValueKindName(TCellValueKind k);

struct TCellValue {
    TCellValueKind Kind = TCellValueKind::Empty;
    double Number = 0;  // number, date-time, boolean 1/0 or error code, by kind
    TRichString Text;   // string, or the formula text
    TSingleFormulaValue FormulaResult;
    TFormulaSpan FormulaSpan;

    static TCellValue CreateEmpty() { return {}; }
    static TCellValue CreateNumber(double v);
    static TCellValue CreateDateTime(TDateTime v);
    static TCellValue CreateString(std::u16string s);
    static TCellValue CreateRichString(TRichString s);
    static TCellValue CreateBoolean(bool b);
    static TCellValue CreateError(std::int32_t code);
    static TCellValue CreateFormula(const TFormula& f);

    bool IsEmpty() const { return Kind == TCellValueKind::Empty; }
    bool IsNumber() const { return Kind == TCellValueKind::Number; }
    bool IsDateTime() const { return Kind == TCellValueKind::DateTime; }
    bool IsString() const { return Kind == TCellValueKind::StringValue; }
    bool IsBoolean() const { return Kind == TCellValueKind::Boolean; }
    bool IsError() const { return Kind == TCellValueKind::Error; }
    bool IsFormula() const { return Kind == TCellValueKind::Formula; }

    // Each raises EVevaRuzCoreException (code 0) on a value of another kind.
    double AsNumber() const;
    TDateTime AsDateTime() const;
    const TRichString& AsString() const;
    bool AsBoolean() const;
    std::int32_t AsError() const;
    TFormula AsFormula() const;

    bool Equals(const TCellValue& other) const;
    bool NotEquals(const TCellValue& other) const { return !Equals(other); }

    // The value as text with the process regional settings.
    TRichString ToRichString() const;
    // 0 when the value is no date.
    TDateTime ToDateTime(bool dates1904) const;
    static TCellValue FromFormulaValue(const TSingleFormulaValue& v);
    TSingleFormulaValue ToFormulaValue() const;
};

std::u16string CellValueToText(const TCellValue& v);

}  // namespace tabulor
