#include "XlsAdapter/xlsx/FontDigitWidths.h"

#include <algorithm>
#include <cmath>

namespace tabulor {

namespace {

// Advance width of the digits and the line spacing (ascent + descent + line gap), in font
// design units per 2048 units to the em, as the fonts' metrics tables give them. Metric-
// compatible substitutes share the figures of the font they stand in for.
struct TFontMetrics {
    std::u16string_view Name;
    std::int32_t DigitAdvance;
    std::int32_t LineSpacing;
};

constexpr TFontMetrics kCalibri{u"Calibri", 1038, 2500};
constexpr TFontMetrics kFonts[] = {
    kCalibri,
    {u"Carlito", 1038, 2500},
    {u"Arial", 1139, 2355},
    {u"Liberation Sans", 1139, 2355},
    {u"Helvetica", 1139, 2355},
    {u"Arimo", 1139, 2355},
    {u"Times New Roman", 1024, 2355},
    {u"Liberation Serif", 1024, 2355},
    {u"Tinos", 1024, 2355},
    {u"Courier New", 1229, 2320},
    {u"Liberation Mono", 1229, 2320},
    {u"Cousine", 1229, 2320},
    {u"Verdana", 1303, 2486},
    {u"Tahoma", 1118, 2472},
};

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

const TFontMetrics& MetricsOf(std::u16string_view name) {
    for (const TFontMetrics& m : kFonts)
        if (SameName(m.Name, name)) return m;
    return kCalibri;
}

// Glyphs are rendered at a whole number of pixels to the em.
double PixelsPerEm(std::int32_t sizeTwips) {
    if (sizeTwips <= 0) sizeTwips = 220;
    // Twips to points (/ 20), points to pixels at 96 dpi (* 4 / 3).
    return std::max(1.0, std::round(sizeTwips / 15.0));
}

}  // namespace

std::int32_t MaxDigitWidthPixels(std::u16string_view fontName, std::int32_t sizeTwips) {
    const TFontMetrics& m = MetricsOf(fontName);
    // Hinting snaps the advance to the pixel below: Calibri at 15 pixels to the em is 7.6 pixels
    // by design and 7 on screen.
    const auto width = static_cast<std::int32_t>(std::floor(m.DigitAdvance * PixelsPerEm(sizeTwips) / 2048.0));
    return std::max(1, width);
}

double DefaultRowHeightPoints(std::u16string_view fontName, std::int32_t sizeTwips) {
    const TFontMetrics& m = MetricsOf(fontName);
    // The line plus a pixel of padding above and below, in whole pixels; a pixel is 0.75 point.
    const double pixels = std::round(m.LineSpacing * PixelsPerEm(sizeTwips) / 2048.0) + 2;
    return pixels * 0.75;
}

}  // namespace tabulor
