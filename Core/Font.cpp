/*
 * Factory functions and equality for fonts: Create sets every field, while Default and Blank set
 * two fields each and leave the rest at their declared defaults.
 */
#include "Core/Font.h"

namespace tabulor {

TVrzFont TVrzFont::Default() {
    TVrzFont f;
    f.Name = u"Arial";
    f.Size = 200;
    return f;
}

TVrzFont TVrzFont::Blank() {
    TVrzFont f;
    f.Size = -1;
    f.Color = TExcelColor::Automatic();
    return f;
}

TVrzFont TVrzFont::Create(std::u16string name, std::int32_t size, const TExcelColor& color, std::uint16_t style,
                          TVrzUnderline underline, std::uint8_t family, std::uint8_t charSet, TFontScheme scheme) {
    TVrzFont f;
    f.Name = std::move(name);
    f.Size = size;
    f.Color = color;
    f.Style = style;
    f.Underline = underline;
    f.Family = family;
    f.CharSet = charSet;
    f.Scheme = scheme;
    return f;
}

// All eight fields take part, so fonts that differ only in family or scheme compare unequal.
bool operator==(const TVrzFont& a, const TVrzFont& b) {
    return a.Name == b.Name && a.Size == b.Size && a.Color == b.Color && a.Style == b.Style &&
           a.Underline == b.Underline && a.Family == b.Family && a.CharSet == b.CharSet && a.Scheme == b.Scheme;
}

}  // namespace tabulor
