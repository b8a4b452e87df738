#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/CellAddress.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

constexpr std::int32_t kMergedCellsRecordId = biff_id::kMergedCells;

// One rectangular range, 0-based and inclusive.
struct TExcelRange {
  std::int32_t R1 = 0;  // first row
  std::int32_t R2 = 0;  // last row
  std::int32_t C1 = 0;  // first column
  std::int32_t C2 = 0;  // last column
  bool Mark = false;    // work mark of the editing operations
  bool Contains(std::int32_t row, std::int32_t col) const { return R1 <= row && row <= R2 && C1 <= col && col <= C2; }
};

// The ranges of one entry, with the settings that the kind of entry fixes.
class TRangeValuesList {
 public:
  TRangeValuesList(std::int32_t rangesPerRecord, bool mergeAdjacent, bool widenBiff8Maximum)
      : RangesPerRecord(rangesPerRecord), MergeAdjacent(mergeAdjacent), WidenBiff8Maximum(widenBiff8Maximum) {}
  const std::int32_t RangesPerRecord;
  const bool MergeAdjacent;
  const bool WidenBiff8Maximum;
  std::vector<TExcelRange> Ranges;
};

// Base of the entries of a range list; owns its ranges.
class TRangeEntry {
 public:
  explicit TRangeEntry(TRangeValuesList ranges) : RangeValuesList(std::move(ranges)) {}
  virtual ~TRangeEntry() = default;
  virtual std::unique_ptr<TRangeEntry> Clone() const = 0;
  // Empties the ranges and reads those of a record (and its continuation pieces).
  virtual void LoadFromRecord(TxBaseRecord& record) = 0;
  TRangeValuesList RangeValuesList;
};

// One MERGEDCELLS record's worth of merged ranges. Ranges read from files are kept as stored: a
// one-cell range answers the cell itself and an out-of-order range holds no cell.
class TMergedCells : public TRangeEntry {
 public:
  TMergedCells() : TRangeEntry(TRangeValuesList(513, false, false)) {}
  std::unique_ptr<TRangeEntry> Clone() const override { return std::make_unique<TMergedCells>(*this); }
  void LoadFromRecord(TxBaseRecord& record) override;
  // Adds a range unless it is out of order, negative, beyond the sheet limits or one cell.
  void AddRange(std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastCol, std::int32_t lastRow);
  // The first range holding the cell.
  bool GetMergedBounds(std::int32_t row, std::int32_t col, TExcelRange& bounds) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(RangeValuesList.Ranges.size()); }
  // Range `index` (range-checked), 0-based.
  const TExcelRange& GetRange(std::int32_t index) const;
  // The same as the reading API counts: 1-based rows and columns.
  TXlsCellRange GetCellRange(std::int32_t index) const;
};

inline TMergedCells* AsMergedCells(TRangeEntry* entry) { return dynamic_cast<TMergedCells*>(entry); }

// A sheet's list of range entries, in the order added; every change sets Changed.
template <class T>
class TRangeList {
 public:
  void Add(std::unique_ptr<T> entry) {
    entries_.push_back(std::move(entry));
    Changed = true;
  }
  void Clear() {
    entries_.clear();
    Changed = true;
  }
  void Delete(std::size_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    Changed = true;
  }
  void CopyFrom(const TRangeList& other) {
    for (const auto& entry : other.entries_) {
      std::unique_ptr<TRangeEntry> copy = entry->Clone();
      entries_.push_back(std::unique_ptr<T>(static_cast<T*>(copy.release())));
    }
    Changed = true;
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  T& operator[](std::size_t index) const { return *entries_.at(index); }

  bool Changed = false;

 private:
  std::vector<std::unique_ptr<T>> entries_;
};

// The merged range holding a cell, searched entry by entry: the first one found wins. A cell in
// no range answers itself.
TExcelRange CellMergedBounds(const TRangeList<TMergedCells>& list, std::int32_t row, std::int32_t col);
// The same for each cell of a row from firstCol to lastCol (element 0 is firstCol's), found in one
// pass over the ranges: asking cell by cell costs the columns times the ranges.
std::vector<TExcelRange> MergedBoundsAlongRow(const TRangeList<TMergedCells>& list, std::int32_t row,
                                              std::int32_t firstCol, std::int32_t lastCol);
// Ranges compared with a cell or a row, and cells given their bounds, by the lookups above on this
// thread so far: the tests count them to keep the lookups in step with a sheet's ranges.
std::uint64_t MergedLookupStepsOnThisThread();

// MERGEDCELLS: a count and 8 bytes per range (first row, last row, first column, last column).
class TCellMergingRecord : public TxBaseRecord {
 public:
  TCellMergingRecord(std::int32_t id, TRecordBytes data) : TxBaseRecord(id, std::move(data)) {}
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TCellMergingRecord>(*this); }
  // One new entry of the sheet's merged cells, loaded from this record.
  std::unique_ptr<TMergedCells> ToMergedCells();
};

}  // namespace tabulor
