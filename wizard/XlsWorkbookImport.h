#pragma once
// The workbook road of the wizard on the grid import: every sheet into a preview tab, shown as
// the spreadsheet shows it; the chosen sheet into the data grid, numbers in a form the
// conversion reads exactly.
#include "wizard/WorkbookImport.h"

namespace tabulor {

class TXlsWorkbookImport : public IWorkbookImport {
public:
    void ImportAll(const std::string& path, std::vector<TWorkbookSheet>& sheets, const Progress& progress) override;
    void ImportSheet(const std::string& path, const std::string& sheetName, TDataGrid& grid,
                     const Progress& progress) override;
};

}  // namespace tabulor
