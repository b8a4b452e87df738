#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/BorderFillTables.h"
#include "XlsAdapter/model/BoundSheets.h"
#include "XlsAdapter/model/ExternSheets.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/LoadTargets.h"
#include "XlsAdapter/model/Palette.h"
#include "XlsAdapter/model/SST.h"
#include "XlsAdapter/model/Sections.h"
#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/Theme.h"
#include "XlsAdapter/model/WorkbookContext.h"
#include "XlsAdapter/model/XFRecords.h"
#include "XlsAdapter/model/DxfRecords.h"

namespace tabulor {

class TBiff8XFMap;

// WINDOW1: the workbook window and its sheet tabs.
class TWindow1Record final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kWindow1;
  using TxBaseRecord::TxBaseRecord;
  static std::unique_ptr<TWindow1Record> CreateDefault();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWindow1Record>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override;

  int32_t GetWindowLeft() const { return GetSmallInt(0); }
  int32_t GetWindowTop() const { return GetSmallInt(2); }
  int32_t GetWindowWidth() const { return NotZero(GetWord(4)); }
  int32_t GetWindowHeight() const { return NotZero(GetWord(6)); }
  int32_t GetOptions() const { return GetWord(8); }
  int32_t GetActiveSheet() const { return GetWord(10); }
  int32_t GetFirstSheetVisible() const { return GetWord(12); }
  int32_t GetSelectedTabs() const { return GetWord(14); }
  int32_t GetTabRatio() const { return GetWord(16); }
  void SetWindowLeft(int32_t v) { SetWord(0, static_cast<uint16_t>(v)); }
  void SetWindowTop(int32_t v) { SetWord(2, static_cast<uint16_t>(v)); }
  void SetWindowWidth(int32_t v) { SetWord(4, v); }
  void SetWindowHeight(int32_t v) { SetWord(6, v); }
  void SetOptions(int32_t v) { SetWord(8, v); }
  void SetActiveSheet(int32_t v) {
    SetWord(10, v);
    SetWord(12, 0);
    SetWord(14, 1);
  }
  void SetFirstSheetVisible(int32_t v) { SetWord(12, v); }
  void SetTabRatio(int32_t v) { SetWord(16, v); }

  // Children of an XLSX workbook view, kept as XML text for writing back.
  std::vector<std::u16string> FutureStorage;

 private:
  static int32_t NotZero(int32_t v) { return v == 0 ? 1 : v; }
};

// CODEPAGE: the code page of the workbook's 8-bit strings.
class TCodePageRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kCodePage;
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TCodePageRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override;
  int32_t CodePage() const { return GetWord(0); }
};

// DATEMODE: 1 selects the 1904 date system.
class T1904Record final : public TBoolRecord {
 public:
  static constexpr int32_t kId = biff_id::kDateMode;
  using TBoolRecord::TBoolRecord;
  // The date system decides every date the workbook holds. A body cut short still says 1900 when
  // the byte it holds is not 1 (no high byte makes such a word 1), with a note; one that cannot
  // say (empty, or a lone 1) is reader error 14 saying so, never taken as 1900.
  static std::unique_ptr<T1904Record> Create(const TRecordBytes& body);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<T1904Record>(Value); }
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override;
};

// How the workbook calculates, as an XLSX workbook states it; kept for writing back.
struct TCalcOptions {
  // 0 manual, 1 automatic, 2 automatic except data tables.
  int32_t Mode = 1;
  bool CalcOnSave = true;
  bool Iterate = false;
  int32_t IterateCount = 100;
  double IterateDelta = 0.001;
  bool A1References = true;
};

// The first section of the workbook stream: what all sheets share.
class TWorkbookGlobals : public TBaseSection,
                         public TXFFormatTarget,
                         public IColorSource,
                         public IGlobalsLoadTarget,
                         public IWorkbookContext {
 public:
  TWorkbookGlobals();
  ~TWorkbookGlobals() override;

  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  void FixMissingRecords();
  // A Pocket Excel workbook moves into an empty template: this globals takes the other's
  // sheets, strings, references, formats and window, its cell XFs and fonts appended after its own.
  void TakeContentsFrom(TWorkbookGlobals& other);

  TSST& SST() { return FSST; }
  const TSST& SST() const { return FSST; }
  // What the records and the sheets of the workbook ask of it.
  TBaseSection& Section() override { return *this; }
  TSST& SharedStrings() override { return FSST; }
  const IFontSource& CellFonts() const override { return FFonts; }
  TBoundSheetList& BoundSheets() { return FBoundSheets; }
  TFontRecordList& Fonts() override { return FFonts; }
  const TFontRecordList& Fonts() const { return FFonts; }
  TFormatRecordList& Formats() override { return FFormats; }
  const TFormatRecordList& Formats() const { return FFormats; }
  TXFRecordList& StyleXFs() override { return FStyleXFs; }
  const TXFRecordList& StyleXFs() const { return FStyleXFs; }
  TStyleRecordList& Styles() override { return FStyles; }
  const TStyleRecordList& Styles() const { return FStyles; }
  TBorderList& Borders() override { return FBorders; }
  TPatternList& Fills() override { return FFills; }
  // Palette entry 0..55: the file's PALETTE, or the default colours.
  TUIColor GetPaletteColor(int32_t index) const;
  // The colours XFEXT records and theme colours resolve against: palette entries 1..56 and the
  // theme's colours 0..11.
  TUIColor GetColorPalette(int32_t index) const override;
  TUIColor GetThemeColor(int32_t index) const override { return FTheme.GetColor(index); }
  // The workbook theme: the file's, else the default one.
  const TTheme& GetTheme() const { return FTheme; }
  TTheme& GetTheme() { return FTheme; }
  // The THEME record of a BIFF file, kept for writing back (nullptr when the file has none).
  const TBaseRecord* ThemeRecord() const { return FThemeRecord.get(); }
  const IColorSource* Colors() const override { return this; }
  int32_t WorkbookPaletteVersion() const override;
  const TPaletteRecord* Palette() const { return FPalette.get(); }
  // Sets palette entry 0..55, starting from the default palette when the workbook has none.
  void SetPaletteColor(int32_t index, const TUIColor& color);
  // The map from a BIFF file's XF numbers to the XF lists, alive while a BIFF file loads.
  TBiff8XFMap* XFMap() const override { return FXFMap; }
  // A map over the globals' own XF lists.
  void CreateXFMap() {
    FOwnedXFMap = std::make_unique<TBiff8XFMap>(FStyleXFs, FCellXFs);
    FXFMap = FOwnedXFMap.get();
  }
  // A map kept elsewhere (nullptr: none).
  void SetXFMap(TBiff8XFMap* map) {
    FOwnedXFMap.reset();
    FXFMap = map;
  }
  void FreeXFMap() { SetXFMap(nullptr); }
  TXFRecordList& CellXFs() { return FCellXFs; }
  const TXFRecordList& CellXFs() const { return FCellXFs; }
  // The resolved format of a cell XF; an index outside the list gives XF 0.
  void GetCellFormat(int32_t xf, TVrzFormat& format) const;
  void GetStyleXFFormat(int32_t xf, TVrzFormat& format) const;
  // A style XF made from the format (as a style) for the style of that name: the style's XF is
  // replaced when it has one, and the cell XFs that inherit from it take the parts they link
  // again; otherwise the XF is appended. Returns the style XF's index, now the style's.
  int32_t AddStyleFormat(const TVrzFormat& format, const std::u16string& styleName);
  // The number format string of a cell XF (XF 0 for an index outside the list).
  std::u16string GetCellFormatString(int32_t xf) const;

  int32_t SheetCount() const { return FBoundSheets.Count(); }
  // A sheet of an XLSX workbook with the number its workbook gave it; a repeated name raises
  // adapter error 35.
  void AddBoundSheet(int32_t sheetId, std::unique_ptr<TBoundSheetRecord> record);
  // Differential formats of conditional formats and table styles (XLSX).
  TDXFRecordList& Dxfs() { return FDxfs; }
  const TDXFRecordList& Dxfs() const { return FDxfs; }
  std::u16string GetSheetName(int32_t index) const { return FBoundSheets.Records.GetSheetName(index); }
  // The relationship that names sheet i's part in an XLSX package (empty for BIFF files).
  std::u16string GetSheetRelationshipId(int32_t index) const { return FBoundSheets.Records[index]->RelationshipId; }
  int32_t GetActiveSheetIndex() const;
  void SetActiveSheetIndex(int32_t index);
  void SetFirstVisibleSheet(int32_t index);
  bool Dates1904() const { return FDates1904; }
  void SetDates1904(bool flag) override { FDates1904 = flag; }
  const TCodePageRecord* CodePage() const { return FCodePage.get(); }
  void SetCodePage(std::unique_ptr<TCodePageRecord> record) override { FCodePage = std::move(record); }
  const std::vector<std::unique_ptr<TWindow1Record>>& Window1() const { return FWindow1; }
  void AddWindow1(std::unique_ptr<TWindow1Record> record) override { FWindow1.push_back(std::move(record)); }
  bool HasMacros() const { return FObProj != nullptr; }
  void SetHasMacros(bool flag);
  bool InInterfaceHeader() const { return FInInterfaceHeader; }
  const TMiscRecordList& OtherRecords() const { return FOtherRecords; }
  const TMiscRecordList& FileEncryptionRecords() const { return FFileEncryptionRecords; }
  // WRITEPROT, WRITEACCESS and FILESHARING.
  void AddFileProtectionRecord(std::unique_ptr<TBaseRecord> record) { FFileEncryptionRecords.Add(std::move(record)); }
  // PROTECT, WINDOWPROTECT, PASSWORD, PROT4REV and PROT4REVPASS.
  const TMiscRecordList& WorkbookProtection() const { return FWorkbookProtection; }
  void AddWorkbookProtectionRecord(std::unique_ptr<TBaseRecord> record) { FWorkbookProtection.Add(std::move(record)); }

  // Records the workbook holds one of, kept for writing back (BOOKBOOL, BOOKEXT, RECALCID,
  // MTRSETTINGS, COMPAT12 and the like): the one loaded last stays. nullptr when absent.
  const TBaseRecord* KeptRecord(int32_t id) const;
  void SetKeptRecord(std::unique_ptr<TBaseRecord> record);
  void DropKeptRecord(int32_t id);
  // CODENAME; an empty name removes it.
  void SetCodeName(const std::u16string& name);
  std::u16string GetCodeName() const;
  // Fields of BOOKBOOL, created on first use.
  void SetSaveExternalLinkValues(bool value);
  void SetHideBorderUnselectedTables(bool flag);
  // 0 ask, 1 never, 2 always.
  void SetUpdateLinks(int32_t mode);
  // A negative count drops MTRSETTINGS.
  void SetCalcThreadCount(int32_t count);
  void SetForceFullCalculation(bool flag);
  void SetAutoCompressPictures(bool flag);
  void SetCheckCompatibility(bool flag);
  // Flags of BOOKEXT, created when missing.
  struct TBookExtFlags {
    bool HidePivotFieldList = false;
    bool FilterPrivacy = false;
    bool PromptedSolutions = false;
    bool ShowInkAnnotation = true;
    bool PublishItems = false;
    bool ShowPivotChartFilter = false;
  };
  void SetBookExt(const TBookExtFlags& flags);
  // A new RECALCID with that calculation engine build replaces the one held.
  void SetRecalcId(int64_t build);
  // The external-sheet entries formulas refer to by index.
  TExternSheetList& ExternSheets() { return FExternSheets; }

  // Flags kept for writing back.
  bool IsTemplate = false;
  bool Backup = false;
  bool RefreshAll = false;
  bool UsesElfs = false;
  bool PrecisionAsDisplayed = false;
  int32_t HideObj = 0;
  TCalcOptions CalcOptions;
  // The theme version an XLSX workbook was made with, and the code name of its file version.
  int32_t DefaultThemeVersion = 0;
  std::u16string FileVersionCodeName;
  // XLSX elements kept as XML text for writing back: of the styles, of the workbook part, and the
  // connections part.
  std::vector<std::u16string> XlsxKept;
  std::vector<std::u16string> XlsxWorkbookKept;
  // Keeps an unread element of the XLSX workbook part.
  void AddFutureStorage(std::u16string element) { XlsxWorkbookKept.push_back(std::move(element)); }
  std::u16string XlsxConnections;

 protected:
  // Where a record goes that did not place itself.
  void KeepRecord(std::unique_ptr<TBaseRecord> record);
  void SetBookBoolBits(uint16_t mask, uint16_t bits);
  // The theme package a THEME record carries becomes the workbook theme.
  void ReadThemeRecord(const TBaseRecordLoader& loader);
  // Cell XFs whose parent is style XF `styleXF` take the parts they link from it.
  void RelinkCellXFs(int32_t styleXF);

  TSST FSST;
  TBoundSheetList FBoundSheets;
  TExternSheetList FExternSheets;
  TFontRecordList FFonts;
  TFormatRecordList FFormats;
  std::unique_ptr<TPaletteRecord> FPalette;
  TTheme FTheme;
  std::unique_ptr<TBaseRecord> FThemeRecord;
  std::unique_ptr<TBiff8XFMap> FOwnedXFMap;
  TBiff8XFMap* FXFMap = nullptr;
  TXFRecordList FStyleXFs;
  TXFRecordList FCellXFs;
  TStyleRecordList FStyles;
  TBorderList FBorders;
  TPatternList FFills;
  TDXFRecordList FDxfs;
  std::vector<std::unique_ptr<TWindow1Record>> FWindow1;
  std::unique_ptr<TCodePageRecord> FCodePage;
  std::unique_ptr<TBaseRecord> FObProj;
  std::unique_ptr<TBaseRecord> FCodeName;
  TMiscRecordList FWorkbookProtection;
  TMiscRecordList FFileEncryptionRecords;
  TMiscRecordList FOtherRecords;
  std::map<int32_t, std::unique_ptr<TBaseRecord>> FKeptRecords;
  bool FDates1904 = false;
  bool FInInterfaceHeader = false;
};

}  // namespace tabulor
