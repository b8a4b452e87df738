/*
 * Turns each section of a number format into a list of steps once, then renders numbers,
 * date-times and strings by walking those steps. The constructor runs CompileNumericSection on
 * every section and CompileTextSection on the text section. Each step is a kind plus an index into
 * the section's own vector of literals, digit parts, date patterns or elapsed brackets.
 * RenderNumber and RenderDateTime pick a section through Choose, then render either the system
 * long date or time pattern or RenderSection. RenderString and StringFrame read only the text
 * section. Format settings are copied per section, so a locale tag changes only the steps after
 * it.
 */
#include "Core/NumFmtCompiled.h"

#include <cmath>

#include "Core/CellValue.h"
#include "Core/FloatText.h"
#include "Core/NumFmtGeneral.h"
#include "Core/NumFmtLocale.h"
#include "Core/SerialDates.h"
#include "Core/TextHelpers.h"

namespace tabulor {
namespace {

// Expects u to be upper-cased already; a pos past the end gives false instead of letting substr
// throw.
bool StartsWithUpper(std::u16string_view u, size_t pos, std::u16string_view what) {
  return pos <= u.size() && u.substr(pos).starts_with(what);
}

// Marks the first unit of a UTF-16 pair, so an escape can keep both units of a character outside
// the basic plane.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Characters that a section shows as they are.
bool IsPlainLiteral(char16_t c) {
  // Digits 1 to 9 show as written, but '0' is left to the later steps.
  if (c >= u'1' && c <= u'9') return true;
  switch (c) {
    case u' ': case u'$': case u'(': case u')': case u'!': case u'^': case u'&': case u'\'':
    case u'-': case 0x00B4: case u'~': case u'{': case u'}': case u'=': case u'<': case u'>':
    case u'/':
      return true;
  }
  return false;
}

// Literal text at pos: plain characters, escapes, "*x", "_x" and quoted text.
bool ReadLiteral(std::u16string_view t, size_t& pos, std::u16string& lit) {
  // Advances pos past what it reads and appends the shown text to lit. Returns false, with pos
  // unchanged, when the character at pos is none of these. pos must be below n.
  const size_t n = t.size();
  const char16_t c = t[pos];
  if (IsPlainLiteral(c)) {
    lit += c;
    ++pos;
    return true;
  }
  switch (c) {
    case u'\\':
      if (pos + 1 < n) {
        lit += t[pos + 1];
        // An escaped high surrogate takes its low surrogate too, so pos moves three units in all.
        if (IsHighSurrogate(t[pos + 1]) && pos + 2 < n) {
          lit += t[pos + 2];
          ++pos;
        }
      }
      // A lone trailing backslash adds nothing; pos goes one past n here and is pulled back below.
      pos += 2;
      break;
    case u'*':
      // A fill "*x" shows x once.
      if (pos + 1 < n) lit += t[pos + 1];
      pos += 2;
      break;
    case u'_':
      // "_x" shows one plain space whatever x is.
      if (pos + 1 < n) lit += u' ';
      pos += 2;
      break;
    case u'"': {
      // An unclosed quote takes the rest of the section as text.
      size_t close = t.find(u'"', pos + 1);
      size_t end = close == std::u16string_view::npos ? n : close;
      lit.append(t.substr(pos + 1, end - pos - 1));
      pos = close == std::u16string_view::npos ? n : close + 1;
      break;
    }
    default:
      return false;
  }
  if (pos > n) pos = n;
  return true;
}

// A bracket that no other step takes: skipped, except that "[$xyz-...]" shows "xyz". A "["
// without "]" ends the section.
bool ReadOtherBracket(std::u16string_view t, size_t& pos, std::u16string& lit) {
  // With no ']' the bracket runs to the end, so the rest of the section is skipped. Example:
  // "[$EUR-407]" adds "EUR", and "[$abc]" adds "abc", since without a '-' the text runs to ']'.
  if (t[pos] != u'[') return false;
  size_t close = t.find(u']', pos + 1);
  size_t end = close == std::u16string_view::npos ? t.size() : close;
  if (pos + 1 < t.size() && t[pos + 1] == u'$') {
    size_t i = pos + 2;
    while (i < end && t[i] != u'-') ++i;
    lit.append(t.substr(pos + 2, i - pos - 2));
  }
  pos = close == std::u16string_view::npos ? t.size() : close + 1;
  return true;
}

struct TNamedColour {
  std::u16string_view Name;
  uint32_t Argb;
};
// Named colour tags, matched against the upper-cased tag name, each with an opaque ARGB value.
constexpr TNamedColour kColours[] = {
    {u"BLACK", 0xFF000000}, {u"CYAN", 0xFF00FFFF},    {u"BLUE", 0xFF0000FF},  {u"GREEN", 0xFF008000},
    {u"MAGENTA", 0xFFFF00FF}, {u"RED", 0xFFFF0000}, {u"WHITE", 0xFFFFFFFF}, {u"YELLOW", 0xFFFFFF00},
};

// Moves the pending text into the literal list as one Literal step and empties it. Empty text adds
// no step, so adjacent literal pieces merge into one.
void FlushLiteral(std::vector<TStep>& steps, std::vector<std::u16string>& lits, std::u16string& lit) {
  if (lit.empty()) return;
  steps.push_back({TStepKind::Literal, static_cast<uint32_t>(lits.size())});
  lits.push_back(std::move(lit));
  lit.clear();
}

TCompiledSection CompileNumericSection(std::u16string_view t, const TFormatSettings& current) {
  TCompiledSection sec;
  // u is read at the same positions as t, for matching that ignores case.
  const std::u16string u = UpperCaseAscii(t);
  // A system long date or time tag anywhere makes the whole section that system pattern and
  // nothing else in it is compiled. The long date wins when both tags appear.
  if (u.find(u"[$-F800]") != std::u16string::npos) {
    sec.SystemLongDate = sec.ShowsDate = true;
    return sec;
  }
  if (u.find(u"[$-F400]") != std::u16string::npos) {
    sec.SystemLongTime = sec.ShowsTime = true;
    return sec;
  }
  sec.Colour = ReadColourTag(t);
  size_t pos = sec.Colour.Present ? sec.Colour.End : 0;
  // Locale tags change this copy as they are met, so they affect only the date runs and digit
  // parts compiled after them.
  TFormatSettings s = current;
  const size_t n = t.size();
  // The position just after an [h] bracket. A date run starting exactly there reads its 'm' as
  // minutes, as the ":mm" in "[h]:mm".
  size_t hourEnd = std::u16string::npos;
  std::u16string lit, pattern;
  auto flush = [&] { FlushLiteral(sec.Steps, sec.Literals, lit); };
  // Each pass takes the first step that understands the text at pos, so brackets are always
  // looked at by the bracket steps before a date run or digit part could swallow them.
  while (pos < n) {
    if (t[pos] == u'[') {
      TLocaleTag tag;
      // A locale tag updates s, and its currency text joins the pending literal.
      if (ReadLocaleTag(t, pos, tag)) {
        ApplyLocaleTag(tag, s);
        lit += tag.Currency;
        pos = tag.End;
        continue;
      }
    }
    if (pos < n && u[pos] == u'[') {
      TElapsedBracket b;
      // Elapsed brackets are matched on u, so "[H]" and "[h]" read the same.
      if (ReadElapsedBracket(u, pos, b)) {
        flush();
        sec.Steps.push_back({TStepKind::Elapsed, static_cast<uint32_t>(sec.Elapsed.size())});
        sec.Elapsed.push_back(b);
        sec.ShowsTime = true;
        pos = b.End;
        if (b.Unit == 'H') hourEnd = pos;
        continue;
      }
    }
    if (ReadOtherBracket(t, pos, lit) || ReadLiteral(t, pos, lit)) continue;
    {
      TDateRunFlags flags{sec.ShowsDate, sec.ShowsTime};
      size_t end = pos;
      // A date run takes text up to the next bracket it cannot read. Its flags are kept only when
      // the run holds a date or time part.
      if (BuildDateRun(t, u, pos, pos == hourEnd, s, flags, pattern, end)) {
        flush();
        sec.ShowsDate = flags.ShowsDate;
        sec.ShowsTime = flags.ShowsTime;
        sec.Steps.push_back({TStepKind::Date, static_cast<uint32_t>(sec.Dates.size())});
        sec.Dates.push_back(CompileDatePattern(pattern, std::make_shared<TFormatSettings>(s)));
        pos = end;
        continue;
      }
    }
    // A digit part is tried only while no date or time has been seen. It takes the rest of the
    // section, so pos jumps to n.
    if (!sec.ShowsDate && !sec.ShowsTime) {
      TDigitPart part;
      if (CompileDigitPart(t, pos, s, part)) {
        flush();
        sec.Steps.push_back({TStepKind::Digits, static_cast<uint32_t>(sec.Digits.size())});
        sec.Digits.push_back(std::move(part));
        pos = n;
        continue;
      }
    }
    // '@' marks where the number's cell text goes; TextInserted later keeps RenderSection from
    // adding its own minus.
    if (t[pos] == u'@') {
      flush();
      sec.Steps.push_back({TStepKind::InsertText, 0});
      sec.TextInserted = true;
      ++pos;
      continue;
    }
    {
      flush();
      // The word General shows the number's magnitude. Anything else unread adds a Fallback step
      // and ends the section, so any later text is dropped.
      if (StartsWithUpper(u, pos, u"GENERAL")) {
        sec.Steps.push_back({TStepKind::GeneralWord, 0});
        pos += 7;
      } else {
        sec.Steps.push_back({TStepKind::Fallback, 0});
        break;
      }
    }
  }
  flush();
  return sec;
}

// With no '@' the string shows as it is, and the colour is kept only when nothing, or only
// "General", follows the tag. Example: "[Red]General" keeps red, while "[Red]abc" shows the string
// without colour.
TCompiledTextSection CompileTextSection(std::u16string_view t) {
  TCompiledTextSection sec;
  TColourTag colour = ReadColourTag(t);
  if (t.empty() || t.find(u'@') == std::u16string_view::npos) {
    if (colour.Present) {
      std::u16string rest = UpperCaseAscii(t.substr(colour.End));
      if (rest.empty() || rest == u"GENERAL") sec.Colour = colour;
    }
    return sec;
  }
  sec.Plain = false;
  sec.Colour = colour;
  size_t pos = colour.Present ? colour.End : 0;
  std::u16string lit;
  // Each pass must move pos. A pass that reads nothing, such as one at '#', turns the section back
  // into a plain one.
  while (pos < t.size()) {
    const size_t start = pos;
    if (t[pos] == u'[') ReadOtherBracket(t, pos, lit);
    if (pos < t.size()) ReadLiteral(t, pos, lit);
    if (pos < t.size() && t[pos] == u'@') {
      FlushLiteral(sec.Steps, sec.Literals, lit);
      sec.Steps.push_back({TStepKind::InsertText, 0});
      ++pos;
    }
    if (pos == start) {
      // Nothing here is understood: the string shows as it is.
      sec = TCompiledTextSection{};
      sec.Colour = colour;
      return sec;
    }
  }
  FlushLiteral(sec.Steps, sec.Literals, lit);
  return sec;
}

// Palette 0 means a named colour whose ARGB is already in the tag. [COLORn] needs a workbook and
// an n within its palette; otherwise the output gets no colour.
void ApplyColour(const TColourTag& c, const INumFmtWorkbook* wb, TNumFmtOutput& out) {
  if (!c.Present) return;
  if (c.Palette == 0) {
    out.ColourSet = true;
    out.ColourArgb = c.Argb;
    return;
  }
  if (wb && c.Palette <= INumFmtWorkbook::ColorPaletteCount) {
    out.ColourSet = true;
    out.ColourArgb = static_cast<uint32_t>(wb->GetColorPalette(c.Palette).ARGB);
  }
}

}  // namespace

// Only a tag at index 0 counts. Named colours match ignoring case, and "[COLORn]" takes one to
// three digits with n from 1 to 56. Example: "[Color10]0" gives Palette 10 and End 9, while
// "[COLOR0]" and "[COLOR57]" are no colour.
TColourTag ReadColourTag(std::u16string_view t) {
  TColourTag tag;
  if (t.empty() || t[0] != u'[') return tag;
  size_t close = t.find(u']');
  if (close == std::u16string_view::npos) return tag;
  std::u16string name = UpperCaseAscii(t.substr(1, close - 1));
  for (const TNamedColour& c : kColours) {
    if (name == c.Name) {
      tag.Present = true;
      tag.Argb = c.Argb;
      tag.End = close + 1;
      return tag;
    }
  }
  if (name.starts_with(u"COLOR") && name.size() > 5 && name.size() <= 8) {
    int n = 0;
    for (size_t i = 5; i < name.size(); ++i) {
      if (name[i] < u'0' || name[i] > u'9') return tag;
      n = n * 10 + (name[i] - u'0');
    }
    if (n >= 1 && n <= 56) {
      tag.Present = true;
      tag.Palette = n;
      tag.End = close + 1;
    }
  }
  return tag;
}

// Compiled_ holds four sections, so Sections_ must count at most four. A General format has no
// sections and leaves the text section plain. The system long date and time patterns use Current_,
// the settings as given, untouched by any locale tag.
TCompiledFormat::TCompiledFormat(std::u16string_view format, const TFormatSettings& current)
    : Text_(format), Sections_(format), Current_(std::make_shared<TFormatSettings>(current)) {
  for (int i = 0; i < Sections_.Count(); ++i) {
    Compiled_[i] = CompileNumericSection(Sections_.Section(i).Text, current);
    if (Compiled_[i].ShowsDate || Compiled_[i].ShowsTime) MayShowDateOrTime_ = true;
  }
  if (Sections_.Count() > 0) TextSection_ = CompileTextSection(Sections_.TextSection());
  const std::vector<TStep>& text = TextSection_.Steps;
  StringsAsTheyAre_ = TextSection_.Plain || (text.size() == 1 && text[0].Kind == TStepKind::InsertText);
  SystemLongDate_ = CompileDatePattern(current.LongDateFormat, Current_);
  SystemLongTime_ = CompileDatePattern(current.LongTimeFormat, Current_);
}

const TCompiledSection* TCompiledFormat::Choose(double x, TSelectedSection& sel, TNumFmtOutput& out) const {
  if (IsGeneral()) {
    // General writes the number straight to out.Text with the settings' decimal separator.
    AppendGeneralNumber(x, Current_->DecimalSeparator, out.Text);
    return nullptr;
  }
  sel = Sections_.SelectSection(x);
  if (!sel.Found) {
    out.Text = kNoSectionText;
    return nullptr;
  }
  return &Compiled_[sel.Index];
}

void TCompiledFormat::RenderNumber(double x, bool dates1904, const INumFmtWorkbook* wb,
                                   TNumFmtOutput& out) const {
  out.Clear();
  // NaN and infinities show the overflow text before any section is chosen.
  if (!std::isfinite(x)) {
    out.Text = kNumOverflowText;
    return;
  }
  TSelectedSection sel;
  const TCompiledSection* sec = Choose(x, sel, out);
  if (!sec) return;
  if (sec->SystemLongDate || sec->SystemLongTime) {
    double dt;
    // Negative serials have no date in the 1900 system; the 1904 system shows them with a
    // minus, as its date runs do.
    const bool negative = x < 0;
    // Example: -1.5 in the 1904 system, with a system long date section, shows '-' before the long
    // date of serial 1.5.
    if ((negative && !dates1904) || !TrySerialToDateTime(dates1904, negative ? -x : x, dt)) {
      out.Text = kNoSectionText;
      return;
    }
    RenderSystemDateTime(*sec, dt, out);
    if (negative) out.Text.insert(out.Text.begin(), u'-');
    return;
  }
  RenderSection(sel.Index, x, sel.DropMinus, dates1904, wb, out);
}

void TCompiledFormat::RenderDateTime(double dt, bool dates1904, const INumFmtWorkbook* wb,
                                     TNumFmtOutput& out) const {
  out.Clear();
  double serial;
  if (!std::isfinite(dt)) {
    out.Text = kNumOverflowText;
    return;
  }
  // dt becomes a serial in the workbook's date system first, and the section is chosen by that
  // serial. System date and time sections still render dt itself.
  if (!TryDateTimeToSerial(dates1904, dt, serial)) {
    out.Text = kNoSectionText;
    return;
  }
  TSelectedSection sel;
  const TCompiledSection* sec = Choose(serial, sel, out);
  if (!sec) return;
  if (sec->SystemLongDate || sec->SystemLongTime) {
    RenderSystemDateTime(*sec, dt, out);
    return;
  }
  // A negative serial renders as its magnitude behind a minus in the 1904 system, and as the
  // no-section text in the 1900 system.
  if (serial >= 0) {
    RenderSection(sel.Index, serial, sel.DropMinus, dates1904, wb, out);
  } else if (dates1904) {
    RenderSection(sel.Index, -serial, sel.DropMinus, dates1904, wb, out);
    out.Text.insert(out.Text.begin(), u'-');
  } else {
    out.Text = kNoSectionText;
  }
}

void TCompiledFormat::RenderSystemDateTime(const TCompiledSection& sec, double dt, TNumFmtOutput& out) const {
  out.ShowsDate = sec.SystemLongDate;
  out.ShowsTime = sec.SystemLongTime;
  TDateTimeParts parts;
  // An undecodable dt gives the no-section text; the section's flags pick the long date or long
  // time pattern.
  if (!DecodeDateTime(dt, parts)) {
    out.Text = kNoSectionText;
    return;
  }
  RenderDatePattern(sec.SystemLongDate ? SystemLongDate_ : SystemLongTime_, parts, out.Text);
}

void TCompiledFormat::RenderSection(int index, double x, bool dropMinus, bool dates1904,
                                    const INumFmtWorkbook* wb, TNumFmtOutput& out) const {
  // Walks the section's steps, appending to out.Text. A digit or elapsed failure replaces the text
  // and stops at once, and Fallback replaces everything before it.
  const TCompiledSection& sec = Compiled_[index];
  ApplyColour(sec.Colour, wb, out);
  out.ShowsDate = sec.ShowsDate;
  out.ShowsTime = sec.ShowsTime;
  std::u16string& text = out.Text;
  bool overflow = false;
  for (const TStep& step : sec.Steps) {
    switch (step.Kind) {
      case TStepKind::Literal:
        text += sec.Literals[step.Index];
        break;
      case TStepKind::Digits:
        if (!RenderDigitPart(sec.Digits[step.Index], x, text)) {
          text = kNumOverflowText;
          overflow = true;
        }
        break;
      case TStepKind::Date: {
        // In the 1904 system a negative number shows the date of its magnitude; in the 1900 system
        // it gets the no-section text.
        double serial = (dates1904 && x < 0) ? -x : x;
        double dt;
        TDateTimeParts parts;
        if (serial < 0 || !TrySerialToDateTime(dates1904, serial, dt) ||
            !DecodeForPattern(sec.Dates[step.Index], dt, parts)) {
          text = kNoSectionText;
          break;
        }
        RenderDatePattern(sec.Dates[step.Index], parts, text);
        break;
      }
      case TStepKind::Elapsed:
        if (!RenderElapsed(sec.Elapsed[step.Index], x, dates1904, text)) {
          text = kNoSectionText;
          overflow = true;
        }
        break;
      case TStepKind::InsertText:
        // The number goes in as the text of a number cell value.
        text += TCellValue::CreateNumber(x).ToRichString().Value;
        break;
      case TStepKind::GeneralWord:
        // Only the magnitude is shown here; any sign comes from the minus rule after the loop.
        text += FloatToGeneral(std::fabs(x), 15, 0, Current_->DecimalSeparator);
        break;
      case TStepKind::Fallback:
        text = FloatToGeneral(std::fabs(x), 15, 0, Current_->DecimalSeparator);
        break;
    }
    if (overflow) return;
  }
  // Dates and times in the 1900 system never get a minus, and none is added when section selection
  // set dropMinus. The minus goes before the whole text, literals included.
  const bool dateInOld = (sec.ShowsDate || sec.ShowsTime) && !dates1904;
  if (x < 0 && !sec.TextInserted && !dateInOld && !dropMinus) text.insert(text.begin(), u'-');
}

void TCompiledFormat::RenderString(std::u16string_view s, const INumFmtWorkbook* wb, TNumFmtOutput& out) const {
  out.Clear();
  ApplyColour(TextSection_.Colour, wb, out);
  // A plain text section shows s unchanged. Otherwise literals are joined with s at each
  // InsertText step, the only other step kind a text section holds.
  if (TextSection_.Plain) {
    out.Text.assign(s);
    return;
  }
  for (const TStep& step : TextSection_.Steps) {
    if (step.Kind == TStepKind::Literal) out.Text += TextSection_.Literals[step.Index];
    else out.Text.append(s);
  }
}

void TCompiledFormat::StringFrame(std::vector<std::u16string>& frame) const {
  // Example: the text section "(@)" gives {"(", ")"}, and "@ @" gives {"", " ", ""}.
  frame.assign(1, std::u16string());
  if (TextSection_.Plain) {
    frame.emplace_back();
    return;
  }
  for (const TStep& step : TextSection_.Steps) {
    if (step.Kind == TStepKind::Literal) frame.back() += TextSection_.Literals[step.Index];
    else frame.emplace_back();
  }
}

}  // namespace tabulor
