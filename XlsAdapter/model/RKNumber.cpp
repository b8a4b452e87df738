#include "XlsAdapter/model/RKNumber.h"

#include <bit>
#include <cmath>

namespace tabulor {

double DecodeRK(uint32_t rk) {
  double d;
  if (rk & 2) {
    d = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    d = std::bit_cast<double>(static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32);
  }
  if (rk & 1) d /= 100;
  return d;
}

bool TryEncodeRK(double x, uint32_t& rk) {
  if (std::isnan(x) || x > 1e300 || x < -1e300) return false;
  if (x == 0) x = 0.0;  // -0 has no RK form of its own
  for (uint32_t f = 0; f <= 1; ++f) {
    const double d = f ? x * 100 : x;
    if (!std::isfinite(d)) return false;
    const uint64_t bits = std::bit_cast<uint64_t>(d);
    uint32_t candidate = 0;
    bool have = false;
    if ((bits & 0x3FFFFFFFFull) == 0) {
      candidate = static_cast<uint32_t>(bits >> 32) + f;
      have = true;
    } else if (d == std::floor(d) && d >= -536870912.0 && d <= 536870911.0) {
      candidate = static_cast<uint32_t>(static_cast<int32_t>(d) * 4) + 2 + f;
      have = true;
    }
    // x * 100 / 100 is not always x again (0.07 * 100 / 100 differs in its last bit); such a
    // form would change the stored value, so it is only taken when it round-trips exactly.
    if (have && std::bit_cast<uint64_t>(DecodeRK(candidate)) == std::bit_cast<uint64_t>(x)) {
      rk = candidate;
      return true;
    }
  }
  return false;
}

bool CanEncodeRK(double x) {
  uint32_t rk;
  return TryEncodeRK(x, rk);
}

}  // namespace tabulor
