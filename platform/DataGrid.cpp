/*
 * Stores a grid of text and number cells without a heap object per cell: each cell is a 64-bit
 * reference into bump-allocated text blocks, chunked number storage or a table of shared and
 * composed texts. Row arrays come from pooled cell chunks; rows filled by TRowWriter may be packed
 * as 32-bit offsets into an adopted text block. Edits leave old bytes and slots behind and only
 * count them; CompactIfWasteful then calls Compact to copy live data into fresh storage, except
 * while adopted text is pinned. Views returned by readers point into storage that Compact and
 * ClearAll release.
 */
#include "platform/DataGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tabulor {

// A cell reference packs, from the low bits: 24 bits of length, 8 bits of text block, 32 bits of
// offset in the block. Longer texts keep their length in 8 bytes just before the text and carry
// kLongLength. A zero length is an empty cell, whatever the other bits say. The last two block
// numbers name no text block: a number cell carries kNumberBlock and its number's index as the
// offset, a shared-text cell kSharedBlock and the text's handle (plain or composed); both with a
// length of 1.
namespace {
// Length-field value marking a long text; any text of 0xFFFFFF bytes or more takes the 8-byte
// length prefix.
constexpr std::uint64_t kLongLength = 0xFFFFFF;
// Blocks 0..253 hold text; 254 and 255 are the shared and number markers, so a grid has at most
// 254 text blocks.
constexpr std::size_t kMaxBlocks = 254;
constexpr std::size_t kSharedBlock = 254;
constexpr std::size_t kNumberBlock = 255;
// Bytes per chunk of cached number texts; one to_chars result of a double is far shorter.
constexpr std::size_t kNumberTextChunk = 1 << 12;
// Small chunks: a workbook preview holds a grid per sheet, most of them small.
constexpr std::size_t kNumberChunkBits = 12;
// NumberIn splits an index by these bits: index 5000 is chunk 1, slot 904.
constexpr std::size_t kNumberChunk = std::size_t{1} << kNumberChunkBits;
// Caps a block so that every offset in it fits the 32 offset bits of a reference.
constexpr std::size_t kMaxBlockSize = 0xFFFFFFFFu;
constexpr std::size_t kMinBlockSize = 1 << 20;
// Slots per grid cell chunk: 262144 references, 2 MiB.
constexpr std::size_t kCellChunk = 1 << 18;

// Callers keep block below 256 and length at most kLongLength, or they would spill into the next
// field; MakeRef(3, 100, 5) is 100 << 32 | 3 << 24 | 5.
std::uint64_t MakeRef(std::size_t block, std::size_t offset, std::size_t length)
{
    return (static_cast<std::uint64_t>(offset) << 32) | (static_cast<std::uint64_t>(block) << 24) |
           static_cast<std::uint64_t>(length);
}
std::size_t RefBlock(std::uint64_t ref) { return (ref >> 24) & 0xFF; }
std::size_t RefOffset(std::uint64_t ref) { return static_cast<std::size_t>(ref >> 32); }
std::uint64_t RefShortLength(std::uint64_t ref) { return ref & kLongLength; }
// A reference to text bytes, not to a number or a shared text.
bool IsTextRef(std::uint64_t ref) { return RefShortLength(ref) != 0 && RefBlock(ref) < kMaxBlocks; }
double NumberIn(const std::vector<std::unique_ptr<double[]>>& chunks, std::size_t index)
{
    return chunks[index >> kNumberChunkBits][index & (kNumberChunk - 1)];
}
}  // namespace

TDataGrid::TDataGrid() = default;
TDataGrid::~TDataGrid() = default;
TDataGrid::TDataGrid(TDataGrid&&) noexcept = default;
TDataGrid& TDataGrid::operator=(TDataGrid&&) noexcept = default;

// Short lengths sit in the reference itself; a long text reads the 8-byte prefix stored just
// before its offset, by memcpy since the prefix need not be aligned.
std::size_t TDataGrid::RefLength(std::uint64_t ref, const char* base)
{
    std::uint64_t len = RefShortLength(ref);
    if (len != kLongLength)
        return static_cast<std::size_t>(len);
    std::uint64_t longLen;
    std::memcpy(&longLen, base + RefOffset(ref) - sizeof longLen, sizeof longLen);
    return static_cast<std::size_t>(longLen);
}

// Writers go through this and throw; readers such as Cell return empty for the same positions.
void TDataGrid::CheckCell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        throw std::out_of_range("Grid index out of range (" + std::to_string(col) + ", " +
                                std::to_string(row) + ")");
}

// Resolves the reference by its block field: number cells get their cached text, shared cells
// their text or composition, text cells a view into their block. `scratch` is written only for
// composed texts of several parts, so the result may point into it.
std::string_view TDataGrid::Cell(int col, int row, std::string& scratch) const
{
    if (col < 0 || row < 0 || row >= rowCount_ || col >= colCount_)
        return {};
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::uint32_t>(col) >= Width(r))
        return {};
    // A compact cell holds its length in the low 16 bits and its distance from the row's base
    // offset, kept in r.capacity, in the high 16: base 1000 and cell 10 << 16 | 3 give bytes
    // 1010..1012 of the block.
    if (IsCompact(r) && col > 0) {
        std::uint32_t cell = CompactCells(r)[col - 1];
        if ((cell & 0xFFFF) == 0)
            return {};
        return std::string_view(text_[CompactBlock(r)].data() + r.capacity + (cell >> 16), cell & 0xFFFF);
    }
    std::uint64_t ref = IsCompact(r) ? ColumnZero(r) : r.cells[col];
    if (RefShortLength(ref) == 0)
        return {};
    if (RefBlock(ref) == kNumberBlock)
        return NumberText(static_cast<std::uint32_t>(RefOffset(ref)));
    if (RefBlock(ref) == kSharedBlock) {
        const TShared& shared = shared_[RefOffset(ref)];
        // A negative base marks a plain shared text; otherwise it is a composition over that base.
        return shared.base < 0 ? SharedText(shared) : ComposedText(shared, scratch);
    }
    const char* base = text_[RefBlock(ref)].data();
    return std::string_view(base + RefOffset(ref), RefLength(ref, base));
}

// Matching data and size tells whether Cell put the text into scratch; then scratch is returned as
// the local it is, without a second copy.
std::string TDataGrid::CellText(int col, int row) const
{
    std::string scratch;
    const std::string_view text = Cell(col, row, scratch);
    if (text.data() == scratch.data() && text.size() == scratch.size())
        return scratch;
    return std::string(text);
}

// For a plain shared text this is its whole text; for a composed one, only its own stored bytes.
std::string_view TDataGrid::SharedText(const TShared& s) const
{
    if (RefShortLength(s.text) == 0)
        return {};
    const char* base = text_[RefBlock(s.text)].data();
    return std::string_view(base + RefOffset(s.text), RefLength(s.text, base));
}

// A text of one part is a view of it; only a text of several parts is put together.
std::string_view TDataGrid::ComposedText(const TShared& s, std::string& scratch) const
{
    const std::string_view base = SharedText(shared_[static_cast<std::size_t>(s.base)]);
    const std::string_view own = SharedText(s);
    const TTextPart* parts = parts_.data() + s.firstPart;
    // A single part is a substring view of the base or own text, with no copy.
    if (s.partCount == 1)
        return (parts[0].shared ? base : own).substr(parts[0].offset, parts[0].length);
    scratch.clear();
    for (std::uint32_t i = 0; i < s.partCount; ++i)
        scratch.append((parts[i].shared ? base : own).substr(parts[i].offset, parts[i].length));
    return scratch;
}

// Throws on a bad handle, unlike the cell readers.
std::string_view TDataGrid::SharedText(int text, std::string& scratch) const
{
    if (text < 0 || static_cast<std::size_t>(text) >= shared_.size())
        throw std::out_of_range("Not a shared text of the grid");
    const TShared& shared = shared_[static_cast<std::size_t>(text)];
    return shared.base < 0 ? SharedText(shared) : ComposedText(shared, scratch);
}

// Gives -1 for any cell that is not a shared-text reference, including every compact cell past
// column 0, which only names adopted spans.
int TDataGrid::CellShared(int col, int row) const
{
    if (col < 0 || row < 0 || row >= rowCount_ || col >= colCount_)
        return -1;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::uint32_t>(col) >= Width(r) || (IsCompact(r) && col > 0))
        return -1;
    const std::uint64_t ref = IsCompact(r) ? ColumnZero(r) : r.cells[col];
    if (RefShortLength(ref) == 0 || RefBlock(ref) != kSharedBlock)
        return -1;
    return static_cast<int>(RefOffset(ref));
}

// True only for cells set by SetCellNumber; SetCellInt stores text, so its cells give false here.
bool TDataGrid::CellNumber(int col, int row, double& value) const
{
    if (col < 0 || row < 0 || row >= rowCount_ || col >= colCount_)
        return false;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::uint32_t>(col) >= Width(r) || (IsCompact(r) && col > 0))
        return false;
    const std::uint64_t ref = IsCompact(r) ? ColumnZero(r) : r.cells[col];
    if (RefShortLength(ref) == 0 || RefBlock(ref) != kNumberBlock)
        return false;
    value = NumberIn(numbers_, RefOffset(ref));
    return true;
}

// Indices are never reused: a released number stays in its chunk until Compact renumbers. The
// index becomes the 32-bit offset of the reference, hence the limit.
std::uint64_t TDataGrid::StoreNumber(double value)
{
    const std::size_t index = numberCount_;
    if (index > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Too many numbers in the grid");
    // A fresh chunk every 4096 numbers; its slots are left unset and each is written before any
    // reference names it.
    if (index % kNumberChunk == 0)
        numbers_.push_back(std::make_unique_for_overwrite<double[]>(kNumberChunk));
    // A grid moved from has none; reads of a const grid must find it in place.
    if (!numberTexts_)
        numberTexts_ = std::make_unique<TNumberTexts>();
    numbers_.back()[index % kNumberChunk] = value;
    ++numberCount_;
    return MakeRef(kNumberBlock, index, 1);
}

// Formats on first request and caches the text by index. The cache is filled from const readers,
// so the lock serialises those fills.
std::string_view TDataGrid::NumberText(std::uint32_t index) const
{
    if (!numberTexts_)
        return {};
    TNumberTexts& texts = *numberTexts_;
    std::lock_guard<std::mutex> hold(texts.lock);
    if (auto known = texts.made.find(index); known != texts.made.end())
        return known->second;
    // Without a format to_chars gives the shortest text that reads back exactly, locale-free.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, NumberIn(numbers_, index));
    const auto length = static_cast<std::size_t>(res.ptr - buf);
    // When the text no longer fits, a new chunk starts; earlier chunks stay, so views already
    // handed out remain valid.
    if (texts.chunks.empty() || texts.chunkUsed + length > kNumberTextChunk) {
        texts.chunks.push_back(std::make_unique_for_overwrite<char[]>(kNumberTextChunk));
        texts.chunkUsed = 0;
        texts.bytes += kNumberTextChunk;
    }
    char* at = texts.chunks.back().get() + texts.chunkUsed;
    std::memcpy(at, buf, length);
    texts.chunkUsed += length;
    return texts.made.emplace(index, std::string_view(at, length)).first->second;
}

// Bump allocation: a request that does not fit the current chunk abandons its tail and starts a
// chunk of at least 262144 slots, or exactly `count` when larger.
std::uint64_t* TDataGrid::AllocCells(std::uint32_t count)
{
    if (count == 0)
        return nullptr;
    if (cellChunks_.empty() || cellChunkUsed_ + count > cellChunkSize_) {
        std::size_t size = std::max<std::size_t>(kCellChunk, count);
        cellChunks_.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(size));
        cellChunkSize_ = size;
        cellChunkTotal_ += size;
        cellChunkUsed_ = 0;
    }
    std::uint64_t* p = cellChunks_.back().get() + cellChunkUsed_;
    cellChunkUsed_ += count;
    allocatedCells_ += count;
    // Zeroed because a zero reference is an empty cell.
    std::fill(p, p + count, 0);
    return p;
}

// Returns a writable slot, expanding a compact row and widening the row as needed. A replaced
// array stays in its chunk and counts as waste for CompactIfWasteful.
std::uint64_t* TDataGrid::CellSlot(int col, int row)
{
    CheckCell(col, row);
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (IsCompact(r)) {
        if (col == 0 && HasColumnZero(r))
            return r.cells;
        Expand(r);
    }
    auto need = static_cast<std::uint32_t>(col) + 1;
    if (need > r.width) {
        if (need > r.capacity) {
            // Cell by cell filling of a narrow grid takes the whole width at once; wide grids
            // grow rows by half so that ragged rows stay small.
            std::uint32_t cap = colCount_ <= 64 ? static_cast<std::uint32_t>(colCount_)
                                                : std::max(need, r.capacity + r.capacity / 2);
            // With 100 columns, capacity 40 and need 41, cap is max(41, 60) = 60, and never more
            // than the column count.
            cap = std::min<std::uint32_t>(cap, static_cast<std::uint32_t>(colCount_));
            std::uint64_t* cells = AllocCells(cap);
            if (r.width)
                std::memcpy(cells, r.cells, r.width * sizeof(std::uint64_t));
            // AllocCells already added cap to allocatedCells_; adding only the growth here leaves
            // the old capacity counted as waste.
            liveCells_ += cap - r.capacity;
            r.cells = cells;
            r.capacity = cap;
        }
        // Slots between width and capacity may hold stale references left by RemoveCols, so the
        // newly used ones are cleared.
        std::fill(r.cells + r.width, r.cells + need, 0);
        r.width = need;
    }
    return r.cells + col;
}

// Rebuilds a compact row as full references: each cell becomes MakeRef(block, base + distance,
// length), and capacity turns from the base offset back into a slot count.
void TDataGrid::Expand(Row& r)
{
    const std::uint32_t width = Width(r);
    std::uint64_t* cells = AllocCells(width);
    const std::uint32_t* compact = CompactCells(r);
    cells[0] = ColumnZero(r);
    for (std::uint32_t c = 1; c < width; ++c) {
        std::uint32_t cell = compact[c - 1];
        if ((cell & 0xFFFF) != 0)
            cells[c] = MakeRef(CompactBlock(r), std::size_t{r.capacity} + (cell >> 16), cell & 0xFFFF);
    }
    liveCells_ += width;
    // The compact slots become waste and the new full array becomes live.
    liveCells_ -= CompactSlots(width, HasColumnZero(r));
    r.cells = cells;
    r.width = width;
    r.capacity = width;
}

// Gives reference 0 for an empty text. Appends to the last block when it is owned and has room,
// since adopted blocks are never written.
std::uint64_t TDataGrid::StoreText(std::string_view text)
{
    if (text.empty())
        return 0;
    bool isLong = text.size() >= kLongLength;
    std::size_t need = text.size() + (isLong ? sizeof(std::uint64_t) : 0);
    if (need > kMaxBlockSize)
        throw std::length_error("Cell text too long");
    TextBlock* block = nullptr;
    if (!text_.empty() && text_.back().owned && text_.back().size - text_.back().used >= need)
        block = &text_.back();
    if (!block) {
        // At the block limit Compact gathers all text into fresh storage; the retry then finds
        // room there. Adopted text that is still pinned forbids this, hence the throw.
        if (text_.size() >= kMaxBlocks) {
            if (pinned_ > 0)
                throw std::length_error("Too many text blocks in the grid");
            Compact();
            return StoreText(text);
        }
        // Geometric block sizes keep the count of blocks small however much text arrives; adopted
        // text does not count, since it needs no room of its own.
        std::size_t ownedSize = 0;
        for (const TextBlock& b : text_)
            ownedSize += b.owned ? b.size : 0;
        // With 10 MiB already in owned blocks a new block gets 5 MiB; never less than 1 MiB or
        // than the text itself.
        std::size_t size = std::max({kMinBlockSize, need, std::min(ownedSize / 2, kMaxBlockSize)});
        TextBlock fresh;
        fresh.owned = std::make_unique_for_overwrite<char[]>(size);
        fresh.size = size;
        text_.push_back(std::move(fresh));
        block = &text_.back();
    }
    std::size_t offset = block->used;
    char* base = block->mutableData();
    // The long form puts its 8-byte length first and points the offset past it, where RefLength
    // finds it.
    if (isLong) {
        std::uint64_t len = text.size();
        std::memcpy(base + offset, &len, sizeof len);
        offset += sizeof len;
    }
    std::memcpy(base + offset, text.data(), text.size());
    block->used = offset + text.size();
    textBytes_ += text.size();
    return MakeRef(static_cast<std::size_t>(block - text_.data()), offset,
                   isLong ? kLongLength : text.size());
}

// Only bookkeeping: the bytes or number stay in place until Compact, counted as waste.
void TDataGrid::ReleaseText(std::uint64_t ref)
{
    if (RefShortLength(ref) == 0)
        return;
    if (RefBlock(ref) == kNumberBlock)
        ++wastedNumbers_;
    // A shared text stays: other cells may show it.
    if (!IsTextRef(ref))
        return;
    std::size_t len = RefLength(ref, text_[RefBlock(ref)].data());
    textBytes_ -= len;
    wastedText_ += len;
}

// Frees or reuses the old text of the cell, then stores the new one.
void TDataGrid::SetCell(int col, int row, std::string_view text)
{
    std::uint64_t* slot = CellSlot(col, row);
    std::uint64_t old = *slot;
    if (IsTextRef(old)) {
        TextBlock& block = text_[RefBlock(old)];
        std::size_t oldLen = RefLength(old, block.data());
        // An edit that does not grow the text reuses its bytes.
        if (!text.empty() && block.owned && text.size() <= oldLen && oldLen < kLongLength) {
            std::memcpy(block.mutableData() + RefOffset(old), text.data(), text.size());
            textBytes_ -= oldLen - text.size();
            wastedText_ += oldLen - text.size();
            *slot = MakeRef(RefBlock(old), RefOffset(old), text.size());
            return;
        }
    }
    ReleaseText(old);
    *slot = 0;
    *slot = StoreText(text);
    // May compact, which replaces every row's array; `slot` must not be used after this.
    CompactIfWasteful();
}

// Stores the decimal digits as text; 24 bytes hold the longest long long, 20 characters with the
// sign.
void TDataGrid::SetCellInt(int col, int row, long long value)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    SetCell(col, row, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void TDataGrid::SetCellNumber(int col, int row, double value)
{
    // NaN and infinities throw before the cell is touched.
    if (!std::isfinite(value))
        throw std::domain_error("A grid number must be finite");
    std::uint64_t* slot = CellSlot(col, row);
    ReleaseText(*slot);
    *slot = 0;
    *slot = StoreNumber(value);
    CompactIfWasteful();
}

// The handle stays valid for the life of the grid: cells never release shared text, and Compact
// keeps handles while moving their bytes.
int TDataGrid::AddSharedText(std::string_view text)
{
    if (shared_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("Too many shared texts in the grid");
    TShared shared;
    shared.text = StoreText(text);
    shared_.push_back(shared);
    return static_cast<int>(shared_.size() - 1);
}

// Builds a text from parts of a plain shared text and of `own`. Base "Total", own "Grand " and
// parts {own, 0, 6}, {shared, 0, 5} read "Grand Total".
int TDataGrid::AddComposedText(int base, std::string_view own, const std::vector<TTextPart>& parts)
{
    if (base < 0 || static_cast<std::size_t>(base) >= shared_.size() || shared_[static_cast<std::size_t>(base)].base >= 0)
        throw std::out_of_range("A composed text is made of a shared text of the grid");
    if (shared_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        parts.size() > std::numeric_limits<std::uint32_t>::max() - parts_.size())
        throw std::length_error("Too many shared texts in the grid");
    const std::size_t baseSize = SharedText(shared_[static_cast<std::size_t>(base)]).size();
    for (const TTextPart& part : parts) {
        const std::size_t size = part.shared ? baseSize : own.size();
        // Comparing against size - offset, after offset <= size is known, cannot overflow: size 5,
        // offset 3, length 3 fails since 3 > 2.
        if (part.offset > size || part.length > size - part.offset)
            throw std::out_of_range("A part outside its text");
    }
    TShared shared;
    shared.base = base;
    shared.firstPart = static_cast<std::uint32_t>(parts_.size());
    for (const TTextPart& part : parts)
        if (part.length > 0)
            parts_.push_back(part);
    // Zero-length parts were dropped, so a part count of 0 is an empty text, which SetCellShared
    // stores as an empty cell.
    shared.partCount = static_cast<std::uint32_t>(parts_.size() - shared.firstPart);
    // Stored after the checks: a refused text leaves nothing behind.
    shared.text = own.empty() ? 0 : StoreText(own);
    shared_.push_back(shared);
    return static_cast<int>(shared_.size() - 1);
}

// Wraps a shared text in `before` and `after` as a composition over the same plain base. Plain
// "abc" with "[" and "]" gives own "[]" and parts {own, 0, 1}, {shared, 0, 3}, {own, 1, 1}.
int TDataGrid::AddFramedText(int text, std::string_view before, std::string_view after)
{
    if (text < 0 || static_cast<std::size_t>(text) >= shared_.size())
        throw std::out_of_range("Not a shared text of the grid");
    const TShared shared = shared_[static_cast<std::size_t>(text)];
    std::string own(before);
    std::vector<TTextPart> parts{{false, 0, before.size()}};
    if (shared.base < 0) {
        parts.push_back({true, 0, SharedText(shared).size()});
    } else {
        own += SharedText(shared);
        for (std::uint32_t i = 0; i < shared.partCount; ++i) {
            // The own text now starts with `before`, so own parts move right by its length; base
            // parts stay.
            TTextPart part = parts_[shared.firstPart + i];
            if (!part.shared)
                part.offset += before.size();
            parts.push_back(part);
        }
    }
    parts.push_back({false, own.size(), after.size()});
    own += after;
    return AddComposedText(shared.base < 0 ? text : shared.base, own, parts);
}

void TDataGrid::SetCellShared(int col, int row, int text)
{
    if (text < 0 || static_cast<std::size_t>(text) >= shared_.size())
        throw std::out_of_range("Not a shared text of the grid");
    const TShared& shared = shared_[static_cast<std::size_t>(text)];
    // A plain text is empty by its length, a composed one by having no parts.
    const bool empty = shared.base < 0 ? RefShortLength(shared.text) == 0 : shared.partCount == 0;
    std::uint64_t* slot = CellSlot(col, row);
    ReleaseText(*slot);
    *slot = empty ? 0 : MakeRef(kSharedBlock, static_cast<std::size_t>(text), 1);
    CompactIfWasteful();
}

// Wraps the string so that it can be shared with the grid without copying its bytes.
int TDataGrid::AdoptText(std::string&& text)
{
    return AdoptText(std::make_shared<const std::string>(std::move(text)));
}

int TDataGrid::AdoptText(std::shared_ptr<const std::string> text)
{
    if (!text)
        text = std::make_shared<const std::string>();
    if (text->size() > kMaxBlockSize)
        throw std::length_error("Text block too large for the grid");
    // The limit is met by compacting before the new block is added, unless earlier adopted text is
    // still pinned.
    if (text_.size() >= kMaxBlocks) {
        if (pinned_ > 0)
            throw std::length_error("Too many text blocks in the grid");
        Compact();
    }
    TextBlock block;
    block.size = text->size();
    block.used = text->size();
    block.adopted = std::move(text);
    text_.push_back(std::move(block));
    // Each adoption pins once; while any pin remains, Compact does not run and the returned block
    // number stays valid.
    ++pinned_;
    return static_cast<int>(text_.size() - 1);
}

std::string_view TDataGrid::AdoptedText(int block) const
{
    if (block < 0 || static_cast<std::size_t>(block) >= text_.size() || text_[block].owned)
        throw std::out_of_range("Not an adopted text block");
    return *text_[block].adopted;
}

// Points the cell at bytes of an adopted block without copying them.
void TDataGrid::SetCellSpan(int col, int row, int block, std::size_t offset, std::size_t length)
{
    if (block < 0 || static_cast<std::size_t>(block) >= text_.size() || text_[block].owned ||
        offset > text_[block].size || length > text_[block].size - offset)
        throw std::out_of_range("Cell span outside its text block");
    // A long span needs a length prefix inside its block, which an adopted block cannot take, so
    // it is copied into owned text.
    if (length >= kLongLength) {
        SetCell(col, row, std::string_view(text_[block].data() + offset, length));
        return;
    }
    std::uint64_t* slot = CellSlot(col, row);
    ReleaseText(*slot);
    *slot = length ? MakeRef(static_cast<std::size_t>(block), offset, length) : 0;
    // Counted as live text so that Compact sizes its block to hold the span when it copies it out.
    textBytes_ += length;
}

// Undoes one AdoptText; Compact may run again once every pin is undone.
void TDataGrid::UnpinText()
{
    if (pinned_ > 0)
        --pinned_;
}

void TDataGrid::ReserveRows(int rows)
{
    if (rows > 0)
        rows_.reserve(static_cast<std::size_t>(rows));
}

// Shrinking releases the dropped rows' cells; growing appends empty rows.
void TDataGrid::SetRowCount(int rows)
{
    if (rows < 0)
        throw std::out_of_range("Negative row count");
    if (rows < rowCount_)
        RemoveRows(rows, rowCount_ - rows);
    else if (rows > rowCount_)
        InsertRows(rowCount_, rows - rowCount_);
}

// Growing only raises the count: rows stay narrow and their missing cells read as empty.
void TDataGrid::SetColCount(int cols)
{
    if (cols < 0)
        throw std::out_of_range("Negative column count");
    if (cols < colCount_)
        RemoveCols(cols, colCount_ - cols);
    else
        colCount_ = cols;
}

// New rows have no cells; layout_ is kept in step with the row positions.
void TDataGrid::InsertRows(int at, int count)
{
    if (at < 0 || at > rowCount_ || count < 0 ||
        count > std::numeric_limits<int>::max() - rowCount_)
        throw std::out_of_range("Row insertion out of range");
    rows_.insert(rows_.begin() + at, static_cast<std::size_t>(count), Row{});
    rowCount_ += count;
    layout_.InsertRows(at, count);
}

// Releases the text of every removed cell so the waste counters stay true before the rows go.
void TDataGrid::RemoveRows(int at, int count)
{
    if (at < 0 || count < 0 || at > rowCount_ || count > rowCount_ - at)
        throw std::out_of_range("Row removal out of range");
    for (int i = at; i < at + count; ++i) {
        Row& r = rows_[static_cast<std::size_t>(i)];
        if (IsCompact(r)) {
            ReleaseText(ColumnZero(r));
            const std::uint32_t* compact = CompactCells(r);
            for (std::uint32_t c = 1; c < Width(r); ++c) {
                // Compact cells name adopted bytes directly; their lengths move from live to
                // wasted text.
                textBytes_ -= compact[c - 1] & 0xFFFF;
                wastedText_ += compact[c - 1] & 0xFFFF;
            }
            liveCells_ -= CompactSlots(Width(r), HasColumnZero(r));
            continue;
        }
        for (std::uint32_t c = 0; c < r.width; ++c)
            ReleaseText(r.cells[c]);
        liveCells_ -= r.capacity;
    }
    rows_.erase(rows_.begin() + at, rows_.begin() + at + count);
    rowCount_ -= count;
    layout_.RemoveRows(at, count);
    CompactIfWasteful();
}

// Rows no wider than `at` are left alone, since their missing cells read empty either way.
void TDataGrid::InsertCols(int at, int count)
{
    if (at < 0 || at > colCount_ || count < 0 ||
        count > std::numeric_limits<int>::max() - colCount_)
        throw std::out_of_range("Column insertion out of range");
    if (count == 0)
        return;
    colCount_ += count;
    layout_.InsertCols(at, count);
    for (Row& r : rows_) {
        if (Width(r) <= static_cast<std::uint32_t>(at))
            continue;
        if (IsCompact(r))
            Expand(r);
        std::uint32_t need = r.width + static_cast<std::uint32_t>(count);
        // Width 5, at 2, count 3 gives need 8: cells 0..1 stay, 2..4 move to 5..7 and 2..4 are
        // cleared.
        if (need > r.capacity) {
            std::uint64_t* cells = AllocCells(need);
            std::memcpy(cells, r.cells, at * sizeof(std::uint64_t));
            std::memcpy(cells + at + count, r.cells + at, (r.width - at) * sizeof(std::uint64_t));
            liveCells_ += need - r.capacity;
            r.cells = cells;
            r.capacity = need;
        } else {
            std::memmove(r.cells + at + count, r.cells + at, (r.width - at) * sizeof(std::uint64_t));
        }
        std::fill(r.cells + at, r.cells + at + count, 0);
        r.width = need;
    }
    CompactIfWasteful();
}

// Shifts remaining cells left and shrinks width; capacity is kept, and CellSlot clears the stale
// slots past width before reuse.
void TDataGrid::RemoveCols(int at, int count)
{
    if (at < 0 || count < 0 || at > colCount_ || count > colCount_ - at)
        throw std::out_of_range("Column removal out of range");
    for (Row& r : rows_) {
        auto from = static_cast<std::uint32_t>(at);
        if (Width(r) <= from)
            continue;
        if (IsCompact(r))
            Expand(r);
        std::uint32_t to = std::min(r.width, from + static_cast<std::uint32_t>(count));
        for (std::uint32_t c = from; c < to; ++c)
            ReleaseText(r.cells[c]);
        std::memmove(r.cells + from, r.cells + to, (r.width - to) * sizeof(std::uint64_t));
        r.width -= to - from;
    }
    colCount_ -= count;
    layout_.RemoveCols(at, count);
    CompactIfWasteful();
}

void TDataGrid::ClearAll()
{
    rows_.clear();
    rows_.shrink_to_fit();
    text_.clear();
    cellChunks_.clear();
    cellChunkUsed_ = cellChunkSize_ = cellChunkTotal_ = 0;
    liveCells_ = allocatedCells_ = 0;
    textBytes_ = wastedText_ = 0;
    numbers_.clear();
    numberCount_ = wastedNumbers_ = 0;
    // Recreated rather than dropped, so the cleared grid caches number texts again like a new one.
    numberTexts_ = std::make_unique<TNumberTexts>();
    shared_.clear();
    shared_.shrink_to_fit();
    parts_.clear();
    parts_.shrink_to_fit();
    rowCount_ = colCount_ = 0;
    pinned_ = 0;
    layout_.Clear();
}

// Compacts when text waste passes 16 MiB and exceeds live text, or cell or number waste passes 2M
// entries and exceeds the live count. Never while adopted text is pinned.
void TDataGrid::CompactIfWasteful()
{
    constexpr std::size_t kSlack = 16u << 20;
    if (pinned_ > 0)
        return;
    std::size_t wastedCells = allocatedCells_ - liveCells_;
    if ((wastedText_ > kSlack && wastedText_ > textBytes_) ||
        (wastedCells > kSlack / 8 && wastedCells > liveCells_) ||
        (wastedNumbers_ > kSlack / 8 && wastedNumbers_ > numberCount_ - wastedNumbers_))
        Compact();
}

// Copies every live cell, number and text into fresh storage, dropping what edits left behind.
void TDataGrid::Compact()
{
    // Compact rows hold distances into adopted blocks, which are dropped below, so they become
    // full references first.
    for (Row& r : rows_)
        if (IsCompact(r))
            Expand(r);
    std::vector<TextBlock> oldText = std::move(text_);
    std::vector<std::unique_ptr<std::uint64_t[]>> oldCells = std::move(cellChunks_);
    std::vector<std::unique_ptr<double[]>> oldNumbers = std::move(numbers_);
    text_.clear();
    cellChunks_.clear();
    numbers_.clear();
    numberCount_ = wastedNumbers_ = 0;
    // Number texts are made again by index, which changes here.
    if (numberTexts_)
        numberTexts_ = std::make_unique<TNumberTexts>();
    auto textOf = [&oldText](std::uint64_t ref) {
        const char* base = oldText[RefBlock(ref)].data();
        return std::string_view(base + RefOffset(ref), RefLength(ref, base));
    };
    cellChunkUsed_ = cellChunkSize_ = cellChunkTotal_ = 0;
    liveCells_ = allocatedCells_ = 0;
    // The live byte count sizes the new block: 3 MiB of live text gives one block of 3 MiB + 64
    // bytes.
    std::size_t live = textBytes_;
    textBytes_ = wastedText_ = 0;
    // One block for all text when it fits, so compaction also gets the block count down.
    if (live > 0) {
        TextBlock fresh;
        std::size_t size = std::min(std::max(live + 64, kMinBlockSize), kMaxBlockSize);
        fresh.owned = std::make_unique_for_overwrite<char[]>(size);
        fresh.size = size;
        text_.push_back(std::move(fresh));
    }
    // Shared texts keep their handles; only their bytes move, so cell references to them are
    // copied unchanged below.
    for (TShared& shared : shared_)
        if (RefShortLength(shared.text) != 0)
            shared.text = StoreText(textOf(shared.text));
    // Each row gets an array of exactly its width, so capacity equals width and no slot is wasted.
    for (Row& r : rows_) {
        std::uint64_t* cells = AllocCells(r.width);
        for (std::uint32_t c = 0; c < r.width; ++c) {
            std::uint64_t ref = r.cells[c];
            if (RefShortLength(ref) == 0)
                continue;
            if (RefBlock(ref) == kSharedBlock)
                cells[c] = ref;
            else if (RefBlock(ref) == kNumberBlock)
                cells[c] = StoreNumber(NumberIn(oldNumbers, RefOffset(ref)));
            else
                cells[c] = StoreText(textOf(ref));
        }
        r.cells = cells;
        r.capacity = r.width;
        liveCells_ += r.width;
    }
}

// An estimate: the number-text cache entries are counted by a fixed per-entry size, not measured.
std::size_t TDataGrid::MemoryUsed() const
{
    std::size_t bytes = rows_.capacity() * sizeof(Row);
    for (const TextBlock& b : text_)
        bytes += b.size;
    bytes += cellChunkTotal_ * sizeof(std::uint64_t);
    bytes += numbers_.size() * kNumberChunk * sizeof(double);
    bytes += shared_.capacity() * sizeof(TShared) + parts_.capacity() * sizeof(TTextPart);
    if (numberTexts_) {
        std::lock_guard<std::mutex> hold(numberTexts_->lock);
        bytes += numberTexts_->bytes + numberTexts_->made.bucket_count() * sizeof(void*) +
                 numberTexts_->made.size() * (sizeof(std::uint32_t) + sizeof(std::string_view) + 2 * sizeof(void*));
    }
    return bytes;
}

}  // namespace tabulor

namespace tabulor {

// Creates `count` writers that fill empty rows from spans of one adopted block and from their own
// text. Each writer keeps its cells and text to itself until MergeWriters hands them to the grid.
std::vector<TDataGrid::TRowWriter> TDataGrid::MakeWriters(int block, int count, bool roomForColumnZero)
{
    if (block < 0 || static_cast<std::size_t>(block) >= text_.size() || text_[block].owned)
        throw std::out_of_range("Not an adopted text block");
    // Each writer takes a block number for its own texts, so the count must fit under the block
    // limit.
    if (count < 1 || text_.size() + static_cast<std::size_t>(count) > kMaxBlocks)
        throw std::length_error("Too many text blocks in the grid");
    std::vector<TRowWriter> writers(static_cast<std::size_t>(count));
    for (TRowWriter& w : writers) {
        // Each writer's own texts get a block number now, so that its cells can name it.
        TextBlock placeholder;
        placeholder.adopted = std::make_shared<const std::string>();
        text_.push_back(std::move(placeholder));
        w.grid_ = this;
        w.adopted_ = block;
        w.ownBlock_ = static_cast<int>(text_.size() - 1);
        w.roomForColumnZero_ = roomForColumnZero;
    }
    return writers;
}

// Like AllocCells but not zeroed: EndRow fills or copies every slot it takes.
std::uint64_t* TDataGrid::TRowWriter::Allocate(std::size_t slots)
{
    if (slots == 0)
        return nullptr;
    if (chunks_.empty() || chunkUsed_ + slots > chunkSize_) {
        // Smaller than the grid's own chunks: each writer leaves its last one part empty.
        std::size_t size = std::max<std::size_t>(kCellChunk / 8, slots);
        chunks_.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(size));
        chunkSize_ = size;
        chunkTotal_ += size;
        chunkUsed_ = 0;
    }
    std::uint64_t* p = chunks_.back().get() + chunkUsed_;
    chunkUsed_ += slots;
    cells_ += slots;
    return p;
}

// Finishes any row in progress first, so that one is stored even if this call then throws.
void TDataGrid::TRowWriter::BeginRow(int row, int width)
{
    EndRow();
    if (row < 0 || row >= grid_->rowCount_ || width < 0)
        throw std::out_of_range("Row outside the grid");
    const Row& target = grid_->rows_[static_cast<std::size_t>(row)];
    // A writer only fills rows that have no cells yet; a filled row would lose its array.
    if (target.cells != nullptr || target.width != 0)
        throw std::logic_error("A row filled by a writer must be empty");
    rowIndex_ = row;
    row_.assign(static_cast<std::size_t>(width), 0);
    widest_ = std::max(widest_, width);
}

// Stores the buffered row, packed when it can be. Width 3 with column 1 at offset 1000 length 5
// and column 2 at 1010 length 3 gives base 1000 and cells 0 << 16 | 5 and 10 << 16 | 3.
void TDataGrid::TRowWriter::EndRow()
{
    if (rowIndex_ < 0)
        return;
    Row& r = grid_->rows_[static_cast<std::size_t>(rowIndex_)];
    rowIndex_ = -1;
    const auto width = static_cast<std::uint32_t>(row_.size());
    r.width = width;
    // Compact when every cell but the first is empty or a short span of the adopted text within
    // 64 KB of the others: the usual line of a table.
    bool compact = width >= 2 && width <= kCompactWidth;
    std::size_t low = std::numeric_limits<std::size_t>::max(), high = 0;
    for (std::uint32_t c = 1; compact && c < width; ++c) {
        std::uint64_t ref = row_[c];
        if (RefShortLength(ref) == 0)
            continue;
        // Own texts, numbers, shared texts and spans longer than 0xFFFF do not fit a 32-bit
        // compact cell.
        if (RefBlock(ref) != static_cast<std::size_t>(adopted_) || RefShortLength(ref) > 0xFFFF) {
            compact = false;
            break;
        }
        low = std::min(low, RefOffset(ref));
        high = std::max(high, RefOffset(ref));
    }
    // Distances from the base must fit the 16 high bits.
    if (compact && low != std::numeric_limits<std::size_t>::max() && high - low > 0xFFFF)
        compact = false;
    if (!compact) {
        r.cells = Allocate(width);
        if (width)
            std::memcpy(r.cells, row_.data(), width * sizeof(std::uint64_t));
        r.capacity = width;
        return;
    }
    if (low == std::numeric_limits<std::size_t>::max())
        low = 0;
    // Column 0 keeps a full reference slot when asked for or when it is not empty, so it may hold
    // any kind of cell.
    const bool columnZero = roomForColumnZero_ || RefShortLength(row_[0]) != 0;
    const std::size_t slots = CompactSlots(width, columnZero);
    r.cells = Allocate(slots);
    std::fill(r.cells, r.cells + slots, 0);
    if (columnZero)
        r.cells[0] = row_[0];
    // After the optional column-zero slot, two 32-bit compact cells share each 64-bit slot.
    auto* cells = reinterpret_cast<std::uint32_t*>(r.cells + (columnZero ? 1 : 0));
    for (std::uint32_t c = 1; c < width; ++c) {
        std::uint64_t ref = row_[c];
        if (RefShortLength(ref) != 0)
            cells[c - 1] = static_cast<std::uint32_t>((RefOffset(ref) - low) << 16 | RefShortLength(ref));
    }
    // In a compact row capacity holds the base offset, not a slot count.
    r.capacity = static_cast<std::uint32_t>(low);
    // Width carries the compact flag, the adopted block number from bit 23, the cell count and
    // whether column 0 has no slot.
    r.width = kCompactBit | static_cast<std::uint32_t>(adopted_) << 23 | width |
              (columnZero ? 0 : kNoColumnZero);
}

// A span of the writer's adopted block, named by that block number.
void TDataGrid::TRowWriter::SetSpan(int col, std::size_t offset, std::size_t length)
{
    const TextBlock& block = grid_->text_[static_cast<std::size_t>(adopted_)];
    if (rowIndex_ < 0 || col < 0 || static_cast<std::size_t>(col) >= row_.size() ||
        offset > block.size || length > block.size - offset)
        throw std::out_of_range("Cell span outside its text block");
    if (length >= kLongLength) {
        SetText(col, std::string_view(block.data() + offset, length));
        return;
    }
    row_[static_cast<std::size_t>(col)] = length ? MakeRef(static_cast<std::size_t>(adopted_), offset, length) : 0;
    textBytes_ += length;
}

// Copies the text into the writer's own string, which becomes its placeholder block at merge; its
// size is kept within one block's limit so offsets fit 32 bits.
void TDataGrid::TRowWriter::SetText(int col, std::string_view text)
{
    if (rowIndex_ < 0 || col < 0 || static_cast<std::size_t>(col) >= row_.size())
        throw std::out_of_range("Cell outside the row");
    if (text.empty()) {
        row_[static_cast<std::size_t>(col)] = 0;
        return;
    }
    bool isLong = text.size() >= kLongLength;
    std::size_t need = text.size() + (isLong ? sizeof(std::uint64_t) : 0);
    if (need > kMaxBlockSize || text_.size() > kMaxBlockSize - need)
        throw std::length_error("Cell text too long");
    std::size_t offset = text_.size();
    if (isLong) {
        std::uint64_t len = text.size();
        text_.append(reinterpret_cast<const char*>(&len), sizeof len);
        offset += sizeof len;
    }
    text_.append(text);
    row_[static_cast<std::size_t>(col)] =
        MakeRef(static_cast<std::size_t>(ownBlock_), offset, isLong ? kLongLength : text.size());
    textBytes_ += text.size();
}

// Ends each writer's row, fills its placeholder block and moves its chunks and counts into the
// grid.
void TDataGrid::MergeWriters(std::vector<TRowWriter>& writers)
{
    for (TRowWriter& w : writers) {
        if (w.grid_ != this)
            continue;
        w.EndRow();
        TextBlock& block = text_[static_cast<std::size_t>(w.ownBlock_)];
        // Cells written by this writer already name ownBlock_, so they now find their text.
        block.adopted = std::make_shared<const std::string>(std::move(w.text_));
        block.size = block.used = block.adopted->size();
        // At the front: the grid keeps filling the last chunk of its own list.
        cellChunks_.insert(cellChunks_.begin(), std::make_move_iterator(w.chunks_.begin()),
                           std::make_move_iterator(w.chunks_.end()));
        cellChunkTotal_ += w.chunkTotal_;
        allocatedCells_ += w.cells_;
        liveCells_ += w.cells_;
        textBytes_ += w.textBytes_;
        colCount_ = std::max(colCount_, w.widest_);
        w = TRowWriter();
    }
}

}  // namespace tabulor
