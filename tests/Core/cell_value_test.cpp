/*
 * Unit tests for the cell value type and the helpers beside it: kinds and getters, equality, text
 * rendering, conversion to date serials, round trips with formula values, rich string runs,
 * error-code texts, XML booleans, formula syntax texts and formula spans. Each test builds values
 * through the static Create factories and checks the result, or the exact ErrorCode and Message of
 * the exception thrown. Tests whose expectations depend on a locale first construct a
 * PinnedProcessSettings with a locale name, and the expected texts follow that locale, for example
 * "0,5" under de_DE.
 */
#include <gtest/gtest.h>

#include "Core/CellValue.h"
#include "Core/FormatSettings.h"
#include "Core/Messages.h"
#include "PinnedSettings.h"

namespace tabulor {
namespace {

// Font source whose fonts differ only in Size, set to 100 plus the requested index, so a resolved
// run shows which index it asked for: index 6 gives Size 106.
class TwoFonts : public IFontSource {
public:
    TVrzFont GetFont(std::int32_t index) const override {
        TVrzFont f = TVrzFont::Default();
        f.Size = 100 + index;
        return f;
    }
};

// A getter called on the wrong kind throws EVevaRuzCoreException; the Boolean-to-Number case
// carries ErrorCode 0 and a message that names both kinds.
TEST(CellValue, KindsAndGetters) {
    const TCellValue empty;
    EXPECT_TRUE(empty.IsEmpty());
    const TCellValue t = TCellValue::CreateBoolean(true);
    EXPECT_TRUE(t.AsBoolean());
    // FAIL() after the call makes the test fail when no exception is thrown at all.
    try {
        t.AsNumber();
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_EQ(e.Message(), u"The TCellValue contains a Boolean and it can't be automatically converted to Number");
    }
    EXPECT_EQ(TCellValue::CreateError(7).AsError(), 7);
    EXPECT_EQ(TCellValue::CreateNumber(2.5).AsNumber(), 2.5);
    EXPECT_EQ(TCellValue::CreateString(u"x").AsString().Value, u"x");
    // The formula carries its text, a cached Number result and a span; Create(2, 3, false) yields
    // a span whose RowCount is 2, as checked below.
    const TFormula f = TFormula::Create(u"A1+1", TSingleFormulaValue::CreateNumber(3), TFormulaSpan::Create(2, 3, false));
    const TFormula back = TCellValue::CreateFormula(f).AsFormula();
    EXPECT_TRUE(back.Equals(f));
    EXPECT_EQ(back.Result.AsNumber(), 3);
    EXPECT_EQ(back.Span.RowCount(), 2);
    EXPECT_THROW(TCellValue::CreateNumber(1).AsFormula(), EVevaRuzCoreException);
}

TEST(CellValue, Equality) {
    EXPECT_TRUE(TCellValue::CreateEmpty().Equals(TCellValue{}));
    EXPECT_TRUE(TCellValue::CreateBoolean(true).Equals(TCellValue::CreateBoolean(true)));
    // Number and DateTime are separate kinds, so the same serial 1 in each does not compare equal.
    EXPECT_FALSE(TCellValue::CreateNumber(1).Equals(TCellValue::CreateDateTime(1)));
    EXPECT_TRUE(TCellValue::CreateError(7).Equals(TCellValue::CreateError(7)));
    // String equality is case-sensitive, so "a" and "A" differ.
    EXPECT_TRUE(TCellValue::CreateString(u"a").NotEquals(TCellValue::CreateString(u"A")));
    // Formulas compare span and text, not the cached result.
    const auto f1 = TCellValue::CreateFormula(TFormula::CreateFromText(u"=1", TSingleFormulaValue::CreateNumber(1)));
    const auto f2 = TCellValue::CreateFormula(TFormula::CreateFromText(u"=1", TSingleFormulaValue::CreateNumber(2)));
    EXPECT_TRUE(f1.Equals(f2));
}

TEST(CellValue, TextWithRegionalSettings) {
    const PinnedProcessSettings us("en_US");
    struct Case { TCellValue value; std::u16string text; };
    // Numbers keep up to 15 significant digits and switch to E notation with no '+' for large
    // exponents or values below 0.0001. For example, 123456789012345 has 15 digits and stays
    // fixed, while 1234567890123456 has 16 and rounds to 1.23456789012346E15. Whole-day DateTime
    // serials show only the date, and serial 0.5 still shows the date 12/30/1899. Formula cells
    // show their cached result (error 42 as #N/A), and a formula with text only shows nothing.
    const Case cases[] = {
        {TCellValue::CreateNumber(0.1), u"0.1"},
        {TCellValue::CreateNumber(1e20), u"1E20"},
        {TCellValue::CreateNumber(0.00001), u"1E-5"},
        {TCellValue::CreateNumber(0.0001), u"0.0001"},
        {TCellValue::CreateNumber(-1234.5), u"-1234.5"},
        {TCellValue::CreateNumber(123456789012345.0), u"123456789012345"},
        {TCellValue::CreateNumber(1234567890123456.0), u"1.23456789012346E15"},
        {TCellValue::CreateBoolean(true), u"TRUE"},
        {TCellValue::CreateBoolean(false), u"FALSE"},
        {TCellValue::CreateError(7), u"#DIV/0!"},
        {TCellValue::CreateEmpty(), u""},
        {TCellValue::CreateDateTime(45351), u"2/29/2024"},
        {TCellValue::CreateDateTime(45351.75), u"2/29/2024 6:00:00 PM"},
        {TCellValue::CreateDateTime(0.5), u"12/30/1899 12:00:00 PM"},
        {TCellValue::CreateFormula(TFormula::CreateFromText(u"", TSingleFormulaValue::CreateString(u"r"))), u"r"},
        {TCellValue::CreateFormula(TFormula::CreateFromText(u"", TSingleFormulaValue::CreateError(42))), u"#N/A"},
        {TCellValue::CreateFormula(TFormula::CreateFromTextOnly(u"=A1")), u""},
    };
    // Only the plain text of the rich string is compared; runs are ignored here.
    for (const auto& c : cases) EXPECT_EQ(c.value.ToRichString().Value, c.text);

    // From here the expectations follow de_DE: comma decimals and day.month.year dates with
    // 24-hour time.
    const PinnedProcessSettings german("de_DE");
    EXPECT_EQ(CellValueToText(TCellValue::CreateNumber(0.5)), u"0,5");
    EXPECT_EQ(CellValueToText(TCellValue::CreateDateTime(45351.75)), u"29.02.2024 18:00:00");
}

TEST(CellValue, ToDateTime) {
    const PinnedProcessSettings us("en_US");
    // The Boolean argument changes how Number values map: with false, 59 gives 60 and 1e9 gives 0;
    // with true, 0 gives 1462. A DateTime value such as 3.25 passes through unchanged.
    EXPECT_EQ(TCellValue::CreateNumber(59).ToDateTime(false), 60);
    EXPECT_EQ(TCellValue::CreateNumber(0).ToDateTime(true), 1462);
    EXPECT_EQ(TCellValue::CreateNumber(1e9).ToDateTime(false), 0);
    EXPECT_EQ(TCellValue::CreateDateTime(3.25).ToDateTime(true), 3.25);
    EXPECT_EQ(TCellValue::CreateString(u"2/29/2024").ToDateTime(false), 45351);
    EXPECT_EQ(TCellValue::CreateString(u"2/29/2024 6:00 PM").ToDateTime(false), 45351.75);
    // Text that names no real day, such as February 30, gives 0 instead of throwing.
    EXPECT_EQ(TCellValue::CreateString(u"2/30/2024").ToDateTime(false), 0);
    // Read by the date-time text parser: ISO dates, times alone, 12-hour times with seconds.
    EXPECT_EQ(TCellValue::CreateString(u"2021-03-04").ToDateTime(false), 44259);
    EXPECT_EQ(TCellValue::CreateString(u" 2021-03-04T12:00:00 ").ToDateTime(false), 44259.5);
    EXPECT_EQ(TCellValue::CreateString(u"6:00 PM").ToDateTime(false), 0.75);
    EXPECT_EQ(TCellValue::CreateString(u"3/4/2021 6:00:00 PM").ToDateTime(false), 44259.75);
    EXPECT_EQ(TCellValue::CreateString(u"hello").ToDateTime(false), 0);
    // Kinds with no date reading, such as Boolean, also give 0.
    EXPECT_EQ(TCellValue::CreateBoolean(true).ToDateTime(false), 0);
    // A formula converts through its cached result, so Number 61 gives 61.
    const auto f = TCellValue::CreateFormula(TFormula::CreateFromText(u"", TSingleFormulaValue::CreateNumber(61)));
    EXPECT_EQ(f.ToDateTime(false), 61);
}

TEST(CellValue, FormulaValueRoundTrip) {
    EXPECT_TRUE(TCellValue::FromFormulaValue(TSingleFormulaValue::CreateString(u"s")).Equals(TCellValue::CreateString(u"s")));
    // A MissingArg value converts to an empty cell and prints as empty text, while a CellRange
    // value prints as ERROR.
    TSingleFormulaValue missing;
    missing.Kind = TFormulaValueKind::MissingArg;
    EXPECT_TRUE(TCellValue::FromFormulaValue(missing).IsEmpty());
    EXPECT_EQ(missing.ToString(), u"");
    TSingleFormulaValue range;
    range.Kind = TFormulaValueKind::CellRange;
    EXPECT_EQ(range.ToString(), u"ERROR");
    EXPECT_TRUE(TCellValue::CreateBoolean(true).ToFormulaValue().Equals(TSingleFormulaValue::CreateBoolean(true)));
    // A formula cell hands back its cached result, here error 23.
    const auto f = TCellValue::CreateFormula(TFormula::CreateFromText(u"", TSingleFormulaValue::CreateError(23)));
    EXPECT_EQ(f.ToFormulaValue().AsError(), 23);
    try {
        TSingleFormulaValue::CreateNumber(1).AsString();
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.Message(), u"Formula value is of type Number and should be of type StringValue");
    }
}

TEST(RichString, ConcatAndRuns) {
    const TVrzFont font = TVrzFont::Default();
    const TRichString ab = TRichString::CreateWithRuns(u"ab", {TRTFRun::Create(0, font)});
    const TRichString cd = TRichString::CreateWithRuns(u"cd", {TRTFRun::Create(1, font)});
    // Concat shifts the second string's runs by the first string's length: cd's run at 1 moves to
    // 1 + 2 = 3.
    const TRichString abcd = TRichString::Concat(ab, cd);
    EXPECT_EQ(abcd.Value, u"abcd");
    ASSERT_EQ(abcd.RTFRunCount(), 2);
    EXPECT_EQ(abcd.GetRTFRun(1).FirstChar, 3);
    // Concatenating with an empty string on either side gives back the other string, runs
    // included.
    EXPECT_TRUE(TRichString::Concat(TRichString::Create(u""), cd) == cd);
    EXPECT_TRUE(TRichString::Concat(ab, TRichString{}) == ab);
    // ab holds one run, so index 1 is out of range and throws ERangeError.
    EXPECT_THROW(ab.GetRTFRun(1), ERangeError);
    // == also compares runs, so ab with a run differs from the same text without runs.
    EXPECT_FALSE(ab == TRichString::Create(u"ab"));

    const TwoFonts fonts;
    const TBytes runs = BytesOf({0, 0, 5, 0, 2, 0, 6, 0, 9});  // two runs and a stray byte
    const TRichString r = TRichString::CreateFromBiff8Runs(u"hello", runs, fonts);
    ASSERT_EQ(r.RTFRunCount(), 2);
    EXPECT_EQ(r.GetRTFRun(1).FirstChar, 2);
    // The font comes through TwoFonts, so Size 106 shows that the second run asked for font index
    // 6.
    EXPECT_EQ(r.GetRTFRun(1).Font.Size, 106);
}

TEST(ErrorCodes, TextsAndParsing) {
    // Every listed code must be recognised, print as its text and parse back to the same code.
    const std::pair<int, std::u16string> codes[] = {{0, u"#NULL!"}, {7, u"#DIV/0!"}, {15, u"#VALUE!"}, {23, u"#REF!"},
                                                    {29, u"#NAME?"}, {36, u"#NUM!"},  {42, u"#N/A"}};
    for (const auto& [code, text] : codes) {
        EXPECT_TRUE(IsFormulaErrorCode(code));
        EXPECT_EQ(GetErrorCodeText(code), text);
        EXPECT_EQ(ParseErrorCodeText(text, true), code);
    }
    // Code 1 is no error code and prints as empty text, but 43 lies beyond the table and throws
    // ERangeError.
    EXPECT_FALSE(IsFormulaErrorCode(1));
    EXPECT_EQ(GetErrorCodeText(1), u"");
    EXPECT_THROW(GetErrorCodeText(43), ERangeError);
    // With the second argument false, lowercase "#n/a" still parses to 42.
    EXPECT_EQ(ParseErrorCodeText(u"#n/a", false), 42);
    // With true, unknown text throws ErrorCode 92 and quotes the text in the message.
    try {
        ParseErrorCodeText(u"#BAD", true);
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 92);
        EXPECT_EQ(e.Message(), u"Invalid error code: \"#BAD\".");
    }
}

TEST(ValueHelpers, XmlBooleansSyntaxAndSpans) {
    // Only these lowercase spellings are accepted; "TRUE" throws ErrorCode 1.
    for (const char16_t* t : {u"1", u"on", u"true"}) EXPECT_EQ(ParseXmlBoolean(t), 1);
    for (const char16_t* t : {u"0", u"off", u"false"}) EXPECT_EQ(ParseXmlBoolean(t), 0);
    try {
        ParseXmlBoolean(u"TRUE");
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 1);
        EXPECT_EQ(e.Message(), u"Invalid cell value: \"TRUE\"");
    }
    EXPECT_EQ(GetFormulaSyntaxText(TFormulaSyntax::True), u"TRUE");
    EXPECT_EQ(GetFormulaSyntaxText(TFormulaSyntax::False), u"FALSE");
    EXPECT_EQ(GetFormulaSyntaxChar(TFormulaSyntax::Absolute), u'$');
    // Syntax index 38 is the last valid one and 39 throws ERangeError.
    EXPECT_EQ(GetFormulaSyntaxText(38), u" ");
    EXPECT_THROW(GetFormulaSyntaxText(39), ERangeError);

    // A default span covers one cell (counts 1, top-left) and equals CreateOneCell; a default
    // TOneCellRef is invalid.
    const TFormulaSpan zero{};
    EXPECT_EQ(zero.RowCount(), 1);
    EXPECT_EQ(zero.ColCount(), 1);
    EXPECT_TRUE(zero.IsTopLeft());
    EXPECT_TRUE(zero.IsOneCell());
    EXPECT_TRUE(TFormulaSpan::CreateOneCell() == zero);
    EXPECT_TRUE(TOneCellRef{}.IsInvalid());
    EXPECT_TRUE(TOneCellRef::Create(2, 3).Matches(2, 3));
}

}  // namespace
}  // namespace tabulor
