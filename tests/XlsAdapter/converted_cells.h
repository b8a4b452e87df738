#pragma once
// What the conversion takes from a workbook, as text, to compare a damaged or altered file with
// the whole one: the cells (date system, sheets, used sizes, merged ranges, hidden and outlined
// rows, each cell's kind, number, text and display text; blank cells, which reach no grid, are
// left out) apart from the settings that may take a default (the active tab, the print
// orientation).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/CellValue.h"
#include "Core/NumFmtCompiled.h"
#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"

namespace tabulor::testing {

struct TConverted {
    std::string Cells;     // what the conversion takes from the workbook
    std::string Settings;  // what may take a default
};

inline std::string NumberBits(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return std::to_string(bits);
}

// Opens the file through TXlsFile; a refusal propagates as the reader raises it.
inline TConverted Convert(const std::vector<std::uint8_t>& file) {
    TMemoryStream stream(file);
    TXlsFile xls;
    xls.OpenStream(stream, 0);
    TConverted out;
    out.Cells = "1904:" + std::to_string(xls.GetOptionsDates1904()) + "\n";
    out.Settings = "active:" + std::to_string(xls.GetActiveSheet()) + "\n";
    TNumFmtOutput text;
    for (std::int32_t sheet = 1; sheet <= xls.SheetCount(); ++sheet) {
        xls.SetActiveSheet(sheet);
        out.Cells += "sheet " + Utf16ToUtf8(xls.GetActiveSheetName()) + " " +
                     std::to_string(xls.GetUsedRowCountOfSheet(sheet)) + "x" +
                     std::to_string(xls.GetUsedColCountOfSheet(sheet)) + "\n";
        out.Settings += "landscape:" + std::to_string(xls.GetPrintLandscape()) + "\n";
        for (const auto& m : xls.MergedRanges())
            out.Cells += "merged " + std::to_string(m.Top) + "," + std::to_string(m.Left) + "," +
                         std::to_string(m.Bottom) + "," + std::to_string(m.Right) + "\n";
        for (std::int32_t row = 1; row <= xls.GetRowCount(); ++row) {
            if (xls.GetRowHidden(row) || xls.GetRowOutlineLevel(row) != 0)
                out.Cells += "row " + std::to_string(row) + " " + std::to_string(xls.GetRowHidden(row)) + " " +
                             std::to_string(xls.GetRowOutlineLevel(row)) + "\n";
            xls.ForEachCellOfRow(row, [&](std::int32_t col, const TCellValue& value, std::int32_t xf) {
                // A blank cell reaches no grid: the used size leaves it out and it shows nothing.
                if (value.Kind == TCellValueKind::Empty) return;
                xls.RenderCell(value, xf, text);
                out.Cells += std::to_string(row) + ":" + std::to_string(col) + " " +
                             std::to_string(static_cast<int>(value.Kind)) + " " + NumberBits(value.Number) + " " +
                             // A number's text field holds whatever the cell before left there.
                             (value.Kind == TCellValueKind::Number ? std::string() : Utf16ToUtf8(value.Text.Value)) +
                             " | " + Utf16ToUtf8(text.Text) + "\n";
            });
        }
    }
    return out;
}

}  // namespace tabulor::testing
