#pragma once
// A cell or rich-text run font.
#include <cstdint>
#include <string>

#include "Core/ExcelColor.h"

namespace tabulor {

// Bits of TVrzFont::Style.
namespace TVrzFontStyle {
inline constexpr std::uint16_t Bold = 1 << 0;
inline constexpr std::uint16_t Italic = 1 << 1;
inline constexpr std::uint16_t StrikeOut = 1 << 2;
inline constexpr std::uint16_t Superscript = 1 << 3;
inline constexpr std::uint16_t Subscript = 1 << 4;
inline constexpr std::uint16_t Outline = 1 << 5;
inline constexpr std::uint16_t Shadow = 1 << 6;
inline constexpr std::uint16_t Condense = 1 << 7;
inline constexpr std::uint16_t Extend = 1 << 8;
}  // namespace TVrzFontStyle

enum class TVrzUnderline : std::int32_t { None = 0, Single = 1, Double = 2, SingleAccounting = 3, DoubleAccounting = 4 };
enum class TFontScheme : std::int32_t { None = 0, Minor = 1, Major = 2 };

struct TVrzFont {
    std::u16string Name;
    std::int32_t Size = 0;  // twips
    TExcelColor Color;
    std::uint16_t Style = 0;
    TVrzUnderline Underline = TVrzUnderline::None;
    std::uint8_t Family = 0;
    std::uint8_t CharSet = 0;
    TFontScheme Scheme = TFontScheme::None;

    // "Arial", 200 twips, an all-zero (automatic) colour.
    static TVrzFont Default();
    // No name, size -1, TExcelColor::Automatic(): the start value of rich-text run fonts.
    static TVrzFont Blank();
    static TVrzFont Create(std::u16string name, std::int32_t size, const TExcelColor& color, std::uint16_t style,
                           TVrzUnderline underline, std::uint8_t family, std::uint8_t charSet, TFontScheme scheme);
    bool HasName() const { return !Name.empty(); }

    // Names compare case-sensitively; colours by TExcelColor equality.
    friend bool operator==(const TVrzFont& a, const TVrzFont& b);
};

// The workbook's fonts by index, for rich-text runs read from files.
class IFontSource {
public:
    virtual ~IFontSource() = default;
    virtual TVrzFont GetFont(std::int32_t index) const = 0;
};

}  // namespace tabulor
