/*
 * Comparison and rounding helpers for numbers. Floats compare equal within a relative tolerance,
 * and NaN sorts before every other value.
 */
#include "Core/NumberHelpers.h"

#include <algorithm>
#include <cmath>

namespace tabulor {

int CompareInt(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
int CompareByte(std::uint8_t a, std::uint8_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareFloat(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
    if (a == b) return 0;  // also equal infinities, whose difference is NaN
    // The tolerance is 1e-12 times the smaller magnitude, and never less than 1e-12: 1e6 and 1e6 +
    // 1e-7 compare equal.
    const double tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1E-12, 1E-12);
    if (std::fabs(a - b) <= tolerance) return 0;
    return a < b ? -1 : 1;
}

double RoundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

double RoundHalfAway(double x) { return std::round(x); }
double TruncFloat(double x) { return std::trunc(x); }
double FloorFloat(double x) { return std::floor(x); }
double FloatRemainder(double a, double b) { return std::fmod(a, b); }
bool IsInfiniteValue(double x) { return std::isinf(x); }

}  // namespace tabulor
