#pragma once
// A number format compiled once from its text: its sections, and for each section the steps
// that render a value (literal text, digit parts, date runs, elapsed times, inserted text).
// Rendering a value walks the steps; no format text is parsed per value.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/NumFmtDates.h"
#include "Core/NumFmtDigits.h"
#include "Core/NumFmtSections.h"
#include "Core/FormatSettings.h"
#include "Core/NumFmtWorkbook.h"

namespace tabulor {

// The text shown when a value cannot be shown as a date or time, or no section takes it.
inline constexpr std::u16string_view kNoSectionText = u"###################";

struct TNumFmtOutput {
  std::u16string Text;
  bool ShowsDate = false;
  bool ShowsTime = false;
  bool ColourSet = false;  // a colour tag applied; ColourArgb holds it
  uint32_t ColourArgb = 0;
  void Clear() {
    Text.clear();
    ShowsDate = ShowsTime = ColourSet = false;
  }
};

struct TColourTag {
  bool Present = false;     // a recognised tag (its text is skipped)
  uint32_t Argb = 0;
  int Palette = 0;          // [COLORn]: n, taken from the workbook
  size_t End = 0;
};

// A colour tag at the very start of section text.
TColourTag ReadColourTag(std::u16string_view section);

enum class TStepKind : uint8_t { Literal, Digits, Date, Elapsed, InsertText, GeneralWord, Fallback };

struct TStep {
  TStepKind Kind;
  uint32_t Index;
};

struct TCompiledSection {
  std::vector<TStep> Steps;
  std::vector<std::u16string> Literals;
  std::vector<TDigitPart> Digits;
  std::vector<TDatePattern> Dates;
  std::vector<TElapsedBracket> Elapsed;
  TColourTag Colour;
  bool ShowsDate = false, ShowsTime = false, TextInserted = false;
  bool SystemLongDate = false, SystemLongTime = false;
};

// The text section of strings: literals and "@" steps, or the string as it is.
struct TCompiledTextSection {
  bool Plain = true;  // the string shows as it is
  std::vector<TStep> Steps;
  std::vector<std::u16string> Literals;
  TColourTag Colour;
};

class TCompiledFormat {
 public:
  TCompiledFormat(std::u16string_view format, const TFormatSettings& current);

  const std::u16string& FormatText() const { return Text_; }
  const TFormatSections& Sections() const { return Sections_; }
  bool IsGeneral() const { return Sections_.Count() == 0; }
  // Whether any section shows a date or a time: a number in a format without one never does,
  // which callers can know without rendering it.
  bool MayShowDateOrTime() const { return MayShowDateOrTime_; }
  // Whether a string shows as it is (its colour aside): in General, in "@" alone, or in a format
  // whose text section has no "@". In any other format its text follows the text section.
  bool ShowsStringsAsTheyAre() const { return StringsAsTheyAre_; }
  // What RenderString makes of any string, as the literal texts around the places of the string:
  // `frame` receives n + 1 texts for a text section that shows the string n times, so that the
  // text of s is frame[0] + s + frame[1] + ... + s + frame[n]. A format that shows strings as
  // they are gives two empty texts.
  void StringFrame(std::vector<std::u16string>& frame) const;

  // A number: the serial in the workbook's date system when the format shows a date.
  void RenderNumber(double x, bool dates1904, const INumFmtWorkbook* wb, TNumFmtOutput& out) const;
  // A date-time value (days since 30 December 1899).
  void RenderDateTime(double dt, bool dates1904, const INumFmtWorkbook* wb, TNumFmtOutput& out) const;
  // A string without formatting runs.
  void RenderString(std::u16string_view s, const INumFmtWorkbook* wb, TNumFmtOutput& out) const;

 private:
  // The section of x, or null when the General text or the no-section text is already out.
  const TCompiledSection* Choose(double x, TSelectedSection& sel, TNumFmtOutput& out) const;
  void RenderSection(int index, double x, bool dropMinus, bool dates1904, const INumFmtWorkbook* wb,
                     TNumFmtOutput& out) const;
  void RenderSystemDateTime(const TCompiledSection& sec, double dt, TNumFmtOutput& out) const;

  std::u16string Text_;
  TFormatSections Sections_;
  std::array<TCompiledSection, 4> Compiled_;
  TCompiledTextSection TextSection_;
  std::shared_ptr<const TFormatSettings> Current_;
  TDatePattern SystemLongDate_, SystemLongTime_;
  bool MayShowDateOrTime_ = false;
  bool StringsAsTheyAre_ = true;
};

}  // namespace tabulor
