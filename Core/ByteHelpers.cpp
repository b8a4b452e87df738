/*
 * Reads and writes little-endian integers and doubles at byte offsets, builds new byte vectors
 * from values, and copies or compares byte ranges. Every typed getter and writer goes through
 * ReadLE or WriteLE, which call CheckByteRange first, so the bounds rule is kept in one place.
 * Getters narrow the 64-bit result with a cast, so signed types take their sign from two's
 * complement, and doubles are reinterpreted bit for bit with std::bit_cast.
 */
#include "Core/ByteHelpers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Core/Exceptions.h"

namespace tabulor {

void CheckByteRange(std::size_t size, std::size_t offset, std::size_t width) {
    // The test is written as width > size - offset rather than offset + width > size, so the sum
    // cannot wrap. offset > size is tested first, so the subtraction cannot underflow. Example:
    // size 10, offset 8, width 4 gives 4 > 2, which raises.
    if (offset > size || width > size - offset) RaiseRangeError(u"Byte range outside the array");
}

namespace {
std::uint64_t ReadLE(TByteView a, std::size_t k, std::size_t width) {
    CheckByteRange(a.size(), k, width);
    std::uint64_t v = 0;
    // Walks from the highest byte down and shifts each one in. Bytes 34 12 at k give v = 0x12 and
    // then 0x1234.
    for (std::size_t i = width; i-- > 0;) v = (v << 8) | a[k + i];
    return v;
}

void WriteLE(std::span<std::uint8_t> a, std::size_t k, std::uint64_t v, std::size_t width) {
    CheckByteRange(a.size(), k, width);
    // Byte i takes bits 8i to 8i+7, lowest byte first, so bits above width*8 are dropped.
    for (std::size_t i = 0; i < width; ++i) a[k + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TBytes ToBytes(std::uint64_t v, std::size_t width) {
    TBytes out(width);
    WriteLE(out, 0, v, width);
    return out;
}
}  // namespace

std::uint8_t GetByteAt(TByteView a, std::size_t k) { return static_cast<std::uint8_t>(ReadLE(a, k, 1)); }
std::uint16_t GetUInt16At(TByteView a, std::size_t k) { return static_cast<std::uint16_t>(ReadLE(a, k, 2)); }
// Casting the unsigned 16-bit value gives two's complement, so bytes FF FF read as -1.
std::int16_t GetInt16At(TByteView a, std::size_t k) { return static_cast<std::int16_t>(ReadLE(a, k, 2)); }
std::uint32_t GetUInt32At(TByteView a, std::size_t k) { return static_cast<std::uint32_t>(ReadLE(a, k, 4)); }
std::int32_t GetInt32At(TByteView a, std::size_t k) { return static_cast<std::int32_t>(ReadLE(a, k, 4)); }
std::uint64_t GetUInt64At(TByteView a, std::size_t k) { return ReadLE(a, k, 8); }
double GetDoubleAt(TByteView a, std::size_t k) { return std::bit_cast<double>(ReadLE(a, k, 8)); }

TBytes Int16ToBytes(std::int16_t v) { return ToBytes(static_cast<std::uint16_t>(v), 2); }
TBytes Int32ToBytes(std::int32_t v) { return ToBytes(static_cast<std::uint32_t>(v), 4); }
TBytes UInt32ToBytes(std::uint32_t v) { return ToBytes(v, 4); }
TBytes DoubleToBytes(double v) { return ToBytes(std::bit_cast<std::uint64_t>(v), 8); }
TBytes Int64ToBytes(std::int64_t v) { return ToBytes(static_cast<std::uint64_t>(v), 8); }

void PutDoubleBytes(std::span<std::uint8_t> a, std::size_t k, double v) {
    WriteLE(a, k, std::bit_cast<std::uint64_t>(v), 8);
}
void PutUInt16Bytes(std::span<std::uint8_t> a, std::size_t k, std::uint16_t v) { WriteLE(a, k, v, 2); }
void PutUInt32Bytes(std::span<std::uint8_t> a, std::size_t k, std::uint32_t v) { WriteLE(a, k, v, 4); }

void CopyBytes(TByteView src, std::size_t srcIndex, std::span<std::uint8_t> dst, std::size_t dstIndex,
               std::size_t count) {
    // Returns before any check, so a count of 0 is accepted with any indices, even ones past the
    // end of either array.
    if (count == 0) return;
    CheckByteRange(src.size(), srcIndex, count);
    CheckByteRange(dst.size(), dstIndex, count);
    // memmove rather than memcpy, so overlapping ranges within one buffer still copy correctly.
    std::memmove(dst.data() + dstIndex, src.data() + srcIndex, count);
}

void CopyBytesFromStart(TByteView src, std::span<std::uint8_t> dst, std::size_t dstIndex, std::size_t count) {
    CopyBytes(src, 0, dst, dstIndex, count);
}

TBytes BytesOf(std::initializer_list<std::uint8_t> list) { return TBytes(list); }

bool SameBytes(TByteView a, TByteView b) { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()); }
bool ByteArraysEqual(TByteView a, TByteView b) { return SameBytes(a, b); }

bool ByteArrayRangesEqual(TByteView a, std::size_t aIndex, TByteView b, std::size_t bIndex, std::size_t count) {
    // Uses the same overflow-free form as CheckByteRange but returns false instead of raising.
    if (aIndex > a.size() || count > a.size() - aIndex) return false;
    if (bIndex > b.size() || count > b.size() - bIndex) return false;
    return std::equal(a.begin() + aIndex, a.begin() + aIndex + count, b.begin() + bIndex);
}

}  // namespace tabulor
