/*
 * Exercises gradient stops and gradients, fill patterns, borders and the standard cell formats. It
 * covers range checks with error code 5, equality and hashes that skip fields the current pattern
 * or style does not use, and clones that share no gradient with their source. The process settings
 * are pinned to en_US so numbers inside messages print the same on any machine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/CellFormat.h"
#include "Core/Gradient.h"
#include "Core/Messages.h"
#include "PinnedSettings.h"

namespace tabulor {
namespace {

// Two stops at the ends: an ARGB color at 0 and a theme color at 1.
std::vector<TGradientStop> TwoStops() {
    return {TGradientStop::Create(TExcelColor::FromArgb(0xFFFF0000), 0),
            TGradientStop::Create(TExcelColor::FromTheme(4), 1)};
}

TEST(Gradient, StopPositionsAndEdgesAreChecked) {
    const PinnedProcessSettings us("en_US");
    TGradientStop s = TGradientStop::Create(TExcelColor::Automatic(), 0);
    s.SetPosition(1);
    EXPECT_EQ(s.Position, 1);
    // Values just outside 0..1, and NaN, are all refused with code 5.
    for (double bad : {-0.01, 1.01, std::nan("")}) {
        try {
            s.SetPosition(bad);
            FAIL() << bad;
        } catch (const EVevaRuzCoreException& e) {
            EXPECT_EQ(e.ErrorCode, 5);
            EXPECT_EQ(e.Message().substr(0, 38), u"Invalid value for parameter \"Position\"");
        }
    }
    EXPECT_EQ(s.Position, 1);  // unchanged after a refused value
    try {
        // The fourth bound is out of range; the message names it and prints the value with the
        // en_US decimal point.
        MakeRectangularGradient(TwoStops(), 0.1, 0.2, 0.3, 1.5);
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_EQ(e.Message(), u"Invalid value for parameter \"Right\": 1.5 is not on the range 0 - 1");
    }
}

TEST(Gradient, EqualityAndClones) {
    const auto a = MakeLinearGradient(TwoStops(), 90);
    const auto b = MakeLinearGradient(TwoStops(), 90);
    const auto c = MakeLinearGradient(TwoStops(), 45);
    // Equal gradients hash alike. Two nulls are equal, a null and a gradient are not, and a
    // default linear and a default rectangular gradient differ.
    EXPECT_TRUE(GradientsEqual(a, b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(GradientsEqual(a, c));
    EXPECT_TRUE(GradientsEqual(NewLinearGradient(), NewLinearGradient()));
    EXPECT_FALSE(GradientsEqual(NewLinearGradient(), NewRectangularGradient()));
    EXPECT_FALSE(GradientsEqual(a, nullptr));
    EXPECT_TRUE(GradientsEqual(nullptr, nullptr));
    const auto r1 = MakeRectangularGradient(TwoStops(), 0.5, 0.5, 0.5, 0.5);
    const auto r2 = MakeRectangularGradient(TwoStops(), 0.5, 0.5, 0.5, 0.6);
    EXPECT_FALSE(GradientsEqual(r1, r2));
    EXPECT_TRUE(GradientsEqual(r1, r1->Clone()));

    // Clones are deep: changing the clone's stops leaves a alone, and growing the clone to 3 stops
    // adds a stop at position 0.
    auto clone = a->Clone();
    auto stops = clone->GetStops();
    stops[0].SetPosition(0.5);
    clone->SetStops(stops);
    EXPECT_EQ(a->GetStops()[0].Position, 0);
    clone->SetStopCount(3);
    EXPECT_EQ(clone->GetStops()[2].Position, 0);
    EXPECT_EQ(a->GetStops().size(), 2u);
}

TEST(FillPattern, Equality) {
    TVrzFillPattern none1 = TVrzFillPattern::Create(), none2 = TVrzFillPattern::Create();
    none2.FgColor = TExcelColor::FromIndex(3);
    // With no pattern the colors are ignored, so a differing FgColor still compares and hashes
    // equal.
    EXPECT_TRUE(none1 == none2);
    EXPECT_EQ(none1.GetHashCode(), none2.GetHashCode());

    TVrzFillPattern solid1 = TVrzFillPattern::Create(), solid2 = TVrzFillPattern::Create();
    solid1.Pattern = solid2.Pattern = kPatternSolid;
    solid1.BgColor = TExcelColor::FromIndex(5);
    // A solid fill ignores BgColor, while pattern 3 compares it.
    EXPECT_TRUE(solid1 == solid2);
    EXPECT_EQ(solid1.GetHashCode(), solid2.GetHashCode());
    solid1.Pattern = solid2.Pattern = 3;
    EXPECT_FALSE(solid1 == solid2);
}

TEST(FillPattern, Gradients) {
    TVrzFillPattern f = TVrzFillPattern::Create();
    const auto g = MakeLinearGradient(TwoStops(), 90);
    f.SetGradient(g);
    EXPECT_EQ(f.Pattern, kPatternGradient);
    // SetGradient keeps its own copy and switches the pattern to gradient. Clone of a format
    // copies that gradient too, so later edits stay on one side.
    EXPECT_NE(f.GetGradient(), g);  // cloned in
    EXPECT_TRUE(GradientsEqual(f.GetGradient(), g));

    TVrzFormat fmt = TVrzFormat::Clear();
    fmt.FillPattern = f;
    const TVrzFormat copy = fmt.Clone();
    EXPECT_NE(copy.FillPattern.Gradient, fmt.FillPattern.Gradient);
    auto stops = fmt.FillPattern.Gradient->GetStops();
    stops[1].SetPosition(0.25);
    fmt.FillPattern.Gradient->SetStops(stops);
    EXPECT_EQ(copy.FillPattern.Gradient->GetStops()[1].Position, 1);

    // Clearing keeps the gradient pattern. A gradient stored under another pattern is hidden by
    // GetGradient and dropped by Clone.
    f.SetGradient(nullptr);
    EXPECT_EQ(f.Pattern, kPatternGradient);
    EXPECT_EQ(f.GetGradient(), nullptr);
    TVrzFillPattern solid = TVrzFillPattern::Create();
    solid.Gradient = g;
    solid.Pattern = kPatternSolid;
    EXPECT_EQ(solid.GetGradient(), nullptr);
    EXPECT_EQ(solid.Clone().Gradient, nullptr);
}

TEST(Borders, Equality) {
    TVrzBorders a = TVrzBorders::Create(), b = TVrzBorders::Create();
    a.Left.Color = TExcelColor::FromArgb(0xFFFF0000);
    // A border color is ignored at the default style; once both sides have style 1, the colors
    // count.
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    a.Left.Style = b.Left.Style = 1;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.HasValue());
    EXPECT_FALSE(TVrzBorders{}.HasValue());
    EXPECT_TRUE(TVrzBorders{} == TVrzBorders::Create());  // the marker is not compared
}

// The standard format names Normal as its parent, a cleared format is unlocked and returns
// whatever Parent holds, and a blank format marks its font size as -1.
TEST(CellFormat, StandardBlankAndParent) {
    const TVrzFormat s = TVrzFormat::CreateStandard();
    EXPECT_EQ(s.Font.Name, u"Calibri");
    EXPECT_EQ(s.Font.Size, 220);
    EXPECT_EQ(s.Font.Color.GetTheme(), 1);
    EXPECT_EQ(s.Font.Scheme, TFontScheme::Minor);
    EXPECT_EQ(s.VAlignment, TVVrzAlignment::Bottom);
    EXPECT_TRUE(s.Locked);
    EXPECT_EQ(s.FillPattern.Pattern, kPatternNone);
    EXPECT_TRUE(s.Borders.HasValue());
    EXPECT_TRUE(s.LinkedStyle == TLinkedStyle::Create());
    EXPECT_EQ(s.GetParent(), u"Normal");
    EXPECT_EQ(TVrzFormat::CreateBlank().Font.Size, -1);
    TVrzFormat c = TVrzFormat::Clear();
    EXPECT_FALSE(c.Locked);
    c.Parent = u"Heading 1";
    EXPECT_EQ(c.GetParent(), u"Heading 1");

    TLinkedStyle l;
    // CopyParts takes the parts but not AutomaticChoose, so PartsEqual holds while full equality
    // does not.
    l.CopyParts(TLinkedStyle::Create());
    EXPECT_FALSE(l.AutomaticChoose);
    EXPECT_TRUE(l.PartsEqual(TLinkedStyle::Create()));
    EXPECT_FALSE(l == TLinkedStyle::Create());
}

}  // namespace
}  // namespace tabulor
