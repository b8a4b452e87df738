#include "gridimport/GridExcelImport.h"

#include <algorithm>
#include <stdexcept>

#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "gridimport/GridCellText.h"

namespace tabulor {

TImportOptions TImportOptions::Wizard() {
    TImportOptions o;
    o.Formulas = false;
    o.Images = false;
    o.Comments = false;
    o.CellFormatting = false;
    o.CellSizes = false;
    o.Hyperlinks = false;
    return o;
}

TDataGrid* TGridExcelImport::TargetGrid() const { return gridWorkbook_ ? currentGrid_ : dataGrid_; }

void TGridExcelImport::Import(const std::string& fileName, const std::u16string& sheetName) {
    TXlsFile file;
    file.Open(fileName);
    if (!sheetName.empty()) file.SetActiveSheetByName(sheetName);
    ImportFromFile(file);
}

void TGridExcelImport::ImportFromFile(TXlsFile& file) {
    ImportSheets(file);
    if (gridWorkbook_ && gridWorkbook_->SheetCount() > 0)
        gridWorkbook_->SelectSheet(ImportOptions.ActiveSheet ? file.GetActiveSheet() - 1 : 0);
}

void TGridExcelImport::ImportSheets(TXlsFile& file) {
    if (!dataGrid_ && !gridWorkbook_) throw std::runtime_error("There is no DataGrid attached.");
    const std::int32_t noted = file.GetActiveSheet();
    sheetCount_ = file.SheetCount();
    try {
        if (gridWorkbook_) {
            if (ImportOptions.ClearCells) gridWorkbook_->ClearSheets();
            for (std::int32_t i = 1; i <= sheetCount_; ++i) {
                progressSheet_ = i;
                file.SetActiveSheet(i);
                currentGrid_ = &gridWorkbook_->AddSheet(Utf16ToUtf8(file.GetActiveSheetName()));
                ImportSheet(file);
            }
        } else {
            progressSheet_ = noted;
            ImportSheet(file);
        }
    } catch (...) {
        currentGrid_ = nullptr;
        if (noted >= 1) file.SetActiveSheet(noted);
        throw;
    }
    currentGrid_ = nullptr;
    file.SetActiveSheet(noted);
}

void TGridExcelImport::ImportSheet(TXlsFile& file) {
    TDataGrid* grid = TargetGrid();
    if (!grid) throw std::runtime_error("There is no DataGrid attached.");
    const TLocationOptions& loc = LocationOptions;
    if (ImportOptions.ClearCells) {
        const int rows = grid->RowCount(), cols = grid->ColCount();
        grid->ClearAll();
        grid->SetRowCount(rows);
        grid->SetColCount(cols);
    }

    const std::int32_t rows = file.GetRowCount();
    const std::int32_t cols = file.GetColCountOfSheet(file.GetActiveSheet());
    // Row 0 and column 0 of the grid are its fixed header.
    constexpr std::int32_t kFixed = 1;
    if (ImportOptions.ResizeGrid) {
        const std::int64_t needRows = std::int64_t(rows) - loc.XlsStartRow() + 1 + loc.GridStartRow();
        const std::int64_t needCols = std::int64_t(cols) - loc.XlsStartCol() + 1 + loc.GridStartCol();
        if (needRows > kFixed) grid->SetRowCount(static_cast<int>(needRows));
        if (needCols > kFixed) grid->SetColCount(static_cast<int>(needCols));
    }
    const std::int32_t lastRow =
        static_cast<std::int32_t>(std::min<std::int64_t>(rows, std::int64_t(grid->RowCount()) + loc.XlsStartRow() - loc.GridStartRow() - 1));
    const std::int32_t lastCol =
        static_cast<std::int32_t>(std::min<std::int64_t>(cols, std::int64_t(grid->ColCount()) + loc.XlsStartCol() - loc.GridStartCol() - 1));
    const std::int32_t rowShift = loc.GridStartRow() - loc.XlsStartRow();
    const std::int32_t colShift = loc.GridStartCol() - loc.XlsStartCol();

    TCellValue value;
    for (std::int32_t r = loc.XlsStartRow(); r <= lastRow; ++r) {
        for (std::int32_t c = loc.XlsStartCol(); c <= lastCol; ++c) {
            std::int32_t xf = -1;
            file.GetCellValue(r, c, value, xf);
            const TXlsCellRange m = file.CellMergedBounds(r, c);
            if (m.Top != r || m.Left != c) continue;
            if (OnMerge && (m.Bottom > m.Top || m.Right > m.Left)) {
                // A merged range may reach past the used area: only what the grid holds counts.
                TGridMerge merge;
                merge.Col = c + colShift;
                merge.Row = r + rowShift;
                merge.Width = std::min(m.Right, lastCol) - c + 1;
                merge.Height = std::min(m.Bottom, lastRow) - r + 1;
                if (merge.Width > 1 || merge.Height > 1) OnMerge(merge);
            }
            if (value.IsEmpty()) continue;
            const TCellText shown = file.FormatCell(value, xf);
            std::string text;
            const TCellValue plain = value.IsFormula() ? TCellValue::FromFormulaValue(value.AsFormula().Result) : value;
            if (ImportOptions.IgnoreNumericFormat && plain.IsNumber())
                text = DataGridNumberText(plain.AsNumber(), shown.ShowsDateOrTime, shown.Text.Value);
            else
                text = GridText(shown.Text.Value);
            grid->SetCell(c + colShift, r + rowShift, text);
        }
        if (OnProgress)
            OnProgress(TExportProgressEventArgs{progressSheet_, sheetCount_, r - loc.XlsStartRow(), lastRow - loc.XlsStartRow()});
    }
}

}  // namespace tabulor
