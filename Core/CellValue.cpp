/*
 * Converts between stored cell values, formula results and their display text. TCellValue and
 * TSingleFormulaValue tag each value with a kind. Both keep numbers, dates, booleans and error
 * codes in one double and text in a separate field, and their typed accessors raise an exception
 * naming both kinds when the tag does not match. Error codes index one 43-entry text table, which
 * GetErrorCodeText, ParseErrorCodeText and ToRichString share. FromFormulaValue and ToFormulaValue
 * map the kinds between the two types, and TSingleFormulaValue::ToString prints by going through
 * TCellValue.
 */
#include "Core/CellValue.h"

#include <cmath>

#include "Core/DateTimeParser.h"
#include "Core/DateTimeText.h"
#include "Core/NumFmtDates.h"
#include "Core/FloatText.h"
#include "Core/FormatSettings.h"
#include "Core/Messages.h"
#include "Core/NumberHelpers.h"
#include "Core/Placeholders.h"

namespace tabulor {

namespace {

// Indexed by error code from 0 to 42. Only the seven slots that ParseErrorCodeText searches hold
// text; every other slot is empty.
const char16_t* const kErrorTexts[43] = {
    u"#NULL!", u"", u"", u"", u"", u"", u"", u"#DIV/0!", u"", u"", u"", u"", u"", u"", u"",
    u"#VALUE!", u"", u"", u"", u"", u"", u"", u"", u"#REF!", u"", u"", u"", u"", u"", u"#NAME?",
    u"", u"", u"", u"", u"", u"", u"#NUM!", u"", u"", u"", u"", u"", u"#N/A"};

std::int32_t RoundedCode(double v) {
    // Error codes are stored as doubles. The value is rounded half to even, then range-checked
    // before narrowing, so a huge value or NaN (which fails both comparisons) raises instead of
    // overflowing the cast.
    const double r = RoundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) RaiseRangeError(u"Error code out of range");
    return static_cast<std::int32_t>(r);
}

[[noreturn]] void CellKindMismatch(TCellValueKind actual, TCellValueKind requested) {
    throw EVevaRuzCoreException(
        FormatPlaceholders(u"The TCellValue contains a {0} and it can't be automatically converted to {1}",
                           {CellValueKindName(actual), CellValueKindName(requested)}),
        0);
}

[[noreturn]] void FormulaKindMismatch(TFormulaValueKind actual, TFormulaValueKind requested) {
    throw EVevaRuzCoreException(FormatPlaceholders(u"Formula value is of type {0} and should be of type {1}",
                                                   {FormulaValueKindName(actual), FormulaValueKindName(requested)}),
                                0);
}

std::u16string NumberText(double v) {
    // Uses 15 significant digits and the process decimal separator.
    return FloatToGeneral(v, 15, 0, ProcessFormatSettings().DecimalSeparator);
}

std::u16string DateTimeText(TDateTime v) {
    TDateTimeParts p;
    // A serial that DecodeDateTime rejects is printed as a plain number.
    if (!DecodeDateTime(v, p)) return NumberText(v);
    // The short date, then the long time unless it is midnight.
    return FormatDateTimePattern(u"c", p, ProcessFormatSettings());
}

}  // namespace

bool IsFormulaErrorCode(std::int32_t code) {
    using namespace TVrzFormulaErrorValue;
    return code == ErrNull || code == ErrDiv0 || code == ErrValue || code == ErrRef || code == ErrName ||
           code == ErrNum || code == ErrNA;
}

std::u16string GetErrorCodeText(std::int32_t code) {
    // A code outside the table raises; an in-range code without text returns an empty string.
    if (code < 0 || code > 42) RaiseRangeError(u"Error code out of range");
    return kErrorTexts[code];
}

std::int32_t ParseErrorCodeText(std::u16string_view text, bool raise) {
    // Tries the seven codes that have text in the table.
    for (std::int32_t code : {7, 42, 29, 0, 36, 23, 15})
        if (text == kErrorTexts[code]) return code;
    if (raise) RaiseCoreError(CoreErr::InvalidErrorCode, text);
    // When not raising, unrecognised text reads as the #N/A code.
    return TVrzFormulaErrorValue::ErrNA;
}

std::u16string GetFormulaSyntaxText(std::int32_t index) {
    static const char16_t* const kTexts[4 + 4] = {u"#", u"TRUE", u"FALSE", u"=", u"$", u"!", u":", u"'"};
    if (index < 0 || index >= TFormulaSyntax::Count) RaiseRangeError(u"Formula syntax index out of range");
    // Entries that only the formula writer would use hold a blank.
    return index < 8 ? kTexts[index] : u" ";
}

char16_t GetFormulaSyntaxChar(std::int32_t index) {
    const std::u16string t = GetFormulaSyntaxText(index);
    // Every table entry is non-empty, so the '\0' branch is reached only if an entry ever becomes
    // empty.
    return t.empty() ? u'\0' : t[0];
}

std::int32_t ParseXmlBoolean(std::u16string_view text) {
    // The match is exact and case-sensitive, so "TRUE" or "Yes" raises.
    if (text == u"1" || text == u"on" || text == u"true") return 1;
    if (text == u"0" || text == u"off" || text == u"false") return 0;
    RaiseCoreError(CoreErr::InvalidCellValue, text);
}

// --- TRichString -----------------------------------------------------------------------------

TRichString TRichString::CreateFromBiff8Runs(std::u16string text, TByteView runBytes, const IFontSource& fonts) {
    TRichString r;
    r.Value = std::move(text);
    // Each run takes four bytes: the first character index, then a font index, both 16-bit
    // little-endian. A trailing partial run is ignored.
    const std::size_t count = runBytes.size() / 4;
    r.RTFRuns.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t first = GetUInt16At(runBytes, 4 * i);
        const std::int32_t font = GetUInt16At(runBytes, 4 * i + 2);
        r.RTFRuns.push_back(TRTFRun{first, fonts.GetFont(font)});
    }
    return r;
}

TRTFRun TRichString::GetRTFRun(std::int32_t i) const {
    if (i < 0 || i >= RTFRunCount()) RaiseRangeError(u"Run index out of range");
    return RTFRuns[static_cast<std::size_t>(i)];
}

TRichString TRichString::Concat(const TRichString& a, const TRichString& b) {
    // When one side is empty the other is returned unchanged; any runs on the empty side are
    // dropped.
    if (a.Value.empty()) return b;
    if (b.Value.empty()) return a;
    TRichString r;
    r.Value = a.Value + b.Value;
    r.RTFRuns = a.RTFRuns;
    for (TRTFRun run : b.RTFRuns) {
        // b's runs are shifted by a's length so they mark the same characters in the joined text.
        // Example: with a = "ab", a run of b at 0 moves to 2.
        run.FirstChar += a.Length();
        r.RTFRuns.push_back(std::move(run));
    }
    return r;
}

// --- TSingleFormulaValue -------------------------------------------------------------------

std::u16string FormulaValueKindName(TFormulaValueKind k) {
    static const char16_t* const names[] = {u"Empty",  u"Number",     u"DateTime",    u"StringValue",
                                            u"Boolean", u"Error",     u"MissingArg",  u"CellAddress",
                                            u"CellRange", u"Range3D", u"Average"};
    const auto i = static_cast<std::int32_t>(k);
    // A kind outside the table's 11 entries gives an empty name.
    return i >= 0 && i <= 10 ? names[i] : u"";
}

TSingleFormulaValue TSingleFormulaValue::CreateNumber(double v) {
    TSingleFormulaValue r;
    r.Kind = TFormulaValueKind::Number;
    r.Number = v;
    return r;
}
TSingleFormulaValue TSingleFormulaValue::CreateDateTime(TDateTime v) {
    TSingleFormulaValue r;
    r.Kind = TFormulaValueKind::DateTime;
    r.Number = v;
    return r;
}
TSingleFormulaValue TSingleFormulaValue::CreateString(std::u16string s) {
    TSingleFormulaValue r;
    r.Kind = TFormulaValueKind::StringValue;
    r.Text = std::move(s);
    return r;
}
TSingleFormulaValue TSingleFormulaValue::CreateBoolean(bool b) {
    TSingleFormulaValue r;
    r.Kind = TFormulaValueKind::Boolean;
    r.Number = b ? 1.0 : 0.0;
    return r;
}
TSingleFormulaValue TSingleFormulaValue::CreateError(std::int32_t code) {
    TSingleFormulaValue r;
    r.Kind = TFormulaValueKind::Error;
    // The code is stored as a double; AsError rounds it back to an integer.
    r.Number = code;
    return r;
}

double TSingleFormulaValue::AsNumber() const {
    if (!IsNumber()) FormulaKindMismatch(Kind, TFormulaValueKind::Number);
    return Number;
}
TDateTime TSingleFormulaValue::AsDateTime() const {
    if (!IsDateTime()) FormulaKindMismatch(Kind, TFormulaValueKind::DateTime);
    return Number;
}
const std::u16string& TSingleFormulaValue::AsString() const {
    if (!IsString()) FormulaKindMismatch(Kind, TFormulaValueKind::StringValue);
    return Text;
}
bool TSingleFormulaValue::AsBoolean() const {
    if (!IsBoolean()) FormulaKindMismatch(Kind, TFormulaValueKind::Boolean);
    // Any nonzero stored value reads as true.
    return Number != 0;
}
std::int32_t TSingleFormulaValue::AsError() const {
    if (!IsError()) FormulaKindMismatch(Kind, TFormulaValueKind::Error);
    return RoundedCode(Number);
}

bool TSingleFormulaValue::Equals(const TSingleFormulaValue& o) const {
    if (Kind != o.Kind) return false;
    switch (Kind) {
        case TFormulaValueKind::Empty:
        case TFormulaValueKind::MissingArg:
            return true;
        case TFormulaValueKind::Number:
        case TFormulaValueKind::DateTime:
            return Number == o.Number;
        case TFormulaValueKind::StringValue:
            return Text == o.Text;
        case TFormulaValueKind::Boolean:
            return (Number != 0) == (o.Number != 0);
        case TFormulaValueKind::Error:
            // Error codes compare after rounding, so 7.0 and 7.4 are equal.
            return RoundHalfEven(Number) == RoundHalfEven(o.Number);
        case TFormulaValueKind::Average:
            return Number == o.Number && Number2 == o.Number2;
        default:
            // Every kind not listed above, including the reference kinds, compares by References.
            return References == o.References;
    }
}

std::u16string TSingleFormulaValue::ToString() const {
    switch (Kind) {
        case TFormulaValueKind::Empty:
        case TFormulaValueKind::MissingArg:
            return {};
        case TFormulaValueKind::Number:
        case TFormulaValueKind::DateTime:
        case TFormulaValueKind::StringValue:
        case TFormulaValueKind::Boolean:
        case TFormulaValueKind::Error:
            // Prints through TCellValue, so a formula result reads the same as a cell holding that
            // value.
            return TCellValue::FromFormulaValue(*this).ToRichString().Value;
        default:
            // Reference kinds and Average have no text form and print "ERROR".
            return u"ERROR";
    }
}

// --- TCellValue ----------------------------------------------------------------------------

std::u16string CellValueKindName(TCellValueKind k) {
    static const char16_t* const names[] = {u"Empty",   u"Number", u"DateTime", u"StringValue",
                                            u"Boolean", u"Error",  u"Formula"};
    const auto i = static_cast<std::int32_t>(k);
    return i >= 0 && i <= 6 ? names[i] : u"";
}

TCellValue TCellValue::CreateNumber(double v) {
    TCellValue c;
    c.Kind = TCellValueKind::Number;
    c.Number = v;
    return c;
}
TCellValue TCellValue::CreateDateTime(TDateTime v) {
    TCellValue c;
    c.Kind = TCellValueKind::DateTime;
    c.Number = v;
    return c;
}
TCellValue TCellValue::CreateString(std::u16string s) { return CreateRichString(TRichString::Create(std::move(s))); }
TCellValue TCellValue::CreateRichString(TRichString s) {
    TCellValue c;
    c.Kind = TCellValueKind::StringValue;
    c.Text = std::move(s);
    return c;
}
TCellValue TCellValue::CreateBoolean(bool b) {
    TCellValue c;
    c.Kind = TCellValueKind::Boolean;
    c.Number = b ? 1.0 : 0.0;
    return c;
}
TCellValue TCellValue::CreateError(std::int32_t code) {
    TCellValue c;
    c.Kind = TCellValueKind::Error;
    c.Number = code;
    return c;
}
TCellValue TCellValue::CreateFormula(const TFormula& f) {
    TCellValue c;
    c.Kind = TCellValueKind::Formula;
    // The formula text is kept in Text as a rich string, and AsFormula rebuilds the formula from
    // Text.Value.
    c.Text = TRichString::Create(f.Text);
    c.FormulaResult = f.Result;
    c.FormulaSpan = f.Span;
    return c;
}

double TCellValue::AsNumber() const {
    if (!IsNumber()) CellKindMismatch(Kind, TCellValueKind::Number);
    return Number;
}
TDateTime TCellValue::AsDateTime() const {
    if (!IsDateTime()) CellKindMismatch(Kind, TCellValueKind::DateTime);
    return Number;
}
const TRichString& TCellValue::AsString() const {
    if (!IsString()) CellKindMismatch(Kind, TCellValueKind::StringValue);
    return Text;
}
bool TCellValue::AsBoolean() const {
    if (!IsBoolean()) CellKindMismatch(Kind, TCellValueKind::Boolean);
    return Number != 0;
}
std::int32_t TCellValue::AsError() const {
    if (!IsError()) CellKindMismatch(Kind, TCellValueKind::Error);
    return RoundedCode(Number);
}
TFormula TCellValue::AsFormula() const {
    if (!IsFormula()) CellKindMismatch(Kind, TCellValueKind::Formula);
    return TFormula::Create(Text.Value, FormulaResult, FormulaSpan);
}

bool TCellValue::Equals(const TCellValue& o) const {
    if (Kind != o.Kind) return false;
    switch (Kind) {
        case TCellValueKind::Empty: return true;
        case TCellValueKind::Number:
        case TCellValueKind::DateTime: return Number == o.Number;
        case TCellValueKind::StringValue: return Text == o.Text;
        case TCellValueKind::Boolean: return (Number != 0) == (o.Number != 0);
        case TCellValueKind::Error: return RoundHalfEven(Number) == RoundHalfEven(o.Number);
        // Formula cells are compared by text and span only; differing cached results do not make
        // them unequal.
        case TCellValueKind::Formula: return FormulaSpan == o.FormulaSpan && Text.Value == o.Text.Value;
    }
    return false;
}

TRichString TCellValue::ToRichString() const {
    switch (Kind) {
        case TCellValueKind::Empty: return {};
        case TCellValueKind::Number: return TRichString::Create(NumberText(Number));
        case TCellValueKind::DateTime: return TRichString::Create(DateTimeText(Number));
        case TCellValueKind::StringValue: return Text;
        case TCellValueKind::Boolean: return TRichString::Create(Number != 0 ? u"TRUE" : u"FALSE");
        case TCellValueKind::Error: {
            const double r = RoundHalfEven(Number);
            // A code outside 0 to 42 gives an empty text.
            return TRichString::Create(r >= 0 && r <= 42 ? kErrorTexts[static_cast<int>(r)] : u"");
        }
        // A formula cell shows its cached result, not its formula text.
        case TCellValueKind::Formula: return TRichString::Create(FormulaResult.ToString());
    }
    return TRichString::Create(u"ERROR");
}

TDateTime TCellValue::ToDateTime(bool dates1904) const {
    switch (Kind) {
        case TCellValueKind::Number: {
            TDateTime v = 0;
            // A number is read as a serial counted from the 1900 or the 1904 base; a failed
            // conversion gives 0.
            return TrySerialToDateTime(dates1904, Number, v) ? v : 0;
        }
        case TCellValueKind::DateTime: return Number;
        case TCellValueKind::StringValue: {
            TDateTime v = 0;
            // A time alone is a time of day, not one of today.
            return TryParseDateTime(Text.Value, TVevaRuzFormatSettings::GetCurrent().Settings(),
                                    kDateTimeTrimLeading | kDateTimeTrimTrailing | kDateTimeNoCurrentDate, v)
                       ? v
                       : 0;
        }
        // Converts the cached result to a cell value and recurses once on it.
        case TCellValueKind::Formula: return FromFormulaValue(FormulaResult).ToDateTime(dates1904);
        default: return 0;
    }
}

TCellValue TCellValue::FromFormulaValue(const TSingleFormulaValue& v) {
    switch (v.Kind) {
        case TFormulaValueKind::Number: return CreateNumber(v.Number);
        case TFormulaValueKind::DateTime: return CreateDateTime(v.Number);
        case TFormulaValueKind::StringValue: return CreateString(v.Text);
        case TFormulaValueKind::Boolean: return CreateBoolean(v.Number != 0);
        case TFormulaValueKind::Error: {
            TCellValue c;
            c.Kind = TCellValueKind::Error;
            // Copies the raw double instead of calling CreateError, so a non-integral code is kept
            // as it is.
            c.Number = v.Number;
            return c;
        }
        // MissingArg, the reference kinds and Average all become an empty cell.
        default: return CreateEmpty();
    }
}

TSingleFormulaValue TCellValue::ToFormulaValue() const {
    switch (Kind) {
        case TCellValueKind::Number: return TSingleFormulaValue::CreateNumber(Number);
        case TCellValueKind::DateTime: return TSingleFormulaValue::CreateDateTime(Number);
        case TCellValueKind::StringValue: return TSingleFormulaValue::CreateString(Text.Value);
        case TCellValueKind::Boolean: return TSingleFormulaValue::CreateBoolean(Number != 0);
        case TCellValueKind::Error: {
            TSingleFormulaValue r;
            r.Kind = TFormulaValueKind::Error;
            r.Number = Number;
            return r;
        }
        // A formula cell yields its cached result.
        case TCellValueKind::Formula: return FormulaResult;
        default: return TSingleFormulaValue::CreateEmpty();
    }
}

std::u16string CellValueToText(const TCellValue& v) { return v.ToRichString().Value; }

}  // namespace tabulor
