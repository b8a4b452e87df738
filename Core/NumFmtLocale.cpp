/*
 * Reads "[$currency-hex]" locale tags from section text and applies the named locale's month and
 * day names, AM/PM strings and date/time formats to the section settings. The hexadecimal id is
 * mapped to a locale name and turned into an ICU identifier. That identifier is checked for real
 * ICU data and converted through the regional settings. The result, or its absence, is cached per
 * id behind a mutex.
 */
#include "Core/NumFmtLocale.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>

#include "Core/LcidTable.h"
#include "Core/ProcessSettingsSource.h"
#include "platform/RegionalSettings.h"

namespace tabulor {
namespace {

// Returns -1 for a character that is not a hex digit, which makes the caller drop the locale id.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Whether ICU holds data of the locale itself, not only its root fallback.
bool IcuHasLocale(const std::string& icuId) {
  UErrorCode err = U_ZERO_ERROR;
  icu::DateFormatSymbols sym(icu::Locale(icuId.c_str()), err);
  if (U_FAILURE(err)) return false;
  icu::Locale actual = sym.getLocale(ULOC_ACTUAL_LOCALE, err);
  const std::string name = U_SUCCESS(err) ? actual.getName() : "";
  return !name.empty() && name != "root";
}

std::optional<TFormatSettings> LoadLocale(const char* name) {
  std::string tag(name);
  if (auto p = tag.find('_'); p != std::string::npos) tag.resize(p);  // "es-ES_tradnl": sort order only
  UErrorCode err = U_ZERO_ERROR;
  char id[ULOC_FULLNAME_CAPACITY];
  uloc_forLanguageTag(tag.c_str(), id, sizeof id, nullptr, &err);
  // Tags that ICU cannot convert, or that resolve only to root data, count as unknown locales.
  if (U_FAILURE(err) || !IcuHasLocale(id)) return std::nullopt;
  return FormatSettingsFromRegional(RegionalSettingsForLocale(id));
}

// Locale data is read from ICU once per identifier.
const TFormatSettings* LocaleSettings(uint32_t lcid) {
  static std::mutex mutex;
  // Failures are cached as nullopt, so an unknown id is looked up only once. The returned pointer
  // stays valid because map nodes do not move and entries are only ever added.
  static std::map<uint32_t, std::optional<TFormatSettings>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(lcid);
  if (it == cache.end()) {
    const char* name = LocaleNameForLcid(lcid);
    it = cache.emplace(lcid, name ? LoadLocale(name) : std::nullopt).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace

bool ReadLocaleTag(std::u16string_view t, size_t pos, TLocaleTag& tag) {
  if (pos >= t.size() || t.size() - pos < 4 || t[pos] != u'[' || t[pos + 1] != u'$') return false;
  tag = TLocaleTag{};
  size_t i = pos + 2;
  while (i < t.size() && t[i] != u'-' && t[i] != u']') ++i;
  tag.Currency.assign(t.substr(pos + 2, i - pos - 2));
  if (i >= t.size()) {
    tag.End = t.size();
    return true;
  }
  if (t[i] == u'-') {
    size_t start = i + 1;
    size_t close = t.find(u']', start);
    size_t stop = close == std::u16string_view::npos ? t.size() : close;
    tag.End = close == std::u16string_view::npos ? t.size() : close + 1;
    // Only the last four characters before "]" are read. In "-20407" that is "0407", and the
    // leading "2" is ignored. Every one of those four must be hex, or HasLocale stays false.
    size_t from = stop - start > 4 ? stop - 4 : start;
    uint32_t v = 0;
    bool ok = stop > start;
    for (size_t k = from; k < stop && ok; ++k) {
      int h = HexValue(t[k]);
      if (h < 0) ok = false;
      else v = v * 16 + static_cast<uint32_t>(h);
    }
    if (ok) {
      tag.HasLocale = true;
      tag.Lcid = v & 0xFFFF;
    }
    return true;
  }
  // A tag with no "-" ends just past its "]", and HasLocale stays false.
  tag.End = i + 1;
  return true;
}

bool ApplyLocaleTag(const TLocaleTag& tag, TFormatSettings& s) {
  if (!tag.HasLocale) return false;
  const TFormatSettings* n = LocaleSettings(tag.Lcid);
  if (!n) return false;
  s.ShortMonthNames = n->ShortMonthNames;
  s.LongMonthNames = n->LongMonthNames;
  s.ShortDayNames = n->ShortDayNames;
  s.LongDayNames = n->LongDayNames;
  s.TimeAMString = n->TimeAMString;
  s.TimePMString = n->TimePMString;
  s.ShortDateFormat = n->ShortDateFormat;
  s.LongDateFormat = n->LongDateFormat;
  s.ShortTimeFormat = n->ShortTimeFormat;
  s.LongTimeFormat = n->LongTimeFormat;
  return true;
}

}  // namespace tabulor
