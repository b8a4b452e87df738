/*
 * Converts between spreadsheet serial dates and date-time values counted in days from 30 December
 * 1899, in both the 1900 and 1904 date systems. In the 1900 system, serials below 60 are one day
 * behind, serial 60 is a fictitious 29 February that maps onto the 28th, and from 61 on the two
 * agree. The 1904 system adds 1462. Range checks, the outputs of the Try variants on failure, core
 * error 5 with its message, and sheet size limits are checked as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Messages.h"
#include "Core/SerialDates.h"
#include "Core/SheetLimits.h"
#include "PinnedSettings.h"

namespace tabulor {
namespace {

// Expected date-time values are Python's (date - date(1899, 12, 30)).days.
struct SerialCase {
    bool dates1904;
    double serial;
    double dateTime;
};
// Serials 59 and 60 both map to 60, so the fictitious day has no date-time of its own.
const SerialCase kCases[] = {
    {false, 0, 1},              // 1899-12-31
    {false, 1, 2},              // 1900-01-01
    {false, 59, 60},            // 1900-02-28
    {false, 60, 60},            // the fictitious 29 February reads as 28 February
    {false, 61, 61},            // 1900-03-01
    {false, 60.5, 60.5},        // 1900-02-28 12:00
    {false, 45351, 45351},      // 2024-02-29
    {false, 2958465, 2958465},  // 9999-12-31
    {true, 0, 1462},            // 1904-01-01
    {true, -1, 1461},           // 1903-12-31
    {true, 43889, 45351},       // 2024-02-29
};

TEST(SerialDates, SerialToDateTime) {
    for (const auto& c : kCases) {
        EXPECT_EQ(SerialToDateTime(c.dates1904, c.serial), c.dateTime) << c.serial << " 1904:" << c.dates1904;
        double v = -1;
        EXPECT_TRUE(TrySerialToDateTime(c.dates1904, c.serial, v));
        EXPECT_EQ(v, c.dateTime);
    }
}

TEST(SerialDates, DateTimeToSerial) {
    struct Case { bool dates1904; double dateTime, serial; };
    // Going back from date-time, values from 2 to 59 move down one, 60 and above keep their
    // number, and 1 and below are not shifted.
    const Case cases[] = {
        {false, 61, 61},  // 1 March 1900
        {false, 60, 60},  // 28 February 1900 keeps the serial of the fictitious day
        {false, 59, 58},  // 27 February 1900
        {false, 2, 1},    // 1 January 1900
        {false, 1, 1},    // 31 December 1899 and earlier are not shifted
        {false, -5, -5},
        {true, 1462, 0},
        {false, 45351.25, 45351.25},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTimeToSerial(c.dates1904, c.dateTime), c.serial) << c.dateTime;
}

TEST(SerialDates, ValidRange) {
    EXPECT_TRUE(IsValidSerial(false, 2958465));
    EXPECT_FALSE(IsValidSerial(false, 2958466));
    EXPECT_TRUE(IsValidSerial(false, -657434));
    EXPECT_FALSE(IsValidSerial(false, -657436));
    EXPECT_FALSE(IsValidSerial(false, std::nan("")));
    EXPECT_FALSE(IsValidSerial(false, 1e308));
    // The 1904 upper bound is the 1900 bound less 1462, so both end on the same day.
    EXPECT_FALSE(IsValidSerial(true, 2958466 - 1462));
    EXPECT_TRUE(IsValidSerial(true, 2958465 - 1462));

    // On failure, TrySerialToDateTime zeroes its output, whereas TryDateTimeToSerial sets its
    // output to the input value.
    double v = 7;
    EXPECT_FALSE(TrySerialToDateTime(false, 1e10, v));
    EXPECT_EQ(v, 0);
    double s = 0;
    EXPECT_FALSE(TryDateTimeToSerial(false, 3e6, s));
    EXPECT_EQ(s, 3e6);
}

TEST(SerialDates, OutOfRangeRaisesCoreError5) {
    // The expected message is the en_US one.
    const PinnedProcessSettings us("en_US");
    try {
        SerialToDateTime(false, 3000000);
        FAIL();
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_EQ(e.Message(),
                  u"Invalid value for parameter \"Date\": 3000000 is not on the range -657435 - 2958466");
    }
    EXPECT_THROW(DateTimeToSerial(true, -1e9), EVevaRuzCoreException);
}

TEST(SheetLimits, Values) {
    // 1048576 rows and 16384 columns, whose last column takes three letters.
    EXPECT_EQ(MaxRow() + 1, 1048576);
    EXPECT_EQ(MaxColumn() + 1, 16384);
    EXPECT_EQ(MaxColumnLetters(), 3);
    EXPECT_EQ(MaxRowXFIndex(), 65535);
}

}  // namespace
}  // namespace tabulor
