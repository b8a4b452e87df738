// Malformed and hostile formats render something and return: no crash, no hang, no growth
// beyond the value's own digits.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Core/DateTimeParser.h"
#include "numfmt_test_util.h"

namespace tabulor {
namespace {

using numfmt_test::U16;

// Each of the 5000 formats comes from a fixed-seed generator, so a failing format repeats on every
// run and is printed through the assertion message. The alphabet holds the characters the format
// language gives meaning to, plus a non-ASCII letter.
TEST(NumFmtRobustness, RandomFormatsTerminate) {
  const std::u16string alphabet = u"0#?.,;%E+-/\\\"*_@[]$hmsdyHMSDYaApP:GgeneralRdC12345 \u00e9";
  // The values cover fractions, huge and tiny magnitudes, date serials at the top of the range and
  // one past it, infinity and NaN.
  const double values[] = {0, -1, 1.5, 1234567.891, -0.0001, 1e300, -1e-300, 44197.75, 2958466, -700000,
                           std::numeric_limits<double>::infinity(), std::nan("")};
  std::mt19937 rng(12345);
  TNumFmtOutput out;
  for (int i = 0; i < 5000; ++i) {
    std::u16string f;
    // Lengths run from 0 to 23, so the empty format is among those tried.
    const int len = static_cast<int>(rng() % 24);
    for (int k = 0; k < len; ++k) f += alphabet[rng() % alphabet.size()];
    TCompiledFormat compiled(f, numfmt_test::UsSettings());
    for (double v : values) {
      // Bit 0 of the counter flips the date system for numbers and bit 1 flips it for dates, so
      // every combination appears. One output object is reused across all renders.
      compiled.RenderNumber(v, (i & 1) != 0, nullptr, out);
      // The bound allows four characters per format character plus 1200 for the value's own
      // digits, so a 23-character format may yield at most 1291 characters.
      EXPECT_LT(out.Text.size(), 4 * f.size() + 1200) << numfmt_test::U8(f);
      compiled.RenderDateTime(v, (i & 2) != 0, nullptr, out);
    }
    compiled.RenderString(u"text", nullptr, out);
  }
}

TEST(NumFmtRobustness, PathologicalFormats) {
  const std::string longDigits(5000, '0');
  const std::string manyBrackets(2000, '[');
  // Forty placeholders on each side of the slash ask the fraction search for very large numerators
  // and denominators.
  const std::string deepFraction = "# " + std::string(40, '?') + "/" + std::string(40, '?');
  for (const std::string& f : {longDigits, manyBrackets, deepFraction, std::string("0.") + longDigits,
                               std::string(300, 'E') + "0", "[$" + std::string(3000, '-') + "]0",
                               std::string("#/") + std::string(30, '9'), std::string("\"") + longDigits}) {
    for (double v : {0.0, 1.0 / 3, -2.5e10, 1e308}) {
      std::string s = numfmt_test::FormatNumber(v, f);
      EXPECT_LT(s.size(), f.size() + 1200);
    }
  }
  // Fractions of huge or tiny values end their continued-fraction search.
  EXPECT_EQ(numfmt_test::FormatNumber(1e300, "?/?"), "1" + std::string(300, '0') + "/1");
  // The tiny value has no fraction with a one-digit denominator, and the text is only two blanks.
  EXPECT_EQ(numfmt_test::FormatNumber(1e-300, "# ?/?"), "  ");
}

TEST(NumFmtRobustness, ParserOnHostileTexts) {
  std::mt19937 rng(777);
  const std::u16string alphabet = u"0123456789-/:.TZ+ ,APMampJanFebGMT\u5e74\u6708\u65e5";
  const TFormatSettings& s = numfmt_test::UsSettings();
  for (int i = 0; i < 3000; ++i) {
    std::u16string t;
    const int len = static_cast<int>(rng() % 30);
    for (int k = 0; k < len; ++k) t += alphabet[rng() % alphabet.size()];
    TDateTime v;
    // The result is ignored: only that each call returns is checked, each time with a random flag
    // value from 0 to 15.
    TryParseDateTime(t, s, static_cast<int32_t>(rng() % 16), v);
  }
  TDateTime v;
  // Texts of 100000 digits or spaces are refused rather than read as a value.
  EXPECT_FALSE(TryParseDateTime(std::u16string(100000, u'1'), s, 8, v));
  EXPECT_FALSE(TryParseDateTime(std::u16string(100000, u' '), s, 8, v));
}

}  // namespace
}  // namespace tabulor
