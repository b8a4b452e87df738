#include "Core/XmlReaderSource.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Core/XmlReaderErrors.h"

namespace tabulor {

namespace {

constexpr std::size_t kByteBlock = 64 * 1024;
constexpr char16_t kReplacement = 0xFFFD;

// Length of the UTF-8 sequence a lead byte announces; 0 for a byte that cannot lead.
inline int SequenceLength(std::uint8_t b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

}  // namespace

TXmlStreamReader::TXmlStreamReader(TStream& source)
    : source_(source), bytes_(kByteBlock), chars_(kByteBlock + MaxLookAhead + 2) {
    ReadBytes();
    if (held_ < 3) RaiseXmlError(kXmlInvalidFile);
    std::size_t drop = 0;
    const std::uint8_t b0 = bytes_[0], b1 = bytes_[1];
    if (b0 == 0x00) {
        encoding_ = TXmlEncoding::Utf16BE;
    } else if (b0 == '<') {
        encoding_ = b1 == 0x00 ? TXmlEncoding::Utf16LE : TXmlEncoding::Utf8;
    } else if (b0 == 0xEF) {
        drop = 3;  // UTF-8 byte-order mark
    } else if (b0 == 0xFE) {
        encoding_ = TXmlEncoding::Utf16BE;
        drop = 2;
    } else if (b0 == 0xFF) {
        encoding_ = TXmlEncoding::Utf16LE;
        drop = 2;
    }
    std::memmove(bytes_.data(), bytes_.data() + drop, held_ - drop);
    held_ -= drop;
}

void TXmlStreamReader::ReadBytes() {
    while (!sourceDone_ && held_ < bytes_.size()) {
        const std::size_t n = source_.Read(bytes_.data() + held_, bytes_.size() - held_);
        if (n == 0) sourceDone_ = true;
        held_ += n;
    }
}

std::size_t TXmlStreamReader::Refill(std::size_t n) {
    while (count_ - pos_ < n && (held_ > 0 || !sourceDone_)) {
        // Keep the unread units (at most MaxLookAhead) at the front and decode behind them.
        const std::size_t keep = count_ - pos_;
        std::memmove(chars_.data(), chars_.data() + pos_, keep * sizeof(char16_t));
        count_ = keep;
        pos_ = 0;
        ReadBytes();
        DecodeHeld();
    }
    return count_ - pos_;
}

// Decodes the held bytes behind the kept units. An incomplete sequence at the end of the
// held bytes (at most 3 bytes of UTF-8, one byte of UTF-16) waits for the next block unless
// the source has ended; malformed input becomes U+FFFD, never an error or a stall.
void TXmlStreamReader::DecodeHeld() {
    const std::uint8_t* b = bytes_.data();
    std::size_t i = 0;
    char16_t* out = chars_.data() + count_;
    if (encoding_ == TXmlEncoding::Utf8) {
        const std::size_t end = held_;
        while (i < end) {
            // ASCII runs dominate real parts: widened 16 bytes at a time where the processor
            // can, 8 otherwise.
#if defined(__SSE2__)
            while (i + 16 <= end) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
                if (_mm_movemask_epi8(v) != 0) break;
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
                out += 16;
                i += 16;
            }
#endif
            while (i + 8 <= end) {
                std::uint64_t w;
                std::memcpy(&w, b + i, 8);
                if (w & 0x8080808080808080ull) break;
                for (int k = 0; k < 8; ++k) out[k] = b[i + k];
                out += 8;
                i += 8;
            }
            if (i >= end) break;
            const std::uint8_t c = b[i];
            if (c < 0x80) {
                *out++ = c;
                ++i;
                continue;
            }
            const int len = SequenceLength(c);
            if (len == 0) {
                *out++ = kReplacement;
                ++i;
                continue;
            }
            // Check the continuation bytes present; an incomplete tail waits for more data.
            std::size_t have = 1;
            bool bad = false;
            for (; have < std::size_t(len) && i + have < end; ++have) {
                const std::uint8_t cc = b[i + have];
                bool ok = (cc & 0xC0) == 0x80;
                if (have == 1) {
                    if (c == 0xE0) ok = cc >= 0xA0 && cc <= 0xBF;
                    else if (c == 0xED) ok = cc >= 0x80 && cc <= 0x9F;
                    else if (c == 0xF0) ok = cc >= 0x90 && cc <= 0xBF;
                    else if (c == 0xF4) ok = cc >= 0x80 && cc <= 0x8F;
                }
                if (!ok) {
                    bad = true;
                    break;
                }
            }
            if (bad) {
                *out++ = kReplacement;
                i += have;
                continue;
            }
            if (have < std::size_t(len)) {
                if (!sourceDone_) break;  // hold back the incomplete sequence
                *out++ = kReplacement;
                i = end;
                break;
            }
            std::uint32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
            for (int k = 1; k < len; ++k) cp = (cp << 6) | (b[i + k] & 0x3F);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                *out++ = char16_t(0xD800 + (cp >> 10));
                *out++ = char16_t(0xDC00 + (cp & 0x3FF));
            } else {
                *out++ = char16_t(cp);
            }
            i += len;
        }
    } else {
        const bool big = encoding_ == TXmlEncoding::Utf16BE;
        const std::size_t pairs = held_ / 2;
        for (std::size_t k = 0; k < pairs; ++k, i += 2)
            *out++ = big ? char16_t((b[i] << 8) | b[i + 1]) : char16_t(b[i] | (b[i + 1] << 8));
        if (i < held_ && sourceDone_) {
            *out++ = kReplacement;  // an odd last byte
            i = held_;
        }
    }
    count_ = static_cast<std::size_t>(out - chars_.data());
    std::memmove(bytes_.data(), bytes_.data() + i, held_ - i);
    held_ -= i;
}

}  // namespace tabulor
