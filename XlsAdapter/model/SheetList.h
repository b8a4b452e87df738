#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tabulor {

class TSheet;

// The workbook's sheet objects in sheet order; the list owns them.
class TSheetList {
 public:
  TSheetList();
  ~TSheetList();
  TSheetList(const TSheetList&) = delete;
  TSheetList& operator=(const TSheetList&) = delete;

  // Appends a sheet; returns its index.
  std::int32_t Add(std::unique_ptr<TSheet> sheet);
  // Puts a sheet before index (Count() appends).
  void Insert(std::int64_t index, std::unique_ptr<TSheet> sheet);
  std::int32_t Count() const { return static_cast<std::int32_t>(sheets_.size()); }
  bool Empty() const { return sheets_.empty(); }
  // Sheet i (range-checked).
  TSheet& operator[](std::int64_t index) const;
  // Replaces sheet i; the sheet that was there is freed.
  void Set(std::int64_t index, std::unique_ptr<TSheet> sheet);
  void Delete(std::int64_t index);
  // Frees every sheet.
  void Clear() { sheets_.clear(); }
  // Sheet i of this list takes over the contents of sheet i of the other, for every i of this list.
  void TakeContentsFrom(TSheetList& other);

 private:
  std::size_t Checked(std::int64_t index) const;
  std::vector<std::unique_ptr<TSheet>> sheets_;
};

}  // namespace tabulor
