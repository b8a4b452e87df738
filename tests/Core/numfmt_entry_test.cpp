// The engine's entry points: value kinds, hidden zeros, the date system, rich strings, colours
// and the cache of compiled formats.

#include <gtest/gtest.h>

#include "Core/NumFmtCache.h"
#include "Core/NumberFormat.h"
#include "numfmt_test_util.h"

namespace tabulor {
namespace {

using numfmt_test::U8;

using TWorkbook = numfmt_test::TTestWorkbook;

// Pins the settings in force to US English for every test of this file.
class NumFmtEntry : public ::testing::Test {
 protected:
  // Copies the invariant settings once into a function-local static, so the pointer given to
  // SetThreadOverride stays valid for every test of the fixture.
  void SetUp() override {
    static const TVevaRuzFormatSettings pinned(TVevaRuzFormatSettings::GetInvariant().Settings());
    TVevaRuzFormatSettings::SetThreadOverride(&pinned);
  }
  // Clearing the override leaves later tests on the process settings.
  void TearDown() override { TVevaRuzFormatSettings::SetThreadOverride(nullptr); }

  // Formats through the string entry point and converts the UTF-16 result to UTF-8 for comparison;
  // the tests below show that a null workbook acts as no hidden zeros and the 1900 system.
  static std::string Text(const TCellValue& v, std::u16string_view f, const INumFmtWorkbook* wb = nullptr) {
    return U8(TVrzNumberFormat::FormatValueToString(v, f, wb));
  }
};

TEST_F(NumFmtEntry, KindsWithTheEmptyFormat) {
  // With the empty format, numbers keep their digits, booleans and errors show their names and
  // strings show as they are.
  EXPECT_EQ(Text(TCellValue::CreateNumber(1234.5678), u""), "1234.5678");
  EXPECT_EQ(Text(TCellValue::CreateNumber(-1), u""), "-1");
  EXPECT_EQ(Text(TCellValue::CreateBoolean(true), u""), "TRUE");
  EXPECT_EQ(Text(TCellValue::CreateError(42), u""), "#N/A");
  EXPECT_EQ(Text(TCellValue::CreateString(u"abc"), u""), "abc");
  // An empty cell gives empty text even under a numeric format.
  EXPECT_EQ(Text(TCellValue::CreateEmpty(), u"0.00"), "");
}

TEST_F(NumFmtEntry, BooleansAndErrorsIgnoreTheFormat) {
  EXPECT_EQ(Text(TCellValue::CreateBoolean(false), u"0.00"), "FALSE");
  // The format's second section applies to negatives, but the error text shows no matter which
  // sections the format has.
  EXPECT_EQ(Text(TCellValue::CreateError(7), u"0.00;\"neg\""), "#DIV/0!");
  // A code no file should hold shows nothing instead of failing the whole sheet.
  EXPECT_EQ(Text(TCellValue::CreateError(99), u"0"), "");
}

TEST_F(NumFmtEntry, FormulasShowTheirCachedResult) {
  // The formula text is empty; only the cached result, number or string, decides the output.
  TFormula f = TFormula::CreateFromText(u"", TSingleFormulaValue::CreateNumber(2.5));
  EXPECT_EQ(Text(TCellValue::CreateFormula(f), u"0.00"), "2.50");
  TFormula s = TFormula::CreateFromText(u"", TSingleFormulaValue::CreateString(u"x"));
  // The string result goes through the @ text section, which the quoted literals wrap as <x>.
  EXPECT_EQ(Text(TCellValue::CreateFormula(s), u"\"<\"@\">\""), "<x>");
}

TEST_F(NumFmtEntry, HiddenZerosAndDateSystem) {
  TWorkbook wb;
  wb.HideZeros = true;
  // HideZeros blanks only a zero, and only when the workbook is given.
  EXPECT_EQ(Text(TCellValue::CreateNumber(0), u"0.00", &wb), "");
  EXPECT_EQ(Text(TCellValue::CreateNumber(0), u"0.00"), "0.00");
  EXPECT_EQ(Text(TCellValue::CreateNumber(1), u"0.00", &wb), "1.00");
  wb.HideZeros = false;
  wb.Use1904 = true;
  // Use1904 moves serial 0 from 1899-12-31 to 1904-01-01.
  EXPECT_EQ(Text(TCellValue::CreateNumber(0), u"yyyy-mm-dd", &wb), "1904-01-01");
  EXPECT_EQ(Text(TCellValue::CreateNumber(0), u"yyyy-mm-dd"), "1899-12-31");
}

TEST_F(NumFmtEntry, DateTimeValues) {
  // 1 March 2021 12:00 is day 44256.5 after 30 December 1899.
  TCellValue v = TCellValue::CreateDateTime(44256.5);
  EXPECT_EQ(Text(v, u"yyyy-mm-dd hh:mm"), "2021-03-01 12:00");
  TWorkbook wb;
  wb.Use1904 = true;
  EXPECT_EQ(Text(v, u"yyyy-mm-dd hh:mm", &wb), "2021-03-01 12:00");
  // The date-time keeps its date across systems: 44256.5 in the 1900 system is 1462 days less,
  // 42794.5, as a 1904 number.
  EXPECT_EQ(Text(v, u"0.0", &wb), "42794.5");
  // Before 1904 the 1904 system shows a minus and the date of the magnitude; the 1900 system
  // has no negative serials.
  TCellValue early = TCellValue::CreateDateTime(1461);  // 31 December 1903, serial -1
  // 1461 becomes serial -1 in the 1904 system, shown as the magnitude's date with a minus.
  EXPECT_EQ(Text(early, u"yyyy-mm-dd", &wb), "-1904-01-02");
  // A negative serial in the 1900 system fills the text with 19 hashes.
  EXPECT_EQ(Text(TCellValue::CreateDateTime(-5), u"yyyy-mm-dd"), std::string(19, '#'));
}

TEST_F(NumFmtEntry, RichStringsKeepRunsUnlessTheFormatHasATextSection) {
  TVrzFont font;
  TRichString rich = TRichString::CreateWithRuns(u"abc", {TRTFRun::Create(1, font)});
  TCellValue v = TCellValue::CreateRichString(rich);
  TUIColor colour = TUIColor::Empty();
  TRichString out;
  TVrzNumberFormat::FormatValue(v, u"0.00", colour, out, nullptr);
  EXPECT_EQ(out.RTFRunCount(), 1);
  TVrzNumberFormat::FormatValue(v, u"@", colour, out, nullptr);
  EXPECT_EQ(out.RTFRunCount(), 1);
  // A number format or a bare @ keeps the run; a text section with literal text drops it and
  // yields xabc.
  TVrzNumberFormat::FormatValue(v, u"\"x\"@", colour, out, nullptr);
  EXPECT_EQ(out.RTFRunCount(), 0);
  EXPECT_EQ(U8(out.Value), "xabc");
  // None of these formats names a colour, so the empty colour passed in stays empty.
  EXPECT_TRUE(colour.IsEmpty());
}

TEST_F(NumFmtEntry, ColoursAndFlags) {
  TUIColor colour = TUIColor::Empty();
  TRichString out;
  bool showsTime = true, showsDate = true;
  // -3 takes the second section, which shows the magnitude without a minus and sets the colour to
  // blue; a plain number format turns both flags, set true above, to false.
  TVrzNumberFormat::FormatValueEx(TCellValue::CreateNumber(-3), u"0;[Blue]0", colour, out, showsTime, showsDate,
                                  nullptr);
  EXPECT_EQ(U8(out.Value), "3");
  EXPECT_EQ(static_cast<uint32_t>(colour.ARGB), 0xFF0000FFu);
  EXPECT_FALSE(showsTime);
  EXPECT_FALSE(showsDate);
  TWorkbook wb;
  // [Color10] is an indexed colour, given here with the test workbook; h:mm sets the time flag
  // only.
  TVrzNumberFormat::FormatValueEx(TCellValue::CreateNumber(0.5), u"[Color10]h:mm", colour, out, showsTime,
                                  showsDate, &wb);
  EXPECT_EQ(U8(out.Value), "12:00");
  EXPECT_EQ(static_cast<uint32_t>(colour.ARGB), 0xFF11220Au);
  EXPECT_TRUE(showsTime);
  EXPECT_FALSE(showsDate);
}

TEST_F(NumFmtEntry, CacheCompilesEachFormatOnce) {
  TNumberFormatCache cache;
  const TFormatSettings& s = TVevaRuzFormatSettings::GetCurrent().Settings();
  // Get looks up by format text and settings; the same text with the same settings returns the
  // same compiled object.
  auto a = cache.Get(u"0.00", s);
  auto b = cache.Get(u"0.00", s);
  EXPECT_EQ(a.get(), b.get());
  cache.Get(u"#,##0", s);
  EXPECT_EQ(cache.Size(), 2u);
  // Other settings: what was compiled with the old ones is dropped.
  TFormatSettings german = s;
  german.DecimalSeparator = u',';
  // Different settings empty the cache before compiling, so the size drops from 2 to 1.
  auto c = cache.Get(u"0.00", german);
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(cache.Size(), 1u);
  TNumFmtOutput out;
  // The compiled format keeps the settings it was built with, so 1.5 renders with the German
  // comma.
  c->RenderNumber(1.5, false, nullptr, out);
  EXPECT_EQ(U8(out.Text), "1,50");
  // Builds more than kMaxEntries texts that vary with the index (zeros, a quoted letter, spaces
  // and hashes), so the cache must evict entries; its size may never pass kMaxEntries.
  for (size_t i = 0; i < TNumberFormatCache::kMaxEntries + 10; ++i)
    cache.Get(u"0" + std::u16string(i % 50, u'0') + u"\"" + std::u16string(1, char16_t(u'a' + i % 26)) + u"\"" +
                  std::u16string(i / 1300 + 1, u' ') + std::u16string(i / 26 % 50, u'#'),
              german);
  EXPECT_LE(cache.Size(), TNumberFormatCache::kMaxEntries);
}

}  // namespace
}  // namespace tabulor
