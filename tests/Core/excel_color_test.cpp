/*
 * Tests for the Excel colour value: building it from BIFF8 indexes, palette indexes, RGB, themes
 * and automatic kinds. They cover equality with a tolerance on tint, errors from getters of the
 * wrong type and from bad themes, reading eight-byte BIFF8 colour records, the HSL tint rule, and
 * resolving to a TUIColor against an IColorSource or with none. They also cover TUIColor's Windows
 * colour values and font defaults and equality. Palette answers palette lookups with red equal to
 * the index and knows only theme 4, so a resolved colour shows which index or theme was looked up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/ExcelColor.h"
#include "Core/Font.h"
#include "Core/Messages.h"

namespace tabulor {
namespace {

// Colour source with red equal to the palette index; theme 4 is the only theme with a colour, and
// every other theme gives Empty.
class Palette : public IColorSource {
public:
    TUIColor GetColorPalette(std::int32_t index) const override {
        return TUIColor::FromRgb(static_cast<std::uint8_t>(index), 0, 0);
    }
    TUIColor GetThemeColor(std::int32_t theme) const override {
        return theme == 4 ? TUIColor::FromRgb(68, 114, 196) : TUIColor::Empty();
    }
};

TEST(ExcelColor, Biff8Indexes) {
    // BIFF8 indexes 8 to 63 map to palette 1 to 56, and 0 also gives 1. From 64 up they become
    // automatic kinds, with 80 giving kind 0, and bits above the low byte are dropped (0x8040 acts
    // as 64).
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(8).GetIndex(), 1);
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(0).GetIndex(), 1);
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(0).ColorType, TColorType::Indexed);
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(63).GetIndex(), 56);
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(64).GetAutomaticKind(), 2);
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(127).GetAutomaticKind(), 8);
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(80).GetAutomaticKind(), 0);
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(0x8040).GetAutomaticKind(), 2);  // high bit ignored
    EXPECT_EQ(TExcelColor::FromIndex(0).GetAutomaticKind(), 0);
    EXPECT_EQ(TExcelColor::FromIndex(57).GetAutomaticKind(), 2);
    EXPECT_EQ(TExcelColor::FromIndex(56).GetIndex(), 56);
}

TEST(ExcelColor, EqualityAndTints) {
    // Tints compare with a tolerance: 0.5 and 0.5000005 are equal with equal hashes, while 0.501
    // differs.
    EXPECT_TRUE(TExcelColor::FromIndexTint(3, 0.5) == TExcelColor::FromIndexTint(3, 0.5000005));
    EXPECT_EQ(TExcelColor::FromIndexTint(3, 0.5).GetHashCode(), TExcelColor::FromIndexTint(3, 0.5000005).GetHashCode());
    EXPECT_FALSE(TExcelColor::FromIndexTint(3, 0.5) == TExcelColor::FromIndexTint(3, 0.501));
    EXPECT_FALSE(TExcelColor::FromArgb(0xFFFF0000) == TExcelColor::FromIndex(10));
    // An opaque ARGB colour equals the same RGB with tint 0.
    EXPECT_TRUE(TExcelColor::FromArgb(0xFFFF0000) == TExcelColor::FromRgbTint(255, 0, 0, 0));
    // Theme tints are clamped to -1..1, and NaN becomes -1.
    EXPECT_EQ(TExcelColor::FromThemeTint(1, 2).Tint, 1);
    EXPECT_EQ(TExcelColor::FromThemeTint(1, -3).Tint, -1);
    EXPECT_EQ(TExcelColor::FromThemeTint(1, std::nan("")).Tint, -1);
    EXPECT_NE(TExcelColor::FromIndex(3).CompareTo(TExcelColor::FromIndex(4)), 0);
    EXPECT_EQ(TExcelColor::Automatic().CompareTo(TExcelColor::Automatic()), 0);
}

TEST(ExcelColor, WrongTypeAndInvalidTheme) {
    try {
        // Reading RGB from an Indexed colour throws ErrorCode 149 with both kinds in the message.
        TExcelColor::FromIndex(5).GetRGB();
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 149);
        EXPECT_EQ(e.Message(),
                  u"Cannot read property \"TExcelColor.RGB\". The class contains a color of type \"Indexed\" and the "
                  u"property \"TExcelColor.RGB\" is only valid when ColorType is of kind \"RGB\".");
    }
    EXPECT_THROW(TExcelColor::FromArgb(1).GetTheme(), EVevaRuzCoreException);
    // Themes outside the enumeration throw ErrorCode 151 on construction.
    for (int bad : {-1, 12, 200}) {
        try {
            TExcelColor::FromTheme(bad);
            FAIL() << bad;
        } catch (const EVevaRuzCoreException& e) {
            EXPECT_EQ(e.ErrorCode, 151);
            EXPECT_EQ(e.Message(),
                      u"The value is invalid for TExcelColor.Theme. It must be a member of the enumeration, and not be "
                      u"\"None\".");
        }
    }
}

TEST(ExcelColor, ReadsBiff8FullColors) {
    const TBytes rgb = BytesOf({2, 0, 0, 0, 255, 0, 0, 0});
    const TExcelColor red = ReadBiff8FullColor(rgb);
    EXPECT_EQ(red.ToColor(nullptr), TUIColor::FromRgb(255, 0, 0));
    EXPECT_EQ(ReadBiff8FullColor(BytesOf({1, 0, 0, 0, 10, 0, 0, 0})).GetIndex(), 3);
    // Tint word 0x4000 / 32767 on a theme colour.
    const TExcelColor theme = ReadBiff8FullColor(BytesOf({3, 0, 0x00, 0x40, 4, 0, 0, 0}));
    EXPECT_EQ(theme.GetTheme(), 4);
    EXPECT_NEAR(theme.Tint, 16384.0 / 32767.0, 1e-12);
    EXPECT_TRUE(ReadBiff8FullColor(BytesOf({0, 0, 0, 0, 0, 0, 0, 0})).IsAutomatic());
    EXPECT_THROW(ReadBiff8FullColor(BytesOf({2, 0, 0, 0, 255, 0})), ERangeError);  // truncated record
}

TEST(ExcelColor, TintsMatchHslRule) {
    // Expected values: Python's colorsys with L' = L(1 + t) or L + t(1 - L), rounded half up.
    struct Case { std::uint8_t r, g, b; double tint; std::uint8_t er, eg, eb; };
    const Case cases[] = {
        {255, 0, 0, 0.5, 255, 128, 128},
        {255, 0, 0, -0.5, 128, 0, 0},
        {68, 114, 196, 0.3999755851924192, 143, 170, 220},
        {68, 114, 196, -0.249977111117893, 47, 85, 151},
        {0, 0, 0, 0.5, 128, 128, 128},
        {255, 255, 255, -0.1499984740745262, 217, 217, 217},
        {112, 48, 160, 0.7999816888943144, 227, 209, 241},
    };
    // Red 255,0,0 at tint 0.5 has L 0.5, which becomes 0.5 + 0.5 × 0.5 = 0.75; G and B reach
    // 127.5, rounded half up to 128.
    for (const auto& c : cases) {
        const TUIColor got = TExcelColor::FromRgbTint(c.r, c.g, c.b, c.tint).ToColor(nullptr);
        EXPECT_EQ(got, TUIColor::FromRgb(c.er, c.eg, c.eb)) << int(c.r) << "," << int(c.g) << "," << int(c.b) << " "
                                                            << c.tint;
    }
}

TEST(ExcelColor, ResolvesAgainstTheWorkbook) {
    const Palette wb;
    // Without a colour source, indexed and theme colours resolve to Empty.
    EXPECT_TRUE(TExcelColor::FromIndex(5).ToColor(nullptr).IsEmpty());
    EXPECT_EQ(TExcelColor::FromIndex(5).ToColor(&wb), TUIColor::FromRgb(5, 0, 0));
    // BIFF8 index 2 resolves to palette index 3, while 8 gave 1, so the low and high BIFF8 ranges
    // are mapped differently.
    EXPECT_EQ(TExcelColor::FromBiff8ColorIndex(2).ToColor(&wb), TUIColor::FromRgb(3, 0, 0));
    EXPECT_EQ(TExcelColor::FromThemeTint(4, 0.3999755851924192).ToColor(&wb), TUIColor::FromRgb(143, 170, 220));
    EXPECT_TRUE(TExcelColor::FromTheme(4).ToColor(nullptr).IsEmpty());
    // Automatic kinds 2 and 3 resolve to fixed colours without a source, and plain Automatic takes
    // the default that is passed in.
    EXPECT_EQ(TExcelColor::FromAutomaticKind(2).ToColor(nullptr), TUIColor::FromRgb(0, 0, 0));
    EXPECT_EQ(TExcelColor::FromAutomaticKind(3).ToColor(nullptr), TUIColor::FromRgb(100, 100, 100));
    EXPECT_EQ(TExcelColor::Automatic().ToColor(nullptr, TUIColor::FromRgb(1, 2, 3)), TUIColor::FromRgb(1, 2, 3));
    // An ARGB colour with alpha 0 comes back opaque.
    EXPECT_EQ(TExcelColor::FromArgb(0x00112233).ToColor(nullptr).ToArgb(), 0xFF112233u);
}

TEST(UIColor, WindowsValues) {
    // ToTColor reverses the byte order, so opaque red 0xFFFF0000 becomes 0x0000FF.
    EXPECT_EQ(TUIColor::FromArgbValue(0xFFFF0000).ToTColor(), 0x0000FFu);
    // Empty and 0x1FFFFFFF convert to each other in both directions.
    EXPECT_EQ(TUIColor::Empty().ToTColor(), 0x1FFFFFFFu);
    EXPECT_TRUE(TUIColor::FromTColor(0x1FFFFFFF).IsEmpty());
    EXPECT_EQ(TUIColor::FromTColor(0x0000FF), TUIColor::FromRgb(255, 0, 0));
    // With top byte 0xFF the low bits select a system colour: 0 gives grey 200, 6 gives grey 100
    // and 8 gives black. Valid system colours go up to 30.
    EXPECT_EQ(TUIColor::FromTColor(0xFF000000), TUIColor::FromRgb(200, 200, 200));
    EXPECT_EQ(TUIColor::FromTColor(0xFF000006), TUIColor::FromRgb(100, 100, 100));
    EXPECT_EQ(TUIColor::FromTColor(0xFF000008), TUIColor::FromRgb(0, 0, 0));
    EXPECT_FALSE(TUIColor::FromRgb(0, 0, 0).IsEmpty());
    // ToArgbInt64 returns the ARGB bits as a signed 32-bit pattern.
    EXPECT_EQ(TUIColor::FromArgbValue(0x80FF0000).ToArgbInt64(), static_cast<std::int32_t>(0x80FF0000));
    EXPECT_TRUE(IsValidSystemColor(30));
    EXPECT_FALSE(IsValidSystemColor(31));
}

// The default font is Arial at Size 200 with an automatic colour, and Blank has no name and Size
// -1. Equality covers the name, case-sensitively, and the style bits.
TEST(Font, DefaultsAndEquality) {
    const TVrzFont d = TVrzFont::Default();
    EXPECT_EQ(d.Name, u"Arial");
    EXPECT_EQ(d.Size, 200);
    EXPECT_TRUE(d.Color.IsAutomatic());
    const TVrzFont b = TVrzFont::Blank();
    EXPECT_FALSE(b.HasName());
    EXPECT_EQ(b.Size, -1);
    TVrzFont lower = d;
    lower.Name = u"arial";
    EXPECT_FALSE(lower == d);  // names compare case-sensitively
    TVrzFont bold = d;
    bold.Style |= TVrzFontStyle::Bold;
    EXPECT_FALSE(bold == d);
    EXPECT_TRUE(TVrzFont::Default() == d);
}

}  // namespace
}  // namespace tabulor
