/*
 * Builds TXFRecord cell and style formats from BIFF8 and BIFF5 XF bodies, from xlsx attributes or
 * from a TVrzFormat, and turns them back into a TVrzFormat. An XF keeps only indices into the
 * shared font, number-format, border and fill lists. TXFRecordList keeps a hash-to-position cache
 * for IndexOf, which grows on appends and is dropped otherwise. TBiff8XFMap records, for each XF
 * in file order, which list it went to and at what position, so file XF numbers become list
 * indices.
 */
#include "XlsAdapter/model/XFRecords.h"

#include <functional>
#include <limits>

#include "Core/Messages.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/StringHash.h"
#include "XlsAdapter/model/StyleRecords.h"

namespace tabulor {
namespace {

// BIFF8 fill patterns run from 0 (none) to 18. Anything above is no pattern: a value outside the
// pattern styles must never reach the fill table (39 would claim a gradient that is not there).
constexpr std::uint32_t kMaxBiffPattern = 18;

// Each BIFF pattern moves up by one in TVrzPatternStyle: 0 gives 1 and 18 gives 19.
TVrzPatternStyle PatternOf(std::uint32_t biffPattern) {
  return biffPattern > kMaxBiffPattern ? kPatternNone : static_cast<TVrzPatternStyle>(biffPattern + 1);
}

// Only the low 7 bits count, so callers shift a packed word to bring the wanted field down. For
// example, w18 = 0x2041 gives index 0x41 as it is and 0x40 once shifted right by 7.
TExcelColor ColorOf(std::uint32_t index) { return TExcelColor::FromBiff8ColorIndex(static_cast<std::uint16_t>(index & 0x7F)); }

}  // namespace

// A set bit means the XF sets that part itself, and a clear bit links the part to the parent
// style, so 0x05 links everything but the number format and the alignment. Automatic choice is
// switched off, so these flags stand as read.
void TXFRecord::SetLinkedParts(std::uint16_t usedFlags) {
  LinkedStyle.LinkedNumericFormat = (usedFlags & 0x01) == 0;
  LinkedStyle.LinkedFont = (usedFlags & 0x02) == 0;
  LinkedStyle.LinkedAlignment = (usedFlags & 0x04) == 0;
  LinkedStyle.LinkedBorder = (usedFlags & 0x08) == 0;
  LinkedStyle.LinkedPattern = (usedFlags & 0x10) == 0;
  LinkedStyle.LinkedProtection = (usedFlags & 0x20) == 0;
  LinkedStyle.AutomaticChoose = false;
}

std::unique_ptr<TXFRecord> TXFRecord::ReadSharedFields(std::int32_t id, const TBiff8XFMap* map,
                                                       std::span<const std::uint8_t> body) {
  std::unique_ptr<TXFRecord> xf(new TXFRecord());
  xf->Id = id;
  xf->FontIndex = GetWordChecked(body, 0);
  xf->FormatIndex = GetWordChecked(body, 2);
  const std::uint16_t w4 = GetWordChecked(body, 4);
  const std::uint8_t b6 = GetByteChecked(body, 6);
  xf->Locked = (w4 & 0x01) != 0;
  xf->Hidden = (w4 & 0x02) != 0;
  xf->IsStyle = (w4 & 0x04) != 0;
  // Example: w4 = 0x0015 is locked, is a style and names parent number 1.
  const std::int32_t parent = w4 >> 4;
  // A cell XF's parent number counts all XFs in file order, so the map turns it into a style-list
  // index. It gives 0 when the number names a cell XF or lies past the XFs mapped.
  xf->ParentXF = (xf->IsStyle || !map) ? parent : map->GetStyleXF(parent);
  xf->HAlignment = static_cast<THVrzAlignment>(b6 & 0x07);
  xf->WrapText = (b6 & 0x08) != 0;
  xf->VAlignment = static_cast<TVVrzAlignment>((b6 >> 4) & 0x07);
  return xf;
}

std::unique_ptr<TXFRecord> TXFRecord::Create(std::int32_t id, const TBiff8XFMap* map, TPatternList& fills,
                                             TBorderList& borders, std::span<const std::uint8_t> body) {
  std::unique_ptr<TXFRecord> xf = ReadSharedFields(id, map, body);
  const std::uint16_t w4 = GetWordChecked(body, 4);
  const std::uint8_t b6 = GetByteChecked(body, 6);
  const std::uint16_t w8 = GetWordChecked(body, 8);
  const std::uint8_t b10 = GetByteChecked(body, 10);
  const std::uint8_t b11 = GetByteChecked(body, 11);
  const std::uint16_t w12 = GetWordChecked(body, 12);
  // This cardinal packs the top and bottom colours in bits 0 to 13, the diagonal colour in bits 14
  // to 20, the diagonal style in bits 21 to 24 and the pattern in bits 26 to 31.
  const std::uint32_t d14 = static_cast<std::uint32_t>(GetCardinalChecked(body, 14));
  const std::uint16_t w18 = GetWordChecked(body, 18);

  TVrzBorders set = TVrzBorders::Create();
  // Byte 10 holds the left and right styles in its two nibbles; word 12 holds their colours in
  // bits 0 to 13 and the diagonal direction in bits 14 and 15.
  set.Left = TVrzOneBorder{b10 & 0x0F, ColorOf(w12)};
  set.Right = TVrzOneBorder{b10 >> 4, ColorOf(w12 >> 7)};
  set.Top = TVrzOneBorder{b11 & 0x0F, ColorOf(d14)};
  set.Bottom = TVrzOneBorder{b11 >> 4, ColorOf(d14 >> 7)};
  set.Diagonal = TVrzOneBorder{static_cast<TVrzBorderStyle>((d14 >> 21) & 0x0F), ColorOf(d14 >> 14)};
  set.DiagonalStyle = static_cast<TVrzDiagonalBorder>(w12 >> 14);
  xf->BorderIndex = borders.AddOrGet(set);

  TVrzFillPattern fill = TVrzFillPattern::Create();
  fill.Pattern = PatternOf(d14 >> 26);
  fill.FgColor = ColorOf(w18);
  fill.BgColor = ColorOf(w18 >> 7);
  xf->FillIndex = fills.AddOrGet(fill);

  xf->PivotButton = (w18 & 0x4000) != 0;
  xf->JustLast = (b6 & 0x80) != 0;
  xf->Rotation = GetByteChecked(body, 7);
  // Only four bits of indent fit here; an XFEXT indent property can overwrite it later.
  xf->Indent = static_cast<std::uint8_t>(w8 & 0x0F);
  xf->ShrinkToFit = (w8 & 0x10) != 0;
  xf->ReadingOrder = static_cast<TVrzReadingOrder>((w8 >> 6) & 0x03);
  xf->QuotePrefix = (w4 & 0x08) != 0;
  // Bits 10 to 15 of word 8 are the six used-part flags.
  xf->SetLinkedParts(static_cast<std::uint16_t>(w8 >> 10));
  return xf;
}

// BIFF5 packs the same data differently: the pattern and bottom border in word 10, the other
// border styles in word 12, the left and right colours in word 14, and no diagonal.
std::unique_ptr<TXFRecord> TXFRecord::CreateBiff5(std::int32_t id, std::int32_t, const TBiff8XFMap* map,
                                                  TPatternList& fills, TBorderList& borders,
                                                  std::span<const std::uint8_t> body) {
  std::unique_ptr<TXFRecord> xf = ReadSharedFields(id, map, body);
  const std::uint8_t b7 = GetByteChecked(body, 7);
  const std::uint16_t w8 = GetWordChecked(body, 8);
  const std::uint16_t w10 = GetWordChecked(body, 10);
  const std::uint16_t w12 = GetWordChecked(body, 12);
  const std::uint16_t w14 = GetWordChecked(body, 14);

  TVrzBorders set = TVrzBorders::Create();
  // Byte 11 shifted right once is bits 9 to 15 of word 10, which hold the bottom colour.
  set.Bottom = TVrzOneBorder{(w10 >> 6) & 0x07, ColorOf(GetByteChecked(body, 11) >> 1)};
  set.Top = TVrzOneBorder{w12 & 0x07, ColorOf(GetByteChecked(body, 13) >> 1)};
  set.Left = TVrzOneBorder{(w12 >> 3) & 0x07, ColorOf(w14)};
  set.Right = TVrzOneBorder{(w12 >> 6) & 0x07, ColorOf(w14 >> 7)};
  xf->BorderIndex = borders.AddOrGet(set);

  TVrzFillPattern fill = TVrzFillPattern::Create();
  fill.Pattern = PatternOf(w10 & 0x3F);
  fill.FgColor = ColorOf(w8);
  fill.BgColor = ColorOf(w8 >> 7);
  xf->FillIndex = fills.AddOrGet(fill);

  static constexpr std::uint8_t kRotation[4] = {0, 255, 90, 180};
  // The two low bits of byte 7 pick a rotation from the table: 2 gives 90.
  xf->Rotation = kRotation[b7 & 0x03];
  // The remaining six bits of byte 7 are the used-part flags.
  xf->SetLinkedParts(static_cast<std::uint16_t>(b7 >> 2));
  return xf;
}

std::unique_ptr<TXFRecord> TXFRecord::CreateFromXlsx(const TXlsxAttributes& a) {
  std::unique_ptr<TXFRecord> xf(new TXFRecord());
  xf->FontIndex = a.FontIndex;
  xf->LinkedStyle.CopyParts(a.LinkedStyle);
  xf->LinkedStyle.AutomaticChoose = false;
  xf->PivotButton = a.PivotButton;
  xf->Indent = a.Indent;
  xf->ReadingOrder = a.ReadingOrder;
  xf->Rotation = a.Rotation;
  // Style XFs carry neither a quote prefix nor a parent.
  xf->QuotePrefix = a.IsStyle ? false : a.QuotePrefix;
  xf->ShrinkToFit = a.ShrinkToFit;
  xf->WrapText = a.WrapText;
  xf->Hidden = a.Hidden;
  xf->Locked = a.Locked;
  xf->VAlignment = a.VAlignment;
  xf->HAlignment = a.HAlignment;
  xf->IsStyle = a.IsStyle;
  xf->ParentXF = a.IsStyle ? kNoParentXF : a.ParentXF;
  xf->BorderIndex = a.BorderIndex;
  xf->FillIndex = a.FillIndex;
  // An index below 0 names no format: the XF shows General.
  if (a.FormatIndex < std::numeric_limits<std::int32_t>::min() || a.FormatIndex > std::numeric_limits<std::int32_t>::max())
    RaiseAdapterError(XlsErr::TooManyNumberFormats);
  xf->FormatIndex = static_cast<std::int32_t>(a.FormatIndex);
  return xf;
}

std::unique_ptr<TXFRecord> TXFRecord::CreateFromFormat(const TVrzFormat& f, bool createMissingParent,
                                                       TXFFormatTarget& target, bool isDefault) {
  std::unique_ptr<TXFRecord> xf(new TXFRecord());
  TFontRecordList& fonts = target.Fonts();
  // With isDefault, the font becomes font 0, replacing it or adding it to an empty list; other
  // formats add their font to the list.
  if (isDefault) {
    xf->FontIndex = 0;
    if (fonts.Count() == 0) fonts.AddFontRecord(TFontRecord::CreateFromFont(f.Font));
    else fonts.Set(0, TFontRecord::CreateFromFont(f.Font));
  } else {
    xf->FontIndex = fonts.AddFont(f.Font);
  }
  std::int64_t formatIndex = target.Formats().AddFormat(f.Format);
  if (formatIndex > 0x7FFFFFFF) RaiseAdapterError(XlsErr::TooManyNumberFormats);
  xf->FormatIndex = static_cast<std::int32_t>(formatIndex);

  if (f.IsStyle) {
    xf->ParentXF = kNoParentXF;
  } else {
    const std::u16string parentName = f.GetParent();
    std::int32_t parent = target.Styles().GetStyleXF(parentName);
    // An unknown parent name, or one naming a style XF not in the list, falls back to style XF 0.
    // When createMissingParent is set, a built-in style name gets its own style XF, built from
    // that style's format and registered under the style's name.
    if (parent < 0 || parent >= target.StyleXFs().Count()) {
      parent = 0;
      std::int32_t level = 0;
      std::int32_t builtIn = BuiltInStyleIdFromName(parentName, level);
      if (createMissingParent && builtIn >= 0) {
        TVrzFormat styleFormat = GetBuiltInStyleFormat(builtIn);
        // The nested call passes false, so it never builds parents of its own.
        auto styleXF = CreateFromFormat(styleFormat, false, target, false);
        target.StyleXFs().Add(std::move(styleXF));
        parent = target.StyleXFs().Count() - 1;
        target.Styles().SetStyle(GetBuiltInStyleName(builtIn, level), parent);
      }
    }
    xf->ParentXF = parent;
  }

  xf->BorderIndex = target.Borders().AddOrGet(f.Borders);
  xf->FillIndex = target.Fills().AddOrGet(f.FillPattern);
  xf->IsStyle = f.IsStyle;
  xf->HAlignment = f.HAlignment;
  xf->VAlignment = f.VAlignment;
  xf->WrapText = f.WrapText;
  xf->ShrinkToFit = f.ShrinkToFit;
  xf->Locked = f.Locked;
  xf->Hidden = f.Hidden;
  xf->QuotePrefix = f.QuotePrefix;
  xf->Rotation = f.Rotation;
  xf->ReadingOrder = f.ReadingOrder;
  xf->Indent = f.Indent;
  xf->LinkedStyle.CopyParts(f.LinkedStyle);

  // Automatic linking compares each part with the parent style XF and marks a part linked when it
  // equals the parent's. The flag is cleared below, so a stored XF never asks for automatic
  // choice.
  if (!f.IsStyle && f.LinkedStyle.AutomaticChoose && xf->ParentXF >= 0 && xf->ParentXF < target.StyleXFs().Count()) {
    const TXFRecord& p = *target.StyleXFs()[xf->ParentXF];
    TBorderList& borders = target.Borders();
    TPatternList& fills = target.Fills();
    xf->LinkedStyle.LinkedAlignment = xf->HAlignment == p.HAlignment && xf->WrapText == p.WrapText &&
                                      xf->VAlignment == p.VAlignment && xf->JustLast == p.JustLast &&
                                      xf->Rotation == p.Rotation && xf->Indent == p.Indent &&
                                      xf->ShrinkToFit == p.ShrinkToFit && xf->ReadingOrder == p.ReadingOrder;
    xf->LinkedStyle.LinkedBorder = borders.Get_Item(xf->BorderIndex) == borders.Get_Item(p.BorderIndex);
    xf->LinkedStyle.LinkedPattern = fills.Get_Item(xf->FillIndex).Equals(fills.Get_Item(p.FillIndex));
    xf->LinkedStyle.LinkedFont = xf->FontIndex == p.FontIndex;
    xf->LinkedStyle.LinkedNumericFormat = xf->FormatIndex == p.FormatIndex;
    xf->LinkedStyle.LinkedProtection = xf->Locked == p.Locked && xf->Hidden == p.Hidden;
  }
  xf->LinkedStyle.AutomaticChoose = false;
  return xf;
}

std::int32_t TXFRecord::GetFontIndex(const TFontRecordList& fonts) const {
  // Font numbers above 3 sit one past their list position: number 5 reads position 4 and number 4
  // reads position 3. A position out of range falls back to font 0.
  std::int32_t position = FontIndex > 3 ? FontIndex - 1 : FontIndex;
  return (position < 0 || position >= fonts.Count()) ? 0 : position;
}

void TXFRecord::FillFormat(const TStyleRecordList* styles, const TFontRecordList& fonts, TVrzFormat& format,
                           const TPatternList& fills, const TBorderList& borders,
                           const TFormatRecordList& formats) const {
  // Starting from a cleared format means that a border or fill index out of range leaves the
  // cleared value; the fill is cloned, not shared with the list.
  format = TVrzFormat::Clear();
  if (BorderIndex >= 0 && BorderIndex < borders.Count()) format.Borders = borders.Get_Item(BorderIndex);
  if (FillIndex >= 0 && FillIndex < fills.Count()) format.FillPattern = fills.Get_Item(FillIndex).Clone();
  if (fonts.Count() > 0) format.Font = fonts[GetFontIndex(fonts)]->GetFont();
  format.Format = formats.GetFormatString(FormatIndex);
  format.HAlignment = HAlignment;
  format.VAlignment = VAlignment;
  format.Hidden = Hidden;
  format.Locked = Locked;
  format.Indent = Indent;
  format.Rotation = Rotation;
  format.ReadingOrder = ReadingOrder;
  format.ShrinkToFit = ShrinkToFit;
  format.WrapText = WrapText;
  format.QuotePrefix = QuotePrefix;
  format.IsStyle = IsStyle;
  format.LinkedStyle.CopyParts(LinkedStyle);
  format.Parent.clear();
  // A parent name is set only for cell XFs, and only when a style list is given.
  if (!IsStyle && styles) format.Parent = styles->GetStyleName(ParentXF);
}

bool TXFRecord::Equals(const TXFRecord& o) const {
  return FontIndex == o.FontIndex && FormatIndex == o.FormatIndex && HAlignment == o.HAlignment &&
         VAlignment == o.VAlignment && Locked == o.Locked && Hidden == o.Hidden && WrapText == o.WrapText &&
         ShrinkToFit == o.ShrinkToFit && QuotePrefix == o.QuotePrefix && Rotation == o.Rotation &&
         JustLast == o.JustLast && ReadingOrder == o.ReadingOrder && MergeCell == o.MergeCell && Indent == o.Indent &&
         PivotButton == o.PivotButton && IsStyle == o.IsStyle && ParentXF == o.ParentXF && FillIndex == o.FillIndex &&
         LinkedStyle == o.LinkedStyle && BorderIndex == o.BorderIndex && FutureStorage == o.FutureStorage;
}

// FutureStorage is compared in Equals but left out of the hash, so records that are equal still
// hash equally, which IndexOf's cache relies on.
std::size_t TXFRecord::GetHashCode() const {
  std::size_t h = 0;
  for (std::size_t v : {static_cast<std::size_t>(FontIndex), static_cast<std::size_t>(FormatIndex),
                        static_cast<std::size_t>(HAlignment), static_cast<std::size_t>(VAlignment),
                        static_cast<std::size_t>(Locked), static_cast<std::size_t>(Hidden),
                        static_cast<std::size_t>(WrapText), static_cast<std::size_t>(ShrinkToFit),
                        static_cast<std::size_t>(QuotePrefix), static_cast<std::size_t>(Rotation),
                        static_cast<std::size_t>(JustLast), static_cast<std::size_t>(ReadingOrder),
                        static_cast<std::size_t>(MergeCell), static_cast<std::size_t>(Indent),
                        static_cast<std::size_t>(PivotButton), static_cast<std::size_t>(IsStyle),
                        static_cast<std::size_t>(ParentXF), static_cast<std::size_t>(FillIndex),
                        LinkedStyle.GetHashCode(), static_cast<std::size_t>(BorderIndex)})
    h = HashCombine(h, v);
  return h;
}

void TXFRecordList::BuildCache() const {
  // The cache maps each record's hash to its position; equal hashes may share a key, and empty
  // slots are skipped.
  cache_.emplace();
  for (std::int32_t i = 0; i < Count(); ++i)
    if (items_[i]) cache_->emplace(items_[i]->GetHashCode(), i);
}

void TXFRecordList::ItemAdded(TXFRecord* record, std::int32_t index) {
  if (!cache_) return;
  // Only an append at the end keeps the cache right. An insert elsewhere shifts positions, so the
  // cache is dropped and rebuilt on the next IndexOf.
  if (index != Count() - 1 || !record) {
    cache_.reset();
    return;
  }
  cache_->emplace(record->GetHashCode(), index);
}

std::int32_t TXFRecordList::IndexOf(const TXFRecord& xf) const {
  if (!cache_) BuildCache();
  std::int32_t found = -1;
  auto [first, last] = cache_->equal_range(xf.GetHashCode());
  // Among equal XFs the one added last answers.
  for (auto it = first; it != last; ++it)
    if (items_[it->second]->Equals(xf)) found = std::max(found, it->second);
  return found;
}

// Drains source from the front, renumbering each XF into the target's fonts, formats, borders and
// fills; source ends empty.
void TXFRecordList::CopyFrom(TXFRecordList& source, std::int32_t fontOffset, TXFFormatTarget& sourceGlobals,
                             TXFFormatTarget& targetGlobals) {
  while (source.Count() > 0) {
    std::unique_ptr<TXFRecord> xf = source.Extract(0);
    // Font 0 stays 0. Other fonts move by fontOffset and then step over 4, as GetFontIndex
    // expects: offset 2 with font 2 gives 4, then 5.
    if (xf->FontIndex > 0) {
      std::int64_t number = std::int64_t{fontOffset} + xf->FontIndex;
      if (number > 3) ++number;
      if (number > 0x7FFFFFFF) RaiseRangeError(u"font number");
      xf->FontIndex = static_cast<std::int32_t>(number);
    }
    // The number format is matched by its string, so the target gives its own index for it.
    std::int64_t format = targetGlobals.Formats().AddFormat(sourceGlobals.Formats().GetPxlFormatString(xf->FormatIndex));
    if (format > 0x7FFFFFFF) RaiseAdapterError(XlsErr::TooManyNumberFormats);
    xf->FormatIndex = static_cast<std::int32_t>(format);
    xf->BorderIndex = targetGlobals.Borders().AddOrGet(sourceGlobals.Borders().Get_Item(xf->BorderIndex));
    xf->FillIndex = targetGlobals.Fills().AddOrGet(sourceGlobals.Fills().Get_Item(xf->FillIndex));
    Add(std::move(xf));
  }
}

void TXFRecordList::EnsureDefaultXF(TXFFormatTarget& target) {
  if (Count() > 0) return;
  // An empty list gets the standard format as XF 0, which also sets font 0 and may build its
  // parent style.
  Add(TXFRecord::CreateFromFormat(TVrzFormat::CreateStandard(), true, target, true));
}

void TXFRecordList::EnsureNormalStyle(TStyleRecordList& styles) {
  const std::u16string normal = GetBuiltInStyleName(0, 0);
  if (!styles.HasStyle(normal)) styles.SetStyle(normal, 0);
}

void TBiff8XFMap::AddXF(std::unique_ptr<TXFRecord> xf) {
  TXFRecordList& list = ListOf(xf->IsStyle);
  // The position is recorded before Add, so Index equals the slot the XF takes in its list.
  positions_.push_back(TPos{list.Count(), xf->IsStyle});
  list.Add(std::move(xf));
}

std::int32_t TBiff8XFMap::GetCellXF(std::int64_t number) const {
  // Number 0, numbers out of range and numbers naming a style XF all give cell XF 0.
  if (number <= 0 || number >= PositionCount()) return 0;
  const TPos& pos = positions_[static_cast<std::size_t>(number)];
  return pos.IsStyle ? 0 : pos.Index;
}

std::int32_t TBiff8XFMap::GetStyleXF(std::int64_t number) const {
  if (number < 0 || number >= PositionCount()) return 0;
  const TPos& pos = positions_[static_cast<std::size_t>(number)];
  return pos.IsStyle ? pos.Index : 0;
}

std::int32_t TBiff8XFMap::GetXF(std::int64_t number, bool& isStyle) const {
  isStyle = false;
  if (number < 0 || number >= PositionCount()) return 0;
  const TPos& pos = positions_[static_cast<std::size_t>(number)];
  isStyle = pos.IsStyle;
  return pos.Index;
}

}  // namespace tabulor
