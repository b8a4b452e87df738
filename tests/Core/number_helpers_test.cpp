/*
 * Checks the floating-point helpers: a three-way compare with tolerance that also places NaN below
 * every number, rounding of halves to even and away from zero, truncation, floor, a remainder with
 * the sign of the dividend, and integer and byte compares.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/NumberHelpers.h"

namespace tabulor {
namespace {

TEST(NumberHelpers, CompareFloatTolerance) {
    EXPECT_EQ(CompareFloat(1.0, 1.0 + 1E-13), 0);
    EXPECT_EQ(CompareFloat(1.0, 1.001), -1);
    EXPECT_EQ(CompareFloat(1.001, 1.0), 1);
    EXPECT_EQ(CompareFloat(0.0, 5E-13), 0);  // absolute floor of 1E-12
    // The tolerance scales with magnitude: these two values differ by about 1e7, yet they compare
    // equal.
    EXPECT_EQ(CompareFloat(1e20, 1e20 * (1 + 1e-13)), 0);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(CompareFloat(inf, inf), 0);
    EXPECT_EQ(CompareFloat(-inf, 1.0), -1);
}

TEST(NumberHelpers, CompareFloatOrdersNaN) {
    const double nan = std::nan("");
    // NaN compares equal to NaN and below -1e300, giving a total order where operator== would not.
    EXPECT_EQ(CompareFloat(nan, nan), 0);
    EXPECT_EQ(CompareFloat(nan, -1e300), -1);
    EXPECT_EQ(CompareFloat(1.0, nan), 1);
}

TEST(NumberHelpers, Rounding) {
    struct Case { double x, even, away; };
    // 4503599627370497 is 2^52+1, where every double is already whole; adding 0.5 to it in doubles
    // would give 2^52+2, so both roundings must return it unchanged.
    const Case cases[] = {{0.5, 0, 1},   {1.5, 2, 2},     {2.5, 2, 3},       {3.5, 4, 4},
                          {-2.5, -2, -3}, {-0.5, -0.0, -1}, {2.4999, 2, 2},   {1e300, 1e300, 1e300},
                          {4503599627370497.0, 4503599627370497.0, 4503599627370497.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.x), c.even) << c.x;
        EXPECT_EQ(RoundHalfAway(c.x), c.away) << c.x;
    }
    EXPECT_EQ(TruncFloat(-1.5), -1);
    EXPECT_EQ(FloorFloat(-1.5), -2);
    EXPECT_EQ(FloatRemainder(7, 3), 1);
    // The remainder keeps the dividend's sign: -7 rem 3 is -1, as fmod gives.
    EXPECT_EQ(FloatRemainder(-7, 3), -1);
    EXPECT_EQ(FloatRemainder(1e300, 3), std::fmod(1e300, 3));  // no overflow of a / b
    EXPECT_TRUE(IsInfiniteValue(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsInfiniteValue(std::nan("")));
    EXPECT_EQ(CompareInt(-5, 3), -1);
    EXPECT_EQ(CompareByte(200, 100), 1);
}

}  // namespace
}  // namespace tabulor
