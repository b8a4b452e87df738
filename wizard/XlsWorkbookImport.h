#pragma once
// The workbook road of the wizard on the grid import: every sheet into a preview tab, shown as
// the spreadsheet shows it; the chosen sheet into the data grid, numbers in a form the
// conversion reads exactly. A file is opened and loaded once: the preview and the data grid
// (also after going back and choosing another sheet) come from the same loaded workbook.
#include <cstdint>
#include <memory>
#include <string>

#include "wizard/WorkbookImport.h"

namespace tabulor {

class TXlsFile;

class TXlsWorkbookImport : public IWorkbookImport {
public:
    // A run without a display (interactive false) shows no preview and cannot go back to it:
    // ImportAll then only loads the workbook and names its sheets, rendering no display text,
    // and the workbook is let go once the data grid has its sheet.
    explicit TXlsWorkbookImport(bool interactive = true);
    ~TXlsWorkbookImport() override;

    void ImportAll(const std::string& path, std::vector<TWorkbookSheet>& sheets, const Progress& progress) override;
    void ImportSheet(const std::string& path, const std::string& sheetName, TDataGrid& grid,
                     const Progress& progress) override;

    // How many times a workbook file was opened and loaded.
    int Opens() const { return opens_; }

private:
    // The workbook of `path`: the one loaded for the preview while the file is unchanged on
    // disk, else loaded now.
    TXlsFile& Workbook(const std::string& path);
    TXlsFile& Open(const std::string& path);

    bool interactive_;
    std::unique_ptr<TXlsFile> book_;
    std::string path_;
    std::uintmax_t size_ = 0;
    std::int64_t modified_ = 0;
    std::int32_t openedActiveSheet_ = 0;
    int opens_ = 0;
};

}  // namespace tabulor
