/*
 * Owning record list template. items_ holds unique_ptrs, which may be null, and each change calls
 * ItemAdded or ItemRemoved with the item and its index so subclasses can keep side indexes in
 * step. Add and Set clear sorted_. Sort orders stably by the comparer or CompareTo, putting nulls
 * first, and sets sorted_. Insert, Delete, Extract, Clear and CopyFrom leave sorted_ unchanged.
 * Indexes outside 0 to Count() - 1 raise a range error.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "XlsAdapter/model/BaseRecords.h"
#include "Core/Messages.h"

namespace tabulor {

// An owning list of records. Subclasses keep indexes and dictionaries in step through the
// ItemAdded / ItemRemoved hooks.
template <class T>
class TBaseRecordList {
 public:
  using Comparer = std::function<int(const T&, const T&)>;

  explicit TBaseRecordList(Comparer comparer = nullptr) : comparer_(std::move(comparer)) {}
  virtual ~TBaseRecordList() = default;
  TBaseRecordList(const TBaseRecordList&) = delete;
  TBaseRecordList& operator=(const TBaseRecordList&) = delete;

  bool Sorted() const { return sorted_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }

  // The list keeps ownership of the returned pointer.
  T* operator[](std::int64_t index) const { return items_[CheckedIndex(index)].get(); }
  T* Get(std::int64_t index) const { return (*this)[index]; }

  // Replaces item i; the old item is freed.
  void Set(std::int64_t index, std::unique_ptr<T> record) {
    std::size_t i = CheckedIndex(index);
    // A null slot gets no ItemRemoved, and a null replacement gets no ItemAdded.
    if (items_[i]) ItemRemoved(items_[i].get(), static_cast<std::int32_t>(i));
    items_[i] = std::move(record);
    sorted_ = false;
    if (items_[i]) ItemAdded(items_[i].get(), static_cast<std::int32_t>(i));
  }

  T* Add(std::unique_ptr<T> record) {
    T* raw = record.get();
    items_.push_back(std::move(record));
    // The hook sees the item already in place at its final index.
    ItemAdded(raw, Count() - 1);
    sorted_ = false;
    return raw;
  }

  T* Insert(std::int64_t index, std::unique_ptr<T> record) {
    if (index < 0 || index > Count()) RaiseRangeError(u"list insert index");
    T* raw = record.get();
    items_.insert(items_.begin() + index, std::move(record));
    // ItemAdded gets the new index; items after it shift up by one without any notification.
    ItemAdded(raw, static_cast<std::int32_t>(index));
    return raw;
  }

  // Copies through TBaseRecord::CopyTo and checks that the copy is a T. A different dynamic type
  // raises an internal error, and the copy is freed as its unique_ptr leaves scope.
  virtual std::unique_ptr<T> CopyItem(const T& record, const TSheetInfo* info) const {
    std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(&record, info);
    T* typed = dynamic_cast<T*>(copy.get());
    if (!typed) RaiseAdapterError(XlsErr::InternalError);
    copy.release();
    return std::unique_ptr<T>(typed);
  }

  virtual std::int64_t TotalSize() const {
    std::int64_t size = 0;
    for (const auto& item : items_)
      if (item) size += item->TotalSize();
    return size;
  }

  virtual std::int64_t TotalSizeNoHeaders() const {
    std::int64_t size = 0;
    for (const auto& item : items_)
      if (item) size += item->TotalSizeNoHeaders();
    return size;
  }

  virtual void Delete(std::int64_t index) {
    std::size_t i = CheckedIndex(index);
    // The hook runs before the erase, while the index still names the item; a null slot is passed
    // as nullptr.
    ItemRemoved(items_[i].get(), static_cast<std::int32_t>(i));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // Takes item i out of the list without freeing it.
  std::unique_ptr<T> Extract(std::int64_t index) {
    std::size_t i = CheckedIndex(index);
    ItemRemoved(items_[i].get(), static_cast<std::int32_t>(i));
    std::unique_ptr<T> item = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return item;
  }

  virtual void Clear() {
    // The hooks run back to front with each item's index, before any item is freed.
    for (std::int32_t i = Count() - 1; i >= 0; --i) ItemRemoved(items_[i].get(), i);
    // Freed one by one from the back: no record frees another recursively.
    while (!items_.empty()) items_.pop_back();
  }

  virtual void Sort() {
    std::stable_sort(items_.begin(), items_.end(), [this](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
      // Nulls order before records, and two nulls compare equal.
      if (!a || !b) return !a && b;
      return Compare(*a, *b) < 0;
    });
    sorted_ = true;
  }

  virtual void CopyFrom(const TBaseRecordList* other, const TSheetInfo* info) {
    if (!other) return;
    // Copying into itself raises, because pushing onto items_ while iterating it would invalidate
    // the iterators.
    if (other == this) RaiseAdapterError(XlsErr::InternalError);
    for (const auto& item : other->items_) {
      // Null slots are copied as null and still reported to ItemAdded as nullptr.
      std::unique_ptr<T> copy = item ? CopyItem(*item, info) : nullptr;
      T* raw = copy.get();
      items_.push_back(std::move(copy));
      ItemAdded(raw, Count() - 1);
    }
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  virtual void ItemAdded(T* record, std::int32_t index) {}
  virtual void ItemRemoved(T* record, std::int32_t index) {}

  // Without a comparer, T must provide CompareTo.
  int Compare(const T& a, const T& b) const { return comparer_ ? comparer_(a, b) : a.CompareTo(b); }

  std::size_t CheckedIndex(std::int64_t index) const {
    if (index < 0 || index >= Count()) RaiseRangeError(u"record list index");
    return static_cast<std::size_t>(index);
  }

  std::vector<std::unique_ptr<T>> items_;

 private:
  Comparer comparer_;
  bool sorted_ = true;
};

// The owning list of records kept as they are (the "other records" of the globals and sheets).
class TMiscRecordList : public TBaseRecordList<TBaseRecord> {};

}  // namespace tabulor
