#pragma once
// The work both workbook benchmarks time: open a file and render the display text of every cell
// of every sheet's used range, as the workbook preview does.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/NumFmtCompiled.h"
#include "XlsAdapter/XlsFile.h"

namespace tabulor::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Returns the number of UTF-16 units rendered, so that the work cannot be optimised away.
inline std::size_t OpenAndRender(const std::string& path, std::size_t& cells, double& openSeconds) {
    const auto t0 = Clock::now();
    TXlsFile file;
    file.Open(path);
    openSeconds = Seconds(t0, Clock::now());
    std::size_t units = 0;
    cells = 0;
    TNumFmtOutput shown;  // reused from cell to cell, as the grid import does
    for (std::int32_t s = 1; s <= file.GetSheetListCount() && s <= file.SheetCount(); ++s) {
        file.SetActiveSheet(s);
        const std::int32_t rows = file.GetUsedRowCountOfSheet(s);
        for (std::int32_t r = 1; r <= rows; ++r)
            file.ForEachCellOfRow(r, [&](std::int32_t, const TCellValue& value, std::int32_t xf) {
                file.RenderCell(value, xf, shown);
                units += shown.Text.size();
                ++cells;
            });
    }
    return units;
}

}  // namespace tabulor::bench
