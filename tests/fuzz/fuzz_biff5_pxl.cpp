// Excel 5/95 and Pocket Excel loaders through the workbook object. An input starting with byte 9
// is a Pocket Excel stream; any other is the "Book" stream of a BIFF5/7 compound file, so that
// mutations reach the records rather than the container.
#include "FuzzWorkbookRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor;
    if (size == 0) return 0;
    if (data[0] == 9)
        fuzz::OpenAndReadEveryCell(std::vector<std::uint8_t>(data, data + size));
    else
        fuzz::OpenAndReadEveryCell(
            xlstest::MakeCompoundFile(u"Book", std::vector<std::uint8_t>(data, data + std::min<std::size_t>(size, 4 << 20))));
    return 0;
}
