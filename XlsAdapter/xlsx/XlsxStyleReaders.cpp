#include "XlsAdapter/xlsx/XlsxStyleReaders.h"

#include <cmath>

namespace tabulor {

// Stop-gap of the reading path: name, size, bold and italic; the full reader replaces it.
void ReadXlsxFont(TOpenXmlReader& reader, TVrzFont& font, std::uint32_t*) {
    TXlsxElementLoop children(reader);
    while (children.Next()) {
        switch (reader.Token()) {
            case xt_b:
                font.Style = reader.GetAttributeAsBool(u"val", true) ? (font.Style | 0x01) : (font.Style & ~0x01);
                break;
            case xt_i:
                font.Style = reader.GetAttributeAsBool(u"val", true) ? (font.Style | 0x02) : (font.Style & ~0x02);
                break;
            case xt_sz:
                font.Size = static_cast<std::int32_t>(std::nearbyint(reader.GetAttributeAsDouble(u"val", 10) * 20));
                break;
            case xt_name:
            case xt_rFont: font.Name = reader.GetAttribute(u"val"); break;
            default: break;
        }
        reader.FinishElement();
    }
}

}  // namespace tabulor
