#pragma once
#include <cstdint>

namespace tabulor {

// The packed 32-bit number form of BIFF RK cells.
double DecodeRK(uint32_t rk);

// Encodes x only when decoding the result gives back exactly the same double (bit for bit,
// apart from -0 which is taken as +0); otherwise the caller keeps the full double.
bool TryEncodeRK(double x, uint32_t& rk);
bool CanEncodeRK(double x);

}  // namespace tabulor
