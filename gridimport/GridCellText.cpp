#include "gridimport/GridCellText.h"

#include <charconv>
#include <cmath>

#include "Core/Utf.h"

namespace tabulor {

std::string_view ShortestNumberText(double value, TNumberChars& room) {
    if (!std::isfinite(value)) return {};
    // Without a format argument to_chars gives the shortest round-trip form, locale-free.
    const auto r = std::to_chars(room.data(), room.data() + room.size(), value);
    return std::string_view(room.data(), static_cast<std::size_t>(r.ptr - room.data()));
}

std::string ShortestNumberText(double value) {
    TNumberChars room;
    return std::string(ShortestNumberText(value, room));
}

void GridTextInto(std::u16string_view display, std::string& out) {
    out.clear();
    // Line breaks are blanks too, so trimming first leaves only those inside to convert.
    std::size_t first = 0, last = display.size();
    while (first < last && display[first] <= u' ') ++first;
    while (last > first && display[last - 1] <= u' ') --last;
    std::size_t run = first;
    for (std::size_t i = first; i < last; ++i) {
        const char16_t c = display[i];
        if (c != u'\r' && c != u'\n') continue;
        AppendUtf16AsUtf8(display.substr(run, i - run), out);
        out += "\r\n";
        if (c == u'\r' && i + 1 < last && display[i + 1] == u'\n') ++i;
        run = i + 1;
    }
    AppendUtf16AsUtf8(display.substr(run, last - run), out);
}

std::string GridText(const std::u16string& display) {
    std::string out;
    GridTextInto(display, out);
    return out;
}

std::string DataGridNumberText(double value, bool showsDateOrTime, const std::u16string& display) {
    if (showsDateOrTime || !std::isfinite(value)) return GridText(display);
    return ShortestNumberText(value);
}

}  // namespace tabulor
