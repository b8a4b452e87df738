#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Font.h"
#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

constexpr std::int32_t kFontRecordId = biff_id::kFont;

class TFontRecordList;

// The fields of a FONT body by name, read range-checked.
class TFontDat {
 public:
  explicit TFontDat(std::span<const std::uint8_t> body) : body_(body) {}
  std::uint16_t Height() const;
  std::uint16_t Options() const;
  std::uint16_t ColorIndex() const;
  std::uint16_t Weight() const;
  std::uint16_t Escapement() const;
  std::uint8_t Underline() const;
  std::uint8_t Family() const;
  std::uint8_t CharSet() const;
  std::uint8_t Reserved() const;
  // Where the face name starts.
  static constexpr std::size_t kNameOffset = 14;

 private:
  std::span<const std::uint8_t> body_;
};

// FONT: one font of the workbook, decoded from its BIFF8 (or BIFF5/7) body.
class TFontRecord : public TBaseRecord {
 public:
  // Reads the body; with a code page (BIFF5/7) the name is a code-page string, else a BIFF8
  // string with an 8-bit count. A body shorter than its fields raises the range error.
  TFontRecord(std::int32_t id, std::int32_t codePage, std::span<const std::uint8_t> body);
  // The record as a loader reads it: a body that does not hold its name whole, as its count says,
  // keeps the fields it holds whole and takes the defaults of the others (Arial of 10 points, in
  // the automatic colour); the trace notes it. It still counts as a font: the XFs after it name
  // their fonts by position.
  static std::unique_ptr<TFontRecord> Read(std::int32_t id, std::int32_t codePage, TRecordBytes body);
  static std::unique_ptr<TFontRecord> CreateFromFont(const TVrzFont& font) { return CreateFromFontEx(font, true); }
  static std::unique_ptr<TFontRecord> CreateFromFontEx(const TVrzFont& font, bool shareable);

  std::int32_t Id = kFontRecordId;
  std::u16string Name;
  std::int32_t Size = 0;
  TExcelColor Color;
  std::uint16_t Style = 0;
  TVrzUnderline Underline = TVrzUnderline::None;
  std::uint8_t Family = 0;
  std::uint8_t CharSet = 0;
  TFontScheme Scheme = TFontScheme::None;
  bool ReservedBit = false;
  std::uint8_t ReservedByte = 0;
  bool Shareable = true;

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFontRecord>(*this); }
  std::int32_t GetId() const override { return Id; }
  std::int32_t TotalSize() const override { return 4 + TotalSizeNoHeaders(); }
  std::int32_t TotalSizeNoHeaders() const override;

  TVrzFont GetFont() const;
  // Change the record and drop the list's lookup of equal fonts.
  void SetColor(TFontRecordList& list, const TExcelColor& color);
  void SetScheme(TFontRecordList& list, TFontScheme scheme);
  bool Equals(const TFontRecord& other) const;
  std::size_t Hash() const;

 private:
  TFontRecord() = default;
};

// The workbook's fonts. Font numbers skip 4: numbers 0..3 are positions 0..3, number n > 4 is
// position n - 1.
class TFontRecordList : public TBaseRecordList<TFontRecord>, public IFontSource {
 public:
  static std::int32_t NumberOfPosition(std::int32_t position) { return position >= 4 ? position + 1 : position; }

  // Appends the record; returns its font number.
  std::int32_t AddFontRecord(std::unique_ptr<TFontRecord> record);
  // Number 4 reads as 0, numbers above 4 are lowered by one, a position outside the list gives font 0.
  TVrzFont GetFont(std::int32_t number) const override;
  TFontRecord* GetFontRecord(std::int32_t number) const;
  // Number 4 is ignored; a position inside the list gets a new record that keeps the old Shareable.
  void SetFont(std::int32_t number, const TVrzFont& font);
  // The number of an equal shareable font, or of a new record appended for the font.
  std::int32_t AddFont(const TVrzFont& font);
  // Moves the fonts of another list in: its font 0 replaces font 0, the others are appended.
  void TakeFontsFrom(TFontRecordList& source);
  void DropLookup() { lookup_.reset(); }

 protected:
  void ItemAdded(TFontRecord* record, std::int32_t index) override;
  void ItemRemoved(TFontRecord* record, std::int32_t index) override;

 private:
  std::int32_t PositionOfNumber(std::int32_t number) const;
  std::int32_t Lookup(const TFontRecord& record) const;
  void BuildLookup();
  // Font hash to the numbers of the shareable fonts with that hash, lowest first.
  std::optional<std::unordered_map<std::size_t, std::vector<std::int32_t>>> lookup_;
};

}  // namespace tabulor
