/*
 * Checks the little-endian readers and writers of byte arrays, their range checks and the array
 * comparisons. Every read, write and copy must fit wholly inside its array or raise ERangeError,
 * though a zero-length copy is not checked.
 */
#include <gtest/gtest.h>

#include "Core/ByteHelpers.h"
#include "Core/Exceptions.h"

namespace tabulor {
namespace {

// 0x80000001 is -2147483647 as a signed 32-bit value. Six zero bytes followed by 0xF0 0x3F form
// the IEEE 754 double 1.0.
TEST(ByteHelpers, ReadsLittleEndianFields) {
    const TBytes ff = BytesOf({0xFF, 0xFF});
    EXPECT_EQ(GetUInt16At(ff, 0), 65535);
    EXPECT_EQ(GetInt16At(ff, 0), -1);
    const TBytes v = BytesOf({0x01, 0x00, 0x00, 0x80});
    EXPECT_EQ(GetInt32At(v, 0), -2147483647);
    EXPECT_EQ(GetUInt32At(v, 0), 0x80000001u);
    const TBytes one = BytesOf({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    EXPECT_EQ(GetDoubleAt(one, 0), 1.0);
    const TBytes mid = BytesOf({9, 0x34, 0x12, 9});
    EXPECT_EQ(GetUInt16At(mid, 1), 0x1234);
}

TEST(ByteHelpers, ReadersCheckTheWholeRange) {
    const TBytes b = BytesOf({1, 2, 3});
    EXPECT_THROW(GetUInt16At(b, 2), ERangeError);  // start inside, end outside
    EXPECT_THROW(GetUInt32At(b, 0), ERangeError);
    EXPECT_THROW(GetDoubleAt(b, 0), ERangeError);
    EXPECT_THROW(GetByteAt(b, 3), ERangeError);
    EXPECT_THROW(GetUInt16At(b, static_cast<std::size_t>(-1)), ERangeError);  // no wrap-around
    EXPECT_THROW(GetUInt16At(TBytes{}, 0), ERangeError);
    EXPECT_EQ(GetUInt16At(b, 1), 0x0302);
}

TEST(ByteHelpers, BuildsArrays) {
    EXPECT_EQ(Int16ToBytes(-2), BytesOf({0xFE, 0xFF}));
    EXPECT_EQ(UInt32ToBytes(1), BytesOf({1, 0, 0, 0}));
    EXPECT_EQ(Int32ToBytes(1), UInt32ToBytes(1));
    EXPECT_EQ(DoubleToBytes(1.0), BytesOf({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Int64ToBytes(-1), TBytes(8, 0xFF));
}

TEST(ByteHelpers, PutAndCopyCheckBothEnds) {
    TBytes dst(10, 0);
    PutDoubleBytes(dst, 2, 1.0);
    EXPECT_EQ(GetDoubleAt(dst, 2), 1.0);
    // Offset 3 plus 8 bytes ends at 11, past the 10-byte array.
    EXPECT_THROW(PutDoubleBytes(dst, 3, 1.0), ERangeError);

    const TBytes src = BytesOf({1, 2, 3, 4});
    CopyBytes(src, 1, dst, 0, 3);
    EXPECT_EQ(dst[0], 2);
    EXPECT_EQ(dst[2], 4);
    // The source end 2 + 3 = 5 exceeds its 4 bytes; in the next check, the destination end 8 + 3 =
    // 11 exceeds 10.
    EXPECT_THROW(CopyBytes(src, 2, dst, 0, 3), ERangeError);
    EXPECT_THROW(CopyBytes(src, 0, dst, 8, 3), ERangeError);
    CopyBytes(src, 99, dst, 99, 0);  // nothing to copy, nothing checked
    // The four source bytes land at 6 through 9, so the last of them, 4, ends the array.
    CopyBytesFromStart(src, dst, 6, 4);
    EXPECT_EQ(dst[9], 4);
}

TEST(ByteHelpers, Comparisons) {
    EXPECT_TRUE(SameBytes(TBytes{}, TBytes{}));
    EXPECT_FALSE(SameBytes(BytesOf({1}), BytesOf({1, 0})));
    EXPECT_TRUE(ByteArraysEqual(BytesOf({1, 2}), BytesOf({1, 2})));
    EXPECT_TRUE(ByteArrayRangesEqual(BytesOf({1, 2, 3}), 1, BytesOf({2, 3}), 0, 2));
    EXPECT_FALSE(ByteArrayRangesEqual(BytesOf({1, 2, 3}), 1, BytesOf({2, 3}), 0, 3));
    // A start past the end fails even with a count of zero.
    EXPECT_FALSE(ByteArrayRangesEqual(BytesOf({1, 2, 3}), 5, BytesOf({2, 3}), 0, 0));
    EXPECT_FALSE(ByteArrayRangesEqual(BytesOf({1, 2, 3}), 0, BytesOf({1, 9, 3}), 0, 3));
}

}  // namespace
}  // namespace tabulor
