/*
 * Splits a number format into up to four sections at unquoted, unescaped semicolons, records each
 * section's bracketed condition, and chooses the section that renders a value. Each condition
 * becomes an operator code and a threshold, plus two flags telling whether the chosen section
 * shows the value without its minus sign. SelectSection first tries, in order, the sections whose
 * conditions hold. It then falls back to sign-based rules.
 */
#include "Core/NumFmtSections.h"

#include <charconv>

namespace tabulor {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Condition thresholds are written with "." whatever the regional settings ("[>=1.5]").
bool ReadThreshold(std::u16string_view t, double& out) {
  // Spaces around the number are allowed, and a single "%" at either end divides by 100: " 50% "
  // gives 0.5.
  size_t b = 0, e = t.size();
  while (b < e && t[b] == u' ') ++b;
  while (e > b && t[e - 1] == u' ') --e;
  bool percent = false;
  if (b < e && t[b] == u'%') { percent = true; ++b; }
  else if (b < e && t[e - 1] == u'%') { percent = true; --e; }
  std::string ascii;
  size_t i = b;
  // A leading '+' is dropped because from_chars does not accept it.
  if (i < e && (t[i] == u'+' || t[i] == u'-')) { if (t[i] == u'-') ascii += '-'; ++i; }
  size_t digits = 0;
  while (i < e && IsDigit(t[i])) { ascii += char(t[i++]); ++digits; }
  if (i < e && t[i] == u'.') {
    ascii += '.';
    ++i;
    while (i < e && IsDigit(t[i])) { ascii += char(t[i++]); ++digits; }
  }
  // At least one mantissa digit is needed, so "." and "e5" are rejected.
  if (digits == 0) return false;
  if (i < e && (t[i] == u'e' || t[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < e && (t[i] == u'+' || t[i] == u'-')) ascii += char(t[i++]);
    size_t expDigits = 0;
    while (i < e && IsDigit(t[i])) { ascii += char(t[i++]); ++expDigits; }
    if (expDigits == 0) return false;
  }
  // Any leftover character, such as a second "%" or a letter, rejects the threshold.
  if (i != e) return false;
  double v = 0;
  auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) return false;
  out = percent ? v / 100 : v;
  return true;
}

}  // namespace

bool TResultCondition::Holds(double x) const {
  switch (Op) {
    case '<': return x < Threshold;
    case 'l': return x <= Threshold;
    case '=': return x == Threshold;
    case 'n': return x != Threshold;
    case '>': return x > Threshold;
    case 'g': return x >= Threshold;
  }
  return false;
}

TResultCondition ParseFormatCondition(std::u16string_view t) {
  TResultCondition c;
  // The shortest condition is an operator, one digit and "]", as in "<1]".
  if (t.size() < 3) return c;
  size_t opLen = 0;
  if (t[0] == u'<' && t[1] == u'=') { c.Op = 'l'; opLen = 2; }
  else if (t[0] == u'<' && t[1] == u'>') { c.Op = 'n'; opLen = 2; }
  else if (t[0] == u'<') { c.Op = '<'; opLen = 1; }
  else if (t[0] == u'=') { c.Op = '='; opLen = 1; }
  else if (t[0] == u'>' && t[1] == u'=') { c.Op = 'g'; opLen = 2; }
  else if (t[0] == u'>') { c.Op = '>'; opLen = 1; }
  else return c;
  size_t close = t.find(u']', opLen);
  if (close == std::u16string_view::npos) return c;
  if (!ReadThreshold(t.substr(opLen, close - opLen), c.Threshold)) return c;
  double v = c.Threshold;
  switch (c.Op) {
    // For "<" and "<=", a matched section keeps the minus only when the threshold is positive.
    // [<10] shows -5 as "-5", while [<0] drops the minus. A section reached after the condition
    // fails drops it.
    case '<': case 'l': c.DropMinusIfMatched = v <= 0; c.DropMinusOtherwise = true; break;
    case 'n': c.DropMinusIfMatched = false; c.DropMinusOtherwise = true; break;
    case '=': c.DropMinusIfMatched = true; c.DropMinusOtherwise = false; break;
    default: c.DropMinusIfMatched = false; c.DropMinusOtherwise = v <= 0; break;
  }
  c.Valid = true;
  return c;
}

TFormatSections::TFormatSections(std::u16string_view f) {
  bool inQuotes = false;
  int index = 0;
  size_t start = 0;
  size_t i = 0;
  const size_t n = f.size();
  while (i < n) {
    char16_t c = f[i];
    if (c == u'"') {
      inQuotes = !inQuotes;
      ++i;
      continue;
    }
    if (inQuotes) { ++i; continue; }
    // A backslash escapes the next character, which is skipped along with it, even a ';' or '['.
    if (c == u'\\') { i += 2; continue; }
    if (c == u'[') {
      TResultCondition cond = ParseFormatCondition(f.substr(i + 1));
      if (cond.Valid) {
        // The position is relative to the section start and is at least 1, so 0 can stand for no
        // condition.
        Sections_[index].ConditionPos = static_cast<int>(i + 1 - start);
        Sections_[index].Condition = cond;
      }
      size_t close = f.find(u']', i + 1);
      i = close == std::u16string_view::npos ? n : close + 1;
      continue;
    }
    if (c == u';') {
      Sections_[index].Text.assign(f.substr(start, i - start));
      Count_ = index + 1;
      // Text after a fourth ';' is ignored.
      if (Count_ == 4) return;
      ++index;
      start = i + 1;
    }
    ++i;
  }
  // An empty format yields no sections. A trailing ';' yields an empty last section: "0;" has two
  // sections, the second "".
  if (start <= n && !(n == 0 && index == 0)) {
    Sections_[index].Text.assign(f.substr(start < n ? start : n));
    Count_ = index + 1;
  }
}

TSelectedSection TFormatSections::SelectSection(double x) const {
  TSelectedSection r;
  int chosen = -1;
  for (int i = 0; i < Count_; ++i) {
    const TResultCondition& c = Sections_[i].Condition;
    if (c.Valid && c.Holds(x)) {
      chosen = i;
      r.DropMinus = c.DropMinusIfMatched;
      break;
    }
  }
  if (chosen < 0) {
    const bool s0 = Sections_[0].Condition.Valid;
    const bool s1 = Sections_[1].Condition.Valid;
    // Without a matching condition, section 0 takes positive values. It also takes every value
    // when there is one section, and zero when there are at most two. With "0;(0)", -3 goes to
    // section 1 with its minus dropped, and 0 goes to section 0.
    if (!s0 && (x > 0 || Count_ < 2 || (x == 0 && Count_ <= 2))) {
      chosen = 0;
      r.DropMinus = false;
    } else if (s1 || (x >= 0 && Count_ > 2)) {
      // Reached when section 1 has a condition, or for a non-negative value with three or more
      // sections. It goes to section 3 when section 2 has its own condition.
      chosen = Sections_[2].Condition.Valid ? 3 : 2;
      r.DropMinus = false;
    } else {
      chosen = 1;
      if (Count_ != 2) r.DropMinus = true;
      else r.DropMinus = s0 ? Sections_[0].Condition.DropMinusOtherwise : true;
    }
  }
  // A chosen index past the sections yields Found false. With "0;[>5]0", -1 selects section 2,
  // which does not exist.
  if (chosen >= Count_) return TSelectedSection{};
  r.Found = true;
  r.Index = chosen;
  return r;
}

bool TFormatSections::HasOwnTextSection() const {
  // With four sections, the fourth is a text section of its own unless it is just "@". A single
  // section counts only when it holds "@" together with other text.
  if (Count_ == 4) return Sections_[3].Text != u"@";
  if (Count_ == 1) {
    const std::u16string& t = Sections_[0].Text;
    return !t.empty() && t != u"@" && t.find(u'@') != std::u16string::npos;
  }
  return false;
}

}  // namespace tabulor
