#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/MergedCells.h"

namespace tabulor {

// WINDOW2: the sheet's view options, decoded.
class TWindow2Record final : public TBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kWindow2;
  // Reader error 4 for a body of other than 10 or 18 bytes.
  TWindow2Record(int32_t id, const TRecordBytes& body);
  static std::unique_ptr<TWindow2Record> CreateDefault(bool isChart);
  // The record as a loader reads it: a body cut short of 10 or 18 bytes keeps its whole fields and
  // takes the defaults of the others. One without its options is refused (reader error 14): they
  // say whether the sheet shows its zeros, which decides how a zero cell reads.
  static std::unique_ptr<TWindow2Record> Read(int32_t id, TRecordBytes body);

  int32_t GetId() const override { return Id; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWindow2Record>(*this); }
  int32_t TotalSize() const override { return BodySize + 4; }
  int32_t TotalSizeNoHeaders() const override { return BodySize; }
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;

  // A chart sheet shows zeros always and only keeps its selected bit.
  int32_t GetOptions() const { return IsChart ? ((Options & 0x200) | 0x10) : Options; }
  bool GetHideZeroValues() const { return (GetOptions() & 0x10) == 0; }
  bool GetSelected() const { return (GetOptions() & 0x200) != 0; }
  void SetSelected(bool flag) { SetBits(0x600, flag); }
  bool GetShowFormulas() const { return (GetOptions() & 0x01) != 0; }
  bool GetShowGridLines() const { return (GetOptions() & 0x02) != 0; }
  bool GetShowHeaders() const { return (GetOptions() & 0x04) != 0; }
  bool GetShowZeros() const { return (GetOptions() & 0x10) != 0; }
  void SetShowFormulas(bool flag) { SetBits(0x01, flag); }
  void SetShowGridLines(bool flag) { SetBits(0x02, flag); }
  void SetShowHeaders(bool flag) { SetBits(0x04, flag); }
  void SetShowZeros(bool flag) { SetBits(0x10, flag); }
  void SetFrozen(bool flag) { SetBits(0x08, flag); }
  void SetFrozenNoSplit(bool flag) { SetBits(0x100, flag); }
  void SetGridLinesColorIndex(int32_t index) {
    GridColorIndex = index;
    Options &= ~0x20;
  }

  int32_t Id = kId;
  int32_t Options = 0;
  int32_t TopRow = 0;
  int32_t LeftCol = 0;
  int32_t GridColorIndex = 64;  // BIFF8 palette index; 64 is the automatic colour
  bool IsChart = false;
  int32_t PageBreakZoom = 0;
  int32_t NormalZoom = 0;
  int32_t Word14 = 0;
  int32_t BodySize = 18;

 private:
  TWindow2Record() = default;
  void SetBits(int32_t mask, bool flag) { Options = flag ? (Options | mask) : (Options & ~mask); }
};

// SCL: the zoom as a fraction.
class TSCLRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kScl;
  using TxBaseRecord::TxBaseRecord;
  static std::unique_ptr<TSCLRecord> CreateFromZoom(int32_t zoom);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSCLRecord>(*this); }
  int32_t GetZoom() const;
  void SetZoom(int32_t zoom);
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
};

// SETUP: the printer settings, kept as bytes.
class TSetupRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kSetup;
  using TxBaseRecord::TxBaseRecord;
  static std::unique_ptr<TSetupRecord> CreateDefault();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSetupRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;

  bool PrinterSettingsValid() const { return (GetWord(10) & 0x04) == 0; }
  bool GetLandscape(bool defaultValue) const;
  void MakePrinterSettingsValid();
  void SetLandscape(bool flag);
  void SetNoPrinterSettings() { SetWord(10, GetWord(10) | 0x04); }
  void SetOptions(int32_t word) { SetWord(10, word); }
  void SetPaperSize(int32_t n);
  void SetScale(int64_t n) { SetValidWord(2, n, "PrintScale"); }
  void SetHorizontalResolution(int64_t n) { SetValidWord(12, n, "PrintXResolution"); }
  void SetVerticalResolution(int64_t n) { SetValidWord(14, n, "PrintYResolution"); }
  void SetCopies(int64_t n) { SetValidWord(32, n, "PrintCopies"); }
  void SetFitWidth(int64_t n);
  void SetFitHeight(int64_t n);
  void SetPageStart(std::optional<int64_t> n);
  void SetHeaderMargin(double x);
  void SetFooterMargin(double x);
  void ResetForXlsx();

  int32_t GetPaperSize() const { return PrinterSettingsValid() ? GetWord(0) : 0; }
  int32_t GetScale() const { return PrinterSettingsValid() ? GetWord(2) : 100; }
  std::optional<int32_t> GetPageStart() const;
  int32_t GetFitWidth() const { return GetWord(6); }
  int32_t GetFitHeight() const { return GetWord(8); }
  int32_t GetHorizontalResolution() const { return PrinterSettingsValid() ? GetWord(12) : 100; }
  int32_t GetVerticalResolution() const { return PrinterSettingsValid() ? GetWord(14) : 100; }
  int32_t GetCopies() const { return PrinterSettingsValid() ? GetWord(32) : 1; }
  double GetHeaderMargin() const;
  double GetFooterMargin() const;

 private:
  void SetValidWord(int64_t pos, int64_t n, const char* property);
};

// DIMENSIONS: the used range as the file states it; kept, not used for reading.
class TDimensionsRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kDimensions;
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDimensionsRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
  int64_t FirstRow() const { return GetCardinal(0); }
  int64_t LastRowPlusOne() const { return GetCardinal(4); }
  int32_t FirstCol() const { return GetWord(8); }
  int32_t LastColPlusOne() const { return GetWord(10); }
};

// A split or frozen view: the split position (columns and rows when frozen, else twips), the
// first cell of the lower right pane and the active pane (0 lower right, 1 upper right, 2 lower
// left, 3 upper left).
struct TPaneSplit {
  int32_t XSplit = 0, YSplit = 0;
  int32_t TopRow = 0, LeftCol = 0;
  int32_t ActivePane = 3;
};

// The selection of one pane; active cell -1, -1 when none is given.
struct TPaneSelection {
  int32_t Pane = 3;
  int32_t ActiveRow = -1, ActiveCol = -1;
  int32_t ActiveCellId = 0;
  std::vector<TExcelRange> Ranges;
};

// The sheet's window: WINDOW2, SCL, and the view records kept as they are.
class TWindow {
 public:
  // From an XLSX sheet view; a BIFF sheet keeps its PANE and SELECTION records instead.
  std::optional<TPaneSplit> Split;
  std::vector<TPaneSelection> PaneSelections;
  bool ZoomToFit = false;
  // Children of an XLSX sheet's views that no reader knows (extensions), as their XML.
  std::vector<std::u16string> KeptXml;
  std::unique_ptr<TWindow2Record> Window2;
  std::unique_ptr<TBaseRecord> Plv;
  std::unique_ptr<TSCLRecord> Scl;
  std::unique_ptr<TBaseRecord> Pane;
  TMiscRecordList Selection;

  void FixMissingRecords(int32_t sheetType) {
    if (!Window2) Window2 = TWindow2Record::CreateDefault(sheetType == 1);
  }
  void TakeContentsFrom(TWindow& other) {
    Window2 = std::move(other.Window2);
    Pane = std::move(other.Pane);
    Split = other.Split;
    PaneSelections = std::move(other.PaneSelections);
    KeptXml = std::move(other.KeptXml);
  }
};

// Headers and footers of an XLSX sheet, in the codes of the spreadsheet's header language.
struct THeaderFooter {
  bool DifferentOddEven = false, DifferentFirst = false, ScaleWithDoc = true, AlignWithMargins = true;
  std::u16string OddHeader, OddFooter, EvenHeader, EvenFooter, FirstHeader, FirstFooter;
};

// The sheet's print settings.
class TPageSetup {
 public:
  TPageSetup();
  std::unique_ptr<TSetupRecord> Setup;
  TMiscRecordList HeaderFooter;  // HEADER, FOOTER, HEADERFOOTER
  THeaderFooter XlsxHeaderFooter;
  bool HCenter = false;
  bool VCenter = false;
  bool FromXlsx = false;
  double LeftMargin = -1, RightMargin = -1, TopMargin = -1, BottomMargin = -1;
  std::unique_ptr<TBaseRecord> Pls;
  int32_t PrintSize = -1;

  void SetSetup(std::unique_ptr<TSetupRecord> record) { Setup = std::move(record); }
  void FixMissingRecords(bool flag) {
    if (!Setup) Setup = TSetupRecord::CreateDefault();
    if (flag && PrintSize == -1) PrintSize = 3;
  }
};

// The records of one custom view (between USERSVIEWBEGIN and USERSVIEWEND).
struct TCustomView {
  TPageSetup PageSetup;
  TMiscRecordList Records;
};

}  // namespace tabulor
