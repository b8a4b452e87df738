/*
 * Answers which merged range holds a cell during a sweep down the rows. The constructor orders the
 * usable ranges by first row and sizes a column tree. RangeAt first takes in the ranges the sweep
 * has reached, then climbs from the cell's leaf to the root, keeping the smallest live index it
 * meets. A row above the last one asked empties the tree and restarts the sweep.
 */
#include "gridimport/MergedRangeFinder.h"

#include <algorithm>
#include <functional>

#include "Core/SheetLimits.h"

namespace tabulor {

namespace {
// Each finder adds its steps here only when it is destroyed, so a live finder's steps are not
// counted yet.
thread_local std::uint64_t stepsTaken = 0;
}  // namespace

std::uint64_t TMergedRangeFinder::StepsTakenOnThisThread() { return stepsTaken; }

TMergedRangeFinder::~TMergedRangeFinder() { stepsTaken += steps_; }

TMergedRangeFinder::TMergedRangeFinder(const std::vector<TXlsCellRange>& ranges) : ranges_(ranges) {
    const std::int32_t lastCol = MaxColumn() + 1;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(ranges.size()); ++i) {
        const TXlsCellRange& r = ranges[static_cast<std::size_t>(i)];
        // A range out of order or beyond the sheet's columns holds no cell.
        if (r.Top <= r.Bottom && r.Left <= r.Right && r.Right >= 1 && r.Left <= lastCol) byTop_.push_back(i);
    }
    if (byTop_.empty()) return;
    // Files mostly keep their ranges from the top down already.
    auto byTop = [&ranges](std::int32_t a, std::int32_t b) {
        return ranges[static_cast<std::size_t>(a)].Top < ranges[static_cast<std::size_t>(b)].Top;
    };
    if (!std::is_sorted(byTop_.begin(), byTop_.end(), byTop)) std::stable_sort(byTop_.begin(), byTop_.end(), byTop);
    while (leaves_ < lastCol) leaves_ *= 2;
    // The leaves double until they reach lastCol, so leaves_ is a power of two: a lastCol of 5
    // gives 8 leaves and 16 nodes, of which node 0 is unused.
    nodes_.resize(static_cast<std::size_t>(leaves_) * 2);
}

void TMergedRangeFinder::Place(std::int32_t range) {
    const TXlsCellRange& r = ranges_[static_cast<std::size_t>(range)];
    // The nodes that cover columns Left to Right exactly, found from the leaves up.
    std::int32_t lo = std::max(r.Left, 1) - 1 + leaves_;
    // Take leaves_ 4 and columns 2 to 4: lo is 5 and hi is 8. The loop pushes node 5 (column 2),
    // then node 3 (columns 3 and 4), and stops where lo and hi meet.
    std::int32_t hi = std::min(r.Right, leaves_) - 1 + leaves_ + 1;  // one past the last
    auto push = [this, range](std::int32_t node) {
        ++steps_;
        std::vector<std::int32_t>& heap = nodes_[static_cast<std::size_t>(node)];
        heap.push_back(range);
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    };
    for (; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1) push(lo++);
        if (hi & 1) push(--hi);
    }
}

void TMergedRangeFinder::TakeInRangesStartingBy(std::int32_t row) {
    for (; next_ < byTop_.size(); ++next_, ++steps_) {
        const std::int32_t range = byTop_[next_];
        const TXlsCellRange& r = ranges_[static_cast<std::size_t>(range)];
        // next_ stays on this range, so it is taken in when the sweep reaches its first row.
        if (r.Top > row) break;
        // Rows asked no more: a range that ended above them never holds a cell asked about.
        if (r.Bottom >= row) Place(range);
    }
}

void TMergedRangeFinder::StartAgain() {
    for (auto& heap : nodes_) heap.clear();
    steps_ += nodes_.size();
    next_ = 0;
}

std::int32_t TMergedRangeFinder::RangeAt(std::int32_t row, std::int32_t col) {
    if (byTop_.empty() || col < 1 || col > leaves_) return -1;
    if (row < row_) StartAgain();
    row_ = row;
    TakeInRangesStartingBy(row);
    std::int32_t found = -1;
    for (std::int32_t node = col - 1 + leaves_; node >= 1; node /= 2) {
        ++steps_;
        std::vector<std::int32_t>& heap = nodes_[static_cast<std::size_t>(node)];
        // Every placed range starts at or above row. So once the top has not ended, it is this
        // node's smallest index holding the column.
        while (!heap.empty() && ranges_[static_cast<std::size_t>(heap.front())].Bottom < row) {
            ++steps_;
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            heap.pop_back();
        }
        if (!heap.empty() && (found < 0 || heap.front() < found)) found = heap.front();
    }
    return found;
}

}  // namespace tabulor
