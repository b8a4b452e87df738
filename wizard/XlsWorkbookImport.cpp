#include "wizard/XlsWorkbookImport.h"

#include <filesystem>

#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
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

// Size and modification time: a file rewritten since it was loaded is loaded again.
bool Stamp(const std::string& path, std::uintmax_t& size, std::int64_t& modified) {
    std::error_code ec;
    size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    modified = static_cast<std::int64_t>(time.time_since_epoch().count());
    return true;
}

}  // namespace

TXlsWorkbookImport::TXlsWorkbookImport(bool interactive) : interactive_(interactive) {}

TXlsWorkbookImport::~TXlsWorkbookImport() = default;

TXlsFile& TXlsWorkbookImport::Open(const std::string& path) {
    book_.reset();
    path_.clear();
    const bool stamped = Stamp(path, size_, modified_);
    auto book = std::make_unique<TXlsFile>();
    ++opens_;
    book->Open(path);
    openedActiveSheet_ = book->GetActiveSheet();
    book_ = std::move(book);
    if (stamped) path_ = path;
    return *book_;
}

TXlsFile& TXlsWorkbookImport::Workbook(const std::string& path) {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    if (book_ && !path_.empty() && path == path_ && Stamp(path, size, modified) && size == size_ &&
        modified == modified_) {
        // As freshly loaded: the sheet that the file itself makes active.
        book_->SetActiveSheet(openedActiveSheet_);
        return *book_;
    }
    return Open(path);
}

void TXlsWorkbookImport::ImportAll(const std::string& path, std::vector<TWorkbookSheet>& sheets,
                                   const Progress& progress) {
    // Opening a file always reads it anew.
    TXlsFile& file = Open(path);
    try {
        if (interactive_) {
            TPreviewTabs tabs(sheets);
            TGridExcelImport import;
            import.ImportOptions = TImportOptions::Wizard();
            import.SetGridWorkbook(&tabs);
            Forward(import, progress);
            import.ImportFromFile(file);
            return;
        }
        // Nobody sees the preview: its tabs only name the sheets, visited as the preview does.
        sheets.clear();
        const std::int32_t noted = file.GetActiveSheet();
        for (std::int32_t i = 1; i <= file.SheetCount(); ++i) {
            file.SetActiveSheet(i);
            sheets.push_back(TWorkbookSheet{Utf16ToUtf8(file.GetActiveSheetName()), TDataGrid()});
        }
        file.SetActiveSheet(noted);
    } catch (...) {
        // A workbook whose preview failed is not kept for a data grid.
        book_.reset();
        path_.clear();
        throw;
    }
}

void TXlsWorkbookImport::ImportSheet(const std::string& path, const std::string& sheetName, TDataGrid& grid,
                                     const Progress& progress) {
    TXlsFile& file = Workbook(path);
    TGridExcelImport import;
    import.ImportOptions = TImportOptions::Wizard();
    import.ImportOptions.IgnoreNumericFormat = true;
    import.SetDataGrid(&grid);
    Forward(import, progress);
    if (!sheetName.empty()) file.SetActiveSheetByName(Utf8ToUtf16(sheetName));
    import.ImportFromFile(file);
    // Without a window there is no going back to the preview for another sheet.
    if (!interactive_) book_.reset();
}

}  // namespace tabulor
