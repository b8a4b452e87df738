/*
 * Turns text into a date-time value by trying a fixed series of patterns against it, each pattern
 * built from format letters, quoted literals and separators. Parse picks the date patterns from
 * the order of day, month and year in the short date format, and tries each one alone or followed
 * by a time pattern; after that it tries month-day and time-first patterns. For each try, TMatcher
 * fills a TFields record, and BuildValue turns the fields into a value, checking them as a whole.
 * Names (months, days, AM/PM designators) are read from both the given settings and the invariant
 * settings. A pinned "today", shared by all parses, fills in a missing current date until it is
 * unpinned.
 */
#include "Core/DateTimeParser.h"

#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "Core/DateTimeText.h"
#include "Core/Exceptions.h"

namespace tabulor {
namespace {

// The parse patterns. The CJK unit characters stand quoted as literals.
const std::vector<std::u16string_view> kL1 = {
    u"yyyy/M/dT", u"M/yyyy/dT", u"yyyy'\u5e74'M'\u6708'd'\u65e5'", u"yyyy/d/MMMM", u"yyyy/MMM/d",
    u"d/MMMM/yyyy", u"MMM/d/yyyy", u"d/yyyy/MMMM", u"MMM/yyyy/d", u"yy/d/M"};
const std::vector<std::u16string_view> kL2 = {
    u"yyyy/M/dT", u"M/yyyy/dT", u"yyyy'\u5e74'M'\u6708'd'\u65e5'", u"yyyy/MMMM/d", u"yyyy/d/MMM",
    u"MMMM/d/yyyy", u"d/MMM/yyyy", u"MMMM/yyyy/d", u"d/yyyy/MMM", u"yy/MMMM/d", u"yy/d/MMM", u"MMM/yy/d"};
const std::vector<std::u16string_view> kL3 = {
    u"yyyy/M/dT", u"M/yyyy/dT", u"yyyy'\u5e74'M'\u6708'd'\u65e5'", u"yyyy/MMMM/d", u"yyyy/d/MMM",
    u"d/MMMM/yyyy", u"MMM/d/yyyy", u"MMMM/yyyy/d", u"d/yyyy/MMM", u"d/MMMM/yy", u"yy/MMM/d",
    u"d/yy/MMM", u"yy/d/MMM", u"MMM/d/yy", u"MMM/yy/d"};
const std::vector<std::u16string_view> kL4 = {
    u"yyyy/M/dT", u"M/yyyy/dT", u"yyyy'\u5e74'M'\u6708'd'\u65e5'", u"yyyy/MMMM/d", u"yyyy/d/MMM",
    u"MMMM/d/yyyy", u"d/MMM/yyyy", u"MMMM/yyyy/d", u"d/yyyy/MMM", u"MMMM/d/yy", u"MMM/yy/d",
    u"d/MMM/yy", u"yy/MMM/d", u"d/yy/MMM", u"yy/d/MMM"};
const std::vector<std::u16string_view> kL5 = {
    u"yyyy/M/dT", u"yyyy/M/d", u"M/yyyy/dT", u"M/yyyy/d", u"yyyy'\u5e74'M'\u6708'd'\u65e5'",
    u"yyyy'-'M'-'dT", u"yyyy'-'M'-'d"};
const std::vector<std::u16string_view> kTimes = {
    u"H:m:s.fff zzz", u"H:m:s.fffffffzzz", u"H:m:s.fffffff", u"H:m:s.ffffff", u"H:m:s.ffffffzzz",
    u"H:m:s.fffff", u"H:m:s.ffff", u"H:m:s.fff", u"H:m:s.ff", u"H:m:s.f", u"H:m:s tt zzz",
    u"H:m:szzz", u"H:m:s", u"H:mzzz", u"H:m", u"H tt", u"H'\u6642'm'\u5206's'\u79d2'"};
const std::vector<std::u16string_view> kMonthDayDayFirst = {u"d/MMMM", u"MMM/yy", u"yyyy/MMMM"};
const std::vector<std::u16string_view> kMonthDayMonthFirst = {u"MMMM/d", u"d/MMM", u"yyyy/MMMM"};

constexpr std::u16string_view kNotRecognized = u"String was not recognized as a valid DateTime.";

// Every character at or below the space counts as blank, control characters included.
bool IsBlank(char16_t c) { return c <= u' '; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return u_isalpha(c); }
char16_t Fold(char16_t c) { return static_cast<char16_t>(u_tolower(c)); }

// The texts of one set of format settings that the parser reads.
struct DateTimeFormatInfo {
  std::u16string DatePattern, DateOrderPattern;  // both the short date format
  std::u16string AMDesignator, PMDesignator;
  std::u16string TimeSeparator, DateSeparator;
  std::array<std::u16string, 12> MonthNames, AbbreviatedMonthNames;
  std::array<std::u16string, 7> DayNames, AbbreviatedDayNames;  // Sunday first

  explicit DateTimeFormatInfo(const TFormatSettings& s)
      : DatePattern(s.ShortDateFormat), DateOrderPattern(s.ShortDateFormat), AMDesignator(s.TimeAMString),
        PMDesignator(s.TimePMString), TimeSeparator(1, s.TimeSeparator), DateSeparator(1, s.DateSeparator),
        MonthNames(s.LongMonthNames), AbbreviatedMonthNames(s.ShortMonthNames), DayNames(s.LongDayNames),
        AbbreviatedDayNames(s.ShortDayNames) {}
};

// Built once on first use and shared by all later parses.
const DateTimeFormatInfo& InvariantInfo() {
  static const DateTimeFormatInfo info(TVevaRuzFormatSettings::GetInvariant().Settings());
  return info;
}

// The settings of a parse and the invariant ones, whose names are read too.
struct TNames {
  // S holds the settings of the current parse; Inv always holds the invariant ones, and S may
  // point at the same object.
  const DateTimeFormatInfo* S;
  const DateTimeFormatInfo* Inv;
};

bool StartsNoCase(std::u16string_view text, size_t p, std::u16string_view what) {
  // An empty name never matches, so settings with blank designators or names cannot match every
  // text; p must not be past the end of text.
  if (what.empty() || text.size() - p < what.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (Fold(text[p + i]) != Fold(what[i])) return false;
  return true;
}

bool NotFollowedByLetter(std::u16string_view text, size_t end) { return end >= text.size() || !IsLetter(text[end]); }

// Each optional field is set at most once per match (see Set), so a text naming the day twice
// fails rather than keeping one of the two.
struct TFields {
  std::optional<int> Day, Month, Year, Hour, Minute, Second, DayOfWeek, AmPm;  // AmPm: 0 AM, 1 PM
  double Fraction = 0;
  bool HasFraction = false;
};

// Ok means both the text and the pattern were used up; MoreText means the pattern ended cleanly
// with text left over, which tells Parse to try a following pattern part.
enum class TMatch { Ok, Fail, MoreText };

class TMatcher {
 public:
  TMatcher(std::u16string_view text, const TNames& names, int32_t style) : T_(text), N_(names), Style_(style) {}

  // first and second are two pattern parts matched in sequence against the same text, such as a
  // date pattern then a time pattern; f is reset on every call.
  TMatch Match(std::u16string_view first, std::u16string_view second, TFields& f) {
    f = TFields{};
    std::u16string_view text = T_;
    if (Style_ & kDateTimeTrimLeading) {
      while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
      while (!first.empty() && IsBlank(first.front())) first.remove_prefix(1);
    }
    if (Style_ & kDateTimeTrimTrailing) {
      while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
      // Trailing blanks are trimmed from whichever part comes last, so a pattern ending in a blank
      // still matches a trimmed text.
      std::u16string_view& last = second.empty() ? first : second;
      while (!last.empty() && IsBlank(last.back())) last.remove_suffix(1);
    }
    std::u16string_view pat = first;
    bool inSecond = false;
    // Patterns ending in a literal T are the ISO-style ones, and after the T the time part may not
    // begin with a designator or day name.
    const bool afterT = !first.empty() && first.back() == u'T';
    size_t p = 0, q = 0;
    while (p < text.size()) {
      // Zones, designators, day names, blanks and commas are absorbed only at the start of each
      // pattern part (q is 0), before its first element.
      if (q == 0 && !Absorb(text, p, f, inSecond && afterT)) return TMatch::Fail;
      if (p >= text.size()) break;
      if (q >= pat.size()) {
        if (!inSecond && !second.empty()) {
          pat = second;
          q = 0;
          inSecond = true;
          continue;
        }
        break;
      }
      const char16_t pc = pat[q];
      // Quoted text must match exactly and with case; a quote that is never closed makes the whole
      // pattern fail.
      if (pc == u'\'' || pc == u'"') {
        size_t close = pat.find(pc, q + 1);
        if (close == std::u16string_view::npos) return TMatch::Fail;
        std::u16string_view lit = pat.substr(q + 1, close - q - 1);
        if (text.substr(p, lit.size()) != lit) return TMatch::Fail;
        p += lit.size();
        q = close + 1;
        continue;
      }
      if (pc == u'\\') {
        if (q + 1 >= pat.size() || text[p] != pat[q + 1]) return TMatch::Fail;
        ++p;
        q += 2;
        continue;
      }
      if (pc == u'%') {
        ++q;
        continue;
      }
      // A run of blanks or commas in the text matches a run in the pattern. If the pattern then
      // expects '/', and the text has no date separator there, the '/' is skipped. For "March 4
      // 2021" against MMMM/d/yyyy, the blank after "March" stands for the '/'.
      if (IsBlank(text[p]) || (text[p] == u',' && (pc == u'/' || IsBlank(pc)))) {
        while (p < text.size() && (IsBlank(text[p]) || text[p] == u',')) ++p;
        while (q < pat.size() && (IsBlank(pat[q]) || pat[q] == u',')) ++q;
        if (q < pat.size() && pat[q] == u'/' && (p >= text.size() || !IsDateSeparator(text[p]))) ++q;
        continue;
      }
      if (!Element(text, p, pat, q, f)) return TMatch::Fail;
    }
    // An optional fraction may remain at the end of the pattern.
    if (q < pat.size() && pat[q] == u'.' && q + 1 < pat.size() && pat[q + 1] == u'F') {
      q += 2;
      while (q < pat.size() && pat[q] == u'F') ++q;
    }
    // Both parts must have been used up; a text such as "2021/3" that ends partway through
    // "yyyy/M/d" fails here.
    const bool patternDone = q >= pat.size() && (inSecond || second.empty());
    if (!patternDone) return TMatch::Fail;
    if (p >= text.size()) return TMatch::Ok;
    // A 12-hour time ends with its designator ("10:20 PM", the regional long time format's own
    // text), which no time pattern holds; it may still be followed by a zone.
    if (f.Hour && !f.AmPm) TrailingDesignator(text, p, f);
    if (p >= text.size()) return TMatch::Ok;
    // Other writers end the text with a time zone ("Z", "GMT", "+01:00"); it is read and
    // ignored like one in the pattern.
    if (TrailingZone(text, p, f.Hour.has_value())) return TMatch::Ok;
    // Leftover text is accepted as MoreText only at a clean break. "2021/3/4 10:20" against
    // "yyyy/M/d" stops at the blank and may go on, but a cut between two digits or two letters
    // fails.
    const bool splitsNumber = p > 0 && IsDigit(text[p - 1]) && IsDigit(text[p]);
    const bool splitsWord = p > 0 && IsLetter(text[p - 1]) && IsLetter(text[p]);
    return (splitsNumber || splitsWord) ? TMatch::Fail : TMatch::MoreText;
  }

 private:
  // TimeSeparator always holds exactly one character, so index 0 exists.
  bool IsTimeSeparator(char16_t c) const { return c == u':' || c == N_.S->TimeSeparator[0]; }
  // Any character other than a digit, a letter or a time separator separates dates, so '-', '.'
  // and '/' all do.
  bool IsDateSeparator(char16_t c) const { return !IsDigit(c) && !IsLetter(c) && !IsTimeSeparator(c); }

  // Zone designators, designators, day names, blanks and commas that may stand before a
  // pattern's first element.
  bool Absorb(std::u16string_view text, size_t& p, TFields& f, bool afterT) {
    for (bool moved = true; moved && p < text.size();) {
      moved = false;
      // A 'Z' or "GMT" that is only the start of a longer word is not taken as a zone.
      if (text[p] == u'Z' && NotFollowedByLetter(text, p + 1)) {
        ++p;
        moved = true;
      } else if (StartsNoCase(text, p, u"GMT") && NotFollowedByLetter(text, p + 3)) {
        p += 3;
        moved = true;
      } else if (IsBlank(text[p]) || text[p] == u',') {
        ++p;
        moved = true;
      } else if (!afterT) {
        size_t len;
        int ampm;
        if (Designator(text, p, len, ampm, false) && NotFollowedByLetter(text, p + len)) {
          // A second designator in the same text fails the match instead of overwriting the first
          // one.
          if (f.AmPm) return false;
          f.AmPm = ampm;
          p += len;
          moved = true;
        } else if (int dow; DayName(text, p, len, dow, 0) && NotFollowedByLetter(text, p + len)) {
          if (f.DayOfWeek) return false;
          f.DayOfWeek = dow;
          p += len;
          moved = true;
        }
      }
    }
    return true;
  }

  // Moves p past blanks and an AM or PM designator that is not followed by a letter.
  void TrailingDesignator(std::u16string_view text, size_t& p, TFields& f) const {
    size_t q = p;
    while (q < text.size() && IsBlank(text[q])) ++q;
    size_t len;
    int ampm;
    if (q < text.size() && Designator(text, q, len, ampm, false) && NotFollowedByLetter(text, q + len)) {
      f.AmPm = ampm;
      p = q + len;
    }
  }

  // "Z", "GMT" or a numeric offset (after a time only: "2021-03" then "-04" is no zone) that end
  // a text after its last field.
  bool TrailingZone(std::u16string_view text, size_t p, bool afterTime) const {
    // p is a copy, so this only checks that the rest of the text is a zone; Match accepts the text
    // when it returns true.
    auto skipBlanks = [&] { while (p < text.size() && IsBlank(text[p])) ++p; };
    skipBlanks();
    bool any = false;
    if (p < text.size() && text[p] == u'Z') {
      ++p;
      any = true;
    } else if (StartsNoCase(text, p, u"GMT")) {
      p += 3;
      any = true;
    }
    skipBlanks();
    if (afterTime && p < text.size() && (text[p] == u'+' || text[p] == u'-')) {
      int hours, minutes;
      size_t q = p + 1;
      if (!ZoneOffset(text, q, 3, hours, minutes)) return false;
      p = q;
      any = true;
    }
    skipBlanks();
    // Fails if no zone was seen, or if anything other than blanks follows it.
    return any && p >= text.size();
  }

  // Hours of an offset after its sign; zzz (width 3) also takes minutes, with or without the
  // time separator.
  bool ZoneOffset(std::u16string_view text, size_t& p, int width, int& hours, int& minutes) const {
    // Exactly two hour digits are needed for zzz; the minutes are optional. "+0530" and "+05:30"
    // both give 5 and 30, while "+05" leaves p right after "05".
    minutes = 0;
    if (width >= 3) {
      if (!Digits(text, p, 2, 2, hours)) return false;
      size_t q = p;
      if (q < text.size() && IsTimeSeparator(text[q])) ++q;
      if (Digits(text, q, 2, 2, minutes)) p = q;
      return hours <= 23 && minutes <= 59;
    }
    return Digits(text, p, 1, 2, hours) && hours <= 23;
  }

  // Reads greedily up to maxDigits and moves p only on success, so a failed read leaves the
  // position as it was.
  static bool Digits(std::u16string_view text, size_t& p, int minDigits, int maxDigits, int& value) {
    int n = 0;
    value = 0;
    while (n < maxDigits && p + n < text.size() && IsDigit(text[p + n])) value = value * 10 + (text[p + n++] - u'0');
    if (n < minDigits) return false;
    p += n;
    return true;
  }

  bool Designator(std::u16string_view text, size_t p, size_t& len, int& ampm, bool firstLetterOnly) const {
    // PM is tried before AM, and within each the invariant text comes before the settings' text;
    // the first prefix that matches wins.
    const std::u16string* pm[] = {&N_.Inv->PMDesignator, &N_.S->PMDesignator};
    const std::u16string* am[] = {&N_.Inv->AMDesignator, &N_.S->AMDesignator};
    for (int which = 1; which >= 0; --which) {
      for (const std::u16string* d : which ? pm : am) {
        std::u16string_view name = *d;
        if (name.empty()) continue;
        // A single 't' in a pattern needs only the first letter of a designator, as in "10 P".
        if (firstLetterOnly) name = name.substr(0, 1);
        if (StartsNoCase(text, p, name)) {
          len = name.size();
          ampm = which;
          return true;
        }
      }
    }
    return false;
  }

  // kind 0: long or abbreviated; 1: abbreviated only; 2: long only.
  bool DayName(std::u16string_view text, size_t p, size_t& len, int& dow, int kind) const {
    // The settings' names are tried before the invariant ones. Long names come before abbreviated
    // ones, so when an abbreviation is a prefix of its long name, the long name is taken whole.
    for (const DateTimeFormatInfo* s : {N_.S, N_.Inv}) {
      for (int pass = 0; pass < 2; ++pass) {
        const bool longNames = pass == 0;
        if ((kind == 1 && longNames) || (kind == 2 && !longNames)) continue;
        const auto& names = longNames ? s->DayNames : s->AbbreviatedDayNames;
        for (int i = 0; i < 7; ++i) {
          if (StartsNoCase(text, p, names[i])) {
            len = names[i].size();
            dow = i;
            return true;
          }
        }
      }
    }
    return false;
  }

  bool MonthName(std::u16string_view text, size_t p, size_t& len, int& month) const {
    // Unlike DayName, the outer loop here is long versus abbreviated: every long name, from both
    // settings, is tried before any abbreviation.
    for (int pass = 0; pass < 2; ++pass) {
      for (const DateTimeFormatInfo* s : {N_.S, N_.Inv}) {
        const auto& names = pass == 0 ? s->MonthNames : s->AbbreviatedMonthNames;
        for (int i = 0; i < 12; ++i) {
          if (StartsNoCase(text, p, names[i])) {
            len = names[i].size();
            month = i + 1;
            return true;
          }
        }
      }
    }
    return false;
  }

  static bool Set(std::optional<int>& field, int value) {
    if (field) return false;
    field = value;
    return true;
  }

  // The digit count is the number actually read. Two or fewer give 2000 to 2029 for values below
  // 30 and 1930 to 1999 otherwise, so "29" gives 2029 and "30" gives 1930. Three or more digits
  // stand as read.
  static int TwoDigitYear(int y, int digits) { return digits <= 2 ? (y < 30 ? 2000 + y : 1900 + y) : y; }

  bool Element(std::u16string_view text, size_t& p, std::u16string_view pat, size_t& q, TFields& f) {
    const char16_t pc = pat[q];
    size_t n = 1;
    while (q + n < pat.size() && pat[q + n] == pc) ++n;
    int v = 0;
    const size_t start = p;
    switch (pc) {
      case u'd':
        // ddd needs an abbreviated day name and dddd a long one; the day name only feeds the
        // weekday check in BuildValue.
        if (n >= 3) {
          size_t len;
          int dow;
          if (!DayName(text, p, len, dow, n == 3 ? 1 : 2) || !Set(f.DayOfWeek, dow)) return false;
          p += len;
        } else if (!Digits(text, p, n == 2 ? 2 : 1, 2, v) || !Set(f.Day, v)) {
          return false;
        }
        break;
      case u'M': {
        bool read = false;
        // MMM reads names only; M and MM read digits only; MMMM reads digits first and falls back
        // to names, so "3" and "March" both match it.
        if (n <= 2 || n >= 4) read = Digits(text, p, 1, 2, v);
        if (!read && n >= 3) {
          size_t len;
          if (!MonthName(text, p, len, v)) return false;
          p += len;
          read = true;
        }
        if (!read || !Set(f.Month, v)) return false;
        break;
      }
      case u'y':
        if (n <= 2) {
          if (!Digits(text, p, n == 2 ? 2 : 1, 2, v)) return false;
        } else if (!Digits(text, p, 3, 4, v)) {
          return false;
        }
        // The year is stored only after the two-digit rule has been applied, based on how many
        // digits were consumed.
        if (!Set(f.Year, TwoDigitYear(v, static_cast<int>(p - start)))) return false;
        break;
      case u'H':
        if (!Digits(text, p, n == 2 ? 2 : 1, 2, v) || v > 23 || !Set(f.Hour, v)) return false;
        break;
      case u'h':
        if (!Digits(text, p, 1, 2, v) || v < 1 || v > 12 || !Set(f.Hour, v == 12 ? 0 : v)) return false;
        break;
      case u'm':
        if (!Digits(text, p, 1, 2, v) || v > 59 || !Set(f.Minute, v)) return false;
        break;
      case u's':
        if (!Digits(text, p, 1, 2, v) || v > 59 || !Set(f.Second, v)) return false;
        break;
      case u'f': case u'F': {
        // Only one fraction per match, of at most seven digits. 'f' needs exactly n digits, while
        // 'F' takes up to n, so "s.fff" fails on "5.2" but "s.FFF" reads 0.2.
        if (n > 7 || f.HasFraction) return false;
        int digits = 0;
        double value = 0;
        while (digits < static_cast<int>(n) && p < text.size() && IsDigit(text[p])) {
          value = value * 10 + (text[p++] - u'0');
          ++digits;
        }
        if (pc == u'f' && digits != static_cast<int>(n)) return false;
        f.Fraction = value / std::pow(10.0, digits);
        f.HasFraction = true;
        break;
      }
      case u't': {
        size_t len;
        int ampm;
        if (!Designator(text, p, len, ampm, n == 1) || !Set(f.AmPm, ampm)) return false;
        p += len;
        break;
      }
      case u'z': {
        if (p >= text.size() || (text[p] != u'+' && text[p] != u'-')) return false;
        ++p;
        int hours, minutes;
        // The offset is checked and consumed but not applied, so a zone never shifts the value.
        if (!ZoneOffset(text, p, static_cast<int>(n), hours, minutes)) return false;
        break;
      }
      case u'Z':
        if (text[p] != u'Z') return false;
        ++p;
        break;
      case u'/':
        if (!IsDateSeparator(text[p])) return false;
        ++p;
        n = 1;
        break;
      case u':':
        if (!IsTimeSeparator(text[p])) return false;
        ++p;
        n = 1;
        break;
      case u'.':
        // When the text has no '.', a following run of F is skipped as one optional fraction. q is
        // moved here, which is why this branch returns before the shared q += n.
        n = 1;
        if (text[p] == u'.') {
          ++p;
        } else if (q + 1 < pat.size() && pat[q + 1] == u'F') {
          ++q;
          while (q < pat.size() && pat[q] == u'F') ++q;
          return true;
        } else {
          return false;
        }
        break;
      default:
        if (text[p] != pc) return false;
        ++p;
        n = 1;
        break;
    }
    q += n;
    return true;
  }

  std::u16string_view T_;
  const TNames& N_;
  int32_t Style_;
};

// The date patterns by the order of day, month and year in the short date format.
const std::vector<std::u16string_view>& DateList(std::u16string_view shortDate) {
  // An uppercase M is looked for first, then a lowercase m.
  size_t d = shortDate.find(u'd');
  size_t m = shortDate.find(u'M');
  if (m == std::u16string_view::npos) m = shortDate.find(u'm');
  size_t y = shortDate.find(u'y');
  const size_t npos = std::u16string_view::npos;
  // Without all three letters, or in an order none of the other lists covers, the small ISO-like
  // list kL5 is used. For example, M/d/yyyy gives kL4, dd/MM/yyyy gives kL3, yyyy-MM-dd gives kL2
  // and yyyy/dd/MM gives kL1.
  if (d == npos || m == npos || y == npos) return kL5;
  if (y < m) {
    if (m < d) return kL2;
    if (y < d && d <= m) return kL1;
    return kL5;
  }
  if (d < m) return kL3;
  if (m <= d && d < y) return kL4;
  return kL5;
}

// One setting for the whole process: while it is set, every parse in the process sees this date as
// today.
std::optional<std::chrono::year_month_day> gPinnedToday;

void Today(int& year, int& month, int& day) {
  if (gPinnedToday) {
    year = static_cast<int>(gPinnedToday->year());
    month = static_cast<int>(static_cast<unsigned>(gPinnedToday->month()));
    day = static_cast<int>(static_cast<unsigned>(gPinnedToday->day()));
    return;
  }
  const auto now = std::chrono::system_clock::now();
  // system_clock days are counted in UTC, so around midnight "today" can differ from the local
  // date.
  const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(now)};
  year = static_cast<int>(ymd.year());
  month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

bool BuildValue(const TFields& f, int32_t style, TDateTime& value) {
  int year, month, day;
  // A text with only a time gets today's date, or with kDateTimeNoCurrentDate one fixed date.
  if (!f.Day && !f.Month && !f.Year) {
    if (style & kDateTimeNoCurrentDate) {
      year = 1899;
      month = 12;
      day = 30;
    } else {
      Today(year, month, day);
    }
  } else {
    int ty, tm, td;
    Today(ty, tm, td);
    // A missing day or month becomes 1, and a missing year becomes the current year, so "March"
    // alone gives the first of March this year.
    day = f.Day.value_or(1);
    month = f.Month.value_or(1);
    year = f.Year.value_or(ty);
  }
  int hour = f.Hour.value_or(0);
  // "13:00 PM" and "0:30 AM" name no time: a designator belongs to a clock of hours 1 to 12.
  if (f.AmPm && f.Hour && (hour < 1 || hour > 12)) return false;
  if (f.AmPm) {
    // 12 AM becomes hour 0 and PM adds 12 to hours below 12, so "10:20 PM" gives 22:20.
    if (*f.AmPm == 0 && hour == 12) hour = 0;
    if (*f.AmPm == 1 && hour < 12) hour += 12;
  }
  const int minute = f.Minute.value_or(0), second = f.Second.value_or(0);
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) return false;
  // The fraction is rounded to whole milliseconds, so .25 seconds adds 250 ms.
  const double ms = std::nearbyint(f.Fraction * 1000);  // halves to even
  time += ms / 86400000.0;
  // For a negative date the time is subtracted, so its fraction still moves the value away from
  // zero.
  value = date >= 0 ? date + time : date - time;
  if (f.DayOfWeek) {
    TDateTimeParts parts;
    // DecodeDateTime counts weekdays from 1 while the parsed day name counts from 0, hence the -1.
    // A day name that does not agree with the date fails the parse.
    if (!DecodeDateTime(date, parts) || parts.DayOfWeek - 1 != *f.DayOfWeek) return false;
  }
  return true;
}

enum class TParseResult { Ok, NoMatch, NoOrder };

TParseResult Parse(std::u16string_view text, const TFormatSettings& settings, int32_t style, TDateTime& value) {
  if (text.empty()) return TParseResult::NoMatch;
  // Workbook cells parse with the invariant settings: their texts are built once.
  std::optional<DateTimeFormatInfo> own;
  // The settings are compared by address: only the invariant object itself reuses the prebuilt
  // texts, and a copy of it gets its own.
  if (&settings != &TVevaRuzFormatSettings::GetInvariant().Settings()) own.emplace(settings);
  const DateTimeFormatInfo& info = own ? *own : InvariantInfo();
  const TNames names{&info, &InvariantInfo()};
  TMatcher m(text, names, style);
  TFields f;
  // Shares f and value with the matcher across attempts. A match that BuildValue rejects is
  // treated as a failure, and the next pattern is tried.
  auto attempt = [&](std::u16string_view a, std::u16string_view b, TMatch& r) {
    r = m.Match(a, b, f);
    return r == TMatch::Ok && BuildValue(f, style, value);
  };
  const std::vector<std::u16string_view>& dates = DateList(info.DateOrderPattern);
  TMatch r;
  // Each date pattern is tried alone first; only when it stops cleanly with text left over is it
  // tried with every time pattern after it.
  for (std::u16string_view dp : dates) {
    if (attempt(dp, {}, r)) return TParseResult::Ok;
    if (r == TMatch::MoreText) {
      TMatch r2;
      for (std::u16string_view tp : kTimes)
        if (attempt(dp, tp, r2)) return TParseResult::Ok;
    }
  }
  const std::u16string& sd = info.DateOrderPattern;
  const size_t d = sd.find(u'd');
  size_t mpos = sd.find(u'M');
  if (mpos == std::u16string::npos) mpos = sd.find(u'm');
  // This is reached only after no date pattern matched; a short date format without both a day and
  // a month letter then gets its own error.
  if (d == std::u16string::npos || mpos == std::u16string::npos) return TParseResult::NoOrder;
  // When the day comes before the month in the short date format, day-first month-day patterns are
  // tried.
  const auto& monthDays = d < mpos ? kMonthDayDayFirst : kMonthDayMonthFirst;
  for (std::u16string_view md : monthDays)
    if (attempt(md, {}, r)) return TParseResult::Ok;
  for (std::u16string_view tp : kTimes) {
    if (attempt(tp, {}, r)) return TParseResult::Ok;
    if (r != TMatch::MoreText) continue;
    TMatch r2;
    for (std::u16string_view md : monthDays)
      if (attempt(tp, md, r2)) return TParseResult::Ok;
    for (std::u16string_view dp : dates)
      if (dp.back() != u'T' && attempt(tp, dp, r2)) return TParseResult::Ok;
  }
  return TParseResult::NoMatch;
}

}  // namespace

bool TryParseDateTime(std::u16string_view text, const TFormatSettings& settings, int32_t style, TDateTime& value) {
  // Parse can write a value before a later check rejects it (the weekday test in BuildValue), so a
  // failure always overwrites value with one fixed number.
  if (Parse(text, settings, style, value) == TParseResult::Ok) return true;
  value = -657434.0;
  return false;
}

TDateTime ParseDateTime(std::u16string_view text, const TFormatSettings& settings, int32_t style) {
  TDateTime value = 0;
  switch (Parse(text, settings, style, value)) {
    case TParseResult::Ok: return value;
    case TParseResult::NoOrder:
      // Raised only when no pattern matched and the short date format lacks a day or month letter.
      throw EConvertError(u"Order of month and date is not defined by " + settings.ShortDateFormat);
    case TParseResult::NoMatch: break;
  }
  throw EConvertError(std::u16string(kNotRecognized));
}

void PinDateTimeParserToday(int year, int month, int day) {
  // Callers must pass a valid calendar date; it is stored without checks and used by every parse
  // until UnpinDateTimeParserToday.
  gPinnedToday = std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                             std::chrono::day(unsigned(day))};
}

void UnpinDateTimeParserToday() { gPinnedToday.reset(); }

TDateTime ParseDateTimeInvariant(std::u16string_view text) {
  // A text with no date part gets the fixed date and not today's, so the result does not depend on
  // the day it runs.
  return ParseDateTime(text, TVevaRuzFormatSettings::GetInvariant().Settings(), kDateTimeNoCurrentDate);
}

}  // namespace tabulor
