/*
 * Reads the colour, font, fill and border elements of an XLSX styles part into the model's style
 * types, mapping the file's keywords to model values through the lookup tables at the top. Each
 * reader consumes its element whole, through ForEachChild with FinishElement or SkipElement for
 * each child, so the reader is left after it. The font and border readers also gather, in a bit
 * set, which parts the element actually named, for differential formats; a null pointer leaves
 * that out. Nested colours are read by ReadXlsxColor with an automatic kind chosen by their role.
 */
#include "XlsAdapter/xlsx/XlsxStyleReaders.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/DxfRecords.h"
#include "XlsAdapter/xlsx/XlsxChildren.h"

namespace tabulor {


namespace {

// patternType keywords and their model pattern numbers, looked up by ReadXlsxChoice; a keyword not
// listed makes the lookup fail (see ReadXlsxFill).
constexpr std::pair<std::u16string_view, TVrzPatternStyle> kPatterns[] = {
    {u"none", 1},           {u"solid", 2},           {u"mediumGray", 3},     {u"darkGray", 4},
    {u"lightGray", 5},      {u"darkHorizontal", 6},  {u"darkVertical", 7},   {u"darkDown", 8},
    {u"darkUp", 9},         {u"darkGrid", 10},       {u"darkTrellis", 11},   {u"lightHorizontal", 12},
    {u"lightVertical", 13}, {u"lightDown", 14},      {u"lightUp", 15},       {u"lightGrid", 16},
    {u"lightTrellis", 17},  {u"gray125", 18},        {u"gray0625", 19},
};

// Border style keywords; ReadSide turns a keyword not listed into style 0.
constexpr std::pair<std::u16string_view, TVrzBorderStyle> kBorderStyles[] = {
    {u"none", 0},          {u"thin", 1},           {u"medium", 2},        {u"dashed", 3},
    {u"dotted", 4},        {u"thick", 5},          {u"double", 6},        {u"hair", 7},
    {u"mediumDashed", 8},  {u"dashDot", 9},        {u"mediumDashDot", 10}, {u"dashDotDot", 11},
    {u"mediumDashDotDot", 12}, {u"slantDashDot", 13},
};

// Underline keywords; "none" maps to an explicit None rather than to a missing value.
constexpr std::pair<std::u16string_view, TVrzUnderline> kUnderlines[] = {
    {u"single", TVrzUnderline::Single},
    {u"double", TVrzUnderline::Double},
    {u"singleAccounting", TVrzUnderline::SingleAccounting},
    {u"doubleAccounting", TVrzUnderline::DoubleAccounting},
    {u"none", TVrzUnderline::None},
};

// vertAlign keywords as font style bits; baseline is 0, so it only clears the other two.
constexpr std::pair<std::u16string_view, std::uint16_t> kVerticalPositions[] = {
    {u"baseline", 0},
    {u"superscript", TVrzFontStyle::Superscript},
    {u"subscript", TVrzFontStyle::Subscript},
};

constexpr std::pair<std::u16string_view, TFontScheme> kSchemes[] = {
    {u"none", TFontScheme::None},
    {u"major", TFontScheme::Major},
    {u"minor", TFontScheme::Minor},
};

// A font child that switches one style bit on or off, and the part bit it marks as present.
struct TStyleFlag {
    TXlsxToken Name;
    std::uint16_t Bit;
    std::uint32_t Part;
};
// The children handled by the loop in ReadXlsxFont before any other case; each is a boolean
// element whose missing val means on.
constexpr TStyleFlag kStyleFlags[] = {
    {xt_b, TVrzFontStyle::Bold, TDxfFontPart::Bold},
    {xt_i, TVrzFontStyle::Italic, TDxfFontPart::Italic},
    {xt_strike, TVrzFontStyle::StrikeOut, TDxfFontPart::StrikeOut},
    {xt_outline, TVrzFontStyle::Outline, TDxfFontPart::Outline},
    {xt_shadow, TVrzFontStyle::Shadow, TDxfFontPart::Shadow},
    {xt_condense, TVrzFontStyle::Condense, TDxfFontPart::Condense},
    {xt_extend, TVrzFontStyle::Extend, TDxfFontPart::Extend},
};

// The size in twips of an sz element (10 points without a value); none for a size that is no
// number or that no font can have (instead of overflowing): the font keeps the size it had, and
// the trace notes it.
std::optional<std::int32_t> FontSizeTwips(const TOpenXmlReader& reader) {
    // Worked case: val "11" gives 11 * 20 = 220 twips; "1e9" gives 2e10, beyond int32, so the size
    // is refused and noted.
    const std::u16string* v = reader.FindAttribute(u"val");
    if (!v || v->empty()) return 200;
    double points = 0;
    try {
        points = ParseFloatText(*v, 0);
    } catch (const EConvertError&) {
        // Text that is no number becomes infinity so that it takes the same refusal path as a size
        // that is too large.
        points = std::numeric_limits<double>::infinity();
    }
    const double twips = std::nearbyint(points * 20);
    // A NaN fails this comparison as well, so it is refused too.
    if (std::fabs(twips) <= std::numeric_limits<std::int32_t>::max()) return static_cast<std::int32_t>(twips);
    reader.NoteIgnoredSetting(u"val");
    return std::nullopt;
}

// A family or character set number; one that does not fit its byte is left unset.
void SetByte(std::uint8_t& field, std::int32_t value) {
    if (value >= 0 && value <= 255) field = static_cast<std::uint8_t>(value);
}

void ReadSide(TOpenXmlReader& reader, TVrzOneBorder& side) {
    // A style no border has draws none.
    if (reader.HasAttribute(u"style") && !ReadXlsxChoice(reader, u"style", kBorderStyles, side.Style))
        side.Style = TVrzBorderStyle{0};
    // Only the color child is read, with automatic kind 0; a side without a style attribute keeps
    // the style it came with.
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        if (name == xt_color) side.Color = ReadXlsxColor(reader, 0);
        else reader.SkipElement();
    });
}

}  // namespace

// Precedence: auto, then a theme from 0 to 11, then rgb, then indexed; tint applies to theme and
// rgb only, and a colour that none of these yields stays automatic.
TExcelColor ReadXlsxColor(TOpenXmlReader& reader, std::int32_t automaticKind) {
    const double tint = reader.GetSettingAsDouble(u"tint", 0);
    TExcelColor color = TExcelColor::Automatic();
    if (reader.GetSettingAsBool(u"auto", false)) {
        color = TExcelColor::FromAutomaticKind(automaticKind);
    } else {
        // A theme outside 0..11, or none, falls through to rgb and indexed instead of being used.
        const std::int32_t theme = reader.HasAttribute(u"theme") ? reader.GetSettingAsInt(u"theme", -1) : -1;
        if (theme >= 0 && theme <= 11) {
            color = TExcelColor::FromThemeTint(theme, tint);
        } else if (reader.HasAttribute(u"rgb")) {
            color = TExcelColor::FromArgbTint(static_cast<std::uint32_t>(reader.GetSettingAsHex(u"rgb", 0)), tint);
        } else if (reader.HasAttribute(u"indexed")) {
            // The file numbers the palette 8 to 63, the model 1 to 56; the rest are system colours.
            const std::int32_t index = reader.GetSettingAsInt(u"indexed", 0);
            // Example: indexed 10 becomes model index 3; indexed 64 or 5 leaves the colour
            // automatic.
            if (index >= 8 && index <= 63) color = TExcelColor::FromIndex(index - 7);
        }
    }
    // Consumes the rest of the element; the colour's own children are not read.
    reader.FinishElement();
    return color;
}

// Changes the given font in place, so anything the element does not name keeps the caller's value.
void ReadXlsxFont(TOpenXmlReader& reader, TVrzFont& font, std::uint32_t* parts) {
    std::uint32_t present = 0;
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        for (const TStyleFlag& flag : kStyleFlags) {
            if (name != flag.Name) continue;
            // Example: "<b/>" sets Bold, "<b val="0"/>" clears it; both mark the Bold part.
            if (reader.GetSettingAsBool(u"val", true)) font.Style |= flag.Bit;
            else font.Style &= static_cast<std::uint16_t>(~flag.Bit);
            present |= flag.Part;
            reader.FinishElement();
            return;
        }
        if (name == xt_color) {
            font.Color = ReadXlsxColor(reader, 0);
            present |= TDxfFontPart::Color;
            return;
        }
        if (name == xt_vertAlign) {
            std::uint16_t position = 0;
            ReadXlsxChoice(reader, u"val", kVerticalPositions, position);
            // Both position bits are cleared first, so the last vertAlign wins and baseline leaves
            // neither set.
            font.Style &= static_cast<std::uint16_t>(~(TVrzFontStyle::Superscript | TVrzFontStyle::Subscript));
            font.Style |= position;
            present |= TDxfFontPart::VertAlign;
        } else if (name == xt_u) {
            // An underline without a value (or with one no underline has) is a single line.
            font.Underline = TVrzUnderline::Single;
            ReadXlsxChoice(reader, u"val", kUnderlines, font.Underline);
            present |= TDxfFontPart::Underline;
        } else if (name == xt_sz) {
            // An unreadable size leaves the Size part unmarked as well as the size unchanged.
            if (const std::optional<std::int32_t> size = FontSizeTwips(reader)) {
                font.Size = *size;
                present |= TDxfFontPart::Size;
            }
        } else if (name == xt_name || name == xt_rFont) {
            // rFont, the element used in rich-text runs, sets the same Name field.
            font.Name = reader.GetAttribute(u"val");
            present |= TDxfFontPart::Name;
        } else if (name == xt_family) {
            SetByte(font.Family, reader.GetSettingAsInt(u"val", 0));
            present |= TDxfFontPart::Family;
        } else if (name == xt_charset) {
            SetByte(font.CharSet, reader.GetSettingAsInt(u"val", 0));
            present |= TDxfFontPart::CharSet;
        } else if (name == xt_scheme) {
            // Reset first so that a keyword not listed yields None and not the previous scheme.
            font.Scheme = TFontScheme::None;
            ReadXlsxChoice(reader, u"val", kSchemes, font.Scheme);
            present |= TDxfFontPart::Scheme;
        } else {
            // Unknown children are skipped whole; the return avoids calling FinishElement on an
            // element already consumed.
            reader.SkipElement();
            return;
        }
        reader.FinishElement();
    });
    // ORed in, so a caller can gather parts over several calls.
    if (parts) *parts |= present;
}

TVrzFillPattern ReadXlsxFill(TOpenXmlReader& reader, bool differential) {
    TVrzFillPattern fill = TVrzFillPattern::Create();
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        if (name == xt_patternFill) {
            // In a differential fill a patternFill without patternType means solid; a patternType
            // that is present overrides it below.
            if (differential) fill.Pattern = kPatternSolid;
            // A pattern no fill has fills nothing.
            if (reader.HasAttribute(u"patternType") && !ReadXlsxChoice(reader, u"patternType", kPatterns, fill.Pattern))
                fill.Pattern = kPatternNone;
            xlsx::ForEachChild(reader, [&](TXlsxToken child) {
                // Foreground and background pass different automatic kinds, 3 and 2, to
                // ReadXlsxColor.
                if (child == xt_fgColor) fill.FgColor = ReadXlsxColor(reader, 3);
                else if (child == xt_bgColor) fill.BgColor = ReadXlsxColor(reader, 2);
                else reader.SkipElement();
            });
        } else if (name == xt_gradientFill) {
            IExcelGradient gradient;
            // type "path" makes a rectangular gradient from the four edge attributes; "linear", a
            // missing type or an unknown one makes a linear gradient at degree.
            if (reader.GetSettingAsChoice(u"type", {u"linear", u"path"}, 0) == 1) {
                gradient = MakeRectangularGradient({}, reader.GetSettingAsDouble(u"top", 0), reader.GetSettingAsDouble(u"left", 0),
                                                   reader.GetSettingAsDouble(u"bottom", 0), reader.GetSettingAsDouble(u"right", 0));
            } else {
                gradient = MakeLinearGradient({}, reader.GetSettingAsDouble(u"degree", 0));
            }
            // Read before ForEachChild consumes the element: an empty gradientFill sets no
            // gradient at all, while one with children but no stops sets a gradient with an empty
            // stop list.
            const bool empty = reader.IsEmptyElement();
            std::vector<TGradientStop> stops;
            xlsx::ForEachChild(reader, [&](TXlsxToken child) {
                if (child != xt_stop) {
                    reader.SkipElement();
                    return;
                }
                const double position = reader.GetSettingAsDouble(u"position", 0);
                TExcelColor color = TExcelColor::Automatic();
                xlsx::ForEachChild(reader, [&](TXlsxToken part) {
                    if (part == xt_color) color = ReadXlsxColor(reader, 0);
                    else reader.SkipElement();
                });
                // Stops are kept in file order; a stop without a color child is automatic.
                stops.push_back(TGradientStop::Create(color, position));
            });
            if (!empty) {
                gradient->SetStops(std::move(stops));
                fill.SetGradient(gradient);
            }
        } else {
            reader.SkipElement();
        }
    });
    return fill;
}

// borders arrives by value and is returned changed, so the caller's base borders supply every side
// the element leaves out.
TVrzBorders ReadXlsxBorder(TOpenXmlReader& reader, TVrzBorders borders, TXlsxDifferentialBorder* differential) {
    std::uint32_t present = 0;
    const bool up = reader.GetSettingAsBool(u"diagonalUp", false);
    const bool down = reader.GetSettingAsBool(u"diagonalDown", false);
    // Presence is marked from the attribute itself, so diagonalUp="0" still counts as a
    // differential part.
    if (reader.HasAttribute(u"diagonalUp")) present |= TDxfBorderPart::DiagonalUp;
    if (reader.HasAttribute(u"diagonalDown")) present |= TDxfBorderPart::DiagonalDown;
    if (up) borders.DiagonalStyle = TVrzDiagonalBorder::DiagUp;
    // Example: up and down give Both, down alone gives DiagDown; with neither, DiagonalStyle stays
    // as passed in.
    if (down) borders.DiagonalStyle = up ? TVrzDiagonalBorder::Both : TVrzDiagonalBorder::DiagDown;
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        struct TSide {
            TXlsxToken Name;
            TVrzOneBorder* Side;
            std::uint32_t Part;
        };
        // horizontal and vertical exist only in differential borders; with no differential their
        // null pointers make the loop pass over them and the element is skipped below.
        const TSide sides[] = {
            {xt_left, &borders.Left, TDxfBorderPart::Left},
            {xt_right, &borders.Right, TDxfBorderPart::Right},
            {xt_top, &borders.Top, TDxfBorderPart::Top},
            {xt_bottom, &borders.Bottom, TDxfBorderPart::Bottom},
            {xt_diagonal, &borders.Diagonal, TDxfBorderPart::Diagonal},
            {xt_horizontal, differential ? &differential->Horizontal : nullptr, TDxfBorderPart::Horizontal},
            {xt_vertical, differential ? &differential->Vertical : nullptr, TDxfBorderPart::Vertical},
        };
        for (const TSide& side : sides) {
            if (name != side.Name || !side.Side) continue;
            ReadSide(reader, *side.Side);
            present |= side.Part;
            return;
        }
        reader.SkipElement();
    });
    // Part bits are ORed into the differential's, keeping any parts it already had.
    if (differential) differential->Parts |= present;
    return borders;
}

}  // namespace tabulor
