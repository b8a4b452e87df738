#pragma once
// Locale tags of number formats: "[$EUR-407]" shows "EUR" and takes the German month and day
// names and date/time formats for the rest of the section.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Core/FormatSettings.h"

namespace tabulor {

struct TLocaleTag {
  size_t End = 0;            // position just past the tag
  std::u16string Currency;   // text between "[$" and the first "-" or "]"
  bool HasLocale = false;    // a well-formed hexadecimal locale id followed the "-"
  uint32_t Lcid = 0;         // its low 16 bits
};

// Reads a tag that starts at t[pos] == '['. False when no tag starts there ("[$" and at least
// four characters from the "[" are needed). A tag without "]" runs to the end of the text.
bool ReadLocaleTag(std::u16string_view t, size_t pos, TLocaleTag& tag);

// Takes month and day names, AM/PM designators and date/time formats of the locale, keeping the
// separators. Unknown locales change nothing. Returns whether the settings changed.
bool ApplyLocaleTag(const TLocaleTag& tag, TFormatSettings& s);

}  // namespace tabulor
