#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Core/CellValue.h"
#include "XlsAdapter/model/RowData.h"

namespace tabulor {

class TCellRecord;
class TFormulaRecord;
class TSSTEntry;
class TRowRecord;
class TMultipleValueRecord;
class TCellList;

// One cell of a row, 12 bytes: the XF index, the column and what the cell holds. Numbers are
// kept inline (as the RK word or as the full double), so a numeric cell needs no heap object;
// every other value is a pointer to its cell record. A TCell never owns anything by itself: the
// row that holds it releases the record.
class TCell {
 public:
  TCell() = default;

  // Takes over the record: an RK or NUMBER record moves its value into the cell and is freed.
  static TCell Create(int32_t col, int32_t xf, TCellRecord* record);
  // Reader error 38 for a column outside the sheet.
  static TCell CreateRK(int32_t col, int32_t xf, uint32_t rk) {
    TCell cell;
    cell.FFlags = Pack(CheckedColumn(col), StoredXF(xf)) | KindRK;
    cell.FData[0] = rk;
    return cell;
  }
  static TCell CreateNumber(int32_t col, int32_t xf, double value) {
    TCell cell;
    cell.FFlags = Pack(CheckedColumn(col), StoredXF(xf)) | KindDouble;
    cell.SetDouble(value);
    return cell;
  }
  static TCell CreateBlank(int32_t col, int32_t xf);
  static TCell WithXF(const TCell& cell, int32_t xf);

  int32_t GetCol() const { return static_cast<int32_t>((FFlags >> 16) & 0x3FFF); }
  int32_t GetXF() const { return static_cast<int32_t>(FFlags & 0xFFFF); }
  bool IsRK() const { return (FFlags & KindRK) != 0; }
  bool IsInlineNumber() const { return (FFlags & KindDouble) != 0; }
  bool IsEmpty() const { return FFlags == 0 && FData[0] == 0 && FData[1] == 0; }
  // A blank cell carries a format and no value (BLANK, MULBLANK), as does a cell without record.
  bool IsBlank() const;
  bool HasRecord() const { return (FFlags & (KindRK | KindDouble)) != 0 || GetRecord() != nullptr; }

  // nil for inline numbers.
  TCellRecord* GetRecord() const {
    if (FFlags & (KindRK | KindDouble)) return nullptr;
    TCellRecord* record;
    std::memcpy(&record, FData, sizeof record);
    return record;
  }
  TFormulaRecord* GetFormulaRecord() const;
  TSSTEntry* GetSSTEntry() const;
  uint32_t GetRK() const { return FData[0]; }
  // The value of a cell that IsInlineNumber.
  double GetInlineNumber() const { return GetDouble(); }

  void GetValue(const TCellList& list, TCellValue& value) const;
  // Gives up the cell's record (shared records only drop a reference).
  void Release() const;

 private:
  static constexpr uint32_t KindRK = 0x80000000u;
  static constexpr uint32_t KindDouble = 0x40000000u;
  static int32_t CheckedColumn(int32_t col) {
    if (col < 0 || col > 16383) RaiseBadColumn(col);
    return col;
  }
  [[noreturn]] static void RaiseBadColumn(int32_t col);
  // An XF index that does not fit 16 bits is stored as 0 rather than cut.
  static int32_t StoredXF(int32_t xf) { return (xf < 0 || xf > 0xFFFF) ? 0 : xf; }
  static uint32_t Pack(int32_t col, int32_t xf) {
    return (static_cast<uint32_t>(col & 0x3FFF) << 16) | static_cast<uint32_t>(xf & 0xFFFF);
  }
  void SetPointer(const void* p) { std::memcpy(FData, &p, sizeof p); }
  void SetDouble(double d) { std::memcpy(FData, &d, sizeof d); }
  double GetDouble() const {
    double d;
    std::memcpy(&d, FData, sizeof d);
    return d;
  }

  uint32_t FFlags = 0;
  uint32_t FData[2] = {0, 0};
};
static_assert(sizeof(TCell) == 12, "a cell must stay compact");

// One row: its cells sorted by strictly ascending column, and optionally its ROW record data.
// Held by value in the cell list; it owns the records of its cells.
class TCellAndRowRecordList {
 public:
  explicit TCellAndRowRecordList(int32_t capacity = 0);
  ~TCellAndRowRecordList();
  TCellAndRowRecordList(TCellAndRowRecordList&& other) noexcept;
  TCellAndRowRecordList& operator=(TCellAndRowRecordList&& other) noexcept;
  TCellAndRowRecordList(const TCellAndRowRecordList&) = delete;
  TCellAndRowRecordList& operator=(const TCellAndRowRecordList&) = delete;

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  const TCell& GetItem(int32_t index) const;
  // The cell at position col when it is the cell of column col, else null.
  const TCell* AtPositionOfColumn(int32_t col) const {
    return col < FCount && FItems[col].GetCol() == col ? &FItems[col] : nullptr;
  }
  // Index of the cell in column col (true), or where it would be inserted (false).
  bool Find(int32_t col, int32_t& index) const;
  void AddOrReplace(const TCell& cell) {
    // Loading fills rows from left to right: appending needs no search.
    if (FCount < FCapacity && (FCount == 0 || FItems[FCount - 1].GetCol() < cell.GetCol())) {
      FItems[FCount++] = cell;
      return;
    }
    AddOrReplaceSlow(cell);
  }
  void Insert(int32_t index, const TCell& cell);
  void Replace(int32_t index, const TCell& cell);
  void Delete(int32_t index);
  void SetXF(int32_t index, int32_t xf);
  void Clear();
  void Pack();

  bool HasRowRecord() const { return FHasRowRecord; }
  const TRowData* RowRecord() const { return FHasRowRecord ? &FRowData : nullptr; }
  void SetRowRecord(const TRowData& data) { FRowData = data; FHasRowRecord = true; }
  void ClearRowRecord() { FHasRowRecord = false; FRowData = TRowData(); }
  bool HasData() const { return FCount > 0 || FHasRowRecord; }

 private:
  void AddOrReplaceSlow(const TCell& cell);
  void Grow();
  void Reallocate(int32_t capacity);

  TCell* FItems = nullptr;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  TRowData FRowData;
  bool FHasRowRecord = false;
};

// A sheet's cells: one row object per row index up to the last row that holds something.
class TCellList {
 public:
  // fonts: the workbook's fonts, which runs of rich strings name (none when null).
  explicit TCellList(const IFontSource* fonts = nullptr) : FFonts(fonts) {}

  const IFontSource& Fonts() const;
  int32_t Count() const { return static_cast<int32_t>(FRows.size()); }
  TCellAndRowRecordList& GetRow(int32_t row);
  const TCellAndRowRecordList& GetRow(int32_t row) const;
  // Number of cells of the row before index (0 for index <= 0).
  int32_t CellCountBefore(int32_t index) const;
  void Add(TCellAndRowRecordList&& row) { FRows.push_back(std::move(row)); }
  // Leaves an empty row behind; its cells now belong to the caller.
  TCellAndRowRecordList DetachRow(int32_t index);
  void TakeRowsFrom(TCellList& other);
  void Clear();

  // Stores a cell. The cell list takes over the cell's record, also when the position is
  // refused (reader error 37 for the row, 38 for the column).
  void AddCell(const TCell& cell, int32_t row) {
    // Loading fills one row at a time: the row being filled takes its next cell without the
    // checks and the row bookkeeping that a new row needs.
    if (row == FCurrentRow && row >= 0) {
      FRows[static_cast<size_t>(row)].AddOrReplace(cell);
      return;
    }
    AddCellEx(cell, row, false);
  }
  void AddCellEx(const TCell& cell, int32_t row, bool mergeFormulas);
  // Expands a MULBLANK or MULRK record into single cells; the record is freed in any case.
  void AddMultipleCells(TMultipleValueRecord* record, int32_t row);
  // The row keeps the ROW record data that came first; a second one for the row is dropped.
  void AttachRowData(int32_t row, const TRowData& data);
  // The formula stored at the position, or nullptr.
  TFormulaRecord* FormulaAt(int32_t row, int32_t col) const;
  bool HasRowRecord(int32_t row) const;
  int32_t GetRowOptions(int32_t row) const;

  // After a load: rows with cells get a ROW record; default ROW records of rows without cells
  // go, and trailing such rows are removed. rowsWithNotes is sorted ascending.
  void NormalizeRowRecords(int32_t defaultHeight, int32_t defaultOptions,
                           const std::vector<int32_t>& rowsWithNotes);

  // index < 0 looks the cell up by column; otherwise it names the cell's position in the row.
  void GetValue(int32_t row, int32_t& xf, TCellValue& value, int32_t index, int32_t col) const {
    // A row filled from column 0 without gaps holds column c at position c: such a number
    // is read here, everything else takes the general path.
    if (index < 0 && row >= 0 && row < Count() && col >= 0) {
      const TCell* cell = FRows[static_cast<size_t>(row)].AtPositionOfColumn(col);
      if (cell && cell->IsInlineNumber()) {
        xf = cell->GetXF();
        value.Kind = TCellValueKind::Number;
        value.Number = cell->GetInlineNumber();
        return;
      }
    }
    GetValueSlow(row, xf, value, index, col);
  }
  int32_t GetXF(int32_t row, int32_t col, int32_t index) const;
  int32_t ColCount() const;
  // The used range: 1 + the last row (column) holding a cell with a value, 0 when none does.
  // Rows and columns beyond it may hold ROW records and blank cells that carry only formats,
  // as writers leave them after the data.
  int32_t UsedRowCount() const;
  int32_t UsedColCount() const;

 private:
  void GetValueSlow(int32_t row, int32_t& xf, TCellValue& value, int32_t index, int32_t col) const;
  const TCell* Locate(int32_t row, int32_t index, int32_t col) const;
  void EnsureRows(int32_t row);
  void MergeFormulaCell(const TCell& cell, TCellAndRowRecordList& row);

  const IFontSource* FFonts;
  std::vector<TCellAndRowRecordList> FRows;
  int32_t FCurrentRow = -1;
};

}  // namespace tabulor
