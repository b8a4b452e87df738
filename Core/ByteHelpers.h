#pragma once
// Little-endian fields in byte arrays. Every reader and writer checks that the whole value
// (offset plus width) lies inside the array and raises ERangeError otherwise, so a field
// offset taken from a file can never read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace tabulor {

using TBytes = std::vector<std::uint8_t>;
using TByteView = std::span<const std::uint8_t>;

// Raises ERangeError unless [offset, offset + width) lies inside an array of `size` bytes.
void CheckByteRange(std::size_t size, std::size_t offset, std::size_t width);

std::uint8_t GetByteAt(TByteView a, std::size_t k);
std::uint16_t GetUInt16At(TByteView a, std::size_t k);
std::int16_t GetInt16At(TByteView a, std::size_t k);
std::uint32_t GetUInt32At(TByteView a, std::size_t k);
std::int32_t GetInt32At(TByteView a, std::size_t k);
std::uint64_t GetUInt64At(TByteView a, std::size_t k);
double GetDoubleAt(TByteView a, std::size_t k);

TBytes Int16ToBytes(std::int16_t v);
TBytes Int32ToBytes(std::int32_t v);
TBytes UInt32ToBytes(std::uint32_t v);
TBytes DoubleToBytes(double v);
// 64-bit integers that travel through DoubleToBytes keep their bits.
TBytes Int64ToBytes(std::int64_t v);
void PutDoubleBytes(std::span<std::uint8_t> a, std::size_t k, double v);
void PutUInt16Bytes(std::span<std::uint8_t> a, std::size_t k, std::uint16_t v);
void PutUInt32Bytes(std::span<std::uint8_t> a, std::size_t k, std::uint32_t v);

// Copies count bytes; both ranges must lie inside their arrays. count 0 does nothing.
void CopyBytes(TByteView src, std::size_t srcIndex, std::span<std::uint8_t> dst, std::size_t dstIndex,
               std::size_t count);
void CopyBytesFromStart(TByteView src, std::span<std::uint8_t> dst, std::size_t dstIndex, std::size_t count);

TBytes BytesOf(std::initializer_list<std::uint8_t> list);
bool SameBytes(TByteView a, TByteView b);
bool ByteArraysEqual(TByteView a, TByteView b);
// False when either range runs past its array; otherwise whether the ranges hold the same bytes.
bool ByteArrayRangesEqual(TByteView a, std::size_t aIndex, TByteView b, std::size_t bIndex, std::size_t count);

}  // namespace tabulor
