#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tabulor {

// Range-checked little-endian field access for record bodies. A field that does not lie wholly
// inside the array raises the range error: record decoders never read or write past a body.

std::uint16_t GetWordChecked(std::span<const std::uint8_t> bytes, std::int64_t pos);
std::int16_t GetSmallIntChecked(std::span<const std::uint8_t> bytes, std::int64_t pos);
void SetWordChecked(std::span<std::uint8_t> bytes, std::int64_t pos, std::int64_t value);
std::int64_t GetCardinalChecked(std::span<const std::uint8_t> bytes, std::int64_t pos);
std::int32_t GetInt32Checked(std::span<const std::uint8_t> bytes, std::int64_t pos);
void SetCardinalChecked(std::span<std::uint8_t> bytes, std::int64_t pos, std::int64_t value);
double GetDoubleChecked(std::span<const std::uint8_t> bytes, std::int64_t pos);
std::uint8_t GetByteChecked(std::span<const std::uint8_t> bytes, std::int64_t pos);

// Adds delta to the unsigned 16-bit field; a result outside 0..max raises adapter error `error`
// with (result + 1, max + 1) and leaves the field unchanged.
void IncWordChecked(std::span<std::uint8_t> bytes, std::int64_t pos, std::int32_t delta, int error,
                    std::int32_t max);
// The same for a variable, compared as 64-bit numbers.
void IncIntChecked(std::int32_t& value, std::int32_t delta, std::int32_t max, int error);
void IncInt32Checked(std::int32_t& value, std::int32_t delta, std::int32_t max, int error);
// Adds delta to the unsigned 32-bit field; a sum that leaves the 32-bit range is a range error.
void IncCardinalChecked(std::span<std::uint8_t> bytes, std::int64_t pos, std::int64_t delta);

// a + b limited to max from above, then to min from below.
std::int64_t ClampSum(std::int64_t a, std::int64_t b, std::int64_t max, std::int64_t min);
// 1 << (bit mod 32) when flag, else 0.
std::uint32_t BitIf(bool flag, int bit);

bool BytesEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
// The bytes of a equal as many bytes of b from pos; a must not be empty and the compared range must
// lie inside b (range error otherwise).
bool BytesEqualAt(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::int64_t pos);
// -1, 0 or 1: the shorter array sorts first, arrays of one length by their first differing byte.
int CompareBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
// flags[k] gives bit k.
std::uint32_t BoolsToBitMask(std::span<const bool> flags);

// The range error of field access: raised where a position or size falls outside its array.
[[noreturn]] void RaiseFieldRangeError(std::int64_t pos, std::int64_t size, std::int64_t length);
// Raises the range error unless [pos, pos + size) lies inside an array of `length` bytes.
inline void CheckFieldRange(std::int64_t pos, std::int64_t size, std::int64_t length) {
  if (pos < 0 || size < 0 || pos > length || size > length - pos) RaiseFieldRangeError(pos, size, length);
}

}  // namespace tabulor
