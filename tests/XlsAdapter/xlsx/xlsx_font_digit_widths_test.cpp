#include <gtest/gtest.h>

#include "XlsAdapter/xlsx/FontDigitWidths.h"

using namespace tabulor;

// The spreadsheet application's standard column of 8.43 characters is 64 pixels wide for its
// default fonts (Calibri 11, Arial 10 before it), which makes their widest digit 7 pixels; its
// default rows are 15 and 12.75 points high.
TEST(XlsxFontDigitWidths, DefaultFontsOfTheSpreadsheetApplications) {
    struct TCase {
        const char16_t* name;
        int twips;
        int width;
        double height;
    };
    const TCase cases[] = {
        {u"Calibri", 220, 7, 15.0},
        {u"calibri", 220, 7, 15.0},
        {u"Arial", 200, 7, 12.75},
        {u"Liberation Sans", 200, 7, 12.75},
        {u"Carlito", 220, 7, 15.0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(MaxDigitWidthPixels(c.name, c.twips), c.width);
        EXPECT_DOUBLE_EQ(DefaultRowHeightPoints(c.name, c.twips), c.height);
    }
}

TEST(XlsxFontDigitWidths, UnknownFontsAndOddSizesStayUsable) {
    // An unknown font is measured as Calibri.
    EXPECT_EQ(MaxDigitWidthPixels(u"No Such Font", 220), 7);
    EXPECT_EQ(DefaultRowHeightPoints(u"No Such Font", 220), 15.0);
    // Sizes of zero, negative or huge never give a width below one pixel or overflow.
    EXPECT_EQ(MaxDigitWidthPixels(u"Arial", 0), 8);
    EXPECT_GE(MaxDigitWidthPixels(u"Arial", 1), 1);
    EXPECT_GE(MaxDigitWidthPixels(u"Arial", -5), 1);
    EXPECT_GT(MaxDigitWidthPixels(u"Arial", 409 * 20), 100);
    // Larger type is wider.
    EXPECT_GT(MaxDigitWidthPixels(u"Calibri", 400), MaxDigitWidthPixels(u"Calibri", 220));
}
