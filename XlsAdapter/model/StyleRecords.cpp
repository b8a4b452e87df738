/*
 * Reads, builds and sizes STYLE and STYLEEX records, keeps the workbook's list of styles, and maps
 * built-in style numbers to names, categories and default formats. Loading goes through Read,
 * which fills the fields a truncated body lacks from default bytes. ApplyStyleEx then copies a
 * STYLEEX record's flags, category and property bytes onto the STYLE record of the same name. The
 * list's ItemAdded and ItemRemoved hooks keep the name map and the Normal pointer in step with the
 * items. SetStyle relies on the items being sorted by ASCII-upper-cased name for its binary
 * search.
 */
#include "XlsAdapter/model/StyleRecords.h"

#include <algorithm>
#include <array>
#include <string>

#include "Core/Messages.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/XFRecords.h"

namespace tabulor {
namespace {

// One built-in style: its English name and its category byte; its number is its position in the
// table.
struct TBuiltInStyle {
  const char16_t* name;
  std::uint8_t category;
};

// Entries 1 and 2 are prefixes only: GetBuiltInStyleName completes them with an outline level
// digit.
const std::array<TBuiltInStyle, 54> kBuiltInStyles = {{
    {u"Normal", 1}, {u"RowLevel_", 2}, {u"ColLevel_", 2}, {u"Comma", 5}, {u"Currency", 5}, {u"Percent", 5},
    {u"Comma [0]", 5}, {u"Currency [0]", 5}, {u"Hyperlink", 2}, {u"Followed Hyperlink", 2}, {u"Note", 2},
    {u"Warning Text", 2}, {u"Emphasis 1 (obsolete)", 4}, {u"Emphasis 2 (obsolete)", 4}, {u"Emphasis 3 (obsolete)", 4},
    {u"Title", 3}, {u"Heading 1", 3}, {u"Heading 2", 3}, {u"Heading 3", 3}, {u"Heading 4", 3}, {u"Input", 2},
    {u"Output", 2}, {u"Calculation", 2}, {u"Check Cell", 2}, {u"Linked Cell", 2}, {u"Total", 3}, {u"Good", 1},
    {u"Bad", 1}, {u"Neutral", 1}, {u"Accent1", 4}, {u"20% - Accent1", 4}, {u"40% - Accent1", 4}, {u"60% - Accent1", 4},
    {u"Accent2", 4}, {u"20% - Accent2", 4}, {u"40% - Accent2", 4}, {u"60% - Accent2", 4}, {u"Accent3", 4},
    {u"20% - Accent3", 4}, {u"40% - Accent3", 4}, {u"60% - Accent3", 4}, {u"Accent4", 4}, {u"20% - Accent4", 4},
    {u"40% - Accent4", 4}, {u"60% - Accent4", 4}, {u"Accent5", 4}, {u"20% - Accent5", 4}, {u"40% - Accent5", 4},
    {u"60% - Accent5", 4}, {u"Accent6", 4}, {u"20% - Accent6", 4}, {u"40% - Accent6", 4}, {u"60% - Accent6", 4},
    {u"Explanatory Text", 2},
}};

// Widens each char of the decimal text to a code unit, which holds because to_string yields only
// digits and '-'.
std::u16string Decimal(std::int64_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// Upper-cases ASCII letters only, then compares code unit by code unit, returning -1, 0 or 1;
// "normal" and "Normal" compare 0.
int CompareAsciiNoCase(const std::u16string& a, const std::u16string& b) {
  std::u16string x = UpperCaseAscii(a);
  std::u16string y = UpperCaseAscii(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Strips only spaces, not tabs; a name made only of spaces becomes empty.
std::u16string Trim(const std::u16string& s) {
  std::size_t first = s.find_first_not_of(u' ');
  if (first == std::u16string::npos) return u"";
  return s.substr(first, s.find_last_not_of(u' ') - first + 1);
}

TVrzOneBorder Line(int style, const TExcelColor& color) { return TVrzOneBorder{style, color}; }

void AllBorders(TVrzFormat& f, int style, const TExcelColor& color) {
  f.Borders.Left = f.Borders.Right = f.Borders.Top = f.Borders.Bottom = Line(style, color);
}

void SolidFill(TVrzFormat& f, const TExcelColor& color) {
  f.FillPattern.Pattern = kPatternSolid;
  f.FillPattern.FgColor = color;
}

// A plain RGB colour with tint 0.
TExcelColor Rgb(int r, int g, int b) {
  return TExcelColor::FromRgbTint(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 0);
}

}  // namespace

// The low 12 bits of the first word are the XF and the top bit marks a built-in style; bits 12 to
// 14 are ignored. For example, 0x8000 is the built-in style with XF 0.
TStyleRecord::TStyleRecord(std::int32_t codePage, const TBiff8XFMap* map, std::span<const std::uint8_t> body) {
  std::uint16_t word = GetWordChecked(body, 0);
  XF = word & 0x0FFF;
  if (map) XF = map->GetStyleXF(XF);
  if (word & 0x8000) {
    BuiltInId = GetByteChecked(body, 2);
    Level = GetByteChecked(body, 3);
    Name = GetBuiltInStyleName(BuiltInId, Level);
  } else {
    BuiltInId = -1;
    Level = -1;
    if (codePage != 0) ReadCodePageString(false, body, 2, Name, codePage);
    else {
      std::int64_t size = 0;
      // The string's size that comes back is not needed here.
      ReadBiffString(true, body, 2, size, Name);
    }
  }
}

namespace {
// The XF word (its top bit: a built-in style), then the built-in number and outline level, or the
// name of a user style (its count and characters one field).
constexpr int kBuiltInStyleFieldEnds[] = {2, 3, 4};
// A user style has only the XF word as a separate field; its name's extent comes from
// StyleBodySize instead.
constexpr int kUserStyleFieldEnds[] = {2};
// Word 0x8000 little-endian (built-in, XF 0), built-in number 0, level byte 0xFF.
const TRecordBytes kDefaultBuiltInStyle = {0x00, 0x80, 0x00, 0xFF};
// A user style's empty name: a BIFF8 string with a 16-bit count, or a code-page string with an
// 8-bit one.
const TRecordBytes kDefaultUserStyle = {0x00, 0x00, 0x00, 0x00, 0x00};
// The XF word and a zero 8-bit count.
const TRecordBytes kDefaultBiff5UserStyle = {0x00, 0x00, 0x00};

// A body shorter than 2 bytes counts as built-in, so it takes the built-in defaults.
bool IsUserStyle(const TRecordBytes& body) { return body.size() >= 2 && (GetWordChecked(body, 0) & 0x8000) == 0; }

// The size the body's fields give it; 0 where the body is too short to say.
std::size_t StyleBodySize(const TRecordBytes& body, std::int32_t codePage) {
  if (body.size() < 2) return 0;
  if (!IsUserStyle(body)) return 4;
  if (codePage != 0) return body.size() >= 3 ? 3 + std::size_t{body[2]} : 0;
  if (body.size() < 5) return 0;
  return 5 + std::size_t{GetWordChecked(body, 2)} * ((body[4] & 0x01) ? 2 : 1);
}
}  // namespace

// The defaults and field ends follow the kind of body: built-in, code-page user or BIFF8 user.
std::unique_ptr<TStyleRecord> TStyleRecord::Read(std::int32_t codePage, const TBiff8XFMap* map, TRecordBytes body) {
  const std::size_t full = StyleBodySize(body, codePage);
  const bool user = IsUserStyle(body);
  const TRecordBytes& defaults = !user ? kDefaultBuiltInStyle : codePage != 0 ? kDefaultBiff5UserStyle : kDefaultUserStyle;
  return MakeWithDefaults(kStyleRecordId, std::move(body), full, defaults,
                          user ? std::span<const int>(kUserStyleFieldEnds) : std::span<const int>(kBuiltInStyleFieldEnds),
                          [&](const TRecordBytes& b) { return std::make_unique<TStyleRecord>(codePage, map, b); });
}

// For a built-in number the name argument is dropped and the name and level come from the number.
// A user style gets level -1 and category 0, because BuiltInStyleCategory returns 0 outside the
// table.
std::unique_ptr<TStyleRecord> TStyleRecord::Make(std::u16string name, std::int32_t xf, std::int32_t builtInId,
                                                 std::int32_t level) {
  std::unique_ptr<TStyleRecord> record(new TStyleRecord());
  record->XF = xf;
  record->BuiltInId = builtInId;
  record->Level = builtInId >= 0 ? level : -1;
  record->Name = builtInId >= 0 ? GetBuiltInStyleName(builtInId, level) : std::move(name);
  record->Category = BuiltInStyleCategory(builtInId);
  return record;
}

std::unique_ptr<TStyleRecord> TStyleRecord::NewXlsxStyleRecord(std::u16string name, std::int32_t xf,
                                                               std::int32_t builtInId, bool customBuiltIn, bool hidden,
                                                               std::int32_t level) {
  auto record = Make(std::move(name), xf, builtInId, level);
  record->CustomBuiltIn = customBuiltIn;
  record->Hidden = hidden;
  return record;
}

// A built-in style is the XF word, number and level; a user style is the XF word plus the encoded
// size TExcelString gives for the name.
std::int32_t TStyleRecord::TotalSizeNoHeaders() const {
  if (BuiltInId >= 0) return 4;
  return static_cast<std::int32_t>(2 + TExcelString::Create(2, Name).TotalSize());
}

// Against a record that is no STYLE the result is 0 (equal).
std::int32_t TStyleRecord::CompareTo(const TBaseRecord& other) const {
  const auto* style = dynamic_cast<const TStyleRecord*>(&other);
  return style ? CompareAsciiNoCase(Name, style->Name) : 0;
}

namespace {
// The name's characters start here; its count is the word at 16.
constexpr std::size_t kStyleExNameAt = 18;
// The future-record header (id, flags, 8 reserved bytes), the flags, the category, the built-in
// number and level, the name's count: a user style in no category, without a name.
const TRecordBytes kDefaultStyleEx = {0x92, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
constexpr int kStyleExFieldEnds[] = {2, 4, 12, 13, 14, 15, 16};
}  // namespace

// nameEnd is 18 + 2 × the count at 16; a count of 5 gives 28. Three outcomes: a body missing part
// of its name, one cut inside the properties' header, or one with the whole header.
std::unique_ptr<TStyleExRecord> TStyleExRecord::Read(std::int32_t id, TRecordBytes data) {
  const std::size_t nameEnd =
      data.size() >= kStyleExNameAt ? kStyleExNameAt + 2 * std::size_t{GetWordChecked(data, 16)} : 0;
  if (nameEnd == 0 || data.size() < nameEnd) {
    // What follows the name cannot be found: the properties go with it.
    DefaultCutFields(id, data, kDefaultStyleEx, kStyleExFieldEnds, 0);
  } else if (data.size() < nameEnd + 4) {
    // The properties' reserved word and count.
    NoteShortRecord(id, nameEnd, 0);
    // Drops the partial reserved word and count so that no half header stays.
    data.resize(nameEnd);
  } else {
    // Passes where the count word sits and where the property bytes begin, just after it.
    KeepWholeProperties(id, data, nameEnd + 2, nameEnd + 4);
  }
  return std::make_unique<TStyleExRecord>(id, std::move(data));
}

// With flag bit 0 set, the name comes from the number and level at bytes 14 and 15, whatever name
// is stored. Otherwise the count's code units are read after a range check.
std::u16string TStyleExRecord::GetName() const {
  std::uint8_t flags = GetByteChecked(Data, 12);
  if (flags & 1) return GetBuiltInStyleName(GetByteChecked(Data, 14), GetByteChecked(Data, 15));
  std::int64_t length = GetWord(16);
  CheckFieldRange(18, 2 * length, DataSize());
  std::u16string name;
  for (std::int64_t i = 0; i < length; ++i) name.push_back(static_cast<char16_t>(GetWord(18 + 2 * i)));
  return name;
}

// A later record with the same key replaces the map entry, and the last record added with XF 0
// becomes Normal.
void TStyleRecordList::ItemAdded(TStyleRecord* record, std::int32_t) {
  if (!record) return;
  byName_[record->Name] = record;
  if (record->XF == 0) normal_ = record;
}

// The map entry is dropped only if it points at this record. A duplicate name that was overwritten
// in ItemAdded leaves the entry alone.
void TStyleRecordList::ItemRemoved(TStyleRecord* record, std::int32_t) {
  if (!record) return;
  auto found = byName_.find(record->Name);
  bool wasNamed = found != byName_.end() && found->second == record;
  if (wasNamed) byName_.erase(found);
  bool wasNormal = normal_ == record;
  if (wasNormal) normal_ = nullptr;
  if (!wasNamed && !wasNormal) return;
  // Another record of the same name, or another Normal style, takes over.
  for (const auto& other : items_) {
    // Skips the record being removed in case items_ still holds it while the hook runs.
    if (!other || other.get() == record) continue;
    if (wasNamed && !byName_.count(other->Name) && GetIgnoreCaseStringComparer().Compare(other->Name, record->Name) == 0)
      byName_[other->Name] = other.get();
    if (wasNormal && !normal_ && other->XF == 0) normal_ = other.get();
  }
}

// Resets the map and the Normal pointer so that no pointer outlives the records items_ owns.
void TStyleRecordList::Clear() {
  byName_.clear();
  normal_ = nullptr;
  items_.clear();
}

// The last record with XF 0 wins, as in ItemAdded.
void TStyleRecordList::FindNormal() {
  normal_ = nullptr;
  for (const auto& record : items_)
    if (record && record->XF == 0) normal_ = record.get();
}

TStyleRecord* TStyleRecordList::Find(const std::u16string& name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

// XF 0 is answered from normal_; the backwards scan makes the last record with that XF win.
std::u16string TStyleRecordList::GetStyleName(std::int32_t xf) const {
  if (xf == 0) return normal_ ? normal_->Name : u"";
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (*it && (*it)->XF == xf) return (*it)->Name;
  return u"";
}

std::int32_t TStyleRecordList::GetStyleXF(const std::u16string& name) const {
  // An empty name or one of 256 characters or more is looked up as the empty name that
  // ValidateStyleName returns without raising.
  const TStyleRecord* record = Find(ValidateStyleName(name, false));
  return record ? record->XF : -1;
}

std::u16string TStyleRecordList::GetStyleNameByIndex(std::int32_t position) const {
  if (position < 0 || position >= Count()) RaiseCoreError(CoreErr::StyleDoesNotExist, position);
  return Get(position)->Name;
}

std::int32_t TStyleRecordList::GetStyleXFByIndex(std::int32_t position) const {
  if (position < 0 || position >= Count()) RaiseCoreError(CoreErr::StyleDoesNotExist, position);
  return Get(position)->XF;
}

// The list is sorted first because lower_bound needs the same case-folded order the comparator
// uses.
void TStyleRecordList::SetStyle(const std::u16string& rawName, std::int32_t xf) {
  std::u16string name = ValidateStyleName(rawName, true);
  if (!Sorted()) Sort();
  auto at = std::lower_bound(items_.begin(), items_.end(), name, [](const std::unique_ptr<TStyleRecord>& r, const std::u16string& n) {
    return CompareAsciiNoCase(r->Name, n) < 0;
  });
  // An existing name is rebound in place and its STYLEEX properties are dropped. The map needs no
  // change because the name stays the same.
  if (at != items_.end() && CompareAsciiNoCase((*at)->Name, name) == 0) {
    (*at)->XF = xf;
    (*at)->XFProps.reset();
    (*at)->NotSaved = false;
    // The XF may have moved to or from 0, so Normal is searched again.
    FindNormal();
    return;
  }
  std::int32_t level = 0;
  // "RowLevel_3" gives number 1 and level 2, and Make renames it to the canonical form, so
  // "rowlevel_3" is stored as "RowLevel_3".
  std::int32_t builtIn = BuiltInStyleIdFromName(name, level);
  // Inserting at the lower bound keeps the order.
  Insert(at - items_.begin(), TStyleRecord::Make(name, xf, builtIn, level));
}

void TStyleRecordList::ApplyStyleEx(const TStyleExRecord& ex) {
  std::u16string name = ex.GetName();
  TStyleRecord* record = Find(name);
  // Find may match a name that differs only in case; such a match is not updated.
  if (!record || record->Name != name) return;
  // Flag bit 0 marks a built-in style, bit 1 a hidden one and bit 2 a customised built-in.
  std::uint8_t flags = GetByteChecked(ex.Data, 12);
  record->Hidden = (flags & 2) != 0;
  record->CustomBuiltIn = (flags & 4) != 0;
  record->Category = GetByteChecked(ex.Data, 13);
  record->BuiltInId = (flags & 1) ? GetByteChecked(ex.Data, 14) : -1;
  const std::size_t propsStart = ex.PropertiesStart();
  std::size_t size = ex.Data.size() > propsStart ? ex.Data.size() - propsStart : 0;
  // Only 1 to 6999 property bytes are kept. For example, a 40-byte body whose properties start at
  // 28 keeps 12 bytes.
  if (size >= 1 && size <= 6999) record->XFProps.emplace(ex.Data.begin() + static_cast<std::ptrdiff_t>(propsStart), ex.Data.end());
  else record->XFProps.reset();
}

void TStyleRecordList::AddOutlineStyles() {
  // Odd i gives RowLevel and even i gives ColLevel, with level (i - 1) / 2: i 1 is RowLevel_1 on
  // XF 1, i 2 is ColLevel_1 on XF 2, and i 14 is ColLevel_7.
  for (std::int32_t i = 1; i <= 14; ++i) {
    std::int32_t number = (i % 2 == 1) ? 1 : 2;
    std::int32_t level = (i - 1) / 2;
    std::u16string name = GetBuiltInStyleName(number, level);
    if (HasStyle(name)) continue;
    auto record = TStyleRecord::Make(name, i, number, level);
    record->NotSaved = true;
    Add(std::move(record));
  }
}

// Numbers 1 and 2 append level + 1, so level 0 gives "RowLevel_1". A number outside the table
// gives, for example, "INTERNAL__60".
std::u16string GetBuiltInStyleName(std::int32_t number, std::int32_t level) {
  if (number == 1 || number == 2) return std::u16string(kBuiltInStyles[number].name) + Decimal(std::int64_t{level} + 1);
  if (number >= 0 && number < static_cast<std::int32_t>(kBuiltInStyles.size())) return kBuiltInStyles[number].name;
  return u"INTERNAL__" + Decimal(number);
}

// An empty name is Normal (0), but a name of only spaces is -1. Normal and the whole names from 3
// up are tried first. Then come the prefixes with one digit from 1 to 9, giving levels 0 to 8, so
// "ColLevel_4" returns 2 with level 3.
std::int32_t BuiltInStyleIdFromName(const std::u16string& rawName, std::int32_t& level) {
  level = 0;
  if (rawName.empty()) return 0;
  std::u16string name = Trim(rawName);
  if (name.empty()) return -1;
  for (std::int32_t n : {0}) {
    if (CompareAsciiNoCase(name, kBuiltInStyles[n].name) == 0) return n;
  }
  // A bare "RowLevel_" or "ColLevel_" matches nothing, since 1 and 2 are tried only with a digit.
  for (std::int32_t n = 3; n < static_cast<std::int32_t>(kBuiltInStyles.size()); ++n)
    if (CompareAsciiNoCase(name, kBuiltInStyles[n].name) == 0) return n;
  for (std::int32_t n : {1, 2}) {
    std::u16string prefix = kBuiltInStyles[n].name;
    if (name.size() == prefix.size() + 1 && CompareAsciiNoCase(name.substr(0, prefix.size()), prefix) == 0) {
      char16_t digit = name.back();
      if (digit >= u'1' && digit <= u'9') {
        level = digit - u'1';
        return n;
      }
    }
  }
  return -1;
}

std::uint8_t BuiltInStyleCategory(std::int32_t number) {
  if (number < 0 || number >= static_cast<std::int32_t>(kBuiltInStyles.size())) return 0;
  return kBuiltInStyles[number].category;
}

// Negative numbers give a blank format. Numbers 0, 1, 2, 12, 13, 14 and those past 53 keep the
// standard format, marked as a style.
TVrzFormat GetBuiltInStyleFormat(std::int32_t number) {
  if (number < 0) return TVrzFormat::CreateBlank();
  TVrzFormat f = TVrzFormat::CreateStandard();
  f.IsStyle = true;
  const TExcelColor theme0 = TExcelColor::FromTheme(0);
  const TExcelColor theme3 = TExcelColor::FromTheme(3);
  const TExcelColor theme4 = TExcelColor::FromTheme(4);
  auto bold = [&] { f.Font.Style |= TVrzFontStyle::Bold; };
  switch (number) {
    case 3: f.Format = u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"; break;
    case 4: f.Format = u"_(\"$\"\\ * #,##0.00_);_(\"$\"\\ * \\(#,##0.00\\);_(\"$\"\\ * \"-\"??_);_(@_)"; break;
    case 5: f.Font.Family = 2; break;
    case 6: f.Format = u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"; break;
    case 7: f.Format = u"_(\"$\"\\ * #,##0_);_(\"$\"\\ * \\(#,##0\\);_(\"$\"\\ * \"-\"_);_(@_)"; break;
    case 8:
    case 9:
      f.Font.Color = TExcelColor::FromTheme(number == 8 ? 10 : 11);
      f.Font.Underline = TVrzUnderline::Single;
      f.VAlignment = TVVrzAlignment::Top;
      f.Locked = false;
      break;
    case 10: AllBorders(f, 1, Rgb(178, 178, 178)); SolidFill(f, Rgb(255, 255, 204)); break;
    case 11: f.Font.Color = Rgb(255, 0, 0); break;
    case 15:
      f.Font.Name = u"Cambria";
      f.Font.Size = 360;
      f.Font.Color = theme3;
      bold();
      f.Font.Scheme = TFontScheme::Major;
      break;
    case 16: f.Font.Size = 300; f.Font.Color = theme3; bold(); f.Borders.Bottom = Line(5, theme4); break;
    case 17:
      f.Font.Size = 260;
      f.Font.Color = theme3;
      bold();
      f.Borders.Bottom = Line(5, TExcelColor::FromThemeTint(4, 0.499984740745262));
      break;
    case 18: f.Font.Color = theme3; bold(); f.Borders.Bottom = Line(2, TExcelColor::FromThemeTint(4, 0.399975585192419)); break;
    case 19: f.Font.Color = theme3; bold(); break;
    case 20: f.Font.Color = Rgb(63, 63, 118); AllBorders(f, 1, Rgb(127, 127, 127)); SolidFill(f, Rgb(255, 204, 153)); break;
    case 21: f.Font.Color = Rgb(63, 63, 63); bold(); AllBorders(f, 1, Rgb(63, 63, 63)); SolidFill(f, Rgb(242, 242, 242)); break;
    case 22: f.Font.Color = Rgb(250, 125, 0); bold(); AllBorders(f, 1, Rgb(127, 127, 127)); SolidFill(f, Rgb(242, 242, 242)); break;
    case 23: f.Font.Color = theme0; bold(); AllBorders(f, 6, Rgb(63, 63, 63)); SolidFill(f, Rgb(165, 165, 165)); break;
    case 24: f.Font.Color = Rgb(250, 125, 0); f.Borders.Bottom = Line(6, Rgb(255, 128, 1)); break;
    case 25: bold(); f.Borders.Top = Line(1, theme4); f.Borders.Bottom = Line(6, theme4); break;
    case 26: f.Font.Color = Rgb(0, 97, 0); SolidFill(f, Rgb(198, 239, 206)); break;
    case 27: f.Font.Color = Rgb(156, 0, 6); SolidFill(f, Rgb(255, 199, 206)); break;
    case 28: f.Font.Color = Rgb(156, 101, 0); SolidFill(f, Rgb(255, 235, 156)); break;
    case 53: f.Font.Color = Rgb(127, 127, 127); f.Font.Style |= TVrzFontStyle::Italic; break;
    default:
      if (number >= 29 && number <= 52) {
        // For example, 34 gives accent 1 and kind 1: a solid fill of theme 5 tinted, the table's
        // "20% - Accent2".
        std::int32_t accent = (number - 29) / 4;  // theme 4 + accent
        std::int32_t kind = (number - 29) % 4;    // 0 plain, 1 20%, 2 40%, 3 60%
        const std::int32_t theme = 4 + accent;
        if (kind == 0) {
          f.Font.Color = theme0;
          SolidFill(f, TExcelColor::FromTheme(theme));
        } else if (kind == 1) {
          SolidFill(f, TExcelColor::FromThemeTint(theme, 0.799981688894314));
        } else if (kind == 2) {
          SolidFill(f, TExcelColor::FromThemeTint(theme, 0.599993896298105));
        } else {
          f.Font.Color = theme0;
          SolidFill(f, TExcelColor::FromThemeTint(theme, 0.399975585192419));
        }
      }
      break;
  }
  return f;
}

// Valid names have 1 to 255 characters. When raising, an empty name and a too-long one raise
// different core errors.
std::u16string ValidateStyleName(const std::u16string& name, bool raiseErrors) {
  if (!name.empty() && name.size() < 256) return name;
  if (raiseErrors) {
    if (name.empty()) RaiseCoreError(CoreErr::EmptyName);
    RaiseCoreError(CoreErr::NameTooLong, 255);
  }
  return u"";
}

}  // namespace tabulor
