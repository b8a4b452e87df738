#pragma once
// The workbook theme, as far as cells use it: the twelve colours that theme colours name.
#include <array>
#include <cstdint>
#include <string>

#include "Core/ExcelColor.h"
#include "Core/Stream.h"

namespace tabulor {

// Theme colour indexes: 0 light 1 (background 1), 1 dark 1 (text 1), 2 light 2, 3 dark 2,
// 4 to 9 accents 1 to 6, 10 hyperlink, 11 followed hyperlink.
class TTheme {
public:
    static constexpr std::int32_t kColorCount = 12;

    // The default theme's colours.
    TTheme();

    // An index outside 0..11 has no colour (the empty colour).
    TUIColor GetColor(std::int32_t index) const;
    void SetColor(std::int32_t index, const TUIColor& color);
    bool IsDefault() const;

    // Takes the colours of the first colour scheme of a theme part (DrawingML); a colour the
    // part leaves out or gives in a form other than RGB or system colour keeps its value.
    void ReadThemeXml(TStream& stream, const std::u16string& subject);

private:
    std::array<TUIColor, kColorCount> colors_;
};

}  // namespace tabulor
