#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

constexpr std::int32_t kFormatRecordId = biff_id::kFormat;
// Format indexes from here on are free for formats a workbook adds itself.
constexpr std::int64_t kFirstCustomFormatIndex = 164;

// FORMAT: binds a format index to a number format string ("" means General).
class TFormatRecord : public TBaseRecord {
 public:
  // From a BIFF8 body: index word at 0, string with a 16-bit count at 2.
  explicit TFormatRecord(std::span<const std::uint8_t> body);
  // From a raw FORMAT record and the pieces that continue it.
  explicit TFormatRecord(TxBaseRecord& raw);
  // A string of more than 255 characters raises adapter error 78, a negative index error 79.
  static std::unique_ptr<TFormatRecord> CreateFromString(std::u16string formatString, std::int64_t index);

  std::int32_t Index = 0;
  std::u16string FormatString;

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFormatRecord>(*this); }
  std::int32_t GetId() const override { return kFormatRecordId; }
  std::int32_t TotalSize() const override;
  std::int32_t TotalSizeNoHeaders() const override;
  bool Equals(const TFormatRecord& other) const {
    return Index == other.Index && FormatString == other.FormatString;
  }

 private:
  void Read(TxBaseRecord& raw);
  TFormatRecord(std::int32_t index, std::u16string formatString)
      : Index(index), FormatString(std::move(formatString)) {}
};

// The workbook's number formats by format index. Indexes may be any value up to 2^31 - 1 (XLSX),
// so the records are kept sparsely; lookups behave as if the list were indexed directly.
class TFormatRecordList {
 public:
  // Stores the record at its index (replacing and freeing a record already there).
  void Add(std::unique_ptr<TFormatRecord> record);
  // The format string of an index: a stored record, else a built-in format for 0..49, else "".
  std::u16string GetFormatString(std::int64_t index) const;
  // The same with the Pocket Excel built-ins (0..157) for indexes without a record.
  std::u16string GetPxlFormatString(std::int64_t index) const;
  // The index of a format string, storing a new FORMAT record when the string is new.
  std::int64_t AddFormat(const std::u16string& formatString);
  // The record at an index or nullptr; the index must lie inside 0..Count-1.
  TFormatRecord* Get_Item(std::int64_t index) const;
  // One more than the highest index stored, 0 when empty.
  std::int64_t Count() const { return count_; }
  std::int64_t FirstIndex() const { return firstIndex_; }
  // Stored records in index order.
  const std::map<std::int32_t, std::unique_ptr<TFormatRecord>>& Records() const { return records_; }

 private:
  std::map<std::int32_t, std::unique_ptr<TFormatRecord>> records_;
  std::unordered_map<std::u16string, std::int32_t> indexOfFormat_;
  std::optional<std::unordered_map<std::u16string, std::int32_t>> builtInIndexOfFormat_;
  std::int64_t count_ = 0;
  std::int64_t firstIndex_ = 0;
};

// Built-in format strings 0..49; 14 and 22 follow the regional settings in force. Other indexes
// raise the range error.
std::u16string GetBuiltInFormatString(std::int64_t index);
std::u16string RegionalShortDateFormat();
std::u16string RegionalShortDateTimeFormat();
// Pocket Excel built-in format strings 0..157.
std::u16string GetPxlBuiltInFormatString(std::int64_t index);

}  // namespace tabulor
