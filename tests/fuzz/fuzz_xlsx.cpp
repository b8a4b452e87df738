// XLSX loader: a package opened as a workbook, then every cell of every sheet rendered as text.
#include "FuzzCommon.h"
#include "XlsAdapter/XlsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor;
    TMemoryStream stream = fuzz::StreamOf(data, size);
    try {
        TXlsFile file;
        file.OpenStream(stream, TXlsFile::kXlsx);
        // Sheets are numbered from 1, and the loop stays within both sheet counts.
        for (std::int32_t s = 1; s <= file.SheetCount() && s <= file.GetSheetListCount(); ++s) {
            file.SetActiveSheet(s);
            // These getters run for their reading of the sheet; their results are dropped.
            file.GetSheetZoom();
            file.GetPrintLandscape();
            file.MergedRanges();
            // At most 2000 rows of each sheet are walked.
            const std::int32_t rows = std::min(file.GetRowCount(), 2000);
            for (std::int32_t r = 1; r <= rows; ++r)
                file.ForEachCellOfRow(r, [&](std::int32_t, const TCellValue& value, std::int32_t xf) { file.FormatCell(value, xf); });
        }
    } catch (const EVevaRuzException&) {
    }
    return 0;
}
