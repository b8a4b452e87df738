// BIFF8 loader through the workbook object: open, every sheet, every cell's display text. An input
// that is not a compound file is taken as the "Workbook" stream itself, so that mutations reach
// the records rather than the container.
#include "FuzzWorkbookRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor::fuzz;
    if (IsCompoundFile(data, size))
        OpenAndReadEveryCell(std::vector<std::uint8_t>(data, data + size));
    else
        OpenAndReadEveryCell(CompoundFileWithWorkbook(data, size));
    return 0;
}
