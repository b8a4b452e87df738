#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>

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
