/*
 * Stores a sheet's cells as a vector of rows, each row a realloc'd array of 12-byte TCell values
 * kept in ascending column order, plus optional ROW record data. TCell::Create takes over a cell
 * record: NUMBER and RK values move into the cell and their record is deleted, and separate blank
 * records give way to one shared blank. Each row owns the records of its cells and releases them
 * when a cell is replaced, deleted or cleared; the adding paths release the incoming cell before
 * they raise. AddCell fills the current row by plain appends and packs a row's array when loading
 * moves on to another row. NormalizeRowRecords tidies ROW data after loading, and lookups go
 * through Locate.
 */
#include "XlsAdapter/model/CellStore.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Core/CellValue.h"
#include "Core/Messages.h"
#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/RKNumber.h"
#include "XlsAdapter/model/SST.h"

namespace tabulor {

namespace {
// Largest zero-based indexes accepted: rows 0..1048575 and columns 0..16383, which fit the 14
// column bits that GetCol masks with 0x3FFF.
constexpr int32_t kMaxRow = 1048575;
constexpr int32_t kMaxColumn = 16383;

}  // namespace

void TCell::RaiseBadColumn(int32_t col) { RaiseAdapterError(XlsErr::InvalidColumn, col); }

// ---- TCell ----

TCell TCell::Create(int32_t col, int32_t xf, TCellRecord* record) {
  // The column is checked before the record is looked at, and the record is released first so
  // raising does not leak it.
  if (col < 0 || col > kMaxColumn) {
    if (record) record->ReleaseCellRecord();
    RaiseBadColumn(col);
  }
  // Numbers live in the cell itself; their record objects only carried them here.
  if (record && record->Carried() == TCellRecord::TCarried::Number) {
    // The static_cast relies on Carried() naming the concrete record type; the double is copied
    // out before the record is deleted.
    auto* number = static_cast<TNumberRecord*>(record);
    const double value = number->Value;
    delete number;
    return CreateNumber(col, xf, value);
  }
  if (record && record->Carried() == TCellRecord::TCarried::RK) {
    auto* rk = static_cast<TRKRecord*>(record);
    const uint32_t value = rk->RK;
    delete rk;
    return CreateRK(col, xf, value);
  }
  // A blank record other than the shared one is deleted and replaced by the shared instance, so
  // IsBlank can recognise every blank cell by comparing pointers.
  if (record && record->GetId() == TBlankRecord::kId && record != TBlankRecord::Shared()) {
    delete record;
    record = TBlankRecord::Shared();
  }
  // With no kind bit set, FData holds the record pointer, which may be null.
  TCell cell;
  cell.FFlags = Pack(col, StoredXF(xf));
  cell.SetPointer(record);
  return cell;
}

// Passes the shared blank, so Create skips the replacement step and stores the pointer directly.
TCell TCell::CreateBlank(int32_t col, int32_t xf) { return Create(col, xf, TBlankRecord::Shared()); }

TCell TCell::WithXF(const TCell& cell, int32_t xf) {
  TCell copy = cell;
  // Keeps the upper half (column and kind bits) and the data words, replacing only the XF: FFlags
  // 0x80050003 with xf 7 becomes 0x80050007. The copy shares the record, and the row still holds
  // the single reference.
  copy.FFlags = (cell.FFlags & 0xFFFF0000u) | static_cast<uint32_t>(StoredXF(xf));
  return copy;
}

bool TCell::IsBlank() const {
  // Inline numbers always have a value; otherwise a cell is blank when it has no record or holds
  // the shared blank.
  if (FFlags & (KindRK | KindDouble)) return false;
  const TCellRecord* record = GetRecord();
  return record == nullptr || record == TBlankRecord::Shared();
}

// Null for inline numbers (GetRecord gives null) and for records of any other type.
TFormulaRecord* TCell::GetFormulaRecord() const { return dynamic_cast<TFormulaRecord*>(GetRecord()); }

TSSTEntry* TCell::GetSSTEntry() const { return dynamic_cast<TSSTEntry*>(GetRecord()); }

void TCell::GetValue(const TCellList& list, TCellValue& value) const {
  // A number value is its kind and its double; the other fields mean nothing for it, so they
  // are left as they are rather than built and thrown away for every cell read.
  if (FFlags & KindRK) {
    value.Kind = TCellValueKind::Number;
    value.Number = DecodeRK(FData[0]);
  } else if (FFlags & KindDouble) {
    value.Kind = TCellValueKind::Number;
    value.Number = GetDouble();
  } else if (TCellRecord* record = GetRecord()) {
    record->GetValue(list.Fonts(), value);
  } else {
    // Neither a number nor a record: the caller gets a default TCellValue.
    value = TCellValue();
  }
}

// Inline numbers have no record, so releasing them does nothing.
void TCell::Release() const {
  if (TCellRecord* record = GetRecord()) record->ReleaseCellRecord();
}

// ---- TRowData ----

bool TRowData::IsDefault(int32_t defaultHeight, bool defaultHidden) const {
  // Any option bit except 0x20 makes the row non-default; the hidden state and height must also
  // match the sheet defaults.
  if ((Options & 0xDF) != 0) return false;
  if (IsHidden() != defaultHidden) return false;
  return Height == defaultHeight;
}

TRowData TRowData::Standard(int32_t height) {
  TRowData data;
  // The height is first cut to 16 bits and then capped at 8192: 300 stays 300, 70000 becomes 4464,
  // and -1 becomes 65535 and then 8192.
  data.Height = static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint16_t>(height), 8192));
  return data;
}

// ---- TCellAndRowRecordList ----

TCellAndRowRecordList::TCellAndRowRecordList(int32_t capacity) {
  // A capacity of zero or less allocates nothing; FItems stays null until the first Grow.
  if (capacity > 0) Reallocate(capacity);
}

// Releases every cell's record before freeing the array, which comes from realloc and so goes back
// through free.
TCellAndRowRecordList::~TCellAndRowRecordList() {
  Clear();
  std::free(FItems);
}

// The source is left with a null array and a count of zero, so its destructor releases nothing;
// the records now belong to this row.
TCellAndRowRecordList::TCellAndRowRecordList(TCellAndRowRecordList&& other) noexcept
    : FItems(std::exchange(other.FItems, nullptr)),
      FCount(std::exchange(other.FCount, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)),
      FRowData(std::exchange(other.FRowData, TRowData())),
      FHasRowRecord(std::exchange(other.FHasRowRecord, false)) {}

TCellAndRowRecordList& TCellAndRowRecordList::operator=(TCellAndRowRecordList&& other) noexcept {
  if (this != &other) {
    Clear();
    std::free(FItems);
    FItems = std::exchange(other.FItems, nullptr);
    FCount = std::exchange(other.FCount, 0);
    FCapacity = std::exchange(other.FCapacity, 0);
    FRowData = std::exchange(other.FRowData, TRowData());
    FHasRowRecord = std::exchange(other.FHasRowRecord, false);
  }
  return *this;
}

// Zero frees the array. On failure realloc keeps the old block, so FItems and the cells stay valid
// and bad_alloc is thrown.
void TCellAndRowRecordList::Reallocate(int32_t capacity) {
  if (capacity == 0) {
    std::free(FItems);
    FItems = nullptr;
    FCapacity = 0;
    return;
  }
  void* p = std::realloc(FItems, static_cast<size_t>(capacity) * sizeof(TCell));
  if (!p) throw std::bad_alloc();
  FItems = static_cast<TCell*>(p);
  FCapacity = capacity;
}

// Capacity goes 0→4→8→…→512→1024→2024→3024: doubling below 1000, then steps of 1000.
void TCellAndRowRecordList::Grow() {
  int32_t capacity;
  if (FCapacity < 4) capacity = 4;
  else if (FCapacity < 1000) capacity = FCapacity * 2;
  else capacity = FCapacity + 1000;
  Reallocate(capacity);
}

const TCell& TCellAndRowRecordList::GetItem(int32_t index) const {
  if (index < 0 || index >= FCount) RaiseRangeError(u"cell index");
  return FItems[index];
}

// Example: columns 0,1,2,5,9 and col 5. The probe clamps to position 4 (column 9 > 5, so hi = 3),
// then halving visits positions 1, 2 and 3 and finds it. On a miss, lo is the slot that keeps the
// columns ascending; an empty row gives 0.
bool TCellAndRowRecordList::Find(int32_t col, int32_t& index) const {
  int32_t lo = 0, hi = FCount - 1;
  if (hi < 0) {
    index = 0;
    return false;
  }
  // A row filled from column 0 without gaps holds column c at position c, so the first probe
  // is exact for the usual sheet; anything else is found by halving.
  int32_t probe = std::clamp(col, lo, hi);
  const int32_t c = FItems[probe].GetCol();
  if (c == col) {
    index = probe;
    return true;
  }
  if (col < c) hi = probe - 1;
  else lo = probe + 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t m = FItems[mid].GetCol();
    if (m == col) {
      index = mid;
      return true;
    }
    if (m < col) lo = mid + 1;
    else hi = mid - 1;
  }
  index = lo;
  return false;
}

// Used when the fast append cannot run, because the array is full or the column is not past the
// last one.
void TCellAndRowRecordList::AddOrReplaceSlow(const TCell& cell) {
  int32_t index;
  if (Find(cell.GetCol(), index)) Replace(index, cell);
  else Insert(index, cell);
}

// The caller has handed over the cell's record, so it is released whenever the insert raises: a
// bad index or a failed Grow.
void TCellAndRowRecordList::Insert(int32_t index, const TCell& cell) {
  if (index < 0 || index > FCount) {
    cell.Release();
    RaiseRangeError(u"cell index");
  }
  if (FCount == FCapacity) {
    try {
      Grow();
    } catch (...) {
      cell.Release();
      throw;
    }
  }
  // Cells are shifted as raw bytes; only the slots from index onwards move.
  if (index < FCount)
    std::memmove(FItems + index + 1, FItems + index, static_cast<size_t>(FCount - index) * sizeof(TCell));
  FItems[index] = cell;
  ++FCount;
}

void TCellAndRowRecordList::Replace(int32_t index, const TCell& cell) {
  if (index < 0 || index >= FCount) {
    cell.Release();
    RaiseRangeError(u"cell index");
  }
  // The old cell is copied out and released only after the new one is stored, so the row never
  // points at a released record.
  const TCell old = FItems[index];
  FItems[index] = cell;
  old.Release();
}

void TCellAndRowRecordList::Delete(int32_t index) {
  if (index < 0 || index >= FCount) RaiseRangeError(u"cell index");
  const TCell old = FItems[index];
  // Moves the tail left by one slot; for the last cell the byte count is zero.
  std::memmove(FItems + index, FItems + index + 1, static_cast<size_t>(FCount - index - 1) * sizeof(TCell));
  --FCount;
  old.Release();
}

void TCellAndRowRecordList::SetXF(int32_t index, int32_t xf) {
  if (index < 0 || index >= FCount) RaiseRangeError(u"cell index");
  FItems[index] = TCell::WithXF(FItems[index], xf);
}

// FCount is decremented before each release, so it always counts only the cells not yet released;
// the capacity is kept.
void TCellAndRowRecordList::Clear() {
  while (FCount > 0) {
    --FCount;
    FItems[FCount].Release();
  }
}

// Shrinks the array to exactly FCount cells; an empty row frees its array.
void TCellAndRowRecordList::Pack() {
  if (FCapacity != FCount) Reallocate(FCount);
}

// ---- TCellList ----

TCellAndRowRecordList& TCellList::GetRow(int32_t row) {
  if (row < 0 || row >= Count()) RaiseRangeError(u"cell index");
  return FRows[static_cast<size_t>(row)];
}

const IFontSource& TCellList::Fonts() const {
  // Lists built without fonts get this shared empty list, so callers always receive a reference.
  static const TFontRecordList noFonts;
  return FFonts ? *FFonts : noFonts;
}

const TCellAndRowRecordList& TCellList::GetRow(int32_t row) const {
  if (row < 0 || row >= Count()) RaiseRangeError(u"cell index");
  return FRows[static_cast<size_t>(row)];
}

int32_t TCellList::CellCountBefore(int32_t index) const {
  if (index <= 0 || index > Count()) return 0;
  return FRows[static_cast<size_t>(index - 1)].Count();
}

// The moved-from row stays in the vector, so the indexes of the other rows do not shift.
TCellAndRowRecordList TCellList::DetachRow(int32_t index) { return std::move(GetRow(index)); }

// The other list's rows are appended after this list's last row and so get new indexes; the other
// list is left empty with no current row.
void TCellList::TakeRowsFrom(TCellList& other) {
  FRows.reserve(FRows.size() + other.FRows.size());
  for (auto& row : other.FRows) FRows.push_back(std::move(row));
  other.FRows.clear();
  other.FCurrentRow = -1;
}

void TCellList::Clear() {
  FRows.clear();
  FCurrentRow = -1;
}

void TCellList::EnsureRows(int32_t row) {
  // Each new row reserves as many slots as the row above holds cells: sheets tend to have
  // rows of one width, so a row rarely grows while it is filled.
  while (Count() <= row) {
    // This is the cell count of the current last row, or 0 when the list is empty.
    const int32_t capacity = CellCountBefore(Count());
    FRows.emplace_back(capacity);
  }
}

void TCellList::AddCellEx(const TCell& cell, int32_t row, bool mergeFormulas) {
  // The row is checked before anything is allocated, and the cell's record is released when the
  // row is refused or EnsureRows throws.
  if (row < 0 || row > kMaxRow) {
    cell.Release();
    RaiseAdapterError(XlsErr::InvalidRow, row);
  }
  try {
    EnsureRows(row);
  } catch (...) {
    cell.Release();
    throw;
  }
  TCellAndRowRecordList& target = FRows[static_cast<size_t>(row)];
  // HasRecord is also true for inline numbers, so only a cell with no record at all skips
  // MergeFormulaCell.
  if (mergeFormulas && cell.HasRecord()) MergeFormulaCell(cell, target);
  else target.AddOrReplace(cell);
  // When loading moves to another row, the previous one is packed to its count. If it receives
  // cells again later, AddOrReplace finds it full and grows it.
  if (FCurrentRow != row) {
    if (FCurrentRow >= 0 && FCurrentRow < Count()) FRows[static_cast<size_t>(FCurrentRow)].Pack();
    FCurrentRow = row;
  }
}

// A cell in the column of a formula gives the formula its cached value and its XF, and is then
// released; otherwise it is inserted or replaces what is there.
void TCellList::MergeFormulaCell(const TCell& cell, TCellAndRowRecordList& row) {
  int32_t index;
  if (!row.Find(cell.GetCol(), index)) {
    row.Insert(index, cell);
    return;
  }
  const TCell& existing = row.GetItem(index);
  if (TFormulaRecord* formula = existing.GetFormulaRecord()) {
    TCellValue value;
    try {
      // GetValue may throw; the incoming cell is released then, because the row never took it.
      cell.GetValue(*this, value);
    } catch (...) {
      cell.Release();
      throw;
    }
    formula->Value = value.ToFormulaValue();
    if (existing.GetXF() != cell.GetXF()) row.SetXF(index, cell.GetXF());
    cell.Release();
    return;
  }
  row.Replace(index, cell);
}

void TCellList::AddMultipleCells(TMultipleValueRecord* record, int32_t row) {
  // The unique_ptr frees the record on return, and also when AddCell raises for a bad column or
  // row.
  std::unique_ptr<TMultipleValueRecord> owned(record);
  while (!owned->IsExhausted()) {
    const TMultipleCell cell = owned->NextCell();
    AddCell(cell.IsRK ? TCell::CreateRK(cell.Col, cell.XF, cell.RK) : TCell::CreateBlank(cell.Col, cell.XF), row);
  }
}

// Returns null without raising for rows outside the list, absent columns and cells that are not
// formulas.
TFormulaRecord* TCellList::FormulaAt(int32_t row, int32_t col) const {
  if (row < 0 || row >= Count()) return nullptr;
  const TCellAndRowRecordList& cells = FRows[static_cast<size_t>(row)];
  int32_t index;
  return cells.Find(col, index) ? cells.GetItem(index).GetFormulaRecord() : nullptr;
}

void TCellList::AttachRowData(int32_t row, const TRowData& data) {
  if (row < 0 || row > kMaxRow) RaiseAdapterError(XlsErr::InvalidRow, row);
  if (row < Count()) {
    TCellAndRowRecordList& target = FRows[static_cast<size_t>(row)];
    if (!target.HasRowRecord()) target.SetRowRecord(data);
    return;
  }
  while (Count() < row) FRows.emplace_back(0);
  TCellAndRowRecordList fresh(CellCountBefore(row));
  fresh.SetRowRecord(data);
  FRows.push_back(std::move(fresh));
}

bool TCellList::HasRowRecord(int32_t row) const {
  return row >= 0 && row < Count() && FRows[static_cast<size_t>(row)].HasRowRecord();
}

int32_t TCellList::GetRowOptions(int32_t row) const {
  if (!HasRowRecord(row)) return 0;
  return FRows[static_cast<size_t>(row)].RowRecord()->Options + 256;
}

void TCellList::NormalizeRowRecords(int32_t defaultHeight, int32_t defaultOptions,
                                    const std::vector<int32_t>& rowsWithNotes) {
  const bool defaultHidden = (defaultOptions & 2) != 0;
  // Works from the last row down, so popping a row at Count()-1 makes the next r the new last row.
  // A recordless empty row at the end is left in place, and it stops later rows from being popped.
  for (int32_t r = Count() - 1; r >= 0; --r) {
    TCellAndRowRecordList& row = FRows[static_cast<size_t>(r)];
    if (row.Count() > 0) {
      if (!row.HasRowRecord()) row.SetRowRecord(TRowData::Standard(defaultHeight));
      continue;
    }
    if (!row.HasRowRecord() || !row.RowRecord()->IsDefault(defaultHeight, defaultHidden)) continue;
    // binary_search requires rowsWithNotes to be sorted ascending. Rows that hold notes keep their
    // ROW data.
    if (std::binary_search(rowsWithNotes.begin(), rowsWithNotes.end(), r)) continue;
    if (r == Count() - 1) FRows.pop_back();
    else row.ClearRowRecord();
  }
  // Popped rows may have included the current row; resetting it stops AddCell's fast path from
  // indexing past the end.
  if (FCurrentRow >= Count()) FCurrentRow = -1;
}

const TCell* TCellList::Locate(int32_t row, int32_t index, int32_t col) const {
  if (row < 0 || row > kMaxRow) RaiseAdapterError(XlsErr::InvalidRow, row);
  // With a negative index the cell is looked up by column: a row beyond the list simply has no
  // cell. With an index of zero or more, the position must exist or InvalidColumn is raised.
  if (index < 0) {
    if (col < 0 || col > kMaxColumn) RaiseAdapterError(XlsErr::InvalidColumn, col);
    if (row >= Count()) return nullptr;
    const TCellAndRowRecordList& r = FRows[static_cast<size_t>(row)];
    int32_t at;
    return r.Find(col, at) ? &r.GetItem(at) : nullptr;
  }
  if (row >= Count() || index >= FRows[static_cast<size_t>(row)].Count()) RaiseAdapterError(XlsErr::InvalidColumn, col);
  return &FRows[static_cast<size_t>(row)].GetItem(index);
}

void TCellList::GetValueSlow(int32_t row, int32_t& xf, TCellValue& value, int32_t index, int32_t col) const {
  const TCell* cell = Locate(row, index, col);
  // No cell there: the value is the default and xf is -1.
  if (!cell) {
    value = TCellValue();
    xf = -1;
    return;
  }
  xf = cell->GetXF();
  cell->GetValue(*this, value);
}

int32_t TCellList::GetXF(int32_t row, int32_t col, int32_t index) const {
  const TCell* cell = Locate(row, index, col);
  return cell ? cell->GetXF() : -1;
}

int32_t TCellList::ColCount() const {
  int32_t result = 0;
  for (const auto& row : FRows)
    if (row.Count() > 0) result = std::max(result, row.GetItem(row.Count() - 1).GetCol() + 1);
  return result;
}

int32_t TCellList::UsedRowCount() const {
  // Rows are scanned from the bottom and each row from its right end, stopping at the first cell
  // with a value; rows holding only blanks are passed over.
  for (int32_t r = Count() - 1; r >= 0; --r) {
    const TCellAndRowRecordList& row = FRows[static_cast<size_t>(r)];
    for (int32_t i = row.Count() - 1; i >= 0; --i)
      if (!row.GetItem(i).IsBlank()) return r + 1;
  }
  return 0;
}

int32_t TCellList::UsedColCount() const {
  int32_t result = 0;
  for (const auto& row : FRows)
    for (int32_t i = row.Count() - 1; i >= 0; --i) {
      const TCell& cell = row.GetItem(i);
      // Nothing to the left can raise result. For example, with result 6 and a row holding cells
      // at 2, 4 and blank cells at 7 and 9, the scan passes 9 and 7 and stops at 4.
      if (cell.GetCol() < result) break;
      if (!cell.IsBlank()) {
        result = cell.GetCol() + 1;
        break;
      }
    }
  return result;
}

}  // namespace tabulor
