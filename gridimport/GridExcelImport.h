#pragma once
// The grid import: opens a workbook with TXlsFile and copies sheets into grids, every sheet into
// a tab of a workbook view or one sheet into a plain grid, each cell as the text its number
// format shows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Core/CellAddress.h"

#include "platform/DataGrid.h"

namespace tabulor {

class TMergedRangeFinder;
class TXlsFile;

// What is taken over besides the text. Options this system never turns on are kept for their
// settings only.
struct TImportOptions {
    bool Formulas = true;
    bool Images = true;
    bool Comments = true;
    bool CellFormatting = true;
    // Numbers go in as numbers (the shortest text that reads back exactly) and dates and times
    // as their display texts, rather than as what the number format shows.
    bool IgnoreNumericFormat = false;
    bool CellSizes = true;
    bool LockedCellsAsReadonly = false;
    bool Html = false;
    bool PrintOptions = true;
    bool Outlines = true;
    bool Hyperlinks = true;
    bool ClearCells = true;
    bool ResizeGrid = true;
    bool ActiveSheet = false;

    // The settings of the wizard's component.
    static TImportOptions Wizard();
};

// Where the import starts: sheet row r goes to grid row r + GridStartRow - XlsStartRow.
class TLocationOptions {
public:
    std::int32_t GridStartRow() const { return gridStartRow_; }
    std::int32_t GridStartCol() const { return gridStartCol_; }
    std::int32_t XlsStartRow() const { return xlsStartRow_; }
    std::int32_t XlsStartCol() const { return xlsStartCol_; }
    void SetGridStartRow(std::int32_t v) { gridStartRow_ = v < 0 ? 1 : v; }
    void SetGridStartCol(std::int32_t v) { gridStartCol_ = v < 0 ? 1 : v; }
    void SetXlsStartRow(std::int32_t v) { xlsStartRow_ = v <= 0 ? 1 : v; }
    void SetXlsStartCol(std::int32_t v) { xlsStartCol_ = v <= 0 ? 1 : v; }

private:
    std::int32_t gridStartRow_ = 1, gridStartCol_ = 1, xlsStartRow_ = 1, xlsStartCol_ = 1;
};

struct TExportProgressEventArgs {
    std::int32_t Sheet = 0;  // 1-based
    std::int32_t SheetCount = 0;
    std::int32_t RowsDone = 0;
    std::int32_t RowsToDo = 0;
};

// A tabbed target: one grid per sheet.
class IGridWorkbook {
public:
    virtual ~IGridWorkbook() = default;
    virtual void ClearSheets() = 0;
    // Adds a tab named like the sheet, selects it and gives its grid.
    virtual TDataGrid& AddSheet(const std::string& name) = 0;
    virtual void SelectSheet(std::int32_t index0) = 0;
    virtual std::int32_t SheetCount() const = 0;
};

class TGridExcelImport {
public:
    using ProgressHandler = std::function<void(const TExportProgressEventArgs&)>;

    // Setting one target clears the other.
    void SetDataGrid(TDataGrid* grid) {
        dataGrid_ = grid;
        gridWorkbook_ = nullptr;
    }
    void SetGridWorkbook(IGridWorkbook* workbook) {
        gridWorkbook_ = workbook;
        dataGrid_ = nullptr;
    }

    TImportOptions ImportOptions;
    TLocationOptions LocationOptions;
    ProgressHandler OnProgress;

    // Zoom for sizes; outside 10 to 400 it is 0, each sheet's own zoom.
    std::int32_t Zoom() const { return zoom_; }
    void SetZoom(std::int32_t zoom) { zoom_ = (zoom < 10 || zoom > 400) ? 0 : zoom; }
    static std::string Version() { return "2.8"; }

    // Opens the file (type detected), selects the named sheet when a name is given, and imports.
    void Import(const std::string& fileName, const std::u16string& sheetName = {});
    void ImportFromFile(TXlsFile& file);
    void ImportSheets(TXlsFile& file);
    // Copies the file's active sheet into the target grid: its cells' texts, and into the grid's
    // layout its merged ranges, outline groups and print orientation.
    void ImportSheet(TXlsFile& file);

private:
    TDataGrid* TargetGrid() const;
    // The ranges whose top-left cell lies in the sheet rows and columns imported, clipped to them;
    // `finder` is over `merges`.
    void MergeGridCells(const std::vector<TXlsCellRange>& merges, TMergedRangeFinder& finder, TDataGrid& grid,
                        std::int32_t lastRow, std::int32_t lastCol) const;
    // A node for each run of rows at an outline level from 1 to 7, at the row above the run.
    void AddOutlineNodes(const TXlsFile& file, TDataGrid& grid, std::int32_t lastRow) const;

    TDataGrid* dataGrid_ = nullptr;
    IGridWorkbook* gridWorkbook_ = nullptr;
    TDataGrid* currentGrid_ = nullptr;
    std::int32_t zoom_ = 0;
    std::int32_t progressSheet_ = 1;
    std::int32_t sheetCount_ = 1;
};

}  // namespace tabulor
