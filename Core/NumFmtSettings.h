#pragma once
// The regional settings that one numeric section renders with. A section starts from a copy of
// the settings in force, and a locale tag inside it may swap the names and date/time formats.

#include <array>
#include <string>

namespace tabulor {

struct TNumFmtSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';  // 0: no grouping character
  char16_t DateSeparator = u'/';      // 0: "/" shows nothing
  char16_t TimeSeparator = u':';
  std::u16string AMDesignator = u"AM";
  std::u16string PMDesignator = u"PM";
  std::array<std::u16string, 12> ShortMonthNames;
  std::array<std::u16string, 12> LongMonthNames;
  std::array<std::u16string, 7> ShortDayNames;  // Sunday first
  std::array<std::u16string, 7> LongDayNames;   // Sunday first
  std::u16string ShortDateFormat = u"M/d/yyyy";
  std::u16string LongDateFormat = u"dddd, MMMM dd, yyyy";
  std::u16string ShortTimeFormat = u"h:mm AMPM";
  std::u16string LongTimeFormat = u"h:mm:ss AMPM";

  // US English names and the fixed formats used for texts stored in files.
  static const TNumFmtSettings& Invariant();

  bool operator==(const TNumFmtSettings&) const = default;
};

}  // namespace tabulor
