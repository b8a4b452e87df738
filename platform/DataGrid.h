#pragma once
// The table of the conversion: a grid of UTF-8 text cells, addressed (column, row) from 0.
// Row 0 and column 0 are the fixed header cells that the wizard numbers; the table proper starts
// at (1, 1). Cells are references of 8 bytes over a few large text blocks; a row read from a text
// (whose cells lie close together in the text's buffer) keeps its cells in 4 bytes each beside
// one 8-byte reference for column 0, until a cell of it other than column 0 is changed. Where
// column 0 stays empty (no window numbers the rows) the row keeps no reference for it at all.
// A cell may instead hold a number, whose text is made only when someone reads it, or refer to a
// shared text that many cells show and that the grid stores once. A shared text may be composed of
// spans of another one and a few bytes of its own (a long text between the literal texts of a cell
// format): the grid holds the long text once and puts the parts together when the cell is read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/GridLayout.h"

namespace tabulor {

class TDataGrid {
public:
    TDataGrid();
    ~TDataGrid();
    TDataGrid(const TDataGrid&) = delete;
    TDataGrid& operator=(const TDataGrid&) = delete;
    TDataGrid(TDataGrid&&) noexcept;
    TDataGrid& operator=(TDataGrid&&) noexcept;

    int RowCount() const { return rowCount_; }
    int ColCount() const { return colCount_; }
    // Shrinking drops the cells outside; growing adds empty ones. Negative counts raise.
    void SetRowCount(int rows);
    void SetColCount(int cols);

    // A cell outside the grid reads as empty. The view points into the grid, or into `scratch`
    // for a composed text, which is put together there; it stays valid until the grid is changed
    // or `scratch` is used again. A caller that reads cell after cell passes the same scratch, so
    // a long composed text costs one buffer, not one copy per cell. A number cell reads as the
    // shortest text that reads back to the same double ("0.1", "1e-300", "-0"). Reading from
    // several threads at once is safe, each thread with a scratch of its own.
    std::string_view Cell(int col, int row, std::string& scratch) const;
    std::string CellText(int col, int row) const;
    // Raises std::out_of_range outside the grid.
    void SetCell(int col, int row, std::string_view text);
    void SetCellInt(int col, int row, long long value);
    // A cell holding a finite double (std::domain_error for infinities and NaN).
    void SetCellNumber(int col, int row, double value);
    // True, with the value, for a cell set by SetCellNumber; false for any other cell.
    bool CellNumber(int col, int row, double& value) const;

    // A text that many cells show, stored once; returns its handle for SetCellShared. The text
    // stays until ClearAll, whether cells still show it or not.
    int AddSharedText(std::string_view text);
    // A part of a composed text: `length` bytes at `offset` of the shared text it is made from,
    // or of its own bytes.
    struct TTextPart {
        bool shared = false;
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    // A shared text composed of parts of the shared text `base` (one AddSharedText gave) and of
    // `own`, in the order of `parts`; the grid keeps `own` and the parts, never a copy of `base`.
    // Returns a handle for SetCellShared. Raises std::out_of_range for a part outside its text.
    int AddComposedText(int base, std::string_view own, const std::vector<TTextPart>& parts);
    // The shared text `text` with bytes of its own before and after it: a cell rewritten around
    // a long shared text keeps only what it adds.
    int AddFramedText(int text, std::string_view before, std::string_view after);
    // Raises std::out_of_range for a handle AddSharedText or AddComposedText did not give.
    void SetCellShared(int col, int row, int text);
    int SharedTextCount() const { return static_cast<int>(shared_.size()); }
    // The shared text a cell refers to, or -1 for any other cell.
    int CellShared(int col, int row) const;
    // The text of a handle AddSharedText or AddComposedText gave, as Cell reads it; raises
    // std::out_of_range for any other.
    std::string_view SharedText(int text, std::string& scratch) const;

    // Inserts `count` empty rows (columns) before `at`; `at` may equal the count (append).
    void InsertRows(int at, int count);
    void RemoveRows(int at, int count);
    void InsertCols(int at, int count);
    void RemoveCols(int at, int count);

    // Empties every cell and sets both counts to 0; the layout goes too.
    void ClearAll();

    // Merged cells, outline nodes and print orientation; they follow inserted and removed rows
    // and columns.
    TGridLayout& Layout() { return layout_; }
    const TGridLayout& Layout() const { return layout_; }

    // Bulk loading: hands a text block to the grid, which keeps it alive; cells can then refer to
    // a span of it with SetCellSpan instead of copying the bytes. Returns the block's handle, which
    // stays valid (and the block's bytes in place) until UnpinText.
    int AdoptText(std::string&& text);
    // The same for a buffer that others keep as well (the text preview): never copied.
    int AdoptText(std::shared_ptr<const std::string> text);
    void UnpinText();
    std::string_view AdoptedText(int block) const;
    // `offset` and `length` must lie within the adopted block; raises std::out_of_range otherwise.
    void SetCellSpan(int col, int row, int block, std::size_t offset, std::size_t length);
    // Lets a loader make room for its rows up front.
    void ReserveRows(int rows);

    // Bytes held by cells and text, for diagnostics and the benchmark.
    std::size_t MemoryUsed() const;

    // Fills rows from several threads at once. Each thread takes a writer of its own and sets
    // whole rows that no other writer touches; the rows must exist and be empty, and the grid is
    // left alone (no other call) until MergeWriters hands the writers' storage to it. A writer's
    // spans refer to the adopted block it was made for.
    class TRowWriter {
    public:
        // Starts `row` with `width` empty cells (ending the row begun before); raises
        // std::out_of_range outside the grid.
        void BeginRow(int row, int width);
        // A cell of the row begun last: a span of the adopted block, or a text of its own.
        void SetSpan(int col, std::size_t offset, std::size_t length);
        void SetText(int col, std::string_view text);
        // Stores the row begun last in the grid (MergeWriters does it for the last row too).
        void EndRow();

    private:
        friend class TDataGrid;
        TDataGrid* grid_ = nullptr;
        int adopted_ = -1;
        int ownBlock_ = -1;
        bool roomForColumnZero_ = true;
        std::string text_;
        std::vector<std::unique_ptr<std::uint64_t[]>> chunks_;
        std::size_t chunkUsed_ = 0, chunkSize_ = 0, chunkTotal_ = 0;
        std::size_t cells_ = 0, textBytes_ = 0;
        int widest_ = 0;
        int rowIndex_ = -1;  // the row begun and not yet stored, -1 none
        std::vector<std::uint64_t> row_;
        std::uint64_t* Allocate(std::size_t slots);
    };
    // `count` writers for spans of the adopted `block`; raises std::length_error when the grid
    // has no room for their text blocks. Without `roomForColumnZero` a row whose column 0 the
    // writer leaves empty keeps 8 bytes less, and setting column 0 later gives it a reference per
    // cell again: leave it on where column 0 is filled after the writers (the row numbers).
    std::vector<TRowWriter> MakeWriters(int block, int count, bool roomForColumnZero = true);
    // Takes over the writers' cells and texts; the column count grows to the widest row.
    void MergeWriters(std::vector<TRowWriter>& writers);

private:
    struct Row {
        // `width` cell references. A compact row (kCompactBit set in `width`) holds column 0's
        // reference (unless kNoColumnZero is set: column 0 is empty), then 4-byte cells: offset
        // from a base and length. The base is `capacity`, an offset in the text block that bits
        // 23 to 30 of `width` name.
        std::uint64_t* cells = nullptr;
        std::uint32_t width = 0;
        std::uint32_t capacity = 0;
    };
    static constexpr std::uint32_t kCompactBit = 0x80000000u;
    static constexpr std::uint32_t kNoColumnZero = 0x400000u;
    static constexpr std::uint32_t kCompactWidth = 0x3FFFFFu;
    static bool IsCompact(const Row& r) { return (r.width & kCompactBit) != 0; }
    static std::uint32_t Width(const Row& r) { return IsCompact(r) ? r.width & kCompactWidth : r.width; }
    static std::size_t CompactBlock(const Row& r) { return (r.width >> 23) & 0xFF; }
    static bool HasColumnZero(const Row& r) { return (r.width & kNoColumnZero) == 0; }
    // Column 0's reference and the 4-byte cells of a compact row.
    static std::uint64_t ColumnZero(const Row& r) { return HasColumnZero(r) ? r.cells[0] : 0; }
    static const std::uint32_t* CompactCells(const Row& r)
    {
        return reinterpret_cast<const std::uint32_t*>(r.cells + (HasColumnZero(r) ? 1 : 0));
    }
    static std::size_t CompactSlots(std::uint32_t width, bool columnZero)
    {
        return (columnZero ? 1 : 0) + width / 2;
    }
    // Gives a compact row one reference per cell again.
    void Expand(Row& r);
    struct TextBlock {
        std::unique_ptr<char[]> owned;  // blocks the grid filled itself
        // A block handed over by a loader; held by pointer so that its bytes never move, short
        // strings included.
        std::shared_ptr<const std::string> adopted;
        std::size_t size = 0;
        std::size_t used = 0;
        const char* data() const { return owned ? owned.get() : adopted->data(); }
        char* mutableData() { return owned.get(); }  // owned blocks only
    };

    // Numbers live in chunks of their own: a number cell names its index.
    std::uint64_t StoreNumber(double value);
    // The texts of number cells that were read, made once per number: reads of a const grid
    // from several threads share them.
    struct TNumberTexts {
        std::mutex lock;
        std::unordered_map<std::uint32_t, std::string_view> made;
        std::vector<std::unique_ptr<char[]>> chunks;
        std::size_t chunkUsed = 0, bytes = 0;
    };
    std::string_view NumberText(std::uint32_t index) const;

    std::uint64_t StoreText(std::string_view text);
    std::uint64_t* CellSlot(int col, int row);
    std::uint64_t* AllocCells(std::uint32_t count);
    void ReleaseText(std::uint64_t ref);
    void CompactIfWasteful();
    void Compact();
    void CheckCell(int col, int row) const;
    static std::size_t RefLength(std::uint64_t ref, const char* base);

    std::vector<Row> rows_;
    int rowCount_ = 0;
    int colCount_ = 0;
    std::vector<TextBlock> text_;
    std::vector<std::unique_ptr<std::uint64_t[]>> cellChunks_;
    std::size_t cellChunkUsed_ = 0;
    std::size_t cellChunkSize_ = 0;
    std::size_t cellChunkTotal_ = 0;
    std::size_t liveCells_ = 0;
    std::size_t allocatedCells_ = 0;
    std::size_t textBytes_ = 0;
    std::size_t wastedText_ = 0;
    std::vector<std::unique_ptr<double[]>> numbers_;
    std::size_t numberCount_ = 0;
    std::size_t wastedNumbers_ = 0;
    std::unique_ptr<TNumberTexts> numberTexts_ = std::make_unique<TNumberTexts>();
    // The shared texts by handle: a reference into the text blocks (for a composed text, to its
    // own bytes) and, for a composed one, its base and its parts in parts_.
    struct TShared {
        std::uint64_t text = 0;
        int base = -1;
        std::uint32_t firstPart = 0;
        std::uint32_t partCount = 0;
    };
    std::vector<TShared> shared_;
    std::vector<TTextPart> parts_;
    std::string_view SharedText(const TShared& s) const;
    std::string_view ComposedText(const TShared& s, std::string& scratch) const;
    int pinned_ = 0;
    TGridLayout layout_;
};

}  // namespace tabulor
