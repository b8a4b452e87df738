/*
 * Decodes FONT record bodies into TFontRecord fields, builds records from TVrzFont values and
 * keeps the workbook's font list, whose numbering skips 4. Read measures a body with FontBodySize
 * and passes it to MakeWithDefaults together with a constructor call. The list keeps an optional
 * map from hash to font numbers so AddFont can reuse an equal shareable font. The map is built
 * lazily on the first AddFont and extended by ItemAdded on appends. It is dropped on removals, on
 * additions at other positions, by SetColor, SetScheme and DropLookup, and is rebuilt on the next
 * AddFont.
 */
#include "XlsAdapter/model/FontRecords.h"

#include <algorithm>

#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/StringHash.h"

namespace tabulor {
namespace {

// Any byte other than the four listed, including 0, reads as no underline.
TVrzUnderline UnderlineOf(std::uint8_t value) {
  switch (value) {
    case 0x01: return TVrzUnderline::Single;
    case 0x02: return TVrzUnderline::Double;
    case 0x21: return TVrzUnderline::SingleAccounting;
    case 0x22: return TVrzUnderline::DoubleAccounting;
    default: return TVrzUnderline::None;
  }
}

}  // namespace

std::uint16_t TFontDat::Height() const { return GetWordChecked(body_, 0); }
std::uint16_t TFontDat::Options() const { return GetWordChecked(body_, 2); }
std::uint16_t TFontDat::ColorIndex() const { return GetWordChecked(body_, 4); }
std::uint16_t TFontDat::Weight() const { return GetWordChecked(body_, 6); }
std::uint16_t TFontDat::Escapement() const { return GetWordChecked(body_, 8); }
std::uint8_t TFontDat::Underline() const { return GetByteChecked(body_, 10); }
std::uint8_t TFontDat::Family() const { return GetByteChecked(body_, 11); }
std::uint8_t TFontDat::CharSet() const { return GetByteChecked(body_, 12); }
std::uint8_t TFontDat::Reserved() const { return GetByteChecked(body_, 13); }

TFontRecord::TFontRecord(std::int32_t id, std::int32_t codePage, std::span<const std::uint8_t> body) : Id(id) {
  const TFontDat dat(body);
  Size = dat.Height();
  const std::uint16_t options = dat.Options();
  Color = TExcelColor::FromBiff8ColorIndex(dat.ColorIndex());
  const std::uint16_t weight = dat.Weight();
  const std::uint16_t escapement = dat.Escapement();
  Underline = UnderlineOf(dat.Underline());
  Family = dat.Family();
  CharSet = dat.CharSet();
  ReservedByte = dat.Reserved();
  // Bit 0 of the options sets no style and is only kept as ReservedBit.
  ReservedBit = (options & 0x01) != 0;
  // Only a weight of exactly 700 counts as bold; for example, 600 or 800 leave Bold unset.
  if (weight == 700) Style |= TVrzFontStyle::Bold;
  if (options & 0x02) Style |= TVrzFontStyle::Italic;
  if (options & 0x08) Style |= TVrzFontStyle::StrikeOut;
  // Escapement is compared as a value, not as bits, so 3 sets neither Superscript nor Subscript.
  if (escapement == 1) Style |= TVrzFontStyle::Superscript;
  if (escapement == 2) Style |= TVrzFontStyle::Subscript;
  if (options & 0x10) Style |= TVrzFontStyle::Outline;
  if (options & 0x20) Style |= TVrzFontStyle::Shadow;
  if (options & 0x40) Style |= TVrzFontStyle::Condense;
  if (options & 0x80) Style |= TVrzFontStyle::Extend;
  // The name has an 8-bit count at offset 14; codePage 0 makes ReadCodePageString read it as a
  // BIFF8 string, as its header says.
  ReadCodePageString(false, body, TFontDat::kNameOffset, Name, codePage);
}

namespace {
// Height, options, colour, weight, escapement, underline, family, character set, a reserved byte.
constexpr int kFontFieldEnds[] = {2, 4, 6, 8, 10, 11, 12, 13, 14};
// 10 points, the automatic colour, normal weight, then the name "Arial": a BIFF8 string with an
// 8-bit count, or a code-page string in BIFF5/7.
const TRecordBytes kDefaultFont = {0xC8, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0x90, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x05, 0x00, 'A',  'r',  'i',  'a',  'l'};
const TRecordBytes kDefaultBiff5Font = {0xC8, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0x90, 0x01, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x05, 'A',  'r',  'i',  'a',  'l'};

// The size the body's fields give it: the fixed fields and the name; 0 where the body is too short
// to say.
std::size_t FontBodySize(const TRecordBytes& body, std::int32_t codePage) {
  const std::size_t count = body.size() > TFontDat::kNameOffset ? body[TFontDat::kNameOffset] : 0;
  // A code-page name is a count byte followed by the characters, so a count of 5 gives 14 + 1 + 5
  // = 20.
  if (codePage != 0) return body.size() > TFontDat::kNameOffset ? TFontDat::kNameOffset + 1 + count : 0;
  // A BIFF8 name also needs its option byte at offset 15 before the width is known; for example, 5
  // wide characters give 14 + 2 + 10 = 26.
  if (body.size() <= TFontDat::kNameOffset + 1) return 0;
  const bool wide = (body[TFontDat::kNameOffset + 1] & 0x01) != 0;
  return TFontDat::kNameOffset + 2 + count * (wide ? 2 : 1);
}
}  // namespace

// The default body must have the same layout as the body being read, so the code page picks
// between the two default tables; kFontFieldEnds gives where each fixed field ends.
std::unique_ptr<TFontRecord> TFontRecord::Read(std::int32_t id, std::int32_t codePage, TRecordBytes body) {
  const std::size_t full = FontBodySize(body, codePage);
  return MakeWithDefaults(id, std::move(body), full, codePage != 0 ? kDefaultBiff5Font : kDefaultFont, kFontFieldEnds,
                          [&](const TRecordBytes& b) { return std::make_unique<TFontRecord>(id, codePage, b); });
}

// The private constructor leaves Id at kFontRecordId and the reserved fields at false and 0.
std::unique_ptr<TFontRecord> TFontRecord::CreateFromFontEx(const TVrzFont& font, bool shareable) {
  std::unique_ptr<TFontRecord> record(new TFontRecord());
  record->Name = font.Name;
  record->Size = font.Size;
  record->Color = font.Color;
  record->Style = font.Style;
  record->Underline = font.Underline;
  record->Family = font.Family;
  record->CharSet = font.CharSet;
  record->Scheme = font.Scheme;
  record->Shareable = shareable;
  return record;
}

// The size always assumes a BIFF8 name with a 1-byte count, whatever layout the record was read
// from; a name of 256 or more characters raises adapter error 15 through Create.
std::int32_t TFontRecord::TotalSizeNoHeaders() const {
  return static_cast<std::int32_t>(TFontDat::kNameOffset + TExcelString::Create(1, Name).TotalSize());
}

TVrzFont TFontRecord::GetFont() const {
  return TVrzFont::Create(Name, Size, Color, Style, Underline, Family, CharSet, Scheme);
}

void TFontRecord::SetColor(TFontRecordList& list, const TExcelColor& color) {
  Color = color;
  list.DropLookup();
}

void TFontRecord::SetScheme(TFontRecordList& list, TFontScheme scheme) {
  Scheme = scheme;
  list.DropLookup();
}

// Equals and Hash cover the same fields, so the lookup can trust a hash match followed by Equals.
// Id, Shareable and the reserved fields take no part.
bool TFontRecord::Equals(const TFontRecord& other) const {
  return Name == other.Name && Size == other.Size && Color == other.Color && Style == other.Style &&
         Underline == other.Underline && Family == other.Family && CharSet == other.CharSet && Scheme == other.Scheme;
}

std::size_t TFontRecord::Hash() const {
  std::size_t h = std::hash<std::u16string>()(Name);
  h = HashCombine(h, static_cast<std::size_t>(Size));
  h = HashCombine(h, Color.GetHashCode());
  h = HashCombine(h, Style);
  h = HashCombine(h, static_cast<std::size_t>(Underline));
  h = HashCombine(h, Family);
  h = HashCombine(h, CharSet);
  return HashCombine(h, static_cast<std::size_t>(Scheme));
}

std::int32_t TFontRecordList::PositionOfNumber(std::int32_t number) const {
  // For example, number 4 gives position 0, 5 gives 4 and 3 gives 3; a negative or too-large
  // result falls back to position 0.
  std::int32_t position = number == 4 ? 0 : number > 4 ? number - 1 : number;
  return (position < 0 || position >= Count()) ? 0 : position;
}

std::int32_t TFontRecordList::AddFontRecord(std::unique_ptr<TFontRecord> record) {
  Add(std::move(record));
  // With four fonts present, the new record lands at position 4 and gets number 5.
  return NumberOfPosition(Count() - 1);
}

TVrzFont TFontRecordList::GetFont(std::int32_t number) const {
  const TFontRecord* record = GetFontRecord(number);
  return record ? record->GetFont() : TVrzFont::Default();
}

TFontRecord* TFontRecordList::GetFontRecord(std::int32_t number) const {
  // Only an empty list gives null; otherwise an unknown number gives font 0.
  if (Count() == 0) return nullptr;
  return Get(PositionOfNumber(number));
}

void TFontRecordList::SetFont(std::int32_t number, const TVrzFont& font) {
  // Unlike GetFont, this has no fallback: number 4 and numbers outside the list are ignored
  // silently.
  if (number == 4) return;
  std::int32_t position = number > 4 ? number - 1 : number;
  if (position < 0 || position >= Count()) return;
  // Keeping the old Shareable means a font kept out of sharing stays out after it is replaced.
  Set(position, TFontRecord::CreateFromFontEx(font, Get(position)->Shareable));
}

// This needs lookup_ to hold a value. Different fonts can share a hash, so each candidate is
// checked with Equals, lowest number first.
std::int32_t TFontRecordList::Lookup(const TFontRecord& record) const {
  auto found = lookup_->find(record.Hash());
  if (found == lookup_->end()) return -1;
  for (std::int32_t number : found->second) {
    const TFontRecord* candidate = GetFontRecord(number);
    if (candidate && candidate->Equals(record)) return number;
  }
  return -1;
}

void TFontRecordList::BuildLookup() {
  lookup_.emplace();
  lookup_->reserve(static_cast<std::size_t>(Count()) + 8);
  for (std::int32_t position = 0; position < Count(); ++position) {
    const TFontRecord* record = Get(position);
    // Positions are visited in order, so each hash lists its numbers ascending and Lookup finds
    // the lowest equal font. Records that are null or not shareable are never mapped.
    if (record && record->Shareable) (*lookup_)[record->Hash()].push_back(NumberOfPosition(position));
  }
}

std::int32_t TFontRecordList::AddFont(const TVrzFont& font) {
  std::unique_ptr<TFontRecord> record = TFontRecord::CreateFromFont(font);
  if (!lookup_) BuildLookup();
  // Because the lookup holds only shareable fonts, an equal font marked not shareable is not
  // reused and a new record is appended.
  std::int32_t found = Lookup(*record);
  if (found >= 0) return found;
  return AddFontRecord(std::move(record));
}

void TFontRecordList::ItemAdded(TFontRecord* record, std::int32_t index) {
  // Without a map there is nothing to keep current; AddFont builds it from scratch.
  if (!lookup_) return;
  // Only an append keeps the numbers of the fonts already mapped.
  if (index != Count() - 1) {
    lookup_.reset();
    return;
  }
  // Skipping a font already present keeps Lookup returning the lower number. A record just
  // appended by AddFont is never in the map, so it is always added.
  if (record && record->Shareable && Lookup(*record) < 0) (*lookup_)[record->Hash()].push_back(NumberOfPosition(index));
}

// A removal shifts the numbers of every later font, so the whole map is dropped.
void TFontRecordList::ItemRemoved(TFontRecord*, std::int32_t) { lookup_.reset(); }

void TFontRecordList::TakeFontsFrom(TFontRecordList& source) {
  if (source.Count() == 0) return;
  // Extract(0) is repeated until the source is empty, so the source ends with no fonts. Its fonts
  // after the first go after all of this list's fonts, so their numbers depend on this list's
  // count.
  std::unique_ptr<TFontRecord> first = source.Extract(0);
  if (Count() == 0) Add(std::move(first));
  else Set(0, std::move(first));
  while (source.Count() > 0) Add(source.Extract(0));
}

}  // namespace tabulor
