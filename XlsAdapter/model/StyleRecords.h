#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/CellFormat.h"
#include "Core/TextHelpers.h"
#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

constexpr std::int32_t kStyleRecordId = biff_id::kStyle;
constexpr std::int32_t kStyleExRecordId = biff_id::kStyleEx;

class TBiff8XFMap;

// STYLE: a named style XF; built-in styles carry their number and outline level.
class TStyleRecord : public TBaseRecord {
 public:
  // Reads a STYLE body; with a code page (BIFF5/7) a user style's name is a code-page string with
  // an 8-bit length, else a BIFF8 string with a 16-bit count. With a map, the XF number becomes a
  // style-XF index (0 when it is no style XF).
  TStyleRecord(std::int32_t codePage, const TBiff8XFMap* map, std::span<const std::uint8_t> body);
  // The record as a loader reads it: a body cut short of its fields keeps those it holds whole and
  // takes the defaults of the others (the built-in Normal style of XF 0, a user style without a
  // name); the trace notes it.
  static std::unique_ptr<TStyleRecord> Read(std::int32_t codePage, const TBiff8XFMap* map, TRecordBytes body);
  static std::unique_ptr<TStyleRecord> NewXlsxStyleRecord(std::u16string name, std::int32_t xf, std::int32_t builtInId,
                                                          bool customBuiltIn, bool hidden, std::int32_t level);
  // A built-in style record (numbers 0..53) or a user style record (builtInId -1).
  static std::unique_ptr<TStyleRecord> Make(std::u16string name, std::int32_t xf, std::int32_t builtInId,
                                            std::int32_t level);

  std::u16string Name;
  std::uint8_t Category = 0;
  std::int32_t XF = 0;
  std::int32_t BuiltInId = -1;
  std::int32_t Level = -1;
  bool Hidden = false;
  bool CustomBuiltIn = false;
  std::optional<std::vector<std::uint8_t>> XFProps;
  bool NotSaved = false;
  std::vector<std::u16string> FutureStorage;

  void AddFutureStorage(std::u16string element) { FutureStorage.push_back(std::move(element)); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TStyleRecord>(*this); }
  std::int32_t GetId() const override { return kStyleRecordId; }
  std::int32_t TotalSize() const override { return 4 + TotalSizeNoHeaders(); }
  std::int32_t TotalSizeNoHeaders() const override;
  // By name, ASCII letters compared without case.
  std::int32_t CompareTo(const TBaseRecord& other) const override;

 private:
  TStyleRecord() = default;
};

// STYLEEX: extended properties of a style, applied to the style of the same name.
class TStyleExRecord : public TxBaseRecord {
 public:
  TStyleExRecord(std::int32_t id, TRecordBytes data) : TxBaseRecord(id, std::move(data)) {}
  // The record as a loader reads it. A body cut short before the end of its name names no style
  // but a built-in one (by its number): the fields past those it holds whole take their defaults,
  // a name among them. Of its properties, those it holds whole stay. The trace notes either.
  static std::unique_ptr<TStyleExRecord> Read(std::int32_t id, TRecordBytes data);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TStyleExRecord>(*this); }
  // The name of the style it extends: for a built-in style the name of its number, as its STYLE
  // record is named (the stored name is in the language of the application that wrote the file).
  std::u16string GetName() const;
  // Where the extended properties start: after the stored name, which built-in styles carry too.
  // A body too short to hold the name's length holds no properties.
  std::size_t PropertiesStart() const {
    return Data.size() < 18 ? Data.size() : 18 + 2 * static_cast<std::size_t>(GetWord(16));
  }
};

// The workbook's styles: a list sortable by name and a dictionary from name (without case) to
// record. NormalStyle is the record whose style XF is 0.
class TStyleRecordList : public TBaseRecordList<TStyleRecord> {
 public:
  // For index 0 the Normal style's name; otherwise the last style naming that style XF; "" if none.
  std::u16string GetStyleName(std::int32_t xf) const;
  // The style XF of a style name, or -1.
  std::int32_t GetStyleXF(const std::u16string& name) const;
  bool HasStyle(const std::u16string& name) const { return Find(name) != nullptr; }
  TStyleRecord* Find(const std::u16string& name) const;
  // Positions outside the list raise core error 143.
  std::u16string GetStyleNameByIndex(std::int32_t position) const;
  std::int32_t GetStyleXFByIndex(std::int32_t position) const;
  // Binds a name to a style XF, adding a record when the name is new.
  void SetStyle(const std::u16string& name, std::int32_t xf);
  void ApplyStyleEx(const TStyleExRecord& record);
  // Adds RowLevel_1..7 and ColLevel_1..7 (style XFs 1..14) where the workbook lacks them.
  void AddOutlineStyles();
  const TStyleRecord* NormalStyle() const { return normal_; }
  void Clear() override;

 protected:
  void ItemAdded(TStyleRecord* record, std::int32_t index) override;
  void ItemRemoved(TStyleRecord* record, std::int32_t index) override;

 private:
  void FindNormal();
  std::unordered_map<std::u16string, TStyleRecord*, TVrzOrdinalStringComparer::Hasher, TVrzOrdinalStringComparer::Equal>
      byName_;
  TStyleRecord* normal_ = nullptr;
};

std::u16string GetBuiltInStyleName(std::int32_t number, std::int32_t level);
// The built-in number of a name (-1 when it is none), with the outline level of RowLevel_n /
// ColLevel_n names.
std::int32_t BuiltInStyleIdFromName(const std::u16string& name, std::int32_t& level);
std::uint8_t BuiltInStyleCategory(std::int32_t number);
TVrzFormat GetBuiltInStyleFormat(std::int32_t number);
// A non-empty name shorter than 256 characters; otherwise core error 141 (empty) or 142 (too
// long) when raiseErrors, else "".
std::u16string ValidateStyleName(const std::u16string& name, bool raiseErrors);

}  // namespace tabulor
