#pragma once
// The workbook object and its reading API: opens a workbook file, picks the reader by looking
// at the bytes, and answers sheet, cell value and display text queries. Rows, columns and
// sheets are 1-based here; the record model below is 0-based.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/CellAddress.h"
#include "Core/CellValue.h"
#include "Core/ExcelColor.h"
#include "Core/NumFmtCompiled.h"
#include "Core/NumFmtWorkbook.h"
#include "Core/Stream.h"
#include "XlsAdapter/crypto/Protection.h"
#include "XlsAdapter/model/DocumentProperties.h"
#include "XlsAdapter/model/Workbook.h"

namespace tabulor {

class TSheet;

// The display text of a cell and what its format made of it.
struct TCellText {
    TRichString Text;
    TUIColor Colour;
    // The format rendered a date or a time part.
    bool ShowsDateOrTime = false;
};

// File-independent operations over the virtual reading API.
class TExcelFile : public INumFmtWorkbook {
public:
    TExcelFile() : protection_(this) {}
    ~TExcelFile() override = default;
    TExcelFile(const TExcelFile&) = delete;
    TExcelFile& operator=(const TExcelFile&) = delete;

    // The password that opens an encrypted file (empty: the default one) and the handler asked
    // for another when it fails; after an encrypted file opened, the password that opened it.
    TProtection& Protection() { return protection_; }
    const TProtection& Protection() const { return protection_; }
    // The properties of the document last opened (an XLSX package's core, extended and custom
    // properties; none for other files).
    const TDocumentProperties& DocumentProperties() const { return documentProperties_; }

    // Opens a file, its type detected from its bytes.
    void Open(const std::string& fileName) { OpenFile(fileName, 0); }
    virtual void OpenFile(const std::string& fileName, std::int32_t format) = 0;
    virtual void OpenStream(TStream& stream, std::int32_t format) = 0;

    virtual std::int32_t GetActiveSheet() const = 0;
    virtual void SetActiveSheet(std::int32_t index) = 0;
    virtual std::int32_t SheetCount() const = 0;
    virtual std::u16string GetSheetName(std::int32_t index) const = 0;
    virtual std::int32_t GetSheetIndex(const std::u16string& name, bool raise) const = 0;
    virtual void GetCellValue(std::int32_t row, std::int32_t col, TCellValue& value, std::int32_t& xf) const = 0;
    virtual TCellText GetStringFromCell(std::int32_t row, std::int32_t col, std::int32_t xf) const = 0;
    // XF indexes of a cell, a row's ROW record and a column's COLINFO; -1 when there is none.
    virtual std::int32_t GetCellFormat(std::int32_t row, std::int32_t col) const = 0;
    virtual std::int32_t GetRowFormat(std::int32_t row) const = 0;
    virtual std::int32_t GetColFormat(std::int32_t col) const = 0;
    // The resolved format of a cell XF (0-based); an XF out of range is XF 0.
    virtual TVrzFormat GetFormat(std::int32_t xf) const = 0;

    // The XF a cell shows with: its own, else its row's, else its column's, else XF 0.
    std::int32_t GetCellVisibleFormat(std::int32_t row, std::int32_t col) const {
        std::int32_t xf = GetCellFormat(row, col);
        if (xf < 0) xf = GetRowFormat(row);
        if (xf < 0) xf = GetColFormat(col);
        return xf < 0 ? 0 : xf;
    }
    TVrzFormat GetCellVisibleFormatDef(std::int32_t row, std::int32_t col) const {
        return GetFormat(GetCellVisibleFormat(row, col));
    }

    std::int32_t GetSheetIndexOrRaise(const std::u16string& name) const { return GetSheetIndex(name, true); }
    void SetActiveSheetByName(const std::u16string& name) { SetActiveSheet(GetSheetIndexOrRaise(name)); }
    TCellValue GetCellValueNoXF(std::int32_t row, std::int32_t col) const {
        TCellValue value;
        std::int32_t xf = -1;
        GetCellValue(row, col, value, xf);
        return value;
    }
    TRichString GetStringFromCellNoXF(std::int32_t row, std::int32_t col) const {
        return GetStringFromCell(row, col, -1).Text;
    }

protected:
    TDocumentProperties& MutableDocumentProperties() { return documentProperties_; }

private:
    TProtection protection_;
    TDocumentProperties documentProperties_;
};

class TXlsFile final : public TExcelFile {
public:
    // File formats of OpenFile / OpenStream and of GetFileFormat.
    enum : std::int32_t { kDetect = 0, kXls = 1, kText = 2, kPocketExcel = 3, kXlsx = 4, kXlsxMacros = 5 };
    // Kinds of the parameters that range messages name.
    enum : std::int32_t { kParamActiveSheet = 0, kParamSheetCount = 3 };

    TXlsFile() = default;

    void OpenFile(const std::string& fileName, std::int32_t format) override;
    void OpenStream(TStream& stream, std::int32_t format) override;
    // A new workbook of sheetCount empty worksheets (1 to 65531), from the empty template.
    void NewFile(std::int32_t sheetCount);

    std::int32_t GetActiveSheet() const override { return activeSheet_; }
    void SetActiveSheet(std::int32_t index) override;
    std::u16string GetActiveSheetName() const;
    std::u16string GetActiveSheetByName() const { return GetActiveSheetName(); }
    // Bound sheets (the sheets the workbook lists).
    std::int32_t SheetCount() const override;
    std::int32_t VisibleSheetCount() const;
    // Sheets actually loaded.
    std::int32_t GetSheetListCount() const;
    std::u16string GetSheetName(std::int32_t index) const override;
    std::int32_t GetSheetIndex(const std::u16string& name, bool raise) const override;
    std::int32_t GetSheetType(std::int32_t index) const;

    std::int32_t GetSheetZoom() const;
    bool GetPrintLandscape() const;
    bool GetOptionsDates1904() const override;
    bool GetHideZeroValues() const override;
    std::int32_t GetRowCount() const;
    std::int32_t GetRowCountOfSheet(std::int32_t sheet) const;
    // The highest used column over the sheet's cells; withColumnFormats: also over the columns
    // its COLINFO records format.
    std::int32_t GetColCountOfSheet(std::int32_t sheet, bool withColumnFormats = false) const;
    // The used range of a sheet: up to the last row and column holding a cell with a value
    // (rows and columns of formatted blank cells after the data are not part of it).
    std::int32_t GetUsedRowCountOfSheet(std::int32_t sheet) const;
    std::int32_t GetUsedColCountOfSheet(std::int32_t sheet) const;

    void GetCellValue(std::int32_t row, std::int32_t col, TCellValue& value, std::int32_t& xf) const override;
    TCellText GetStringFromCell(std::int32_t row, std::int32_t col, std::int32_t xf) const override;
    // The display text of a value in the format of a cell XF (a formula by its cached result).
    TCellText FormatCell(const TCellValue& value, std::int32_t xf) const;
    // The same as plain text and flags into `out`, whose buffer a caller that renders many cells
    // reuses (a string's formatting runs are not part of it).
    void RenderCell(const TCellValue& value, std::int32_t xf, TNumFmtOutput& out) const;
    // The number format of a cell XF, compiled when the workbook was opened; an XF out of range
    // is XF 0, a workbook without XFs shows General.
    const TCompiledFormat& NumberFormatOfXF(std::int32_t xf) const;
    std::int32_t GetCellFormat(std::int32_t row, std::int32_t col) const override;
    // The XF of the row's ROW record when it carries a format of its own, else -1.
    std::int32_t GetRowFormat(std::int32_t row) const override;
    // The XF of the COLINFO covering the column, else -1.
    std::int32_t GetColFormat(std::int32_t col) const override;
    TVrzFormat GetFormat(std::int32_t xf) const override;
    // The resolved format of style XF styleIndex - 1 (1-based); one out of range is style XF 0.
    TVrzFormat GetStyleFormat(std::int32_t styleIndex) const;
    // The number format string of a cell XF; an XF out of range is XF 0.
    std::u16string GetFormatString(std::int32_t xf) const;
    TXlsCellRange CellMergedBounds(std::int32_t row, std::int32_t col) const;
    // Every merged range of the active sheet, 1-based.
    std::vector<TXlsCellRange> MergedRanges() const;
    // Calls visit(col, value, xf) for each cell stored in a row of the active sheet, in column
    // order (1-based). A sheet's rows can be wide and sparse: this touches only what is there.
    void ForEachCellOfRow(std::int32_t row,
                          const std::function<void(std::int32_t, const TCellValue&, std::int32_t)>& visit) const;
    // Calls visit(cell, cells) for each cell stored in a row of the active sheet, in column order.
    // The visitor reads the value only when it wants it (cell.GetValue(cells, value)), so a text
    // that many cells share can be recognised without being copied for each of them.
    template <class Visit>
    void ForEachStoredCellOfRow(std::int32_t row, Visit&& visit) const {
        CheckOpen();
        CheckRowCol(row, 1);
        const TCellList& cells = SheetAt(activeSheet_).Cells();
        if (row > cells.Count()) return;
        const TCellAndRowRecordList& line = cells.GetRow(row - 1);
        for (std::int32_t i = 0; i < line.Count(); ++i) visit(line.GetItem(i), cells);
    }
    std::int32_t GetRowOutlineLevel(std::int32_t row) const;
    // Whether the row's ROW record hides it; false without one.
    bool GetRowHidden(std::int32_t row) const;
    // Palette entry 1 to 56: the file's PALETTE record, or the default colours.
    TUIColor GetColorPalette(int index) const override;
    // The palette version (raised each time any palette entry is set) for a workbook with a
    // palette of its own, 0 for one that shows the default colours.
    std::int32_t GetPaletteVersion() const { return workbook_.Globals().WorkbookPaletteVersion(); }

    // The record model behind the answers, for what a workbook keeps that this API does not return.
    const TWorkbook& Workbook() const { return workbook_; }
    std::int32_t GetFileFormat() const { return fileFormat_; }
    const std::string& GetActiveFileName() const { return fileName_; }
    void SetActiveFileName(std::string fileName) { fileName_ = std::move(fileName); }
    // Every open clears the modified flag; reading never sets it.
    bool GetModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    // Files open as they were saved: nothing is recalculated.
    std::int32_t GetRecalcMode() const { return 0; }
    // Whether the file just opened was encrypted (and opened with the default password).
    bool WasDecrypted() const { return decrypted_; }
    // The record model of the workbook last opened, for what the queries above do not answer.
    const TWorkbookGlobals& Globals() const { return workbook_.Globals(); }

private:
    bool TryOpenXls(TStream& stream, bool detect);
  bool TryOpenXlsx(TStream& stream, bool detect);
  // After either load: the active sheet from the workbook's first window, the number formats.
  void FinishOpen();
    // Pocket Excel: loaded into a workbook of its own, then moved into the empty template.
    bool TryOpenPxl(TStream& stream);
    void CheckOpen() const;
    // Core error 6 when max < min, core error 5 when value lies outside min to max; the message
    // names the parameter of that kind.
    static void CheckParamRange(std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t paramKind);
    void CheckRowCol(std::int32_t row, std::int32_t col) const;
    // Reader error 34 for a sheet outside the loaded ones.
    void CheckSheetIndex(std::int32_t sheet) const;
    const TSheet& SheetAt(std::int32_t sheet) const;
    const TSheet* Current() const;

    // Every load ends here: the number format of each cell XF is compiled once, so that a cell
    // reaches its format by index rather than by looking its format text up.
    void ResolveNumberFormats() const;

    TWorkbook workbook_;
    // Index: cell XF; the stamp of the settings they were compiled with, to notice changed
    // regional settings (0: none yet).
    mutable std::vector<std::shared_ptr<const TCompiledFormat>> formatOfXF_;
    mutable std::shared_ptr<const TCompiledFormat> general_;
    mutable std::uint64_t resolvedStamp_ = 0;
    std::int32_t activeSheet_ = 0;
    std::int32_t fileFormat_ = kXls;
    std::string fileName_;
  // The name of the file being opened, for the messages of the readers.
  std::string openingName_;
    bool decrypted_ = false;
    bool modified_ = false;
};

}  // namespace tabulor
