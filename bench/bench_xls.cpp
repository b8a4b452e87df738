// Opens an .xls file and renders the display text of every cell of every sheet's used range, as
// the workbook preview does; prints the best time of a few runs and, for reference, the time
// python3-xlrd takes to open the same file and read every row's values. Then the grid import of
// the opened workbook: every sheet into the preview's tabs, and each sheet into the data grid as
// Continue does (where a sheet's merged ranges and outline rows are taken over), with the bytes
// each grid holds and the time to read every cell of the data grid once, as the conversion does
// (a text that many formats show is put together in one buffer per read).
// Run by hand: build/release/bench/bench_xls FILE.xls [runs]
// The reference file of the goal: 65,000 rows x 20 columns (a date-time and 19 numbers with
// formats) made by LibreOffice from the workbook that bench/make_bench_xls.py writes.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Utf.h"

#include "OpenAndRender.h"
#include "gridimport/GridExcelImport.h"

using namespace tabulor;
using namespace tabulor::bench;

namespace {

class TTabs : public IGridWorkbook {
public:
    std::vector<TDataGrid> grids;
    void ClearSheets() override { grids.clear(); }
    TDataGrid& AddSheet(const std::string&) override { return grids.emplace_back(); }
    void SelectSheet(std::int32_t) override {}
    std::int32_t SheetCount() const override { return static_cast<std::int32_t>(grids.size()); }
};

template <class Work>
double Best(int runs, Work work) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        work();
        best = std::min(best, Seconds(t0, Clock::now()));
    }
    return best;
}

void TimeGridImports(const std::string& path, int runs) {
    TXlsFile file;
    file.Open(path);
    TGridExcelImport preview;
    preview.ImportOptions = TImportOptions::Wizard();
    const double all = Best(runs, [&] {
        TTabs tabs;
        preview.SetGridWorkbook(&tabs);
        preview.ImportFromFile(file);
    });
    std::size_t held = 0;
    {
        TTabs tabs;
        preview.SetGridWorkbook(&tabs);
        preview.ImportFromFile(file);
        for (const TDataGrid& grid : tabs.grids) held += grid.MemoryUsed();
    }
    std::printf("grid import of every sheet into the preview's tabs: %.3f s (best of %d), %.1f MB held\n", all, runs,
                held / 1e6);
    for (std::int32_t s = 1; s <= file.SheetCount(); ++s) {
        file.SetActiveSheet(s);
        const std::size_t merged = file.MergedRanges().size();
        const std::string name = Utf16ToUtf8(file.GetActiveSheetName());
        TGridExcelImport data;
        data.ImportOptions = TImportOptions::Wizard();
        data.ImportOptions.IgnoreNumericFormat = true;
        std::int32_t rows = 0, cols = 0;
        TDataGrid grid;
        const double one = Best(runs, [&] {
            grid.ClearAll();
            data.SetDataGrid(&grid);
            data.ImportFromFile(file);
            rows = grid.RowCount() - 1;
            cols = grid.ColCount() - 1;
        });
        std::size_t bytes = 0;
        std::string scratch;
        const double read = Best(runs, [&] {
            bytes = 0;
            for (std::int32_t r = 1; r <= rows; ++r)
                for (std::int32_t c = 1; c <= cols; ++c) bytes += grid.Cell(c, r, scratch).size();
        });
        std::printf("  sheet \"%s\" into the data grid (%d rows x %d columns, %zu merged ranges): %.3f s, %.1f MB held;"
                    " every cell read once: %.3f s (%.1f MB of text)\n",
                    name.c_str(), rows, cols, merged, one, grid.MemoryUsed() / 1e6, read, bytes / 1e6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_xls FILE.xls [runs]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    double best = 1e9, bestOpen = 1e9;
    std::size_t cells = 0, units = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        double open = 0;
        units = OpenAndRender(path, cells, open);
        best = std::min(best, Seconds(t0, Clock::now()));
        bestOpen = std::min(bestOpen, open);
    }
    std::printf("tabulor: open + render %zu cells (%zu text units): %.3f s, of which open %.3f s (best of %d)\n",
                cells, units, best, bestOpen, runs);

    TimeGridImports(path, runs);

    const std::string reference = "/usr/bin/python3 -c \"import xlrd\nb = xlrd.open_workbook('" + path +
                                  "')\nfor s in b.sheets():\n    for r in range(s.nrows): s.row_values(r)\"";
    const auto t0 = Clock::now();
    if (std::system(reference.c_str()) == 0) {
        const double xlrd = Seconds(t0, Clock::now());
        std::printf("xlrd open_workbook + every row_values: %.3f s; ratio %.1fx\n", xlrd, xlrd / best);
    }
    return 0;
}
