#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/CellStore.h"
#include "XlsAdapter/model/LoadTargets.h"
#include "XlsAdapter/model/MergedCells.h"
#include "XlsAdapter/model/Sections.h"
#include "XlsAdapter/model/SheetFeatures.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/model/WorkbookContext.h"

namespace tabulor {

class TDimensionsRecord;

// Column ranges of COLINFO records: widths, formats, options.
struct TColInfo {
  int32_t FirstCol = 0;
  int32_t LastCol = 0;
  int32_t Width = 0;
  int32_t XF = 0;
  int32_t Options = 0;
};

class TColumnInfoList {
 public:
  // A later range replaces what it covers of earlier ones.
  void Add(const TColInfo& info);
  // The entry covering the column, or nullptr.
  const TColInfo* Find(int32_t col) const;
  int32_t LastCol() const;
  const std::vector<TColInfo>& Items() const { return FItems; }
  bool IsWorksheet = false;
  int32_t DefColWidth = -1;
  int32_t StandardWidth = -1;

 private:
  std::vector<TColInfo> FItems;  // sorted, not overlapping
};

// DEFAULTROWHEIGHT, GUTS, WSBOOL and the other sheet-wide layout records.
struct TSheetGlobals {
  std::unique_ptr<TxBaseRecord> DefaultRowHeight;
  std::unique_ptr<TxBaseRecord> Guts;
  std::unique_ptr<TxBaseRecord> WsBool;
  TMiscRecordList Others;
  bool IsDialog() const;
  void FixMissingRecords();
};

// A sheet of the workbook: its cells, window, page setup and the records it keeps.
class TSheet : public TBaseSection, public ISheetLoadTarget {
 public:
  // workbook: what the sheet asks of the workbook it belongs to (none when null).
  explicit TSheet(IWorkbookContext* workbook);
  ~TSheet() override;

  // 0 worksheet, 1 chart sheet, 2 dialog sheet, 3 macro sheet, 4 unsupported sheet.
  virtual int32_t SheetType() const = 0;
  virtual uint8_t GetMacroOption() const { return 0; }
  virtual void SetMacroOption(uint8_t) {}
  bool IsChart() const override { return false; }
  virtual void FixMissingRecords();
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  void NormalizeRowRecords();
  void TakeContentsFrom(TSheet& other);

  // Where its records place themselves while the sheet loads.
  TBaseSection& Section() override { return *this; }
  void AddCell(int32_t row, int32_t col, int32_t xf, TCellRecord* record) override {
    FCells.AddCell(TCell::Create(col, xf, record), row);
  }
  void AddMultipleCells(TMultipleValueRecord* record, int32_t row) override { FCells.AddMultipleCells(record, row); }
  void AttachRowData(int32_t row, const TRowData& data) override { FCells.AttachRowData(row, data); }
  TFormulaRecord* FormulaAt(int32_t row, int32_t col) override { return FCells.FormulaAt(row, col); }
  TSST& SharedStrings() override { return FWorkbook->SharedStrings(); }

  TCellList& Cells() { return FCells; }
  const TCellList& Cells() const { return FCells; }
  TWindow& Window() override { return FWindow; }
  const TWindow& Window() const { return FWindow; }
  TPageSetup& PageSetup() override { return FPageSetup; }
  const TPageSetup& PageSetup() const { return FPageSetup; }
  TSheetGlobals& SheetGlobals() { return FSheetGlobals; }
  const TSheetGlobals& SheetGlobals() const { return FSheetGlobals; }
  TColumnInfoList& ColumnInfo() { return FColumnInfo; }
  const TColumnInfoList& ColumnInfo() const { return FColumnInfo; }
  const TDimensionsRecord* Dimensions() const { return FDimensions.get(); }
  void SetDimensions(std::unique_ptr<TDimensionsRecord> record) override;
  const TMiscRecordList& OtherRecords() const { return FOtherRecords; }
  const TMiscRecordList& Notes() const { return FNotes; }
  TRangeList<TMergedCells>& MergedCells() { return FMergedCells; }
  // The merged range holding the cell, or the cell itself.
  TExcelRange CellMergedBounds(int32_t row, int32_t col) const { return tabulor::CellMergedBounds(FMergedCells, row, col); }

  // Queries of the reading API; rows and columns 0-based.
  int32_t GetRowOptions(int32_t row) const { return FCells.GetRowOptions(row); }
  int32_t GetRowOutlineLevel(int32_t row) const { return GetRowOptions(row) & 7; }
  int32_t GetRowFormat(int32_t row) const;
  int32_t GetColFormat(int32_t col) const;
  int32_t GetDefaultRowHeight() const;
  int32_t GetDefaultRowOptions() const;
  int32_t GetZoom() const;
  bool GetPrintLandscape() const;
  bool GetHideZeroValues() const;
  bool GetSelected() const;
  void SetSelected(bool flag);
  std::u16string GetCodeName() const;
  void SetCodeName(const std::u16string& name);
  void SetDefaultRowHeight(int32_t twips);

  TSheetProtection& SheetProtection() { return FSheetProtection; }
  const TSheetProtection& SheetProtection() const { return FSheetProtection; }
  TAutoFilter& AutoFilter() { return FAutoFilter; }
  const TAutoFilter& AutoFilter() const { return FAutoFilter; }
  std::vector<THyperlink>& Hyperlinks() { return FHyperlinks; }
  const std::vector<THyperlink>& Hyperlinks() const { return FHyperlinks; }
  TDataValidationList& DataValidations() { return FDataValidations; }
  const TDataValidationList& DataValidations() const { return FDataValidations; }
  std::vector<TProtectedRange>& ProtectedRanges() { return FProtectedRanges; }
  const std::vector<TProtectedRange>& ProtectedRanges() const { return FProtectedRanges; }
  TPageBreaks& PageBreaks() { return FPageBreaks; }
  const TPageBreaks& PageBreaks() const { return FPageBreaks; }
  TSheetProperties& Properties() { return FProperties; }
  const TSheetProperties& Properties() const { return FProperties; }
  TDrawingIds& DrawingIds() { return FDrawingIds; }
  // Elements of an XLSX sheet part that no reader knows, as their XML text.
  std::vector<std::u16string>& KeptXlsxElements() { return FKeptXlsxElements; }
  const std::vector<std::u16string>& KeptXlsxElements() const { return FKeptXlsxElements; }
  const TDrawingIds& DrawingIds() const { return FDrawingIds; }
  void SetProtectionOptions(const TProtectionOptions& options);
  // The auto filter over the range; its first row holds the drop-downs, one per merged group of
  // that row. A row without any group clears the filter.
  void SetAutoFilter(const TExcelRange& range);

 protected:
  // Where a record goes that did not place itself.
  void KeepRecord(std::unique_ptr<TBaseRecord> record, TLoaderInfo& info);
  // A BOF inside a worksheet opens an embedded substream (a chart on the sheet): read up to
  // its own EOF and dropped.
  static void SkipEmbeddedSubstream(TBaseRecordLoader& loader);

  IWorkbookContext* FWorkbook;
  TSheetGlobals FSheetGlobals;
  TPageSetup FPageSetup;
  TColumnInfoList FColumnInfo;
  std::unique_ptr<TDimensionsRecord> FDimensions;
  TCellList FCells;
  TMiscRecordList FNotes;
  TWindow FWindow;
  TRangeList<TMergedCells> FMergedCells;
  std::vector<std::unique_ptr<TCustomView>> FCustomViews;
  std::unique_ptr<TxBaseRecord> FCodeName;
  TSheetProtection FSheetProtection;
  TAutoFilter FAutoFilter;
  std::vector<THyperlink> FHyperlinks;
  TDataValidationList FDataValidations;
  std::vector<TProtectedRange> FProtectedRanges;
  TPageBreaks FPageBreaks;
  TSheetProperties FProperties;
  TDrawingIds FDrawingIds;
  std::vector<std::u16string> FKeptXlsxElements;
  TMiscRecordList FOtherRecords;
};

class TWorkSheet final : public TSheet {
 public:
  explicit TWorkSheet(IWorkbookContext* workbook);
  int32_t SheetType() const override { return FSheetGlobals.IsDialog() ? 2 : 0; }
};

class TMacroSheet final : public TSheet {
 public:
  explicit TMacroSheet(IWorkbookContext* workbook);
  int32_t SheetType() const override { return 3; }
  uint8_t GetMacroOption() const override { return MacroOption; }
  void SetMacroOption(uint8_t value) override { MacroOption = value; }
  uint8_t MacroOption = 0;
};

// A chart sheet: kept, not read beyond its window and page setup.
class TChartSheet final : public TSheet {
 public:
  using TSheet::TSheet;
  int32_t SheetType() const override { return 1; }
  bool IsChart() const override { return true; }
};

// A sheet of a kind this system does not read: its records are kept unread.
class TVrzUnsupportedSheet final : public TSheet {
 public:
  using TSheet::TSheet;
  int32_t SheetType() const override { return 4; }
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
};

}  // namespace tabulor
