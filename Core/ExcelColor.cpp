/*
 * Builds, compares and resolves spreadsheet colours, which come in four kinds: automatic, RGB,
 * theme or palette index, each with a lightness tint. The factories all go through CreateFull,
 * which clamps the tint and checks or converts the kind-specific value. ToColor turns a colour
 * into a displayable one, asking the workbook for theme and palette entries and then applying the
 * tint in HSL space. The BIFF8 readers decode the type, tint and value from byte offsets in a
 * record.
 */
#include "Core/ExcelColor.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Core/Messages.h"

namespace tabulor {

namespace {

// Default values of the Windows system colours 0 to 30, as red, green, blue.
constexpr std::uint8_t kSystemColors[31][3] = {
    {200, 200, 200}, {0, 0, 0},       {153, 180, 209}, {191, 205, 219}, {240, 240, 240}, {255, 255, 255},
    {100, 100, 100}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {180, 180, 180}, {244, 247, 252},
    {171, 171, 171}, {0, 120, 215},   {255, 255, 255}, {240, 240, 240}, {160, 160, 160}, {109, 109, 109},
    {0, 0, 0},       {0, 0, 0},       {255, 255, 255}, {105, 105, 105}, {227, 227, 227}, {0, 0, 0},
    {255, 255, 225}, {0, 0, 0},       {0, 102, 204},   {185, 209, 234}, {215, 228, 242}, {51, 153, 255},
    {240, 240, 240}};

// n must lie in 0..30, the table's range. FromTColor checks this with IsValidSystemColor, and
// ToColor passes only constants.
TUIColor SystemColor(int n) {
    return TUIColor::FromRgb(kSystemColors[n][0], kSystemColors[n][1], kSystemColors[n][2]);
}

[[noreturn]] void WrongType(const char16_t* property, TColorType actual, TColorType required) {
    RaiseCoreError(CoreErr::ColorTypeMismatch, std::u16string(u"TExcelColor.") + property, ColorTypeName(actual),
                   ColorTypeName(required));
}

// h ± 1/3 lies within one unit of [0, 1], so a single wrap is enough.
double HueToRgb(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0), 0.0, 255.0)); }

int CompareValues(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

TUIColor TUIColor::FromArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return FromArgbValue((std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b);
}

TUIColor TUIColor::FromTColor(std::uint32_t w) {
    // 0x1FFFFFFF marks the empty colour. A value of the form 0xFF0000nn with nn in 0..30 names a
    // system colour, for example 0xFF000005 gives white. Any other value ignores its high byte.
    if (w == 0x1FFFFFFF) return Empty();
    if ((w & 0xFF000000u) == 0xFF000000u && (w & 0x00FFFF00u) == 0 && IsValidSystemColor(w & 0xFF))
        return SystemColor(static_cast<int>(w & 0xFF));
    // Windows keeps red in the lowest byte.
    return FromRgb(static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w >> 16));
}

std::uint32_t TUIColor::ToTColor() const {
    if (IsEmpty()) return 0x1FFFFFFF;
    return (std::uint32_t(B()) << 16) | (std::uint32_t(G()) << 8) | R();
}

bool IsValidSystemColor(std::int32_t n) { return n >= 0 && n <= 30; }
// -1 passes here, but CreateFull rejects it for theme colours.
bool IsValidThemeColor(std::int32_t theme) { return theme >= -1 && theme <= 11; }

std::u16string ColorTypeName(TColorType t) {
    switch (t) {
        case TColorType::Automatic: return u"Automatic";
        case TColorType::RGB: return u"RGB";
        case TColorType::Theme: return u"Theme";
        case TColorType::Indexed: return u"Indexed";
    }
    return {};
}

std::int32_t AutomaticKindFromBiff8Index(std::int32_t index) {
    switch (index) {
        case 64: return 2;
        case 65: return 3;
        case 77: return 4;
        case 78: return 5;
        case 79: return 6;
        case 81: return 7;
        case 127: return 8;
        default: return 0;
    }
}

TExcelColor TExcelColor::CreateFull(TColorType type, std::int32_t kind, std::int32_t theme, double tint,
                                    std::int32_t index, std::int64_t rgb, bool keepIndex) {
    TExcelColor c;
    c.ColorType = type;
    // The negated test also sends NaN to -1.
    if (!(tint >= -1)) tint = -1;
    if (tint > 1) tint = 1;
    c.Tint = tint;
    c.AutomaticKind = kind;
    c.RGB = static_cast<std::uint32_t>(rgb);
    if (type == TColorType::Theme && (!IsValidThemeColor(theme) || theme == -1))
        RaiseCoreError(CoreErr::InvalidColorEnum, u"Theme");
    c.Theme = theme;
    // Index holds the palette position, which is the BIFF8 index minus 7. A position outside 1..56
    // becomes an automatic colour through the BIFF8 index. For example, 57 becomes 64, which gives
    // kind 2, while 0 becomes 7, which gives kind 0. Index is still stored afterwards.
    if (!keepIndex && type == TColorType::Indexed && (index <= 0 || index > 56)) {
        c.ColorType = TColorType::Automatic;
        c.AutomaticKind = AutomaticKindFromBiff8Index(index + 7);
    }
    c.Index = index;
    return c;
}

TExcelColor TExcelColor::Automatic() { return CreateFull(TColorType::Automatic, 0, -1, 0, -9, -1, false); }

TExcelColor TExcelColor::FromAutomaticKind(std::int32_t kind) {
    return CreateFull(TColorType::Automatic, kind, -1, 0, -9, -1, false);
}

TExcelColor TExcelColor::FromArgbTint(std::uint32_t argb, double tint) {
    return CreateFull(TColorType::RGB, 0, -1, tint, -9, argb, false);
}

TExcelColor TExcelColor::FromRgbTint(std::uint8_t r, std::uint8_t g, std::uint8_t b, double tint) {
    return FromArgbTint(TUIColor::FromRgb(r, g, b).ToArgb(), tint);
}

TExcelColor TExcelColor::FromThemeTint(std::int32_t theme, double tint) {
    return CreateFull(TColorType::Theme, 0, theme, tint, -9, -1, false);
}

TExcelColor TExcelColor::FromIndexTint(std::int32_t position, double tint) {
    return CreateFull(TColorType::Indexed, 0, -1, tint, position, -1, false);
}

TExcelColor TExcelColor::FromBiff8ColorIndex(std::uint16_t index) {
    // The top bit is dropped. Indices 0..7 keep their values -7..0 because keepIndex is set, and
    // GetIndex later maps these to 1..8.
    const std::int32_t v = index & 0x7FFF;
    if (v >= 64) {
        const std::int32_t kind = AutomaticKindFromBiff8Index(v);
        return kind != 0 ? FromAutomaticKind(kind) : Automatic();
    }
    return CreateFull(TColorType::Indexed, 0, -1, 0, v - 7, -1, true);
}

std::int64_t TExcelColor::GetRGB() const {
    if (ColorType != TColorType::RGB) WrongType(u"RGB", ColorType, TColorType::RGB);
    return RGB;
}

std::int32_t TExcelColor::GetIndex() const {
    if (ColorType != TColorType::Indexed) WrongType(u"Index", ColorType, TColorType::Indexed);
    // Stored positions of 0 or less come from BIFF8 indices 0..7. For example, -4 (BIFF8 index 3)
    // is reported as 4.
    return Index > 0 ? Index : Index + 8;
}

std::int32_t TExcelColor::GetTheme() const {
    if (ColorType != TColorType::Theme) WrongType(u"Theme", ColorType, TColorType::Theme);
    return Theme;
}

std::int32_t TExcelColor::GetAutomaticKind() const {
    if (ColorType != TColorType::Automatic) WrongType(u"Automatic", ColorType, TColorType::Automatic);
    return AutomaticKind;
}

// Orders first by kind and then by tint, where tints within 1e-6 count as equal. Only after that
// does it compare the value that belongs to the kind.
int TExcelColor::CompareTo(const TExcelColor& o) const {
    if (ColorType != o.ColorType) return CompareValues(static_cast<int>(ColorType), static_cast<int>(o.ColorType));
    if (std::fabs(Tint - o.Tint) > 1e-6) return Tint < o.Tint ? -1 : 1;
    switch (ColorType) {
        case TColorType::Automatic: return CompareValues(AutomaticKind, o.AutomaticKind);
        case TColorType::RGB: return CompareValues(RGB, o.RGB);
        case TColorType::Theme: return CompareValues(Theme, o.Theme);
        case TColorType::Indexed: return CompareValues(Index, o.Index);
    }
    return 0;
}

std::size_t TExcelColor::GetHashCode() const {
    const std::size_t t = static_cast<std::size_t>(ColorType);
    std::int64_t value = 0;
    switch (ColorType) {
        case TColorType::Automatic: value = AutomaticKind; break;
        case TColorType::RGB: value = RGB; break;
        case TColorType::Theme: value = Theme; break;
        case TColorType::Indexed: value = Index; break;
        // An unlisted enum value hashes as its kind alone.
        default: return t;
    }
    // Equality forgives tint differences up to 1e-6, which no bucketing of the tint can
    // follow; the tint therefore stays out of the hash so that equal colours hash alike.
    return t * 31 + std::hash<std::int64_t>{}(value);
}

// Converts to hue, saturation and lightness, then changes only the lightness. A negative tint
// scales it toward 0, and a positive tint moves it toward 1 by that share. For example, lightness
// 0.5 becomes 0.3 with -0.4 and 0.7 with 0.4. Greys (s = 0) stay grey, and alpha is kept.
TUIColor TExcelColor::ApplyTint(const TUIColor& color) const {
    if (Tint == 0 || color.IsEmpty()) return color;
    const double r = color.R() / 255.0, g = color.G() / 255.0, b = color.B() / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    if (mx != mn) {
        const double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g) h = (b - r) / d + 2;
        else h = (r - g) / d + 4;
        h /= 6;
    }
    l = Tint < 0 ? l * (1 + Tint) : l + Tint * (1 - l);
    double nr = l, ng = l, nb = l;
    if (s != 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        nr = HueToRgb(p, q, h + 1.0 / 3);
        ng = HueToRgb(p, q, h);
        nb = HueToRgb(p, q, h - 1.0 / 3);
    }
    return TUIColor::FromArgb(color.A(), ToByte(nr), ToByte(ng), ToByte(nb));
}

TUIColor TExcelColor::ToColor(const IColorSource* workbook, const TUIColor& defaultColor) const {
    // A non-empty default replaces every automatic kind and is tinted like the other colours.
    if (ColorType == TColorType::Automatic && !defaultColor.IsEmpty()) return ApplyTint(defaultColor);
    TUIColor c;
    switch (ColorType) {
        case TColorType::Automatic:
            switch (AutomaticKind) {
                case 1: case 2: case 4: c = SystemColor(8); break;
                case 3: case 5: case 8: c = SystemColor(6); break;
                case 7: c = SystemColor(23); break;
                default: c = TUIColor::FromRgb(0, 0, 0); break;
            }
            break;
        case TColorType::RGB:
            // The stored value is forced opaque, whatever its alpha byte.
            c = TUIColor::FromArgbValue(static_cast<std::uint32_t>(RGB) | 0xFF000000u);
            break;
        case TColorType::Theme:
            // With no workbook, theme and indexed colours come back empty and untinted.
            if (!workbook) return TUIColor::Empty();
            c = workbook->GetThemeColor(Theme);
            break;
        case TColorType::Indexed:
            if (!workbook) return TUIColor::Empty();
            c = workbook->GetColorPalette(GetIndex());
            break;
    }
    return ApplyTint(c);
}

TExcelColor ReadBiff8Color(TByteView data, std::size_t typePos, std::size_t tintPos, std::int32_t type,
                           bool shortTint, std::size_t indexPos, std::size_t rgbPos) {
    // A negative type means the type is read as a 16-bit value at typePos.
    if (type < 0) type = GetUInt16At(data, typePos);
    // A short tint is a signed 16-bit value scaled by 32767. -32768 lands just below -1, and the
    // next line clamps it to -1 along with NaN.
    double tint = shortTint ? GetInt16At(data, tintPos) / 32767.0 : GetDoubleAt(data, tintPos);
    if (!(tint >= -1)) tint = -1;
    // 1 is a palette index, 2 is three bytes of red, green and blue, and 3 is a theme number. Any
    // other type, 0 included, is automatic. Indexed colours are built without the tint.
    switch (type) {
        case 1:
            return TExcelColor::FromBiff8ColorIndex(GetByteAt(data, indexPos));
        case 2:
            return TExcelColor::FromRgbTint(GetByteAt(data, rgbPos), GetByteAt(data, rgbPos + 1),
                                            GetByteAt(data, rgbPos + 2), tint);
        case 3:
            return TExcelColor::FromThemeTint(GetByteAt(data, indexPos), tint);
        default:
            return TExcelColor::Automatic();
    }
}

TExcelColor ReadBiff8FullColor(TByteView data, std::size_t offset) {
    // Record layout: a 16-bit type at offset, a 16-bit tint at offset + 2, and the index or RGB
    // bytes at offset + 4.
    return ReadBiff8Color(data, offset, offset + 2, -1, true, offset + 4, offset + 4);
}

}  // namespace tabulor
