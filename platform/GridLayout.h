#pragma once
// What a grid shows besides its cells: merged cells, outline nodes and how it prints. Rows and
// columns are grid numbers, as the cells' (row 0 and column 0 are the fixed header). The grid
// keeps it in step when rows or columns are inserted or removed.
#include <cstdint>
#include <vector>

namespace tabulor {

// Grid cells shown as one: the top-left cell's column and row, width and height in cells.
struct TGridMerge {
    std::int32_t Col = 0, Row = 0, Width = 1, Height = 1;
    friend bool operator==(const TGridMerge&, const TGridMerge&) = default;
};

// An outline group: the node's row and the rows it spans, itself included (the group's rows are
// the ones below it). A collapsed node hides the rows below it.
struct TGridNode {
    std::int32_t Row = 0, Span = 1;
    bool Collapsed = false;
    friend bool operator==(const TGridNode&, const TGridNode&) = default;
};

class TGridLayout {
public:
    // By top-left cell, row by row; they never overlap.
    std::vector<TGridMerge> Merges;
    // In the order added: every node of level 1 first, then those of level 2, and so on.
    std::vector<TGridNode> Nodes;
    bool PrintLandscape = false;

    void Clear();

    // Merges and nodes follow the rows and columns: rows inserted inside one make it longer, a
    // removed one shorter; one that keeps a single cell (a node its own row only, or loses its
    // node row) is dropped.
    void InsertRows(std::int32_t at, std::int32_t count);
    void RemoveRows(std::int32_t at, std::int32_t count);
    void InsertCols(std::int32_t at, std::int32_t count);
    void RemoveCols(std::int32_t at, std::int32_t count);
};

}  // namespace tabulor
