#pragma once
// Date and time parts of numeric sections: runs of date/time letters ("yyyy-mm-dd hh:mm"),
// elapsed-time brackets ("[h]", "[mm]", "[ss]") and the date-time pattern language that a run
// is translated into (also used for the regional date and time formats).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/DateTimeText.h"
#include "Core/FormatSettings.h"

namespace tabulor {

enum class TDateElementKind : uint8_t {
  Text, Day, DayShort, DayLong, Month, MonthShort, MonthLong, MonthInitial, Year2, Year4, YearOfEra,
  Hour, Minute, Second, Millis, SecondFraction, AmPm, TimeIfNotMidnight, EndTime
};

struct TDateElement {
  TDateElementKind Kind = TDateElementKind::Text;
  uint8_t Width = 0;      // minimum digits, or the count of fraction digits
  bool Twelve = false;    // hours on the 12-hour clock
  uint32_t Jump = 0;      // TimeIfNotMidnight: index of its EndTime
  std::u16string Text;    // Text; AmPm: the before-noon text
  std::u16string Text2;   // AmPm: the after-noon text
};

struct TDatePattern {
  std::vector<TDateElement> Elements;
  std::shared_ptr<const TFormatSettings> Settings;  // names of months and days
  // 1 or 2: the widest fraction of the second shown ("ss.0", "ss.00"); 0 when none is shown
  // or one shows milliseconds or more.
  int FractionDigits = 0;
};

// The calendar fields of date-time dt as pattern p shows them: a fraction of a second shown
// with one or two digits is rounded at that digit (carrying into the seconds), everything else
// comes from the time taken to the nearest millisecond. False when dt has no date.
bool DecodeForPattern(const TDatePattern& p, double dt, TDateTimeParts& parts);

// Compiles a pattern of the date-time pattern language with the given settings.
TDatePattern CompileDatePattern(std::u16string_view pattern,
                                std::shared_ptr<const TFormatSettings> settings);

void RenderDatePattern(const TDatePattern& p, const TDateTimeParts& f, std::u16string& out);

// Compiles and renders in one step, for a text made once (the regional formats of a value's
// text, the string class's dates): d dd ddd dddd M MM MMM MMMM yy yyyy h hh n nn s ss z zzz
// c t tt am/pm a/p ampm, "m" after an hour being minutes; "/" and ":" the settings' separators;
// quoted text literal.
std::u16string FormatDateTimePattern(std::u16string_view pattern, const TDateTimeParts& parts,
                                     const TFormatSettings& settings);

struct TDateRunFlags {
  bool ShowsDate = false;
  bool ShowsTime = false;
};

// Walks a run of date and time letters of section text t (u: its ASCII upper-cased copy) from
// pos and builds its pattern. False when the run holds no date or time part: nothing is
// consumed then. Locale tags inside the run update s.
bool BuildDateRun(std::u16string_view t, std::u16string_view u, size_t pos, bool afterHour,
                  TFormatSettings& s, TDateRunFlags& flags, std::u16string& pattern, size_t& end);

struct TElapsedBracket {
  char Unit = 'H';  // 'H', 'M' or 'S'
  int Digits = 1;
  size_t End = 0;
};

// "[h]", "[mm]", "[sss]"... at u[pos] == '['.
bool ReadElapsedBracket(std::u16string_view u, size_t pos, TElapsedBracket& b);

// Appends the elapsed count of serial x. False when it cannot be shown.
bool RenderElapsed(const TElapsedBracket& b, double x, bool dates1904, std::u16string& out);

}  // namespace tabulor
