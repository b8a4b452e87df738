/*
 * Keeps merges and outline nodes in step with the grid's rows and columns. Each insert or remove
 * shifts or resizes every span through InsertLines or RemoveLines. RemoveRows and RemoveCols then
 * drop whatever shrank below two cells. Nodes follow rows only, so column changes touch merges
 * alone.
 */
#include "platform/GridLayout.h"

#include <algorithm>

namespace tabulor {

namespace {

// Lines (rows or columns) start to start + length - 1, moved as lines are inserted or removed.
void InsertLines(std::int32_t& start, std::int32_t& length, std::int32_t at, std::int32_t count) {
    // A span starting at or after `at` moves down whole. One that straddles it (start < at < start
    // + length) grows: rows 3..5 with 2 rows inserted at 4 become rows 3..7.
    if (start >= at) start += count;
    else if (start + length > at) length += count;
}

void RemoveLines(std::int32_t& start, std::int32_t& length, std::int32_t at, std::int32_t count) {
    const std::int32_t end = start + length;
    // Each end moves back by the removed lines before it, but never above `at`. Rows 3..6 with
    // rows 4..5 removed give rows 3..4, and a span removed whole keeps length 0.
    const std::int32_t newStart = start < at ? start : std::max(at, start - count);
    const std::int32_t newEnd = end <= at ? end : std::max(at, end - count);
    start = newStart;
    length = newEnd - newStart;
}

bool IsMerge(const TGridMerge& m) { return m.Width >= 1 && m.Height >= 1 && (m.Width > 1 || m.Height > 1); }
bool IsNode(const TGridNode& n) { return n.Span >= 2; }

template <class T, class Keep>
void KeepOnly(std::vector<T>& items, Keep keep) {
    items.erase(std::remove_if(items.begin(), items.end(), [&keep](const T& t) { return !keep(t); }), items.end());
}

}  // namespace

void TGridLayout::Clear() {
    Merges.clear();
    Nodes.clear();
    PrintLandscape = false;
}

void TGridLayout::InsertRows(std::int32_t at, std::int32_t count) {
    if (count <= 0) return;
    for (TGridMerge& m : Merges) InsertLines(m.Row, m.Height, at, count);
    // Rows inserted right below a node's row join its group.
    for (TGridNode& n : Nodes) InsertLines(n.Row, n.Span, at, count);
}

void TGridLayout::RemoveRows(std::int32_t at, std::int32_t count) {
    if (count <= 0) return;
    for (TGridMerge& m : Merges) RemoveLines(m.Row, m.Height, at, count);
    KeepOnly(Merges, IsMerge);
    // A group whose node row goes has nothing left to open or close it.
    KeepOnly(Nodes, [at, count](const TGridNode& n) { return n.Row < at || n.Row >= at + count; });
    for (TGridNode& n : Nodes) RemoveLines(n.Row, n.Span, at, count);
    KeepOnly(Nodes, IsNode);
}

void TGridLayout::InsertCols(std::int32_t at, std::int32_t count) {
    if (count <= 0) return;
    for (TGridMerge& m : Merges) InsertLines(m.Col, m.Width, at, count);
}

void TGridLayout::RemoveCols(std::int32_t at, std::int32_t count) {
    if (count <= 0) return;
    for (TGridMerge& m : Merges) RemoveLines(m.Col, m.Width, at, count);
    KeepOnly(Merges, IsMerge);
}

}  // namespace tabulor
