/*
 * Reads MERGEDCELLS records into lists of 0-based inclusive ranges and answers which merged range
 * holds a cell. A single-cell lookup scans entries and ranges in order, and the first hit wins.
 * The row lookup makes one pass over all ranges and hands each cell of the row to the first range
 * that covers it, using a skip array so claimed cells are never visited again. Both lookups add to
 * a per-thread counter of ranges compared and cells assigned.
 */
#include "XlsAdapter/model/MergedCells.h"

#include <algorithm>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/SheetLimits.h"

namespace tabulor {

namespace {
// This is thread_local, so lookups on other threads never change this thread's count; it only
// grows.
thread_local std::uint64_t mergedLookupSteps = 0;
}  // namespace

std::uint64_t MergedLookupStepsOnThisThread() { return mergedLookupSteps; }

void TMergedCells::LoadFromRecord(TxBaseRecord& record) {
  RangeValuesList.Ranges.clear();
  TRecordReader reader(record);
  std::int64_t count = reader.ReadWord();
  // A count beyond the bytes present fails at the first missing range (error 14); nothing is
  // reserved for ranges that are not there.
  if (count * 8 <= reader.BytesLeft()) RangeValuesList.Ranges.reserve(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k) {
    TExcelRange range;
    // The on-disk order is first row, last row, first column, last column, the same as
    // TExcelRange's fields.
    range.R1 = reader.ReadWord();
    range.R2 = reader.ReadWord();
    range.C1 = reader.ReadWord();
    range.C2 = reader.ReadWord();
    RangeValuesList.Ranges.push_back(range);
  }
}

// The argument order differs from the stored order: AddRange(0, 0, 2, 1) stores R1=0, R2=1, C1=0,
// C2=2.
void TMergedCells::AddRange(std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastCol, std::int32_t lastRow) {
  if (firstRow > lastRow || firstCol > lastCol) return;
  if (firstRow < 0 || firstCol < 0 || lastRow > MaxRow() || lastCol > MaxColumn()) return;
  if (firstRow == lastRow && firstCol == lastCol) return;
  RangeValuesList.Ranges.push_back(TExcelRange{firstRow, lastRow, firstCol, lastCol, false});
}

bool TMergedCells::GetMergedBounds(std::int32_t row, std::int32_t col, TExcelRange& bounds) const {
  for (const auto& range : RangeValuesList.Ranges) {
    // Every range compared counts, including the one that matches.
    ++mergedLookupSteps;
    if (range.Contains(row, col)) {
      bounds = range;
      return true;
    }
  }
  return false;
}

const TExcelRange& TMergedCells::GetRange(std::int32_t index) const {
  if (index < 0 || index >= Count()) RaiseRangeError(u"merged range index");
  return RangeValuesList.Ranges[static_cast<std::size_t>(index)];
}

TXlsCellRange TMergedCells::GetCellRange(std::int32_t index) const {
  const TExcelRange& r = GetRange(index);
  // This shifts to 1-based: R1=0, C1=0, R2=1, C2=2 becomes (1, 1, 2, 3).
  return TXlsCellRange::Create(r.R1 + 1, r.C1 + 1, r.R2 + 1, r.C2 + 1);
}

TExcelRange CellMergedBounds(const TRangeList<TMergedCells>& list, std::int32_t row, std::int32_t col) {
  // GetMergedBounds writes only on a hit, so a cell in no range keeps these one-cell bounds.
  TExcelRange bounds{row, row, col, col, false};
  for (std::int32_t i = 0; i < list.Count(); ++i)
    if (list[static_cast<std::size_t>(i)].GetMergedBounds(row, col, bounds)) break;
  return bounds;
}

std::vector<TExcelRange> MergedBoundsAlongRow(const TRangeList<TMergedCells>& list, std::int32_t row,
                                              std::int32_t firstCol, std::int32_t lastCol) {
  if (lastCol < firstCol) return {};
  // The width is taken in 64 bits so that extreme column values cannot overflow int32.
  const std::size_t count = static_cast<std::size_t>(std::int64_t(lastCol) - firstCol + 1);
  std::vector<TExcelRange> bounds(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t col = firstCol + static_cast<std::int32_t>(i);
    bounds[i] = TExcelRange{row, row, col, col, false};
  }
  // Ranges in list order; each gives its bounds to the cells of the row that no earlier range
  // took. unclaimed[i] leads to the first cell from i on that is not taken yet (or count), so
  // every cell is taken once however the ranges overlap.
  std::vector<std::size_t> unclaimed(count + 1);
  // The extra slot unclaimed[count] is a sentinel root, so next() always stops at or before count.
  for (std::size_t i = 0; i <= count; ++i) unclaimed[i] = i;
  // Finds the root, then points every slot on the way straight at it, so later calls over the same
  // cells take one step.
  auto next = [&unclaimed](std::size_t i) {
    std::size_t root = i;
    while (unclaimed[root] != root) root = unclaimed[root];
    while (unclaimed[i] != root) i = std::exchange(unclaimed[i], root);
    return root;
  };
  std::uint64_t steps = 0;
  for (std::int32_t e = 0; e < list.Count(); ++e) {
    for (const TExcelRange& range : list[static_cast<std::size_t>(e)].RangeValuesList.Ranges) {
      ++steps;
      // This skips ranges off the row, outside the span, or with C1 > C2, which hold no cell.
      if (row < range.R1 || row > range.R2 || range.C2 < firstCol || range.C1 > lastCol || range.C1 > range.C2) continue;
      // The range is clipped to the span: with firstCol 5, a range over columns 3..7 and lastCol
      // 10 gives from 0 and to 2.
      const std::size_t from = static_cast<std::size_t>(std::max(range.C1, firstCol) - firstCol);
      const std::size_t to = static_cast<std::size_t>(std::min(range.C2, lastCol) - firstCol);
      for (std::size_t i = next(from); i <= to; i = next(i)) {
        bounds[i] = range;
        // A claimed cell now points past itself. If an earlier range took cells 0..2, a later
        // range over 1..4 starts at next(1) = 3.
        unclaimed[i] = i + 1;
        ++steps;
      }
    }
  }
  // Steps are counted locally and added to the thread counter once.
  mergedLookupSteps += steps;
  return bounds;
}

std::unique_ptr<TMergedCells> TCellMergingRecord::ToMergedCells() {
  auto entry = std::make_unique<TMergedCells>();
  entry->LoadFromRecord(*this);
  return entry;
}

}  // namespace tabulor
