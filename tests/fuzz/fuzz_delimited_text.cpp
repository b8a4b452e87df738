// The text road's readers: decoding of a text file, the delimited-text reader with a delimiter
// taken from the first byte, fixed-width preparation, and the date-time and number reading of
// every cell. "File is empty" is a normal outcome; anything else escaping is a find.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/DataGrid.h"
#include "platform/TextFile.h"
#include "conversion/ConversionEngine.h"
#include "conversion/DateTimeText.h"
#include "conversion/DelimitedReader.h"
#include "conversion/WizardError.h"

using namespace tabulor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char kDelimiters[] = {';', ',', ' ', '\t', '"', '|'};
    const char delimiter = kDelimiters[data[0] % sizeof kDelimiters];
    std::string text = DecodeText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::string copy = text;

    TDataGrid grid;
    try {
        TCsvLoadOptions options;
        options.delimiter = std::string(1, delimiter);
        options.maxRows = data[0] & 0x80 ? 3 : -1;
        LoadFromCSVText(grid, std::move(text), options);
    } catch (const EWizardError&) {
        return 0;
    }
    TDateTimeReadSettings settings;
    settings.dateseparator = ".";
    settings.order = static_cast<TDateOrder>(data[0] % 3);
    for (int r = 0; r < grid.RowCount() && r < 64; ++r)
        for (int c = 0; c < grid.ColCount() && c < 16; ++c) {
            double v;
            TryReadDateTime(grid.CellText(c, r), settings, v);
            TryReadNumber(grid.CellText(c, r), v);
        }
    t_sob set;
    Get_datacols(copy.substr(0, 256), 300, set);
    int column;
    ParseColumnNumber(copy.substr(0, 64), 300, column);
    return 0;
}
