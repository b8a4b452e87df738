#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Core/CellFormat.h"
#include "Core/Exceptions.h"

namespace tabulor {

// A table of distinct values (border sets or fills) that XF records refer to by index, with a
// count of the XFs using each entry.
template <class T>
class TSharedValueTable {
 public:
  virtual ~TSharedValueTable() = default;

  // The index of an equal entry (its use count raised), or of a copy appended with count 1.
  virtual std::int32_t AddOrGet(const T& item) {
    auto found = lookup_.find(item);
    if (found != lookup_.end()) {
      ++useCounts_[static_cast<std::size_t>(found->second)];
      return found->second;
    }
    return Append(item);
  }
  // Appends without looking for an equal entry; the item is mapped to the new index.
  std::int32_t Add(const T& item) { return Append(item); }
  // A copy of entry i (range-checked).
  T Get_Item(std::int32_t index) const { return items_.at(Checked(index)); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  std::uint32_t UseCount(std::int32_t index) const { return useCounts_.at(Checked(index)); }

  // Puts `item` in place of entry i for one XF: in place when the entry is used once, else
  // through AddOrGet, which may give another index.
  std::int32_t Replace(std::int32_t index, const T& item) {
    std::size_t i = Checked(index);
    if (useCounts_[i] > 1 || !MayChangeInPlace(index)) {
      std::int32_t result = AddOrGet(item);
      // The XF was counted for entry i already: it moves to `result` or stays where it was.
      --useCounts_[i];
      return result;
    }
    auto old = lookup_.find(items_[i]);
    if (old != lookup_.end() && old->second == index) lookup_.erase(old);
    items_[i] = item;
    lookup_[items_[i]] = index;
    useCounts_[i] = 1;
    return index;
  }

 protected:
  virtual bool MayChangeInPlace(std::int32_t index) const { return true; }

 private:
  struct THash {
    std::size_t operator()(const T& v) const { return v.GetHashCode(); }
  };
  std::size_t Checked(std::int32_t index) const {
    if (index < 0 || index >= Count()) RaiseRangeError(u"border or fill table index");
    return static_cast<std::size_t>(index);
  }
  std::int32_t Append(const T& item) {
    items_.push_back(item);
    useCounts_.push_back(1);
    std::int32_t index = Count() - 1;
    lookup_[item] = index;
    return index;
  }

  std::vector<T> items_;
  std::vector<std::uint32_t> useCounts_;
  std::unordered_map<T, std::int32_t, THash> lookup_;
};

// The workbook's distinct border sets.
class TBorderList : public TSharedValueTable<TVrzBorders> {};

// The workbook's distinct fills. Fills 0 and 1 are reserved (none and 12.5% grey): they are never
// changed in place.
class TPatternList : public TSharedValueTable<TVrzFillPattern> {
 public:
  // A gradient pattern without a gradient raises adapter error 83.
  std::int32_t AddOrGet(const TVrzFillPattern& item) override;
  void EnsureDefaultFills();

 protected:
  bool MayChangeInPlace(std::int32_t index) const override { return index > 1; }
};

}  // namespace tabulor
