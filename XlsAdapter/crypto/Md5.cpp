/*
 * Computes MD5 without any external library. Write collects input into 64-byte blocks and
 * compresses each full block into the four-word state. Finish appends the padding and the bit
 * length through the same Write path, reads the state out as little-endian bytes, and resets the
 * object. Hash is a one-shot wrapper around Write and Finish.
 */
#include "XlsAdapter/crypto/Md5.h"

#include <cstring>

namespace tabulor {
namespace {

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Every shift in kShift lies between 4 and 23, so neither operand is ever shifted by 32.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

} // namespace

TMd5Stream::TMd5Stream() { Reset(); }

void TMd5Stream::Reset()
{
    state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    buffered_ = 0;
    length_ = 0;
}

void TMd5Stream::ProcessBlock(const std::uint8_t* block)
{
    std::uint32_t m[16];
    // Message words are read little-endian, byte 4k being the lowest.
    for (int k = 0; k < 16; ++k)
        m[k] = std::uint32_t(block[4 * k]) | std::uint32_t(block[4 * k + 1]) << 8 |
               std::uint32_t(block[4 * k + 2]) << 16 | std::uint32_t(block[4 * k + 3]) << 24;
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int k = 0; k < 64; ++k) {
        std::uint32_t f;
        int g;
        // The 64 steps fall into four rounds of 16. Each round has its own mixing function f and
        // its own order g in which it picks message words.
        if (k < 16) {
            f = (b & c) | (~b & d);
            g = k;
        } else if (k < 32) {
            f = (d & b) | (~d & c);
            g = (5 * k + 1) % 16;
        } else if (k < 48) {
            f = b ^ c ^ d;
            g = (3 * k + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * k) % 16;
        }
        // The new b is computed from the old registers, then the registers rotate one place (a
        // takes d, d takes c, c takes b).
        std::uint32_t next = b + RotateLeft(a + f + kSine[k] + m[g], kShift[k]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the state rather than replacing it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void TMd5Stream::Write(std::span<const std::uint8_t> data)
{
    // The length is counted in bytes, for every byte written, including Finish's own tail.
    length_ += data.size();
    std::size_t pos = 0;
    while (pos < data.size()) {
        // Each pass copies only what fits before the buffer holds a whole block. A long input is
        // therefore compressed block by block straight out of the loop.
        std::size_t take = std::min(data.size() - pos, buffer_.size() - buffered_);
        std::memcpy(buffer_.data() + buffered_, data.data() + pos, take);
        buffered_ += take;
        pos += take;
        if (buffered_ == buffer_.size()) {
            ProcessBlock(buffer_.data());
            buffered_ = 0;
        }
    }
}

TMd5Stream::Digest TMd5Stream::Finish()
{
    // The bit count is taken before the tail is written, because that Write adds the tail's bytes
    // to length_.
    std::uint64_t bits = length_ * 8;
    std::uint8_t tail[72] = {0x80};
    // Pads so the length lands in the last 8 bytes of a block. With 10 bytes buffered, padding is
    // 46 and the 54-byte tail completes one block. With 60 buffered, padding is 60 and the 68-byte
    // tail fills two blocks.
    std::size_t padding = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int k = 0; k < 8; ++k)
        tail[padding + k] = std::uint8_t(bits >> (8 * k));
    Write(std::span<const std::uint8_t>(tail, padding + 8));
    Digest digest{};
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 4; ++b)
            digest[4 * k + b] = std::uint8_t(state_[k] >> (8 * b));
    // Resetting lets the same object hash a new message right away.
    Reset();
    return digest;
}

TMd5Stream::Digest TMd5Stream::Hash(std::span<const std::uint8_t> data)
{
    TMd5Stream md5;
    md5.Write(data);
    return md5.Finish();
}

} // namespace tabulor
