/*
 * Tests the RK number codec of BIFF records: decoding every form, encoding only values that have
 * an exact form, and bit-exact round trips over a sweep of numbers.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "XlsAdapter/model/RKNumber.h"

namespace tabulor {
namespace {

TEST(RKNumber, DecodesEveryForm) {
  const struct {
    uint32_t rk;
    double value;
  } cases[] = {
      {0x3FF00000, 1.0},   {0x3FF00001, 0.01},     {0x00000006, 1.0},       {0x00000007, 0.01},
      {0xFFFFFFFE, -1.0},  {0x40080000, 3.0},      {0x1D6F3456, 123456789}, {0x004B5A1F, 12345.67},
      {0x80000002, -536870912.0},
  };
  // In an RK value bit 0 means divide by 100 and bit 1 means the upper 30 bits are an integer,
  // otherwise they are the top of a double; 0x00000006 gives 6 >> 2 = 1, and 0x00000007 gives 1 /
  // 100.
  for (const auto& c : cases) EXPECT_EQ(DecodeRK(c.rk), c.value) << std::hex << c.rk;
}

TEST(RKNumber, EncodesTheFormsOfTheFormat) {
  const struct {
    double value;
    uint32_t rk;
  } cases[] = {
      {1.0, 0x3FF00000},       {0.5, 0x3FE00000},       {-0.0, 0},           {3.0, 0x40080000},
      {123456789.0, 0x1D6F3456}, {0.01, 0x3FF00001},    {12345.67, 0x004B5A1F}, {536870912.0, 0x41C00000},
  };
  for (const auto& c : cases) {
    uint32_t rk = 0;
    ASSERT_TRUE(TryEncodeRK(c.value, rk)) << c.value;
    EXPECT_EQ(rk, c.rk) << c.value;
  }
}

TEST(RKNumber, RefusesNumbersWithoutAnExactForm) {
  const double cases[] = {1e301, -1e301, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 0.3333, 3.14159, 1e-300,
                          // x * 100 rounds to 5, but 5 / 100 is 0.05, one bit away from x
                          0.049999999999999996, 0.16999999999999998};
  for (double x : cases) {
    uint32_t rk = 0;
    EXPECT_FALSE(TryEncodeRK(x, rk)) << x;
    EXPECT_FALSE(CanEncodeRK(x)) << x;
  }
}

// Whatever TryEncodeRK accepts decodes to the very same double.
TEST(RKNumber, AcceptedFormsRoundTripBitForBit) {
  int accepted = 0;
  for (int k = -3000; k <= 3000; ++k) {
    const double base = k / 100.0;
    for (double x : {base, std::nextafter(base, -1e9), std::nextafter(base, 1e9), base * 1024, k * 1.0}) {
      uint32_t rk;
      if (!TryEncodeRK(x, rk)) continue;
      ++accepted;
      const double back = DecodeRK(rk);
      // -0.0 encodes to 0 and decodes as +0.0, so a zero input is compared with 0.0.
      EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(x == 0 ? 0.0 : x)) << x;
    }
  }
  // 6001 values of k with five candidates each; more than 6000 must encode.
  EXPECT_GT(accepted, 6000);
}

}  // namespace
}  // namespace tabulor
