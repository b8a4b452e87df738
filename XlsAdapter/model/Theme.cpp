#include "XlsAdapter/model/Theme.h"

#include "Core/ErrorInfo.h"
#include "Core/XmlReader.h"

namespace tabulor {
namespace {

// The colours of the default theme that spreadsheets have shipped with since the XML formats
// came: white and black text on it, then the blue-grey, tan, accents and link colours.
constexpr std::uint32_t kDefaultColors[TTheme::kColorCount] = {
    0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
    0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080,
};

constexpr char16_t kDrawingMain[] = u"http://schemas.openxmlformats.org/drawingml/2006/main";

// The slots of a colour scheme in theme colour order.
std::int32_t ThemeIndexOfSlot(const std::u16string& name) {
    static const char16_t* const kSlots[TTheme::kColorCount] = {
        u"lt1", u"dk1", u"lt2", u"dk2", u"accent1", u"accent2", u"accent3",
        u"accent4", u"accent5", u"accent6", u"hlink", u"folHlink",
    };
    for (std::int32_t i = 0; i < TTheme::kColorCount; ++i)
        if (name == kSlots[i]) return i;
    return -1;
}

// Six hexadecimal digits, RRGGBB; anything else is no colour.
bool ParseRgb(const std::u16string& text, std::uint32_t& rgb) {
    if (text.size() != 6) return false;
    rgb = 0;
    for (char16_t c : text) {
        std::uint32_t digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else return false;
        rgb = rgb << 4 | digit;
    }
    return true;
}

}  // namespace

TTheme::TTheme() {
    for (std::int32_t i = 0; i < kColorCount; ++i) colors_[i] = TUIColor::FromArgbValue(0xFF000000u | kDefaultColors[i]);
}

TUIColor TTheme::GetColor(std::int32_t index) const {
    if (index < 0 || index >= kColorCount) return TUIColor::Empty();
    return colors_[static_cast<std::size_t>(index)];
}

void TTheme::SetColor(std::int32_t index, const TUIColor& color) {
    if (index < 0 || index >= kColorCount) return;
    colors_[static_cast<std::size_t>(index)] = TUIColor::FromRgb(color.R(), color.G(), color.B());
}

bool TTheme::IsDefault() const {
    for (std::int32_t i = 0; i < kColorCount; ++i)
        if ((colors_[i].ToArgb() & 0xFFFFFFu) != kDefaultColors[i]) return false;
    return true;
}

void TTheme::ReadThemeXml(TStream& stream, const std::u16string& subject) {
    TXmlReader xml(stream, subject);
    bool inScheme = false;
    std::int32_t slot = -1;
    while (xml.Read()) {
        if (xml.NamespaceUri() != kDrawingMain) continue;
        const std::u16string& name = xml.LocalName();
        if (xml.IsEndElement()) {
            // Further schemes (the extra ones a theme may list) are not the workbook's.
            if (name == u"clrScheme") return;
            if (slot >= 0 && ThemeIndexOfSlot(name) == slot) slot = -1;
            continue;
        }
        if (name == u"clrScheme") {
            if (xml.IsEmptyElement()) return;
            inScheme = true;
        } else if (inScheme && slot < 0) {
            slot = xml.IsEmptyElement() ? -1 : ThemeIndexOfSlot(name);
        } else if (slot >= 0) {
            std::uint32_t rgb = 0;
            // A system colour carries the value it had when the file was saved.
            const char16_t* attribute = name == u"srgbClr" ? u"val" : name == u"sysClr" ? u"lastClr" : nullptr;
            if (attribute) {
                const std::u16string text = xml.GetAttribute(attribute);
                if (ParseRgb(text, rgb)) {
                    SetColor(slot, TUIColor::FromArgbValue(0xFF000000u | rgb));
                } else {
                    // Colours serve the look only: the slot keeps the default theme's colour.
                    ReportIgnoredSetting(name + u" " + attribute, u"'" + text + u"' is no valid value of " + attribute +
                                                                     u" in " + name + u" (" + subject +
                                                                     u"): the default is taken.");
                }
            }
            // Only the slot's own colour counts, not what its children refine.
            if (!xml.IsEmptyElement()) xml.Skip();
            if (xml.IsEndElement() && ThemeIndexOfSlot(xml.LocalName()) == slot) slot = -1;
        }
    }
}

}  // namespace tabulor
