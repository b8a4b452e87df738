/*
 * Implements the checked field readers and writers over record bodies, plus small helpers for
 * counters, clamped sums, bit masks and byte comparison. Each accessor passes its position through
 * Pos, which refuses negatives, and then through Core's reader or writer for the upper bound. A
 * bad position on either side therefore ends in a range error. The Inc helpers read the value, add
 * in 64 bits and test the range, and write only after the test passes, so a refused increment
 * leaves its field unchanged.
 */
#include "XlsAdapter/model/RecordBytes.h"

#include <cstring>
#include <limits>
#include <string>

#include "Core/ByteHelpers.h"
#include "Core/Messages.h"

namespace tabulor {

void RaiseFieldRangeError(std::int64_t pos, std::int64_t size, std::int64_t length) {
  // The message is built in a narrow string and widened byte by byte, which works because it holds
  // only ASCII digits and words.
  std::string what = "field of " + std::to_string(size) + " bytes at " + std::to_string(pos) +
                     " outside a body of " + std::to_string(length) + " bytes";
  RaiseRangeError(std::u16string(what.begin(), what.end()));
}

namespace {
// Core's readers check the upper bound; a negative position is refused here first.
std::size_t Pos(std::int64_t pos, std::size_t width, std::size_t length) {
  if (pos < 0) RaiseFieldRangeError(pos, static_cast<std::int64_t>(width), static_cast<std::int64_t>(length));
  return static_cast<std::size_t>(pos);
}
}  // namespace

std::uint8_t GetByteChecked(std::span<const std::uint8_t> bytes, std::int64_t pos) {
  return GetByteAt(bytes, Pos(pos, 1, bytes.size()));
}

std::uint16_t GetWordChecked(std::span<const std::uint8_t> bytes, std::int64_t pos) {
  return GetUInt16At(bytes, Pos(pos, 2, bytes.size()));
}

std::int16_t GetSmallIntChecked(std::span<const std::uint8_t> bytes, std::int64_t pos) {
  return GetInt16At(bytes, Pos(pos, 2, bytes.size()));
}

void SetWordChecked(std::span<std::uint8_t> bytes, std::int64_t pos, std::int64_t value) {
  // Only the low 16 bits are stored: a value of 0x10005 writes 5.
  PutUInt16Bytes(bytes, Pos(pos, 2, bytes.size()), static_cast<std::uint16_t>(value & 0xFFFF));
}

std::int64_t GetCardinalChecked(std::span<const std::uint8_t> bytes, std::int64_t pos) {
  return GetUInt32At(bytes, Pos(pos, 4, bytes.size()));
}

std::int32_t GetInt32Checked(std::span<const std::uint8_t> bytes, std::int64_t pos) {
  return GetInt32At(bytes, Pos(pos, 4, bytes.size()));
}

void SetCardinalChecked(std::span<std::uint8_t> bytes, std::int64_t pos, std::int64_t value) {
  PutUInt32Bytes(bytes, Pos(pos, 4, bytes.size()), static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

double GetDoubleChecked(std::span<const std::uint8_t> bytes, std::int64_t pos) {
  return GetDoubleAt(bytes, Pos(pos, 8, bytes.size()));
}

void IncWordChecked(std::span<std::uint8_t> bytes, std::int64_t pos, std::int32_t delta, int error,
                    std::int32_t max) {
  // Example: a field of 65530 with delta 10 and max 65535 gives 65540. The error is then raised
  // with 65541 and 65536, and the field keeps 65530.
  std::int64_t result = static_cast<std::int64_t>(GetWordChecked(bytes, pos)) + delta;
  if (result < 0 || result > max) RaiseAdapterError(error, result + 1, std::int64_t{max} + 1);
  SetWordChecked(bytes, pos, result);
}

void IncIntChecked(std::int32_t& value, std::int32_t delta, std::int32_t max, int error) {
  std::int64_t result = static_cast<std::int64_t>(value) + delta;
  if (result < 0 || result > max) RaiseAdapterError(error, result + 1, std::int64_t{max} + 1);
  value = static_cast<std::int32_t>(result);
}

void IncInt32Checked(std::int32_t& value, std::int32_t delta, std::int32_t max, int error) {
  // The sum is formed in 64 bits: a 32-bit sum that wrapped would pass the range test.
  IncIntChecked(value, delta, max, error);
}

void IncCardinalChecked(std::span<std::uint8_t> bytes, std::int64_t pos, std::int64_t delta) {
  std::int64_t old = GetCardinalChecked(bytes, pos);
  std::int64_t sum;
  // The builtin catches a wrap of the 64-bit sum itself. Otherwise an old value of 0xFFFFFFFF plus
  // 1 gives 4294967296, above the 32-bit maximum, and a negative delta larger than the field gives
  // a sum below 0.
  if (__builtin_add_overflow(old, delta, &sum) || sum < 0 || sum > std::numeric_limits<std::uint32_t>::max())
    RaiseRangeError(u"32-bit field overflow");
  SetCardinalChecked(bytes, pos, sum);
}

std::int64_t ClampSum(std::int64_t a, std::int64_t b, std::int64_t max, std::int64_t min) {
  std::int64_t sum;
  // On overflow the sum saturates towards the sign of b, and the clamps below bring it into range:
  // ClampSum(INT64_MAX, 1, 100, 0) returns 100.
  if (__builtin_add_overflow(a, b, &sum)) sum = (b > 0) ? std::numeric_limits<std::int64_t>::max()
                                                       : std::numeric_limits<std::int64_t>::min();
  if (sum > max) sum = max;
  // The minimum is applied last, so when max is below min the result is min.
  if (sum < min) sum = min;
  return sum;
}

// The bit index is taken modulo 32 so the shift is always defined: bit 33 gives 1 << 1.
std::uint32_t BitIf(bool flag, int bit) { return flag ? (1u << (static_cast<unsigned>(bit) & 31u)) : 0u; }

bool BytesEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // memcmp is skipped for empty arrays, whose data pointers may be null.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

bool BytesEqualAt(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::int64_t pos) {
  if (a.empty()) RaiseRangeError(u"empty comparison array");
  // The range checked is a.size() bytes of b, starting at pos.
  CheckFieldRange(pos, static_cast<std::int64_t>(a.size()), static_cast<std::int64_t>(b.size()));
  return std::memcmp(a.data(), b.data() + pos, a.size()) == 0;
}

int CompareBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // Length is compared before content, so {9} sorts before {0, 0}; this is not lexicographic
  // order.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

std::uint32_t BoolsToBitMask(std::span<const bool> flags) {
  std::uint32_t mask = 0;
  // Flags past the 32nd are ignored because the mask has no bit for them.
  for (std::size_t k = 0; k < flags.size() && k < 32; ++k)
    if (flags[k]) mask |= 1u << k;
  return mask;
}

}  // namespace tabulor
