#include "Core/NumFmtLocale.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uloc.h>

#include "Core/LcidTable.h"

namespace tabulor {
namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::u16string ToU16(const icu::UnicodeString& s) {
  return std::u16string(s.getBuffer(), static_cast<size_t>(s.length()));
}

// ICU date pattern -> the date-time pattern language of number formats.
// TODO(core regional settings): use the shared translation of the regional settings provider
// once it lands.
std::u16string TranslateIcuPattern(const icu::UnicodeString& icu) {
  std::u16string in = ToU16(icu), out;
  size_t i = 0;
  while (i < in.size()) {
    char16_t c = in[i];
    if (c == u'\'') {
      if (i + 1 < in.size() && in[i + 1] == u'\'') {
        out += u"\"'\"";
        i += 2;
        continue;
      }
      size_t close = in.find(u'\'', i + 1);
      size_t end = close == std::u16string::npos ? in.size() : close;
      out += u'"';
      out.append(in, i + 1, end - i - 1);
      out += u'"';
      i = close == std::u16string::npos ? in.size() : close + 1;
      continue;
    }
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
      if (c == u'"') out += u"\\\"";
      else out += c;
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < in.size() && in[i + n] == c) ++n;
    i += n;
    switch (c) {
      case u'y': case u'Y': case u'u': out += n == 2 ? u"yy" : u"yyyy"; break;
      case u'M': case u'L': out.append(n >= 4 ? 4 : n, u'M'); break;
      case u'd': out.append(n >= 2 ? 2 : 1, u'd'); break;
      case u'E': case u'c': case u'e': out += n >= 4 ? u"dddd" : u"ddd"; break;
      case u'h': case u'H': case u'K': case u'k': out.append(n >= 2 ? 2 : 1, u'h'); break;
      case u'm': out.append(n >= 2 ? 2 : 1, u'n'); break;
      case u's': out.append(n >= 2 ? 2 : 1, u's'); break;
      case u'S': out.append(n >= 3 ? 3 : n, u'z'); break;
      case u'a': case u'b': case u'B': out += u"AMPM"; break;
      default: break;  // eras, time zones, weeks: not shown by number formats
    }
  }
  // Leading and trailing blanks left by dropped fields.
  while (!out.empty() && out.back() == u' ') out.pop_back();
  size_t b = 0;
  while (b < out.size() && out[b] == u' ') ++b;
  return out.substr(b);
}

struct TLocaleNames {
  std::array<std::u16string, 12> ShortMonths, LongMonths;
  std::array<std::u16string, 7> ShortDays, LongDays;
  std::u16string AM, PM, ShortDate, LongDate, ShortTime, LongTime;
};

std::optional<TLocaleNames> LoadLocale(const char* name) {
  std::string tag(name);
  if (auto p = tag.find('_'); p != std::string::npos) tag.resize(p);  // "es-ES_tradnl": sort order only
  UErrorCode err = U_ZERO_ERROR;
  char id[ULOC_FULLNAME_CAPACITY];
  uloc_forLanguageTag(tag.c_str(), id, sizeof id, nullptr, &err);
  if (U_FAILURE(err)) return std::nullopt;
  icu::Locale loc(id);
  err = U_ZERO_ERROR;
  icu::DateFormatSymbols sym(loc, err);
  if (U_FAILURE(err)) return std::nullopt;
  // A locale that ICU only knows through its root data has no settings of its own.
  icu::Locale actual = sym.getLocale(ULOC_ACTUAL_LOCALE, err);
  if (U_FAILURE(err) || std::string(actual.getName()).empty() || std::string(actual.getName()) == "root")
    return std::nullopt;
  TLocaleNames r;
  int32_t count = 0;
  using S = icu::DateFormatSymbols;
  const icu::UnicodeString* m = sym.getMonths(count, S::STANDALONE, S::WIDE);
  for (int i = 0; i < 12 && i < count; ++i) r.LongMonths[i] = ToU16(m[i]);
  m = sym.getMonths(count, S::STANDALONE, S::ABBREVIATED);
  for (int i = 0; i < 12 && i < count; ++i) r.ShortMonths[i] = ToU16(m[i]);
  const icu::UnicodeString* d = sym.getWeekdays(count, S::STANDALONE, S::WIDE);
  for (int i = 0; i < 7 && i + 1 < count; ++i) r.LongDays[i] = ToU16(d[i + 1]);
  d = sym.getWeekdays(count, S::STANDALONE, S::ABBREVIATED);
  for (int i = 0; i < 7 && i + 1 < count; ++i) r.ShortDays[i] = ToU16(d[i + 1]);
  const icu::UnicodeString* ampm = sym.getAmPmStrings(count);
  if (count >= 2) {
    r.AM = ToU16(ampm[0]);
    r.PM = ToU16(ampm[1]);
  }
  auto pattern = [&](icu::DateFormat* f) {
    std::unique_ptr<icu::DateFormat> owned(f);
    icu::UnicodeString p;
    if (auto* sdf = dynamic_cast<icu::SimpleDateFormat*>(owned.get())) sdf->toPattern(p);
    return TranslateIcuPattern(p);
  };
  r.ShortDate = pattern(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc));
  r.LongDate = pattern(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, loc));
  r.ShortTime = pattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc));
  r.LongTime = pattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, loc));
  return r;
}

// Locale data is read from ICU once per identifier.
const TLocaleNames* LocaleNames(uint32_t lcid) {
  static std::mutex mutex;
  static std::map<uint32_t, std::optional<TLocaleNames>> cache;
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
  tag.End = i + 1;
  return true;
}

bool ApplyLocaleTag(const TLocaleTag& tag, TNumFmtSettings& s) {
  if (!tag.HasLocale) return false;
  const TLocaleNames* n = LocaleNames(tag.Lcid);
  if (!n) return false;
  s.ShortMonthNames = n->ShortMonths;
  s.LongMonthNames = n->LongMonths;
  s.ShortDayNames = n->ShortDays;
  s.LongDayNames = n->LongDays;
  s.AMDesignator = n->AM;
  s.PMDesignator = n->PM;
  s.ShortDateFormat = n->ShortDate;
  s.LongDateFormat = n->LongDate;
  s.ShortTimeFormat = n->ShortTime;
  s.LongTimeFormat = n->LongTime;
  return true;
}

}  // namespace tabulor
