#pragma once
// Tolerant parser of date-time texts ("2021-03-04T10:20:30", "4 Mar 2021", "10:20"): a fixed
// list of date patterns chosen by the order of day, month and year in the short date format,
// then the same followed by time patterns, then month-day and time-only patterns; the first
// pattern that the whole text satisfies wins.

#include <cstdint>
#include <string_view>

#include "Core/FormatSettings.h"
#include "Core/SerialDates.h"

namespace tabulor {

enum TDateTimeStyle : int32_t {
  kDateTimeTrimLeading = 1,   // blanks (up to U+0020) before the text are ignored
  kDateTimeTrimTrailing = 2,  // blanks after the text are ignored
  kDateTimeAllowInner = 4,
  kDateTimeNoCurrentDate = 8  // a text without date gets 30 December 1899, not today
};

// Raises EConvertError ("String was not recognized as a valid DateTime.") when nothing matches.
TDateTime ParseDateTime(std::u16string_view text, const TFormatSettings& settings, int32_t style);

// False and value -657434.0 (1 January 0001) when nothing matches.
bool TryParseDateTime(std::u16string_view text, const TFormatSettings& settings, int32_t style,
                      TDateTime& value);

// With the invariant settings and kDateTimeNoCurrentDate: the date-time cells of workbooks.
TDateTime ParseDateTimeInvariant(std::u16string_view text);

// The date of the clock (UTC) stands in for a missing date or year; tests pin it so that what
// they expect does not change with the day they run.
void PinDateTimeParserToday(int year, int month, int day);
void UnpinDateTimeParserToday();

}  // namespace tabulor
