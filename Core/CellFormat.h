#pragma once
// How a cell looks: borders, fill, the parts a format takes from its style, and the resolved
// format of a cell. Only the number format string affects a display text.
#include <cstdint>
#include <string>

#include "Core/ExcelColor.h"
#include "Core/Font.h"
#include "Core/Gradient.h"

namespace tabulor {

// BIFF8 line styles 0 (none) to 13.
using TVrzBorderStyle = std::int32_t;
enum class TVrzDiagonalBorder : std::int32_t { None = 0, DiagDown = 1, DiagUp = 2, Both = 3 };

struct TVrzOneBorder {
    TVrzBorderStyle Style = 0;
    TExcelColor Color;
    // Two borders without a line are equal whatever their colours.
    friend bool operator==(const TVrzOneBorder& a, const TVrzOneBorder& b) {
        if (a.Style == 0 && b.Style == 0) return true;
        return a.Style == b.Style && a.Color == b.Color;
    }
    std::size_t GetHashCode() const;
};

struct TVrzBorders {
    TVrzOneBorder Left, Right, Top, Bottom, Diagonal;
    TVrzDiagonalBorder DiagonalStyle = TVrzDiagonalBorder::None;

    // Left, right, top and bottom without a line in the automatic colour; marks the set as made.
    static TVrzBorders Create();
    TVrzBorders Clone() const { return *this; }
    bool HasValue() const { return made_; }
    // The five borders and the diagonal style; whether the set was made is not compared.
    friend bool operator==(const TVrzBorders& a, const TVrzBorders& b) {
        return a.Left == b.Left && a.Right == b.Right && a.Top == b.Top && a.Bottom == b.Bottom &&
               a.Diagonal == b.Diagonal && a.DiagonalStyle == b.DiagonalStyle;
    }
    std::size_t GetHashCode() const;

private:
    bool made_ = false;
};

// BIFF8 pattern number + 1: 1 none, 2 solid, 3 to 19 hatches and dots; 40 a gradient.
using TVrzPatternStyle = std::int32_t;
inline constexpr TVrzPatternStyle kPatternNone = 1;
inline constexpr TVrzPatternStyle kPatternSolid = 2;
inline constexpr TVrzPatternStyle kPatternGradient = 40;

struct TVrzFillPattern {
    IExcelGradient Gradient;
    TVrzPatternStyle Pattern = 0;
    TExcelColor FgColor;
    TExcelColor BgColor;

    TVrzFillPattern() = default;
    // Copies never share a gradient: the copy gets its own clone.
    TVrzFillPattern(const TVrzFillPattern& o);
    TVrzFillPattern& operator=(const TVrzFillPattern& o);
    TVrzFillPattern(TVrzFillPattern&&) noexcept = default;
    TVrzFillPattern& operator=(TVrzFillPattern&&) noexcept = default;

    // No pattern, automatic colours, no gradient.
    static TVrzFillPattern Create();
    // A copy whose gradient is a clone, or none when the pattern is no gradient.
    TVrzFillPattern Clone() const;
    // The gradient of a gradient fill; none for any other pattern.
    IExcelGradient GetGradient() const { return Pattern == kPatternGradient ? Gradient : nullptr; }
    // A gradient is cloned in and makes the fill a gradient fill; none only drops the gradient.
    void SetGradient(const IExcelGradient& g);

    bool Equals(const TVrzFillPattern& o) const;
    friend bool operator==(const TVrzFillPattern& a, const TVrzFillPattern& b) { return a.Equals(b); }
    std::size_t GetHashCode() const;
};

struct TLinkedStyle {
    bool AutomaticChoose = false;  // work the six flags out against the parent style
    bool LinkedNumericFormat = false;
    bool LinkedFont = false;
    bool LinkedAlignment = false;
    bool LinkedBorder = false;
    bool LinkedPattern = false;
    bool LinkedProtection = false;

    static TLinkedStyle Create() { return TLinkedStyle{true, true, true, true, true, true, true}; }
    void Clear() { *this = TLinkedStyle{}; }
    void CopyParts(const TLinkedStyle& from);
    bool PartsEqual(const TLinkedStyle& o) const;
    friend bool operator==(const TLinkedStyle&, const TLinkedStyle&) = default;
    std::size_t GetHashCode() const;
};

enum class THVrzAlignment : std::int32_t {
    General = 0, Left = 1, Center = 2, Right = 3, Fill = 4, Justify = 5, CenterAcrossSelection = 6, Distributed = 7,
};
enum class TVVrzAlignment : std::int32_t { Top = 0, Center = 1, Bottom = 2, Justify = 3, Distributed = 4 };
enum class TVrzReadingOrder : std::int32_t { Context = 0, LeftToRight = 1, RightToLeft = 2 };

struct TVrzFormat {
    TVrzFillPattern FillPattern;
    bool IsStyle = false;
    TVrzFont Font;
    TVrzBorders Borders;
    std::u16string Format;  // number format code; empty means General
    THVrzAlignment HAlignment = THVrzAlignment::General;
    TVVrzAlignment VAlignment = TVVrzAlignment::Top;
    bool Locked = false;
    bool Hidden = false;
    bool WrapText = false;
    bool ShrinkToFit = false;
    std::uint8_t Rotation = 0;  // 0 to 180, 255 vertical text
    std::uint8_t Indent = 0;
    bool QuotePrefix = false;
    std::u16string Parent;  // empty reads as "Normal"
    TLinkedStyle LinkedStyle = TLinkedStyle::Create();
    TVrzReadingOrder ReadingOrder = TVrzReadingOrder::Context;

    // Everything zero, false or empty, then all linked-style flags set.
    static TVrzFormat Clear();
    // The standard cell format of a new workbook (Calibri 11, theme colour 1, bottom aligned,
    // locked).
    static TVrzFormat CreateStandard();
    // Clear() with the blank run font.
    static TVrzFormat CreateBlank();
    TVrzFormat Clone() const { return *this; }
    std::u16string GetParent() const { return Parent.empty() ? u"Normal" : Parent; }
};

}  // namespace tabulor
