#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/CellValue.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/RowData.h"

namespace tabulor {

class TBiff8XFMap;

// Base of every cell value record; the cell's row, column and XF live in the cell list.
class TCellRecord : public TBaseRowColRecord {
 public:
  virtual void GetValue(const IFontSource& fonts, TCellValue& value) const;
  // Gives the record up from its cell: freed, except for records that cells share.
  virtual void ReleaseCellRecord() { delete this; }
  int32_t GetPxlId() const override { return GetId(); }
  // Stores the record as the cell at the load position.
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;

  // Which records only carry a number for the cell to keep inline, known without a virtual call.
  enum class TCarried : uint8_t { Nothing, Number, RK };
  TCarried Carried() const { return FCarried; }

 protected:
  TCarried FCarried = TCarried::Nothing;
};

// Loaders make one NUMBER, RK or BLANK record object per cell only to carry it to the cell; these
// few bytes are recycled instead of going through the general heap each time.
void* TakeCarrierBlock(size_t size);
void GiveCarrierBlock(void* block, size_t size) noexcept;

// Every blank cell of every workbook refers to one shared instance, which no cell frees. A
// BLANK record object that a loader creates only carries the cell to the list, which frees it.
class TBlankRecord final : public TCellRecord {
 public:
  static void* operator new(size_t size) { return TakeCarrierBlock(size); }
  static void operator delete(void* block, size_t size) noexcept { GiveCarrierBlock(block, size); }
  static constexpr int32_t kId = biff_id::kBlank;
  static TBlankRecord* Shared();
  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBlankRecord>(); }
  void ReleaseCellRecord() override {
    if (this != Shared()) delete this;
  }
};

class TBoolErrRecord final : public TCellRecord {
 public:
  static constexpr int32_t kId = biff_id::kBoolErr;
  TBoolErrRecord(uint8_t value, uint8_t isError) : Value(value), IsError(isError) {}
  // A body shorter than 8 bytes is the range error.
  static std::unique_ptr<TBoolErrRecord> Create(const TRecordBytes& body);
  static std::unique_ptr<TBoolErrRecord> CreateBoolean(bool flag);
  static std::unique_ptr<TBoolErrRecord> CreateError(int32_t code);
  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBoolErrRecord>(*this); }
  void GetValue(const IFontSource& fonts, TCellValue& value) const override;
  uint8_t Value;
  uint8_t IsError;
};

// NUMBER and RK records only carry their value to the cell, which keeps it inline.
class TNumberRecord final : public TCellRecord {
 public:
  static void* operator new(size_t size) { return TakeCarrierBlock(size); }
  static void operator delete(void* block, size_t size) noexcept { GiveCarrierBlock(block, size); }
  static constexpr int32_t kId = biff_id::kNumber;
  explicit TNumberRecord(double value) : Value(value) { FCarried = TCarried::Number; }
  static std::unique_ptr<TNumberRecord> Create(const TRecordBytes& body);
  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TNumberRecord>(*this); }
  void GetValue(const IFontSource& fonts, TCellValue& value) const override;
  double Value;
};

class TRKRecord final : public TCellRecord {
 public:
  static void* operator new(size_t size) { return TakeCarrierBlock(size); }
  static void operator delete(void* block, size_t size) noexcept { GiveCarrierBlock(block, size); }
  static constexpr int32_t kId = biff_id::kRk;
  explicit TRKRecord(uint32_t rk) : RK(rk) { FCarried = TCarried::RK; }
  static std::unique_ptr<TRKRecord> Create(const TRecordBytes& body);
  // Core error 1 for a value without an exact RK form.
  static std::unique_ptr<TRKRecord> CreateFromNumber(double x);
  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TRKRecord>(*this); }
  void GetValue(const IFontSource& fonts, TCellValue& value) const override;
  uint32_t RK;
};

// LABEL: its text goes into the shared strings and the cell refers to that entry.
class TLabelRecord : public TCellRecord {
 public:
  static constexpr int32_t kId = biff_id::kLabel;
  explicit TLabelRecord(TRecordBytes body) : Data(std::move(body)) {}
  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TLabelRecord>(*this); }
  void GetValue(const IFontSource& fonts, TCellValue& value) const override;
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
  // Reader error 14 when the string or its runs run past the body.
  std::u16string ReadText(TRecordBytes* runBytes) const;
  TRecordBytes Data;

 protected:
  virtual bool HasRuns() const { return false; }
};

// RSTRING: a LABEL with formatting runs after the text.
class TRStringRecord final : public TLabelRecord {
 public:
  static constexpr int32_t kId = biff_id::kRString;
  using TLabelRecord::TLabelRecord;
  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TRStringRecord>(*this); }

 protected:
  bool HasRuns() const override { return true; }
};

// LABELSST: names a string of the shared-string table by its index.
class TLabelSSTRecord final : public TCellRecord {
 public:
  static constexpr int32_t kId = biff_id::kLabelSst;
  explicit TLabelSSTRecord(int64_t index) : Index(index) {}
  static std::unique_ptr<TLabelSSTRecord> Create(const TRecordBytes& body);
  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TLabelSSTRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
  int64_t Index;
};

// A text cell that keeps its own string (XLSX cells of type "str").
class TxLabelRecord final : public TCellRecord {
 public:
  static constexpr int32_t kId = biff_id::kLabel;
  explicit TxLabelRecord(std::u16string text) : Text(std::move(text)) {}
  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TxLabelRecord>(*this); }
  void GetValue(const IFontSource& fonts, TCellValue& value) const override;
  std::u16string Text;
};

// One cell of a MULBLANK or MULRK record: a blank, or the RK number of its value.
struct TMultipleCell {
  int32_t Col = 0;
  int32_t XF = 0;
  bool IsRK = false;
  uint32_t RK = 0;
};

// MULBLANK and MULRK, kept as their body until the cell list expands them.
class TMultipleValueRecord : public TxBaseRecord {
 public:
  // cellSize: the bytes of one cell; the body is row, first column, its cells, last column.
  TMultipleValueRecord(int32_t id, const TBiff8XFMap* xfMap, TRecordBytes body, int32_t cellSize)
      : TxBaseRecord(id, std::move(body)),
        XFMap(xfMap),
        CellCount(Data.size() > 6 ? static_cast<int32_t>((Data.size() - 6) / cellSize) : 0) {}
  // The cells come from the body: those it holds whole before its last-column word.
  bool IsExhausted() const { return Position >= CellCount; }
  virtual TMultipleCell NextCell() = 0;
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
  int32_t Position = 0;
  const TBiff8XFMap* XFMap;
  int32_t CellCount;

 protected:
  // Whether the body holds exactly the whole cells from its first to its last column. Where it
  // does not, a record of `numbers` is reader error 14 saying what it names and holds: a cut
  // record and a wrong last column cannot be told apart, and reading on could lose numbers
  // without a word. A record of blanks loses no value either way (no blank reaches the table
  // the conversion takes): the whole cells it holds are read, and the trace notes it.
  static void CheckCells(const TMultipleValueRecord& record, int64_t cellSize, bool numbers);
  int32_t MapXF(int32_t fileXF) const;
};

class TMulBlankRecord final : public TMultipleValueRecord {
 public:
  static constexpr int32_t kId = biff_id::kMulBlank;
  TMulBlankRecord(const TBiff8XFMap* xfMap, TRecordBytes body) : TMultipleValueRecord(kId, xfMap, std::move(body), 2) {}
  // The blank cells the body holds whole, whatever its last column says (CheckCells).
  static std::unique_ptr<TMulBlankRecord> Create(const TBiff8XFMap* xfMap, TRecordBytes body);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TMulBlankRecord>(*this); }
  TMultipleCell NextCell() override;
};

class TMulRKRecord final : public TMultipleValueRecord {
 public:
  static constexpr int32_t kId = biff_id::kMulRk;
  TMulRKRecord(const TBiff8XFMap* xfMap, TRecordBytes body) : TMultipleValueRecord(kId, xfMap, std::move(body), 6) {}
  // Reader error 14 for a body that does not hold exactly the cells its columns name (CheckCells).
  static std::unique_ptr<TMulRKRecord> Create(const TBiff8XFMap* xfMap, TRecordBytes body);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TMulRKRecord>(*this); }
  TMultipleCell NextCell() override;
};

// A ROW record on its way into its row, which keeps a copy of Data.
class TRowRecord final : public TBaseRowColRecord {
 public:
  static constexpr int32_t kId = biff_id::kRow;
  TRowRecord() = default;
  explicit TRowRecord(const TRowData& data) : Data(data) {}
  // A body shorter than 16 bytes is reader error 14: its fields would lie outside it.
  static std::unique_ptr<TRowRecord> Create(const TRecordBytes& body, const TBiff8XFMap* xfMap);
  static std::unique_ptr<TRowRecord> CreateFromXlsx(int32_t xf, bool thickBottom, bool thickTop, bool phonetic,
                                                    int32_t outlineLevel, bool hidden, bool collapsed,
                                                    bool customHeight, int32_t height, bool customFormat);
  static std::unique_ptr<TRowRecord> CreateStandard(int32_t height);
  int32_t GetId() const override { return kId; }
  int32_t GetPxlId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TRowRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
  TRowData Data;
};

}  // namespace tabulor
