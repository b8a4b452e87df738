#pragma once
#include <cstdint>
#include <memory>

#include "XlsAdapter/model/BaseRecordLists.h"

namespace tabulor {

class TBaseSection;
class TCellRecord;
class TCodePageRecord;
struct TCustomView;
class TDimensionsRecord;
class TFormulaRecord;
class TMultipleValueRecord;
class TPageSetup;
class TSST;
class TWindow;
class TWindow1Record;
struct TRowData;

// The load context of one sheet load.
struct TLoaderInfo {
  std::unique_ptr<TMiscRecordList> SharedFormulas;
  // Where the last FORMULA record of this sheet went; its STRING record looks the cell up
  // there, so nothing holds a pointer that a later record for the same cell could free.
  bool HasLastFormula = false;
  int32_t LastFormulaRow = 0;
  int32_t LastFormulaCol = 0;
  bool Eof = false;
  TCustomView* CustomView = nullptr;
};

// What a record that places itself may do with the sheet being loaded. The sheet implements it,
// so that records need not know sheets (nor the cell store, which sits between them).
class ISheetLoadTarget {
 public:
  virtual ~ISheetLoadTarget() = default;
  virtual TBaseSection& Section() = 0;
  virtual bool IsChart() const = 0;
  // Each takes over the record, also when the position is refused (reader error 37 for the
  // row, 38 for the column).
  virtual void AddCell(int32_t row, int32_t col, int32_t xf, TCellRecord* record) = 0;
  virtual void AddMultipleCells(TMultipleValueRecord* record, int32_t row) = 0;
  // The row keeps the ROW record data that came first.
  virtual void AttachRowData(int32_t row, const TRowData& data) = 0;
  // The formula stored at the position, or nullptr.
  virtual TFormulaRecord* FormulaAt(int32_t row, int32_t col) = 0;
  // The workbook's shared strings, where text cells go.
  virtual TSST& SharedStrings() = 0;
  virtual TWindow& Window() = 0;
  virtual TPageSetup& PageSetup() = 0;
  virtual void SetDimensions(std::unique_ptr<TDimensionsRecord> record) = 0;

 protected:
  ISheetLoadTarget() = default;
  ISheetLoadTarget(const ISheetLoadTarget&) = default;
  ISheetLoadTarget& operator=(const ISheetLoadTarget&) = default;
};

// What a record that places itself may do with the workbook globals being loaded.
class IGlobalsLoadTarget {
 public:
  virtual ~IGlobalsLoadTarget() = default;
  virtual TBaseSection& Section() = 0;
  virtual TSST& SharedStrings() = 0;
  virtual void AddWindow1(std::unique_ptr<TWindow1Record> record) = 0;
  virtual void SetCodePage(std::unique_ptr<TCodePageRecord> record) = 0;
  virtual void SetDates1904(bool flag) = 0;

 protected:
  IGlobalsLoadTarget() = default;
  IGlobalsLoadTarget(const IGlobalsLoadTarget&) = default;
  IGlobalsLoadTarget& operator=(const IGlobalsLoadTarget&) = default;
};

}  // namespace tabulor
