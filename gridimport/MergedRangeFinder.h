#pragma once
// Which merged range holds a cell, asked row after row while a sheet is copied. A sheet may hold
// a million merged ranges, overlapping ones too when the file is damaged; asking every range for
// every cell made the import quadratic. Ranges are taken in as the rows reach them and let go
// once the rows pass them, and the ranges over a row are kept in a tree over the columns, so one
// question costs a few steps whatever the number of ranges.
#include <cstdint>
#include <vector>

#include "Core/CellAddress.h"

namespace tabulor {

class TMergedRangeFinder {
public:
    // The ranges in the order the sheet keeps them (1-based); when ranges overlap, the first one
    // holding a cell is the cell's range. Ranges out of order hold no cell.
    explicit TMergedRangeFinder(const std::vector<TXlsCellRange>& ranges);
    ~TMergedRangeFinder();
    TMergedRangeFinder(const TMergedRangeFinder&) = delete;
    TMergedRangeFinder& operator=(const TMergedRangeFinder&) = delete;

    bool Empty() const { return byTop_.empty(); }
    // The index (into the ranges given) of the first range holding the cell, or -1 when none
    // does. Columns come in any order; rows are meant to go down the sheet: a row above the one
    // asked before starts the sweep again from the top.
    std::int32_t RangeAt(std::int32_t row, std::int32_t col);

    // Ranges and tree nodes looked at by the finders of this thread that have finished: the
    // tests count them to keep an import's lookups in step with its cells and ranges.
    static std::uint64_t StepsTakenOnThisThread();

private:
    void TakeInRangesStartingBy(std::int32_t row);
    void StartAgain();
    void Place(std::int32_t range);

    const std::vector<TXlsCellRange>& ranges_;
    std::vector<std::int32_t> byTop_;  // the usable ranges, by first row
    std::size_t next_ = 0;             // the first of byTop_ not taken in yet
    std::int32_t row_ = 0;             // the row of the last question
    std::int32_t leaves_ = 1;          // columns 1 to leaves_ of the tree
    // A tree over the columns: node 1 is every column, node n's halves are 2n and 2n + 1, leaf
    // leaves_ + c - 1 is column c. A range sits in the few nodes that cover its columns exactly;
    // each node's ranges are a min-heap of indices, so its top is the one that comes first.
    // Ranges whose rows have passed leave a heap only when they reach its top.
    std::vector<std::vector<std::int32_t>> nodes_;
    std::uint64_t steps_ = 0;  // this finder's share of StepsTakenOnThisThread
};

}  // namespace tabulor
