#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DataGrid.h"

namespace tabulor {

// One tab of the workbook preview.
struct TWorkbookSheet {
    std::string name;
    TDataGrid grid;
};

// The road of ".xls" and ".xlsx" files: the grid import copies sheets into grids.
class IWorkbookImport {
public:
    virtual ~IWorkbookImport() = default;
    using Progress = std::function<void(int rowsDone, int rowsToDo)>;
    // Every sheet of the file, one preview tab each. Raises on any failure.
    virtual void ImportAll(const std::string& path, std::vector<TWorkbookSheet>& sheets,
                           const Progress& progress) = 0;
    // One sheet into the data grid, the sheet's first row and column at grid row 1 and column 1.
    virtual void ImportSheet(const std::string& path, const std::string& sheetName, TDataGrid& grid,
                             const Progress& progress) = 0;
};

// Stands in until workbooks can be read: every workbook fails as a file that cannot be read.
class TUnavailableWorkbookImport : public IWorkbookImport {
public:
    void ImportAll(const std::string&, std::vector<TWorkbookSheet>&, const Progress&) override
    {
        throw std::runtime_error("Workbook files cannot be read by this build.");
    }
    void ImportSheet(const std::string&, const std::string&, TDataGrid&, const Progress&) override
    {
        throw std::runtime_error("Workbook files cannot be read by this build.");
    }
};

}  // namespace tabulor
