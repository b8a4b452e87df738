#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "Core/FormatSettings.h"
#include "Core/NumFmtCompiled.h"
#include "Core/Utf.h"
#include "gridimport/GridCellText.h"

using namespace tabulor;

TEST(GridCellText, NumbersReadBackExactlyInTheShortestForm) {
    // Expected texts by hand: the fewest digits that name the same double.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1234.5, "1234.5"}, {1234567.891, "1234567.891"}, {-1234.5, "-1234.5"}, {0.5, "0.5"},
        {0.1, "0.1"}, {1e-7, "1e-07"}, {123456789012345.0, "123456789012345"}, {0, "0"},
        {1.0 / 3.0, "0.3333333333333333"}, {0.1 + 0.2, "0.30000000000000004"}, {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"}, {100, "100"}, {1e21, "1e+21"},
    };
    for (const auto& c : cases) {
        const std::string text = ShortestNumberText(c.value);
        EXPECT_EQ(text, c.text);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, c.value) << text;
    }
    EXPECT_EQ(ShortestNumberText(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(ShortestNumberText(std::numeric_limits<double>::infinity()), "");
}

TEST(GridCellText, DataGridTakesNumbersPlainAndDatesAsShown) {
    // "1,234" of "#,##0" and "50%" of "0%" would be misread by the conversion; a hidden zero
    // shows nothing but is still the number 0.
    EXPECT_EQ(DataGridNumberText(1234.4, false, u"1,234"), "1234.4");
    EXPECT_EQ(DataGridNumberText(0.5, false, u"50%"), "0.5");
    EXPECT_EQ(DataGridNumberText(1234.5, false, u"$1,234.50"), "1234.5");
    EXPECT_EQ(DataGridNumberText(0, false, u""), "0");
    EXPECT_EQ(DataGridNumberText(45296.4375, true, u"2024-01-05 10:30:00"), "2024-01-05 10:30:00");
}

TEST(GridCellText, LineBreaksBecomeCrLfAndBlanksAreTrimmed) {
    EXPECT_EQ(GridText(u"  padded text  "), "padded text");
    EXPECT_EQ(GridText(u"two\nlines"), "two\r\nlines");
    EXPECT_EQ(GridText(u"a\r\nb\rc"), "a\r\nb\r\nc");
    EXPECT_EQ(GridText(u"\n\tx\n"), "x");
    EXPECT_EQ(GridText(u"Gr\u00FC\u00DFe"), "Gr\xC3\xBC\xC3\x9F" "e");
}

namespace {

// What a grid cell shows when its text is composed of the string's own text and the parts the
// format adds, read back through the grid.
std::string ComposedThroughTheGrid(const TCompiledFormat& format, std::u16string_view s) {
    TDataGrid grid;
    grid.SetColCount(1);
    grid.SetRowCount(1);
    std::string base;
    GridTextBaseInto(s, base);
    const int handle = grid.AddSharedText(base);
    std::vector<std::u16string> frame;
    format.StringFrame(frame);
    TComposedGridText composed;
    ComposeGridText(frame, GridTextBaseOf(s, base), composed);
    grid.SetCellShared(0, 0, grid.AddComposedText(handle, composed.own, composed.parts));
    return grid.CellText(0, 0);
}

// The text made whole: the format renders the string, and the grid text is made of that.
std::string Rendered(const TCompiledFormat& format, std::u16string_view s) {
    TNumFmtOutput out;
    format.RenderString(s, nullptr, out);
    return GridText(out.Text);
}

}  // namespace

TEST(GridCellText, ATextComposedOfAStringAndItsFormatIsTheTextMadeWhole) {
    // Every string of up to three units from units that meet across a join (CR and LF, the two
    // halves of a surrogate pair, blanks) or not, in formats whose literals end and start with
    // them too: the composed text equals the rendered one to the byte.
    const char16_t units[] = {u'a', u' ', u'\r', u'\n', 0xD83D, 0xDE00, u'\u00E9'};
    // \1 and \2 stand for the high and the low half of a surrogate pair.
    const char16_t* const formats[] = {
        u"General", u"@", u"\"x\"@", u"[>1]\"x\"@", u"@\" \"", u"\" \"@\" \"", u"\"\r\"@\"\n\"", u"\"\n\"@\"\r\"",
        u"@@", u"@\" \"@", u"@\"\r\"@", u"\"\1\"@\"\2\"", u"\"\2\"@\"\1\"", u"@\"\1\"@",
        u"0;0;0;\"[ \"@\" ]\"", u"\"  \"@@\"  \"", u"\"\r\n\"@", u"\"a\r\"@\"\nb\"",
    };
    std::vector<std::u16string> strings = {u""};
    for (std::size_t length = 1, first = 0; length <= 3; ++length) {
        const std::size_t last = strings.size();
        for (std::size_t i = first; i < last; ++i)
            for (char16_t u : units) strings.push_back(strings[i] + u);
        first = last;
    }
    int checked = 0;
    for (const char16_t* written : formats) {
        std::u16string text(written);
        for (char16_t& u : text)
            u = u == 1 ? char16_t(0xD83D) : u == 2 ? char16_t(0xDE00) : u;
        const TCompiledFormat format(text, TVevaRuzFormatSettings::GetInvariant().Settings());
        for (const std::u16string& s : strings) {
            ASSERT_EQ(ComposedThroughTheGrid(format, s), Rendered(format, s))
                << Utf16ToUtf8(text) << " / " << Utf16ToUtf8(s);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 18 * (1 + 7 + 49 + 343));
    // Hand-made: the literals of the format around the string, line breaks joined.
    const TCompiledFormat literals(u"\"a\r\"@\"\nb\"", TVevaRuzFormatSettings::GetInvariant().Settings());
    EXPECT_EQ(ComposedThroughTheGrid(literals, u"\n x \r"), "a\r\n x \r\nb");
}

TEST(GridCellText, ALongStringIsHeldOnceWhateverItsFrame) {
    // The composed text keeps only the bytes its format adds; the string is a part of the base.
    const std::u16string s(100000, u'q');
    std::string base;
    GridTextBaseInto(s, base);
    const TCompiledFormat format(u"\"pre \"@\" mid \"@\" post\"", TVevaRuzFormatSettings::GetInvariant().Settings());
    std::vector<std::u16string> frame;
    format.StringFrame(frame);
    ASSERT_EQ(frame, (std::vector<std::u16string>{u"pre ", u" mid ", u" post"}));
    TComposedGridText composed;
    ComposeGridText(frame, GridTextBaseOf(s, base), composed);
    EXPECT_EQ(composed.own, "pre  mid  post");
    ASSERT_EQ(composed.parts.size(), 5u);
    EXPECT_TRUE(composed.parts[1].shared && composed.parts[3].shared);
    EXPECT_EQ(composed.parts[1].length, s.size());
}
