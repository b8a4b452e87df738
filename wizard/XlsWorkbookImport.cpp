#include "wizard/XlsWorkbookImport.h"

#include "Core/Utf.h"
#include "gridimport/GridExcelImport.h"

namespace tabulor {

namespace {

// The preview tabs as the grid import's tabbed target.
class TPreviewTabs : public IGridWorkbook {
public:
    explicit TPreviewTabs(std::vector<TWorkbookSheet>& sheets) : sheets_(sheets) {}
    void ClearSheets() override { sheets_.clear(); }
    TDataGrid& AddSheet(const std::string& name) override {
        sheets_.push_back(TWorkbookSheet{name, TDataGrid()});
        return sheets_.back().grid;
    }
    // The wizard selects the first tab itself.
    void SelectSheet(std::int32_t) override {}
    std::int32_t SheetCount() const override { return static_cast<std::int32_t>(sheets_.size()); }

private:
    std::vector<TWorkbookSheet>& sheets_;
};

void Forward(TGridExcelImport& import, const IWorkbookImport::Progress& progress) {
    if (progress)
        import.OnProgress = [&progress](const TExportProgressEventArgs& a) { progress(a.RowsDone, a.RowsToDo); };
}

}  // namespace

void TXlsWorkbookImport::ImportAll(const std::string& path, std::vector<TWorkbookSheet>& sheets,
                                   const Progress& progress) {
    TPreviewTabs tabs(sheets);
    TGridExcelImport import;
    import.ImportOptions = TImportOptions::Wizard();
    import.SetGridWorkbook(&tabs);
    Forward(import, progress);
    import.Import(path);
}

void TXlsWorkbookImport::ImportSheet(const std::string& path, const std::string& sheetName, TDataGrid& grid,
                                     const Progress& progress) {
    TGridExcelImport import;
    import.ImportOptions = TImportOptions::Wizard();
    import.ImportOptions.IgnoreNumericFormat = true;
    import.SetDataGrid(&grid);
    Forward(import, progress);
    import.Import(path, Utf8ToUtf16(sheetName));
}

}  // namespace tabulor
