#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/CellFormat.h"
#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/BorderFillTables.h"

namespace tabulor {

constexpr std::int32_t kXFRecordId = biff_id::kXF;
// The parent number a style XF built from a format or from XLSX carries.
constexpr std::int32_t kNoParentXF = 4095;

class TBiff8XFMap;
class TFontRecordList;
class TFormatRecordList;
class TStyleRecordList;
class TXFRecordList;
class TXFExtRecord;
class TMiscRecordList;

// A colour that an XFEXT record put in place of an Indexed colour, with what it replaced.
struct TXFExtColor {
  bool Used = false;
  TExcelColor NewColor;
  std::uint32_t OldArgb = 0;
  std::int32_t OldIndex = 0;
  std::int32_t PaletteVersion = 0;
  TUIColor ThemeColor;
};

// Slots of TXFRecord::ExtColors.
enum TXFExtColorSlot : std::size_t {
  kExtFillFg, kExtFillBg, kExtLeft, kExtTop, kExtRight, kExtBottom, kExtDiagonal, kExtColorSlots
};

// What building an XF from a resolved format needs from the workbook. The globals implement it.
class TXFFormatTarget {
 public:
  virtual ~TXFFormatTarget() = default;
  virtual TFontRecordList& Fonts() = 0;
  virtual TFormatRecordList& Formats() = 0;
  virtual TXFRecordList& StyleXFs() = 0;
  virtual TStyleRecordList& Styles() = 0;
  virtual TBorderList& Borders() = 0;
  virtual TPatternList& Fills() = 0;
  // Palette and theme colours for resolving the colours that XFEXT records replace.
  virtual const IColorSource* Colors() const { return nullptr; }
  // The palette version of a workbook with its own PALETTE record, else 0.
  virtual std::int32_t WorkbookPaletteVersion() const { return 0; }
};

// XF: one cell format (or style format): font, number format, border set, fill, alignment and
// protection, and for cell XFs the parent style it may inherit from.
class TXFRecord : public TBaseRecord {
 public:
  // A BIFF8 body of 20 bytes. Borders and fill go to the tables; the parent number is mapped to a
  // style-XF index when a map is given and the XF is a cell XF.
  static std::unique_ptr<TXFRecord> Create(std::int32_t id, const TBiff8XFMap* map, TPatternList& fills,
                                           TBorderList& borders, std::span<const std::uint8_t> body);
  // A BIFF5/7 body of 16 bytes.
  static std::unique_ptr<TXFRecord> CreateBiff5(std::int32_t id, std::int32_t codePage, const TBiff8XFMap* map,
                                                TPatternList& fills, TBorderList& borders,
                                                std::span<const std::uint8_t> body);
  struct TXlsxAttributes {
    std::int32_t FontIndex = 0;  // already raised by one when 4 or more
    TLinkedStyle LinkedStyle;
    bool PivotButton = false;
    std::uint8_t Indent = 0;
    TVrzReadingOrder ReadingOrder = TVrzReadingOrder::Context;
    std::uint8_t Rotation = 0;
    bool QuotePrefix = false, ShrinkToFit = false, WrapText = false, Hidden = false, Locked = true;
    TVVrzAlignment VAlignment = TVVrzAlignment::Bottom;
    THVrzAlignment HAlignment = THVrzAlignment::General;
    std::int32_t ParentXF = 0;
    bool IsStyle = false;
    std::int32_t BorderIndex = 0, FillIndex = 0;
    std::int64_t FormatIndex = 0;
  };
  static std::unique_ptr<TXFRecord> CreateFromXlsx(const TXlsxAttributes& a);
  // Builds an XF from a resolved format; a missing parent style is created when asked and it is a
  // built-in style.
  static std::unique_ptr<TXFRecord> CreateFromFormat(const TVrzFormat& format, bool createMissingParent,
                                                     TXFFormatTarget& target, bool isDefault);

  std::int32_t Id = kXFRecordId;
  std::int32_t FontIndex = 0;
  std::int32_t BorderIndex = 0;
  std::int32_t FillIndex = 0;
  std::int32_t FormatIndex = 0;
  bool QuotePrefix = false;
  bool MergeCell = false;
  bool PivotButton = false;
  TLinkedStyle LinkedStyle;
  bool IsStyle = false;
  std::int32_t ParentXF = 0;
  std::array<TXFExtColor, kExtColorSlots> ExtColors{};
  THVrzAlignment HAlignment = THVrzAlignment::General;
  TVVrzAlignment VAlignment = TVVrzAlignment::Top;
  std::uint8_t Rotation = 0;
  bool WrapText = false;
  std::uint8_t Indent = 0;
  bool JustLast = false;
  bool ShrinkToFit = false;
  TVrzReadingOrder ReadingOrder = TVrzReadingOrder::Context;
  bool Locked = false;
  bool Hidden = false;
  std::vector<std::u16string> FutureStorage;

  void AddFutureStorage(std::u16string element) { FutureStorage.push_back(std::move(element)); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TXFRecord>(*this); }
  std::int32_t GetId() const override { return Id; }
  std::int32_t TotalSize() const override { return 24; }
  std::int32_t TotalSizeNoHeaders() const override { return 20; }

  // The position of the XF's font in the font list: numbers above 3 lowered by one, anything
  // outside the list 0.
  std::int32_t GetFontIndex(const TFontRecordList& fonts) const;
  // The resolved format of this XF alone: nothing is inherited from the parent style.
  void FillFormat(const TStyleRecordList* styles, const TFontRecordList& fonts, TVrzFormat& format,
                  const TPatternList& fills, const TBorderList& borders, const TFormatRecordList& formats) const;

  bool Equals(const TXFRecord& other) const;
  std::size_t GetHashCode() const;
  // Refines the XF with the full colours, gradient, font colour or scheme and indent of an XFEXT
  // record; border set and fill are put back into their tables.
  void ApplyXFExt(const TXFExtRecord& ext, TXFFormatTarget& target);

 private:
  TXFRecord() { LinkedStyle = NewLinkedStyle(); }
  static TLinkedStyle NewLinkedStyle() {
    TLinkedStyle s = TLinkedStyle::Create();
    s.AutomaticChoose = false;
    return s;
  }
  void SetLinkedParts(std::uint16_t usedFlags);
  // Font, format, protection, style flag, parent and the alignment bits both BIFF layouts share.
  static std::unique_ptr<TXFRecord> ReadSharedFields(std::int32_t id, const TBiff8XFMap* map,
                                                     std::span<const std::uint8_t> body);
};

// An owning list of XFs with a lookup of equal XFs.
class TXFRecordList : public TBaseRecordList<TXFRecord> {
 public:
  // The index of an equal XF, or -1.
  std::int32_t IndexOf(const TXFRecord& xf) const;
  // When the list is empty, one cell XF from the standard format (creating the Normal style).
  void EnsureDefaultXF(TXFFormatTarget& target);
  // When no style is named Normal, one bound to style XF 0.
  void EnsureNormalStyle(TStyleRecordList& styles);
  using TBaseRecordList<TXFRecord>::CopyFrom;
  // Moves the cell XFs of a Pocket Excel workbook in: font numbers shifted by fontOffset, format
  // indexes turned into strings there and given indexes here, borders and fills re-added here.
  void CopyFrom(TXFRecordList& source, std::int32_t fontOffset, TXFFormatTarget& sourceGlobals,
                TXFFormatTarget& targetGlobals);
  // To be called after an XF of the list was changed in place.
  void InvalidateLookup() { cache_.reset(); }

 protected:
  void ItemAdded(TXFRecord* record, std::int32_t index) override;
  void ItemRemoved(TXFRecord* record, std::int32_t index) override { cache_.reset(); }

 private:
  void BuildCache() const;
  mutable std::optional<std::unordered_multimap<std::size_t, std::int32_t>> cache_;
};

// Load-time map from the XF numbers of a BIFF file (the order of its XF records) to indexes in
// the style-XF and cell-XF lists.
class TBiff8XFMap {
 public:
  struct TPos {
    std::int32_t Index;
    bool IsStyle;
  };
  TBiff8XFMap(TXFRecordList& styleXFs, TXFRecordList& cellXFs) : styleXFs_(styleXFs), cellXFs_(cellXFs) {}

  // Appends the XF to its list and notes where it went.
  void AddXF(std::unique_ptr<TXFRecord> xf);
  // 0 for XF 0, numbers outside the XFs read, and style XFs.
  std::int32_t GetCellXF(std::int64_t number) const;
  // 0 for numbers outside the XFs read and for cell XFs.
  std::int32_t GetStyleXF(std::int64_t number) const;
  std::int32_t GetXF(std::int64_t number, bool& isStyle) const;
  std::int32_t XFCount() const { return styleXFs_.Count() + cellXFs_.Count(); }
  std::int32_t PositionCount() const { return static_cast<std::int32_t>(positions_.size()); }
  TXFRecordList& ListOf(bool isStyle) const { return isStyle ? styleXFs_ : cellXFs_; }
  // Applies XFEXT records in file order to the XFs they name; numbers outside the XFs read are skipped.
  void ApplyXFExt(const TMiscRecordList& records, TXFFormatTarget& target);

 private:
  TXFRecordList& styleXFs_;
  TXFRecordList& cellXFs_;
  std::vector<TPos> positions_;
};

}  // namespace tabulor
