/*
 * Compiles date and time format text in two stages and renders decoded date-times with the result.
 * BuildDateRun reads a run of a section's format letters and rewrites it into an intermediate
 * pattern language: 'n' for minutes, quoted literal text, and two private markers for the month
 * initial and the second's fraction digits. CompileDatePattern turns that pattern, or a regional
 * format from the settings, into a flat element list through TPatternCompiler. RenderDatePattern
 * walks that list against fields that DecodeForPattern decoded after rounding. Elapsed brackets
 * such as "[h]" are read and rendered separately, by ReadElapsedBracket and RenderElapsed.
 */
#include "Core/NumFmtDates.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Core/NumFmtLocale.h"
#include "Core/SerialDates.h"
#include "Core/TextHelpers.h"

namespace tabulor {
namespace {

// Markers that a run of format letters puts into its pattern for what the pattern language
// cannot say: the initial of the month name ("mmmmm") and n digits of the second's fraction.
constexpr char16_t kMonthInitial = 0xE000;
// The count follows as a raw code unit, not a digit character: two digits are stored as the value
// 2.
constexpr char16_t kSecondFraction = 0xE001;  // followed by the digit count as a character

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Compares what with s from pos, ignoring ASCII case; false when fewer characters remain.
bool StartsNoCase(std::u16string_view s, size_t pos, std::u16string_view what) {
  if (s.size() - pos < what.size() || pos > s.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (AsciiUpperChar(s[pos + i]) != AsciiUpperChar(what[i])) return false;
  return true;
}

// The settings' designator, or "AM" or "PM" when the settings leave it empty.
const std::u16string& AmText(const TFormatSettings& s) {
  static const std::u16string kAm = u"AM";
  return s.TimeAMString.empty() ? kAm : s.TimeAMString;
}
const std::u16string& PmText(const TFormatSettings& s) {
  static const std::u16string kPm = u"PM";
  return s.TimePMString.empty() ? kPm : s.TimePMString;
}

// Whether an "h" run ending before pos shows a 12-hour clock: the first "a" after it, before
// any further "h", starts a designator.
bool DesignatorFollows(std::u16string_view p, size_t pos) {
  // Quoted text and escaped characters are skipped. Example: in "h aaa" the first 'a' starts a day
  // name rather than a designator, so the hour stays 24-hour.
  char16_t quote = 0;
  for (size_t i = pos; i < p.size(); ++i) {
    char16_t c = p[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == u'"' || c == u'\'') { quote = c; continue; }
    if (c == u'\\') { ++i; continue; }
    char16_t up = AsciiUpperChar(c);
    if (up == u'H') return false;
    if (up == u'A')
      return StartsNoCase(p, i, u"am/pm") || StartsNoCase(p, i, u"a/p") || StartsNoCase(p, i, u"ampm");
  }
  return false;
}

// Appends the elements of one pattern to Out_. Two flags carry across the whole pattern,
// expansions included: LastWasHour_ makes the next 'm' run minutes, and SeenDesignator_ makes
// every later hour 12-hour.
class TPatternCompiler {
 public:
  TPatternCompiler(const TFormatSettings& s, std::vector<TDateElement>& out) : S_(s), Out_(out) {}

  void Compile(std::u16string_view p, int depth) {
    size_t i = 0;
    // Order matters: quotes and escapes come first so their letters stay text, then markers,
    // separators and designators, and last the runs of one repeated letter.
    while (i < p.size()) {
      const char16_t c = p[i];
      if (c == u'"' || c == u'\'') {
        size_t close = p.find(c, i + 1);
        size_t end = close == std::u16string_view::npos ? p.size() : close;
        Text(p.substr(i + 1, end - i - 1));
        i = close == std::u16string_view::npos ? p.size() : close + 1;
        continue;
      }
      if (c == u'\\') {
        if (i + 1 < p.size()) Text(p.substr(i + 1, 1));
        i += 2;
        continue;
      }
      if (c == kMonthInitial) {
        Add(TDateElementKind::MonthInitial, 0);
        ++i;
        continue;
      }
      if (c == kSecondFraction && i + 1 < p.size()) {
        Add(TDateElementKind::SecondFraction, static_cast<uint8_t>(p[i + 1]));
        i += 2;
        continue;
      }
      if (c == u'/') {
        // '/' shows the settings' date separator, or nothing when that separator is zero; ':'
        // always shows the time separator.
        if (S_.DateSeparator) Text(std::u16string_view(&S_.DateSeparator, 1));
        ++i;
        continue;
      }
      if (c == u':') {
        Text(std::u16string_view(&S_.TimeSeparator, 1));
        ++i;
        continue;
      }
      const char16_t up = AsciiUpperChar(c);
      if (up == u'A') {
        i += Designator(p, i);
        continue;
      }
      // Letters outside YMDHNSZCTE, and all non-letters, are text.
      if (!IsAsciiLetter(c) || std::u16string_view(u"YMDHNSZCTE").find(up) == std::u16string_view::npos) {
        Text(p.substr(i, 1));
        ++i;
        continue;
      }
      // Example: "yyyy" is one run of four 'Y', giving Year4.
      size_t n = 1;
      while (i + n < p.size() && AsciiUpperChar(p[i + n]) == up) ++n;
      Letters(up, n, p, i + n, depth);
      i += n;
    }
  }

 private:
  // Appends to a preceding Text element, so the list never holds two Text elements in a row.
  void Text(std::u16string_view t) {
    if (t.empty()) return;
    if (!Out_.empty() && Out_.back().Kind == TDateElementKind::Text) {
      Out_.back().Text.append(t);
      return;
    }
    TDateElement e;
    e.Kind = TDateElementKind::Text;
    e.Text.assign(t);
    Out_.push_back(std::move(e));
  }
  void Add(TDateElementKind k, uint8_t width, bool twelve = false) {
    TDateElement e;
    e.Kind = k;
    e.Width = width;
    e.Twelve = twelve;
    Out_.push_back(std::move(e));
  }
  // An expansion met at depth 3 adds nothing.
  void Expand(std::u16string_view fmt, int depth) {
    // Regional formats are written in this same language; they do not nest deeper in practice.
    if (depth < 3) Compile(fmt, depth + 1);
  }

  // Returns how many characters it used. "am/pm" and "a/p" keep the letters as written, so "am/pm"
  // shows "am" or "pm", while "ampm" takes the settings' texts. "aaaa" is tested before "aaa" so
  // the longer run wins, and a lone 'a' is text.
  size_t Designator(std::u16string_view p, size_t i) {
    TDateElement e;
    e.Kind = TDateElementKind::AmPm;
    size_t used;
    if (StartsNoCase(p, i, u"am/pm")) {
      e.Text.assign(p.substr(i, 2));
      e.Text2.assign(p.substr(i + 3, 2));
      used = 5;
    } else if (StartsNoCase(p, i, u"a/p")) {
      e.Text.assign(p.substr(i, 1));
      e.Text2.assign(p.substr(i + 2, 1));
      used = 3;
    } else if (StartsNoCase(p, i, u"ampm")) {
      e.Text = AmText(S_);
      e.Text2 = PmText(S_);
      used = 4;
    } else if (StartsNoCase(p, i, u"aaaa")) {
      Add(TDateElementKind::DayLong, 0);
      LastWasHour_ = false;
      return 4;
    } else if (StartsNoCase(p, i, u"aaa")) {
      Add(TDateElementKind::DayShort, 0);
      LastWasHour_ = false;
      return 3;
    } else {
      Text(p.substr(i, 1));
      return 1;
    }
    // Only designators set SeenDesignator_. They leave LastWasHour_ as it was, so "h am/pm m"
    // still reads 'm' as minutes.
    SeenDesignator_ = true;
    Out_.push_back(std::move(e));
    return used;
  }

  void Letters(char16_t up, size_t n, std::u16string_view p, size_t after, int depth) {
    // Runs of two or more letters pad to two digits; a single letter adds no padding.
    const uint8_t w2 = n >= 2 ? 2 : 1;
    bool hour = false;
    switch (up) {
      case u'Y': Add(n <= 2 ? TDateElementKind::Year2 : TDateElementKind::Year4, 0); break;
      case u'E': Add(TDateElementKind::YearOfEra, w2); break;
      case u'M':
        // Example: "h:mm" gives Hour, the time separator and Minute, while "mm" alone gives Month.
        if (LastWasHour_) Add(TDateElementKind::Minute, w2);
        else if (n <= 2) Add(TDateElementKind::Month, w2);
        else if (n == 3) Add(TDateElementKind::MonthShort, 0);
        else Add(TDateElementKind::MonthLong, 0);
        break;
      case u'D':
        // "ddddd" expands the short date format, and six or more 'd' the long date format.
        if (n <= 2) Add(TDateElementKind::Day, w2);
        else if (n == 3) Add(TDateElementKind::DayShort, 0);
        else if (n == 4) Add(TDateElementKind::DayLong, 0);
        else if (n == 5) Expand(S_.ShortDateFormat, depth);
        else Expand(S_.LongDateFormat, depth);
        break;
      case u'H':
        Add(TDateElementKind::Hour, w2, SeenDesignator_ || DesignatorFollows(p, after));
        hour = true;
        break;
      case u'N': Add(TDateElementKind::Minute, w2); break;
      case u'S': Add(TDateElementKind::Second, w2); break;
      case u'Z': Add(TDateElementKind::Millis, static_cast<uint8_t>(n >= 3 ? 3 : n)); break;
      // 'c' is the short date, then a space and the long time, which rendering skips at midnight.
      // Jump holds the index of the EndTime element.
      case u'C': {
        Expand(S_.ShortDateFormat, depth);
        size_t at = Out_.size();
        Add(TDateElementKind::TimeIfNotMidnight, 0);
        Text(u" ");
        Expand(S_.LongTimeFormat, depth);
        Out_[at].Jump = static_cast<uint32_t>(Out_.size());
        Add(TDateElementKind::EndTime, 0);
        break;
      }
      case u'T':
        Expand(n == 1 ? S_.ShortTimeFormat : S_.LongTimeFormat, depth);
        break;
    }
    // Any letter run other than 'h' clears the flag, so only an 'm' run right after an hour run,
    // text between aside, reads as minutes.
    LastWasHour_ = hour;
  }

  const TFormatSettings& S_;
  std::vector<TDateElement>& Out_;
  bool LastWasHour_ = false;
  bool SeenDesignator_ = false;
};

// Pads the magnitude with zeros to width and puts any minus before the zeros: (-5, 3) gives
// "-005", and (123, 2) gives "123".
void AppendNumber(std::u16string& out, long long v, int width) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
  int len = static_cast<int>(r.ptr - buf);
  if (v < 0) out += u'-';
  for (int i = len; i < width; ++i) out += u'0';
  for (int i = 0; i < len; ++i) out += static_cast<char16_t>(buf[i]);
}

// Letter case of the designator letters that "AM/PM" and "A/P" copy from the format.
enum class TCase { None, Lower, Upper };
// The case of the first a or A in a designator string, or None when it has neither.
TCase CaseOfFirst(const std::u16string& s, char16_t letter) {
  for (char16_t c : s) {
    if (c == letter) return TCase::Lower;
    if (c == AsciiUpperChar(letter)) return TCase::Upper;
  }
  return TCase::None;
}

// Rewrites the letters of "AM/PM" or "A/P" in the case of the settings' designators. 'A', and
// letters before 'P', follow the first 'a' of the AM text; 'P' and later letters follow the first
// 'p' of the PM text. A None case keeps the letter as written. Example: AM "am" and PM "pm" turn
// "AM/PM" into "am/pm". Without both texts every letter is upper-cased.
void AppendCased(std::u16string& p, std::u16string_view src, const TFormatSettings& s) {
  const bool both = !s.TimeAMString.empty() && !s.TimePMString.empty();
  const TCase a = CaseOfFirst(s.TimeAMString, u'a'), pc = CaseOfFirst(s.TimePMString, u'p');
  bool afterP = false;
  for (char16_t c : src) {
    if (!IsAsciiLetter(c)) {
      p += c;
      continue;
    }
    if (!both) {
      p += AsciiUpperChar(c);
      continue;
    }
    const char16_t up = AsciiUpperChar(c);
    if (up == u'P') afterP = true;
    TCase k = (up == u'A') ? a : (up == u'P' || afterP) ? pc : a;
    p += k == TCase::Lower ? AsciiLowerChar(c) : k == TCase::Upper ? up : c;
  }
}

// Quotes text for the pattern language. A '"' inside closes the quotes, adds an escaped quote and
// reopens them.
void AppendQuoted(std::u16string& p, std::u16string_view text) {
  p += u'"';
  for (char16_t c : text) {
    if (c == u'"') p += u"\"\\\"\"";
    else p += c;
  }
  p += u'"';
}

// Whether an "m" run ending at pos is minutes because a seconds letter follows before any other
// date or time letter or bracket.
bool SecondsFollow(std::u16string_view t, std::u16string_view u, size_t pos) {
  // Quoted text is looked up in t, since u has the same positions; an unclosed quote means no
  // seconds. Example: "mm:ss" is minutes, while "mm/dd" and "mm hh:ss" are months.
  for (size_t i = pos; i < u.size(); ++i) {
    char16_t c = u[i];
    if (c == u'"') {
      size_t close = t.find(u'"', i + 1);
      if (close == std::u16string_view::npos) return false;
      i = close;
      continue;
    }
    if (c == u'\\') { ++i; continue; }
    if (c == u'S') return true;
    if (c == u'[' || c == u']' || c == u'D' || c == u'M' || c == u'Y' || c == u'H') return false;
  }
  return false;
}

}  // namespace

TDatePattern CompileDatePattern(std::u16string_view pattern,
                                std::shared_ptr<const TFormatSettings> settings) {
  // The settings pointer stays with the elements, so the pattern always renders with the settings
  // it was compiled from.
  TDatePattern p;
  p.Settings = std::move(settings);
  TPatternCompiler c(*p.Settings, p.Elements);
  c.Compile(pattern, 0);
  // The time is rounded once, at the widest fraction shown, so that every fraction and the
  // seconds show the same instant: "hh .00 .000" shows 10.848 s as ".84 .848".
  int widest = 0;
  for (const TDateElement& e : p.Elements)
    if (e.Kind == TDateElementKind::SecondFraction) widest = std::max<int>(widest, e.Width);
  // Three or more digits leave FractionDigits at 0, so only the decode's own rounding applies.
  p.FractionDigits = widest < 3 ? widest : 0;
  return p;
}

bool DecodeForPattern(const TDatePattern& p, double dt, TDateTimeParts& parts) {
  // Rounds the magnitude of dt to whole tenths or hundredths of a second, 864000 or 8640000 steps
  // a day, so a carry also reaches the seconds and minutes. Example: with "ss.0", 59.96 s becomes
  // 60.0 s and shows as the next minute's "00.0".
  if (p.FractionDigits > 0 && std::isfinite(dt)) {
    const double steps = 86400.0 * (p.FractionDigits == 1 ? 10 : 100);
    const double rounded = std::round(std::fabs(dt) * steps) / steps;
    dt = dt < 0 ? -rounded : rounded;
  }
  return DecodeDateTime(dt, parts);
}

void RenderDatePattern(const TDatePattern& p, const TDateTimeParts& f, std::u16string& out) {
  const TFormatSettings& s = *p.Settings;
  const auto& els = p.Elements;
  // Day and month names are indexed with DayOfWeek and Month taken as 1-based.
  for (size_t i = 0; i < els.size(); ++i) {
    const TDateElement& e = els[i];
    switch (e.Kind) {
      case TDateElementKind::Text: out += e.Text; break;
      case TDateElementKind::Day: AppendNumber(out, f.Day, e.Width); break;
      case TDateElementKind::DayShort: out += s.ShortDayNames[f.DayOfWeek - 1]; break;
      case TDateElementKind::DayLong: out += s.LongDayNames[f.DayOfWeek - 1]; break;
      case TDateElementKind::Month: AppendNumber(out, f.Month, e.Width); break;
      case TDateElementKind::MonthShort: out += s.ShortMonthNames[f.Month - 1]; break;
      case TDateElementKind::MonthLong: out += s.LongMonthNames[f.Month - 1]; break;
      case TDateElementKind::MonthInitial: {
        const std::u16string& name = s.LongMonthNames[f.Month - 1];
        if (!name.empty()) {
          out += name[0];
          if (name[0] >= 0xD800 && name[0] <= 0xDBFF && name.size() > 1) out += name[1];
        }
        break;
      }
      // Year2 shows the last two digits, padded: 2005 shows "05".
      case TDateElementKind::Year2: AppendNumber(out, f.Year % 100, 2); break;
      case TDateElementKind::Year4: AppendNumber(out, f.Year, 4); break;
      case TDateElementKind::YearOfEra: AppendNumber(out, f.Year, e.Width == 2 ? 2 : 1); break;
      case TDateElementKind::Hour: {
        int h = f.Hour;
        // A 12-hour clock maps 0 to 12 and 13 to 1.
        if (e.Twelve) {
          h %= 12;
          if (h == 0) h = 12;
        }
        AppendNumber(out, h, e.Width);
        break;
      }
      case TDateElementKind::Minute: AppendNumber(out, f.Minute, e.Width); break;
      case TDateElementKind::Second: AppendNumber(out, f.Second, e.Width); break;
      case TDateElementKind::Millis: AppendNumber(out, f.Millisecond, e.Width); break;
      case TDateElementKind::SecondFraction: {
        char16_t digits[3] = {char16_t(u'0' + f.Millisecond / 100), char16_t(u'0' + f.Millisecond / 10 % 10),
                              char16_t(u'0' + f.Millisecond % 10)};
        // Digits past the third are zeros: "ss.00000" shows the three millisecond digits, then
        // "00".
        for (int k = 0; k < e.Width; ++k) out += k < 3 ? digits[k] : u'0';
        break;
      }
      case TDateElementKind::AmPm: out += f.Hour < 12 ? e.Text : e.Text2; break;
      case TDateElementKind::TimeIfNotMidnight:
        // At midnight i jumps to the EndTime element, and the loop's step moves past it, skipping
        // the space and the time that 'c' added.
        if (!(f.Hour || f.Minute || f.Second || f.Millisecond)) i = e.Jump;
        break;
      case TDateElementKind::EndTime: break;
    }
  }
}

std::u16string FormatDateTimePattern(std::u16string_view pattern, const TDateTimeParts& parts,
                                     const TFormatSettings& settings) {
  // The caller's settings outlive the pattern: an owner-less alias spares a copy of them.
  const std::shared_ptr<const TFormatSettings> borrowed(std::shared_ptr<void>(), &settings);
  std::u16string out;
  // The pattern is compiled afresh on each call.
  RenderDatePattern(CompileDatePattern(pattern, borrowed), parts, out);
  return out;
}

bool BuildDateRun(std::u16string_view t, std::u16string_view u, size_t pos, bool afterHour,
                  TFormatSettings& s, TDateRunFlags& flags, std::u16string& p, size_t& end) {
  // Rewrites the date run at pos into pattern p and sets end to where it stopped. Everything up to
  // a bracket that is not a locale tag joins the run, with digits and other characters copied as
  // they are. The run counts only if it holds a date or time part, and flags change only then.
  p.clear();
  bool found = false;
  const size_t n = t.size();
  size_t i = pos;
  TDateRunFlags f = flags;
  while (i < n) {
    const char16_t c = u[i];
    if (c == u'[') {
      TLocaleTag tag;
      if (ReadLocaleTag(t, i, tag)) {
        // A locale tag inside the run changes s for the rest of the run and for later steps; its
        // currency text is quoted into p.
        ApplyLocaleTag(tag, s);
        if (!tag.Currency.empty()) AppendQuoted(p, tag.Currency);
        i = tag.End;
        continue;
      }
      break;  // other brackets end the run; the section loop handles them
    }
    if (c == u'D' || c == u'Y') f.ShowsDate = true;
    // 'm' counts as a time when an hour came before it, in this run or right before the run.
    if (c == u'M') (afterHour ? f.ShowsTime : f.ShowsDate) = true;
    if (c == u'H' || c == u'S') f.ShowsTime = true;
    if (c == u'H') afterHour = true;
    if (c == u'M') {
      size_t runEnd = i;
      while (runEnd < n && u[runEnd] == u'M') ++runEnd;
      const size_t len = runEnd - i;
      // Minutes when an hour came first, or when a run of one or two letters is followed by
      // seconds; five letters give the month-initial marker. Example: "h:mm" becomes "H:nn", and
      // "mm:ss" becomes "nn:ss".
      if (afterHour || (len <= 2 && SecondsFollow(t, u, runEnd))) {
        p.append(len, u'n');
        afterHour = false;
      } else if (len == 5) {
        p += kMonthInitial;
      } else {
        p.append(len, u'm');
      }
      found = true;
      i = runEnd;
      continue;
    }
    if (StartsNoCase(u, i, u"AM/PM")) {
      // The designator letters take the settings' case; see AppendCased.
      AppendCased(p, t.substr(i, 5), s);
      found = true;
      i += 5;
      continue;
    }
    if (StartsNoCase(u, i, u"A/P")) {
      AppendCased(p, t.substr(i, 3), s);
      found = true;
      i += 3;
      continue;
    }
    switch (c) {
      case u'H':
        p += u'H';
        found = true;
        ++i;
        continue;
      // These letters show as written, quoted so that none of them is read as a pattern letter.
      case u'F': case u'Z': case u'T': case u'G':
        AppendQuoted(p, t.substr(i, 1));
        ++i;
        continue;
      case u'\\':
        if (i + 1 < n) {
          p += u'\\';
          p += t[i + 1];
        }
        i += 2;
        continue;
      case u'D': case u'Y': case u'S':
        p += AsciiLowerChar(c);
        found = true;
        ++i;
        continue;
      case u'"': {
        size_t close = t.find(u'"', i + 1);
        size_t stop = close == std::u16string_view::npos ? n : close;
        p += u'"';
        p.append(t.substr(i + 1, stop - i - 1));
        p += u'"';
        i = close == std::u16string_view::npos ? n : close + 1;
        continue;
      }
      case u'.':
        // A '.' counts only once a date or time part has been seen; before that it is copied as it
        // is and does not make the run.
        if (f.ShowsDate || f.ShowsTime) {
          found = true;
          if (i + 1 < n && t[i + 1] == u'0') {
            // Fraction digits of the second: "ss.0" shows tenths, "ss.000" milliseconds.
            size_t j = i + 1;
            while (j < n && t[j] == u'0') ++j;
            // Example: "ss.00" adds the settings' decimal separator in quotes, then the marker
            // with the count 2. Counts above 9 are cut to 9.
            AppendQuoted(p, std::u16string_view(&s.DecimalSeparator, 1));
            size_t digits = j - i - 1;
            p += kSecondFraction;
            p += static_cast<char16_t>(digits > 9 ? 9 : digits);
            i = j;
          } else {
            AppendQuoted(p, u".");
            ++i;
          }
          continue;
        }
        break;
      // '_x' and '*x' act as in literal text, giving a space or x once; both skip two characters.
      case u'_':
        p += u' ';
        i += 2;
        continue;
      case u'*':
        if (i + 1 < n) p += t[i + 1];
        i += 2;
        continue;
    }
    p += t[i];
    ++i;
  }
  if (!found) return false;
  flags = f;
  // A trailing escape, '_' or '*' can move i past n, so end is pulled back.
  end = i > n ? n : i;
  return true;
}

bool ReadElapsedBracket(std::u16string_view u, size_t pos, TElapsedBracket& b) {
  // Takes "[h]", "[mm]", "[sss]" and the like on upper-cased text: one letter repeated, then ']'.
  // The letter count becomes the minimum digit count, and mixed letters such as "[hm]" do not
  // match.
  if (pos + 2 >= u.size() || u[pos] != u'[') return false;
  const char16_t unit = u[pos + 1];
  if (unit != u'H' && unit != u'M' && unit != u'S') return false;
  size_t i = pos + 1;
  while (i < u.size() && u[i] == unit) ++i;
  if (i >= u.size() || u[i] != u']') return false;
  b.Unit = static_cast<char>(unit);
  b.Digits = static_cast<int>(i - pos - 1);
  b.End = i + 1;
  return true;
}

bool RenderElapsed(const TElapsedBracket& b, double x, bool dates1904, std::u16string& out) {
  // Units per day, so x days becomes a count of hours, minutes or seconds.
  const double perDay = b.Unit == 'H' ? 24 : b.Unit == 'M' ? 1440 : 86400;
  double count = x * perDay;
  if (!std::isfinite(count)) return false;
  double mag = std::fabs(count);
  // When the count lies within 1/86400 of a unit below the next whole number, it is bumped up only
  // if the decoded time shows 0 in the next smaller unit. This keeps the elapsed count in step
  // with the minutes or seconds shown beside it.
  if (b.Unit != 'S' && std::floor(mag + 1.0 / 86400) > std::floor(mag)) {
    // 0.9999999 days shows "24" hours next to ":00" minutes, not "23" next to ":00".
    double dt;
    if (TrySerialToDateTime(dates1904, x, dt)) {
      TDateTimeParts f;
      if (DecodeDateTime(dt, f) && (b.Unit == 'H' ? f.Minute : f.Second) == 0) mag += 1.0 / 86400;
    }
  }
  double whole = std::floor(mag);
  // Only the 1900 system adds a minus here, and never to a count that floors to zero; in the 1904
  // system RenderSection adds the sign. Example: x = -1/16 day in "[h]" is -1.5 hours and shows
  // "-1".
  const bool negative = !dates1904 && count < 0 && whole != 0;
  // Below 1e18 the count fits a long long. Larger counts print in fixed notation with the same
  // padding and sign.
  if (whole < 1e18) {
    AppendNumber(out, negative ? -static_cast<long long>(whole) : static_cast<long long>(whole), b.Digits);
    return true;
  }
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
  if (negative) out += u'-';
  for (int i = static_cast<int>(r.ptr - buf); i < b.Digits; ++i) out += u'0';
  for (char* q = buf; q < r.ptr; ++q) out += static_cast<char16_t>(*q);
  return true;
}

}  // namespace tabulor
