// Sections, conditions, colours, literals, text sections and the General format. Expected
// texts are the spreadsheet's own examples and hand calculations.

#include <gtest/gtest.h>

#include "numfmt_test_util.h"

namespace tabulor {
namespace {

using numfmt_test::FormatNumber;
using numfmt_test::RunTable;
using numfmt_test::TCase;
using numfmt_test::U16;
using numfmt_test::U8;
using numfmt_test::UsSettings;


using numfmt_test::TTestWorkbook;

TEST(NumFmtSections, Splitting) {
  TFormatSections s(u"0;-0;;@");
  EXPECT_EQ(s.Count(), 4);
  // An empty section between two semicolons is kept, with empty text.
  EXPECT_EQ(U8(s.Section(2).Text), "");
  // A semicolon inside quotes or after a backslash does not split, so this format has two
  // sections.
  TFormatSections quoted(u"\"a;b\"0;\\;0");
  EXPECT_EQ(quoted.Count(), 2);
  EXPECT_EQ(U8(quoted.Section(0).Text), "\"a;b\"0");
  // Only four sections are kept: the fifth is dropped and the fourth keeps its own text.
  TFormatSections five(u"0;1;2;3;4");
  EXPECT_EQ(five.Count(), 4);
  EXPECT_EQ(U8(five.Section(3).Text), "3");
  // A "[" without "]" ends the walk instead of looping.
  TFormatSections open(u"0;[Red");
  EXPECT_EQ(open.Count(), 2);
  // An empty format has no section, while a lone semicolon gives two empty ones.
  EXPECT_EQ(TFormatSections(u"").Count(), 0);
  EXPECT_EQ(TFormatSections(u";").Count(), 2);
}

TEST(NumFmtSections, OwnTextSection) {
  // Only a text section with more than a bare @ counts. A single x@ does, as does a fourth section
  // with a literal, while a lone @ or a fourth section of just @ does not.
  EXPECT_FALSE(TFormatSections(u"@").HasOwnTextSection());
  EXPECT_TRUE(TFormatSections(u"x@").HasOwnTextSection());
  EXPECT_FALSE(TFormatSections(u"0.00").HasOwnTextSection());
  EXPECT_TRUE(TFormatSections(u"0;0;0;\"t\"@").HasOwnTextSection());
  EXPECT_FALSE(TFormatSections(u"0;0;0;@").HasOwnTextSection());
}

TEST(NumFmtSections, ChoosingSections) {
  // Without conditions, zero takes the third section and negatives take the second, which shows
  // the value without its sign, so -5 with (0.00) gives (5.00). An empty chosen section renders
  // nothing. With a condition in the first section, 50 fails [>100] and takes the second section.
  RunTable({
      {0, "0;-0;;@", ""},
      {-5, "0;-0;;@", "-5"},
      {-5, "0.00;(0.00)", "(5.00)"},
      {-5, "0.00;", ""},
      {50, "[>100]0;0", "50"},
      {-5, "[>100]0;0", "-5"},
      {-5, "[<0]0;0", "5"},
      {150, "[>100]\"big\";\"small\"", "big"},
      {5, "[=5]\"five\";0", "five"},
      {-5, "[>=0]0;0", "5"},
      {0.5, "[<=50%]\"half\";0", "half"},
      {3, "0;0;\"zero\";@", "3"},
      {0, "0;0;\"zero\";@", "zero"},
      {-1, "0;;0", ""},
  });
}

TEST(NumFmtSections, ColoursAndBrackets) {
  // [Red] gives opaque red as an ARGB value and leaves the text unchanged.
  TCompiledFormat red(u"[Red]0", UsSettings());
  TNumFmtOutput out;
  red.RenderNumber(5, false, nullptr, out);
  EXPECT_EQ(U8(out.Text), "5");
  EXPECT_TRUE(out.ColourSet);
  EXPECT_EQ(out.ColourArgb, 0xFFFF0000u);

  // A palette colour needs a workbook. With none, the text renders but ColourSet is false, even
  // though the same output object held red from the previous render.
  TCompiledFormat palette(u"[COLOR3]0", UsSettings());
  palette.RenderNumber(5, false, nullptr, out);
  EXPECT_EQ(U8(out.Text), "5");
  EXPECT_FALSE(out.ColourSet);
  TTestWorkbook wb;
  // With the test workbook, palette entry 3 answers 0xFF112203.
  palette.RenderNumber(5, false, &wb, out);
  EXPECT_TRUE(out.ColourSet);
  EXPECT_EQ(out.ColourArgb, 0xFF112203u);

  // These four formats set no colour even though the workbook is passed and answers any index.
  for (const char* f : {"[COLOR0]0", "[COLOR57]0", "[COLOR0003]0", "[>0][Red]0"}) {
    TCompiledFormat c(U16(f), UsSettings());
    c.RenderNumber(5, false, &wb, out);
    EXPECT_FALSE(out.ColourSet) << f;
    EXPECT_EQ(U8(out.Text), "5") << f;
  }
  // A [$...] block shows the text between $ and the dash. An unclosed [ after a digit stays as
  // literal text, while one at the very end is dropped.
  RunTable({
      {5, "[$EUR-407]0.00", "EUR5.00"},
      {5, "[$\xE2\x82\xAC-2]\\ #,##0.00", "\xE2\x82\xAC 5.00"},
      {5, "0[xyz", "5[xyz"},
      {5, "\"ab\"[", "ab"},
      {5, "[Blue]\"n=\"0", "n=5"},
  });
}

TEST(NumFmtSections, Literals) {
  // An underscore leaves a blank for the next character, and a star shows its character once since
  // there is no width to fill. An unterminated quote runs to the end, and a trailing backslash is
  // dropped.
  RunTable({
      {5, "\\x0", "x5"},
      {5, "0_)", "5 "},
      {5, "*-0", "-5"},
      {5, "\"abc\"0", "abc5"},
      {5, "$ 0 !", "$ 5 !"},
      {5, "0\"unterminated", "5unterminated"},
      {5, "0\\", "5"},
      {-5, "0 \xC2\xB4~{}=<>", "-5 \xC2\xB4~{}=<>"},
  });
}

TEST(NumFmtSections, GeneralAndFallback) {
  // An empty format writes 1/3 with ten decimals and keeps eleven integer digits but not twelve,
  // which switch to scientific form with six significant digits. The word General gives one third
  // fifteen digits. An unparseable format such as abc falls back to a plain number.
  RunTable({
      {1234.5678, "", "1234.5678"},
      {0.5, "", "0.5"},
      {-1, "", "-1"},
      {1234.5, "", "1234.5"},
      {1.0 / 3, "", "0.3333333333"},
      {12345678901, "", "12345678901"},
      {123456789012, "", "1.23457E+11"},
      {0.00001234, "", "1.234E-5"},
      {1e-300, "", "1E-300"},
      {0, "", "0"},
      {12, "abc", "12"},
      {-0.5, "General", "-0.5"},
      {1.0 / 3, "General", "0.333333333333333"},
      {5, "General\" units\"", "5 units"},
      {-5, "abc", "-5"},
      {5, "0 @", "5 @"},
      {5, "\"n\" @", "n 5"},
      {-5, "@", "-5"},
  });
}

TEST(NumFmtSections, Strings) {
  // The text, and whether the format shows every string as it is: a caller that keeps one copy
  // of a string for all such formats relies on the two agreeing.
  struct TStringCase {
    const char* value;
    const char* format;
    const char* text;
    bool asItIs;
  };
  const TStringCase cases[] = {
      {"x", "0;-0;;@", "x", true},
      {"abc", "0.00", "abc", true},
      {"abc", "\"<\"@\">\"", "<abc>", false},
      {"abc", "0;0;0;[Red]@\" kg\"", "abc kg", false},
      {"abc", "@ @", "abc abc", false},
      {"abc", "x@", "abc", true},  // "x" is no literal: the string shows as it is
      {"abc", "", "abc", true},
      {"abc", "General", "abc", true},
      {"abc", "@", "abc", true},
      {"abc", "[Red]@", "abc", true},
      {"abc", "0.00;-0.00;0;\"[ \"@\" ]\"", "[ abc ]", false},
      {"abc", "@\" post\"", "abc post", false},
  };
  for (const TStringCase& c : cases) {
    TCompiledFormat f(U16(c.format), UsSettings());
    TNumFmtOutput out;
    f.RenderString(U16(c.value), nullptr, out);
    EXPECT_EQ(U8(out.Text), c.text) << c.format;
    // The flag must agree with the output: a true flag means the rendered text equals the string
    // itself.
    EXPECT_EQ(f.ShowsStringsAsTheyAre(), c.asItIs) << c.format;
  }
}

TEST(NumFmtSections, RedOnlyForPlainTextSectionWhenNothingFollows) {
  TCompiledFormat a(u"0;0;0;[Red]", UsSettings());
  TNumFmtOutput out;
  // A text section holding only [Red] colours the string.
  a.RenderString(u"s", nullptr, out);
  EXPECT_TRUE(out.ColourSet);
  TCompiledFormat b(u"0;0;0;[Red]x", UsSettings());
  // The output object, red from the previous render, comes back without a colour once a literal
  // follows [Red].
  b.RenderString(u"s", nullptr, out);
  EXPECT_FALSE(out.ColourSet);
}

}  // namespace
}  // namespace tabulor
