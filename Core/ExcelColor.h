#pragma once
// Colours as workbooks store them (automatic, RGB, theme slot, palette position, each with an
// optional tint) and resolved screen colours.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/ByteHelpers.h"

namespace tabulor {

struct TUIColor {
    std::int32_t ARGB = -1;
    std::int32_t Marker = -1;  // 0 for a real colour; -1 (with ARGB -1) for no colour

    static TUIColor Empty() { return TUIColor{}; }
    static TUIColor FromArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    static TUIColor FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return FromArgb(255, r, g, b); }
    static TUIColor FromArgbValue(std::uint32_t argb) { return TUIColor{static_cast<std::int32_t>(argb), 0}; }
    // A Windows colour value (red in the low byte); $1FFFFFFF is no colour, $FF0000nn a system
    // colour with its default value.
    static TUIColor FromTColor(std::uint32_t windowsColor);

    bool IsEmpty() const { return Marker == -1 && ARGB == -1; }
    std::uint32_t ToArgb() const { return static_cast<std::uint32_t>(ARGB); }
    std::int64_t ToArgbInt64() const { return ARGB; }
    std::uint8_t A() const { return static_cast<std::uint8_t>(ToArgb() >> 24); }
    std::uint8_t R() const { return static_cast<std::uint8_t>(ToArgb() >> 16); }
    std::uint8_t G() const { return static_cast<std::uint8_t>(ToArgb() >> 8); }
    std::uint8_t B() const { return static_cast<std::uint8_t>(ToArgb()); }
    double RedF() const { return R() / 255.0; }
    double GreenF() const { return G() / 255.0; }
    double BlueF() const { return B() / 255.0; }
    // Windows BGR value; $1FFFFFFF for no colour.
    std::uint32_t ToTColor() const;

    friend bool operator==(const TUIColor&, const TUIColor&) = default;
};

// System colour numbers 0 to 30.
bool IsValidSystemColor(std::int32_t n);
bool IsValidThemeColor(std::int32_t theme);

enum class TColorType : std::int32_t { Automatic = 0, RGB = 1, Theme = 2, Indexed = 3 };
std::u16string ColorTypeName(TColorType t);

// Kind of a BIFF8 special colour index: 64 -> 2, 65 -> 3, 77 -> 4, 78 -> 5, 79 -> 6, 81 -> 7,
// 127 -> 8; anything else 0.
std::int32_t AutomaticKindFromBiff8Index(std::int32_t index);

// What a colour needs from its workbook: palette entries and theme colours.
class IColorSource {
public:
    virtual ~IColorSource() = default;
    // Palette entry 1 to 56.
    virtual TUIColor GetColorPalette(std::int32_t index) const = 0;
    // Theme slot 0 to 11; no theme data gives the empty colour.
    virtual TUIColor GetThemeColor(std::int32_t theme) const = 0;
};

struct TExcelColor {
    TColorType ColorType = TColorType::Automatic;
    std::int32_t AutomaticKind = 0;
    std::int64_t RGB = 0;
    std::int32_t Index = 0;  // BIFF8 colour index - 7
    std::int32_t Theme = 0;
    double Tint = 0;

    static TExcelColor CreateFull(TColorType type, std::int32_t kind, std::int32_t theme, double tint,
                                  std::int32_t index, std::int64_t rgb, bool keepIndex);
    static TExcelColor Create(TColorType type, std::int32_t kind, std::int32_t theme, double tint,
                              std::int32_t index, std::int64_t rgb) {
        return CreateFull(type, kind, theme, tint, index, rgb, false);
    }
    static TExcelColor Automatic();
    static TExcelColor FromAutomaticKind(std::int32_t kind);
    static TExcelColor FromArgb(std::uint32_t argb) { return FromArgbTint(argb, 0); }
    static TExcelColor FromArgbTint(std::uint32_t argb, double tint);
    static TExcelColor FromRgbTint(std::uint8_t r, std::uint8_t g, std::uint8_t b, double tint);
    static TExcelColor FromUIColor(const TUIColor& c) { return FromArgb(c.ToArgb()); }
    static TExcelColor FromTheme(std::int32_t theme) { return FromThemeTint(theme, 0); }
    static TExcelColor FromThemeTint(std::int32_t theme, double tint);
    static TExcelColor FromIndex(std::int32_t position) { return FromIndexTint(position, 0); }
    static TExcelColor FromIndexTint(std::int32_t position, double tint);
    // Only the low 15 bits count; indexes below 64 are kept even outside the palette.
    static TExcelColor FromBiff8ColorIndex(std::uint16_t index);

    // Each raises core error 149 when the colour is of another type.
    std::int64_t GetRGB() const;
    std::int32_t GetIndex() const;  // BIFF8 indexes 0 to 7 read as palette entries 1 to 8
    std::int32_t GetTheme() const;
    std::int32_t GetAutomaticKind() const;
    bool IsAutomatic() const { return ColorType == TColorType::Automatic; }

    // 0 exactly when the colours are equal (tints within 1e-6 count as equal).
    int CompareTo(const TExcelColor& other) const;
    bool IsSameColor(const TExcelColor& other) const { return CompareTo(other) == 0; }
    std::size_t GetHashCode() const;
    friend bool operator==(const TExcelColor& a, const TExcelColor& b) { return a.IsSameColor(b); }

    // The screen colour; without a workbook theme and palette colours are empty. An automatic
    // colour with a non-empty default takes the default.
    TUIColor ToColor(const IColorSource* workbook, const TUIColor& defaultColor = TUIColor::Empty()) const;
    TUIColor ApplyTint(const TUIColor& color) const;
};

// A colour of a BIFF8 future record. A negative type reads the type word at typePos. The
// tint is a signed word / 32767 when shortTint is set, else a double.
TExcelColor ReadBiff8Color(TByteView data, std::size_t typePos, std::size_t tintPos, std::int32_t type,
                           bool shortTint, std::size_t indexPos, std::size_t rgbPos);
// Type word at offset, short tint at offset + 2, value at offset + 4.
TExcelColor ReadBiff8FullColor(TByteView data, std::size_t offset = 0);

}  // namespace tabulor
