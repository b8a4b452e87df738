/*
 * Computes hash codes and equality for the border, fill and linked-style parts of a cell format.
 * It also sets the copy rules that give each fill its own gradient, and builds the empty, standard
 * and blank formats. Every hash is folded together with Mix, and each one leaves out what the
 * matching equality ignores, such as the colour of a border with no line or the background of a
 * solid fill.
 */
#include "Core/CellFormat.h"

namespace tabulor {

namespace {
// A polynomial hash step, h * 31 + v; std::size_t wraps around on overflow.
std::size_t Mix(std::size_t h, std::size_t v) { return h * 31 + v; }
}  // namespace

std::size_t TVrzOneBorder::GetHashCode() const {
    // Style 0 hashes to 0 whatever the colour, matching operator==, which treats all borders
    // without a line as equal.
    return Style == 0 ? 0 : Mix(static_cast<std::size_t>(Style), Color.GetHashCode());
}

TVrzBorders TVrzBorders::Create() {
    TVrzBorders b;
    b.made_ = true;
    // Only the four sides are set; Diagonal keeps its member defaults.
    for (TVrzOneBorder* side : {&b.Left, &b.Right, &b.Top, &b.Bottom}) {
        side->Style = 0;
        side->Color = TExcelColor::Automatic();
    }
    return b;
}

std::size_t TVrzBorders::GetHashCode() const {
    std::size_t h = 0;
    // The parts are folded in a fixed order, so the same borders on different sides give different
    // hashes.
    for (const TVrzOneBorder* side : {&Left, &Right, &Top, &Bottom, &Diagonal}) h = Mix(h, side->GetHashCode());
    return Mix(h, static_cast<std::size_t>(DiagonalStyle));
}

TVrzFillPattern::TVrzFillPattern(const TVrzFillPattern& o)
    : Gradient(o.Gradient ? o.Gradient->Clone() : nullptr), Pattern(o.Pattern), FgColor(o.FgColor), BgColor(o.BgColor) {}

TVrzFillPattern& TVrzFillPattern::operator=(const TVrzFillPattern& o) {
    if (this != &o) {
        Gradient = o.Gradient ? o.Gradient->Clone() : nullptr;
        Pattern = o.Pattern;
        FgColor = o.FgColor;
        BgColor = o.BgColor;
    }
    return *this;
}

TVrzFillPattern TVrzFillPattern::Create() {
    TVrzFillPattern f;
    f.Pattern = kPatternNone;
    f.FgColor = TExcelColor::Automatic();
    f.BgColor = TExcelColor::Automatic();
    return f;
}

TVrzFillPattern TVrzFillPattern::Clone() const {
    TVrzFillPattern f(*this);
    // Drops a gradient left over from an earlier gradient pattern, so a non-gradient clone holds
    // no gradient object.
    if (Pattern != kPatternGradient) f.Gradient = nullptr;
    return f;
}

void TVrzFillPattern::SetGradient(const IExcelGradient& g) {
    if (g) {
        Gradient = g->Clone();
        Pattern = kPatternGradient;
    } else {
        // Clearing leaves Pattern as it is, so a fill still marked as a gradient can hold no
        // gradient; GetGradient then returns null.
        Gradient = nullptr;
    }
}

bool TVrzFillPattern::Equals(const TVrzFillPattern& o) const {
    // A fill with no pattern equals only another fill with no pattern, whatever its colours.
    if (Pattern == kPatternNone) return o.Pattern == kPatternNone;
    if (Pattern != o.Pattern) return false;
    if (Pattern == kPatternGradient) return GradientsEqual(Gradient, o.Gradient);
    if (Pattern == kPatternSolid) return FgColor == o.FgColor;
    return FgColor == o.FgColor && BgColor == o.BgColor;
}

std::size_t TVrzFillPattern::GetHashCode() const {
    const auto p = static_cast<std::size_t>(Pattern);
    if (Pattern == kPatternNone) return p;
    if (Pattern == kPatternGradient) return Mix(p, Gradient ? Gradient->GetHashCode() : 0);
    // Solid fills compare the foreground only, so only it may take part.
    if (Pattern == kPatternSolid) return Mix(p, FgColor.GetHashCode());
    return Mix(Mix(p, FgColor.GetHashCode()), BgColor.GetHashCode());
}

void TLinkedStyle::CopyParts(const TLinkedStyle& from) {
    LinkedNumericFormat = from.LinkedNumericFormat;
    LinkedFont = from.LinkedFont;
    LinkedAlignment = from.LinkedAlignment;
    LinkedBorder = from.LinkedBorder;
    LinkedPattern = from.LinkedPattern;
    LinkedProtection = from.LinkedProtection;
}

bool TLinkedStyle::PartsEqual(const TLinkedStyle& o) const {
    return LinkedNumericFormat == o.LinkedNumericFormat && LinkedFont == o.LinkedFont &&
           LinkedAlignment == o.LinkedAlignment && LinkedBorder == o.LinkedBorder && LinkedPattern == o.LinkedPattern &&
           LinkedProtection == o.LinkedProtection;
}

std::size_t TLinkedStyle::GetHashCode() const {
    std::size_t h = 0;
    // Each flag becomes one bit with AutomaticChoose highest, so all seven flags set give 127.
    for (bool b : {AutomaticChoose, LinkedNumericFormat, LinkedFont, LinkedAlignment, LinkedBorder, LinkedPattern,
                   LinkedProtection})
        h = (h << 1) | (b ? 1 : 0);
    return h;
}

TVrzFormat TVrzFormat::Clear() {
    TVrzFormat f;
    f.LinkedStyle = TLinkedStyle::Create();
    return f;
}

TVrzFormat TVrzFormat::CreateStandard() {
    TVrzFormat f = Clear();
    f.Font = TVrzFont::Default();
    f.Font.Name = u"Calibri";
    // 220 stands for 11 points, so Size is in twentieths of a point.
    f.Font.Size = 220;
    f.Font.Color = TExcelColor::FromTheme(1);
    f.Font.Family = 2;
    f.Font.Scheme = TFontScheme::Minor;
    f.FillPattern.Pattern = kPatternNone;
    f.Borders = TVrzBorders::Create();
    f.HAlignment = THVrzAlignment::General;
    f.VAlignment = TVVrzAlignment::Bottom;
    f.Locked = true;
    return f;
}

TVrzFormat TVrzFormat::CreateBlank() {
    TVrzFormat f = Clear();
    f.Font = TVrzFont::Blank();
    return f;
}

}  // namespace tabulor
