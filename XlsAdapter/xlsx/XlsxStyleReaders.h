#pragma once
// Readers of the colour, font, fill and border elements that the styles part and the rich text
// of shared strings share. Each consumes its element whole and leaves the reader on the tag after.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "Core/CellFormat.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace tabulor {

// A style setting named from a table: true with the table's value for a name it has; false for
// a missing or empty value and, with a note in the trace, for a name it lacks.
template <class T, std::size_t N>
bool ReadXlsxChoice(const TOpenXmlReader& reader, const std::u16string& name,
                    const std::pair<std::u16string_view, T> (&table)[N], T& value) {
    const std::u16string* text = reader.FindAttribute(name);
    if (!text || text->empty()) return false;
    for (const auto& [key, item] : table)
        if (key == *text) {
            value = item;
            return true;
        }
    reader.NoteIgnoredSetting(name);
    return false;
}

// A colour element (color, fgColor, bgColor, tabColor): auto gives the automatic colour of
// `automaticKind`, then theme (0 to 11), rgb (ARGB hexadecimal) and indexed (8 to 63 are the
// palette) are tried in that order; tint applies to theme and rgb colours.
TExcelColor ReadXlsxColor(TOpenXmlReader& reader, std::int32_t automaticKind);

// The children of a font, rPr or differential font element into `font`; with `parts`, the
// TDxfFontPart bits of the properties present are added there.
void ReadXlsxFont(TOpenXmlReader& reader, TVrzFont& font, std::uint32_t* parts = nullptr);

// A fill element. The differential form makes a patternFill solid unless it names its pattern.
TVrzFillPattern ReadXlsxFill(TOpenXmlReader& reader, bool differential);

// A border element over `borders`. The differential form also reads the inner horizontal and
// vertical borders and records the TDxfBorderPart bits present.
struct TXlsxDifferentialBorder {
    TVrzOneBorder Horizontal, Vertical;
    std::uint32_t Parts = 0;
};
TVrzBorders ReadXlsxBorder(TOpenXmlReader& reader, TVrzBorders borders, TXlsxDifferentialBorder* differential = nullptr);

}  // namespace tabulor
