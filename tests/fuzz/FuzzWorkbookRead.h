#pragma once
// Opens a compound file through the workbook object and reads what the grid import reads: every
// sheet, every stored cell's display text, merged ranges and outline levels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Stream.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/xls_test_util.h"

namespace tabulor::fuzz {

inline bool IsCompoundFile(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return size >= 8 && std::equal(magic, magic + 8, data);
}

// The bytes as the "Workbook" stream of a compound file, so that mutations reach the records
// rather than the container.
inline std::vector<std::uint8_t> CompoundFileWithWorkbook(const std::uint8_t* data, std::size_t size) {
    return xlstest::MakeCompoundFile(u"Workbook", std::vector<std::uint8_t>(data, data + std::min<std::size_t>(size, 4 << 20)));
}

inline void OpenAndReadEveryCell(std::vector<std::uint8_t> file) {
    TMemoryStream stream(std::move(file));
    TXlsFile xls;
    try {
        xls.OpenStream(stream, 0);
    } catch (const EVevaRuzException&) {
        return;  // refused with a reader error: a normal outcome
    }
    std::size_t budget = 1 << 18;  // cells per input, so that a huge sparse sheet is no hang
    for (std::int32_t s = 1; s <= xls.SheetCount(); ++s) {
        try {
            xls.SetActiveSheet(s);
            xls.MergedRanges();
            const std::int32_t rows = xls.GetRowCount();
            for (std::int32_t r = 1; r <= rows && budget > 0; ++r) {
                xls.GetRowOutlineLevel(r);
                xls.ForEachCellOfRow(r, [&](std::int32_t col, const TCellValue& value, std::int32_t xf) {
                    if (budget == 0) return;
                    --budget;
                    xls.FormatCell(value, xf);
                    xls.GetStringFromCell(r, col, -1);
                    xls.CellMergedBounds(r, col);
                });
            }
        } catch (const EVevaRuzException&) {
        }
    }
}

}  // namespace tabulor::fuzz
