/*
 * Lets the tests write formats and expected texts as UTF-8 while the formatter works on UTF-16.
 * U16 and U8 convert between the two, UsSettings hands every test the same invariant settings, and
 * FormatNumber compiles one format and renders one number with no workbook. RunTable checks rows
 * of value, format and expected text through FormatNumber. TTestWorkbook is a workbook whose
 * options are plain fields and whose palette colour is computed from the index.
 */
#pragma once
// Helpers of the number format tests: UTF-8 in and out, pinned US English settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/NumFmtCompiled.h"
#include "Core/FormatSettings.h"

namespace tabulor::numfmt_test {

// The lead byte alone sets the sequence length, and continuation bytes are masked without checks.
// For example, E2 82 AC gives 2, then 2<<6|2 = 130, then 130<<6|0x2C = 0x20AC. A sequence cut off
// by the end of the text uses the bytes present.
inline std::u16string U16(const std::string& s) {
  std::u16string r;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    char32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if (c < 0xE0) { cp = c & 0x1F; len = 2; }
    else if (c < 0xF0) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    // Code points above the BMP become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
    // D83D then DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r += static_cast<char16_t>(0xD800 + (cp >> 10));
      r += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      r += static_cast<char16_t>(cp);
    }
  }
  return r;
}

inline std::string U8(const std::u16string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // A high surrogate with a unit after it is joined with that unit into one code point. Every
    // other unit is encoded on its own, in one to three bytes.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (cp < 0x80) r += static_cast<char>(cp);
    else if (cp < 0x800) { r += char(0xC0 | (cp >> 6)); r += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) { r += char(0xE0 | (cp >> 12)); r += char(0x80 | ((cp >> 6) & 0x3F)); r += char(0x80 | (cp & 0x3F)); }
    else { r += char(0xF0 | (cp >> 18)); r += char(0x80 | ((cp >> 12) & 0x3F)); r += char(0x80 | ((cp >> 6) & 0x3F)); r += char(0x80 | (cp & 0x3F)); }
  }
  return r;
}

inline const TFormatSettings& UsSettings() { return TVevaRuzFormatSettings::GetInvariant().Settings(); }

// No workbook is passed, so palette colours and workbook options play no part, and only the text
// is returned.
inline std::string FormatNumber(double x, const std::string& format, bool dates1904 = false,
                                const TFormatSettings& s = UsSettings()) {
  TCompiledFormat f(U16(format), s);
  TNumFmtOutput out;
  f.RenderNumber(x, dates1904, nullptr, out);
  return U8(out.Text);
}

struct TCase {
  double Value;
  std::string Format;
  std::string Expected;
};

// Each row's value rendered with its format gives its expected text.
inline void RunTable(const std::vector<TCase>& cases, bool dates1904 = false) {
  for (const TCase& c : cases)
    EXPECT_EQ(FormatNumber(c.Value, c.Format, dates1904), c.Expected)
        << "value " << c.Value << " format " << c.Format << (dates1904 ? " (1904)" : "");
}

// A workbook whose questions the test sets; palette colour n is ARGB FF1122nn.
class TTestWorkbook : public INumFmtWorkbook {
 public:
  bool HideZeros = false;
  bool Use1904 = false;
  bool GetHideZeroValues() const override { return HideZeros; }
  bool GetOptionsDates1904() const override { return Use1904; }
  // This palette answers any index, so a palette number refused in a format is refused by the
  // format itself.
  TUIColor GetColorPalette(int index) const override {
    return TUIColor::FromArgbValue(0xFF112200u + static_cast<uint32_t>(index));
  }
};

}  // namespace tabulor::numfmt_test
