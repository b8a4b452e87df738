#include "gridimport/GridCellText.h"

#include <charconv>
#include <cmath>

#include "Core/Utf.h"

namespace tabulor {

std::string ShortestNumberText(double value) {
    if (!std::isfinite(value)) return {};
    char buf[64];
    // Without a format argument to_chars gives the shortest round-trip form, locale-free.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string GridText(const std::u16string& display) {
    std::u16string text;
    text.reserve(display.size());
    for (std::size_t i = 0; i < display.size(); ++i) {
        const char16_t c = display[i];
        if (c == u'\r' && i + 1 < display.size() && display[i + 1] == u'\n') {
            text += u"\r\n";
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            text += u"\r\n";
        } else {
            text += c;
        }
    }
    std::size_t first = 0, last = text.size();
    while (first < last && text[first] <= u' ') ++first;
    while (last > first && text[last - 1] <= u' ') --last;
    return Utf16ToUtf8(std::u16string_view(text).substr(first, last - first));
}

std::string DataGridNumberText(double value, bool showsDateOrTime, const std::u16string& display) {
    if (showsDateOrTime || !std::isfinite(value)) return GridText(display);
    return ShortestNumberText(value);
}

}  // namespace tabulor
