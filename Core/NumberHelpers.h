#pragma once
// Comparing and rounding numbers. NaN has a defined place in every comparison: it equals
// NaN and sorts before every number.
#include <cstdint>

namespace tabulor {

int CompareInt(std::int64_t a, std::int64_t b);
int CompareByte(std::uint8_t a, std::uint8_t b);
// 0 when a and b agree within max(min(|a|, |b|) * 1E-12, 1E-12); otherwise -1 or 1.
int CompareFloat(double a, double b);

// Nearest integral value; halves to the even one (2.5 -> 2, -2.5 -> -2).
double RoundHalfEven(double x);
// Nearest integral value; halves away from zero (2.5 -> 3, -2.5 -> -3).
double RoundHalfAway(double x);
double TruncFloat(double x);
double FloorFloat(double x);
// Remainder of a / b with the sign of a (fmod); b == 0 gives NaN.
double FloatRemainder(double a, double b);
bool IsInfiniteValue(double x);

}  // namespace tabulor
