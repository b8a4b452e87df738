/*
 * Implements a read-only stream over the decrypted bytes of an encrypted package. The constructor
 * reads the 8-byte little-endian package size and prepares one decryptor. Read serves position_ in
 * one of two ways: whole segments are decrypted straight into the caller's buffer, and any other
 * part goes through one segment loaded into segment_ and copied out. For agile keys the transform
 * is restarted with each segment's IV; otherwise the same transform is reused. Seek only moves
 * position_ within 0 to packageSize_.
 */
#include "XlsAdapter/crypto/XlsxCryptoStreamReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Core/Messages.h"

namespace tabulor {

namespace {

constexpr std::int64_t kSizeFieldSize = 8;

}  // namespace

TXlsxCryptoStreamReader::TXlsxCryptoStreamReader(std::unique_ptr<TOle2File> ole, std::unique_ptr<TEncryptionKey> key,
                                                 const TCipherSettings& cipher)
    : ole_(std::move(ole)), key_(std::move(key)), engine_(cipher.CreateEngine()) {
    ole_->SelectStream(u"EncryptedPackage");
    streamSize_ = ole_->GetStreamSize();
    if (streamSize_ < kSizeFieldSize) RaiseAdapterError(XlsErr::ExcelInvalid);
    std::uint8_t field[kSizeFieldSize];
    ole_->Read(field, sizeof field);
    std::uint64_t size = 0;
    // Little-endian: field[7] is the most significant byte.
    for (int i = kSizeFieldSize - 1; i >= 0; --i) size = size << 8 | field[i];
    // The package cannot claim more bytes than the stream holds after the size field.
    if (size > std::uint64_t(streamSize_ - kSizeFieldSize)) RaiseAdapterError(XlsErr::ExcelInvalid);
    packageSize_ = std::int64_t(size);

    // Segment 0's IV is set so the decryptor starts ready for the first segment.
    key_->SetSegmentIV(0);
    transform_ = engine_->CreateDecryptor(key_->Key, key_->IV);
}

void TXlsxCryptoStreamReader::LoadSegment(std::int64_t segment) {
    // The segment is already held, so no read or decrypt is needed.
    if (segment == heldSegment_) return;
    // Cleared first, so an exception while reading or decrypting leaves no segment marked as held.
    heldSegment_ = -1;
    const std::int64_t start = std::int64_t(kSegmentSize) * segment;
    // Only the blocks that hold package bytes are decrypted; they must all be in the stream.
    const std::int64_t wanted = std::min<std::int64_t>(kSegmentSize, packageSize_ - start);
    // The byte count is rounded up to whole kAesBlockSize blocks, so the last segment may read a
    // few bytes past the package end.
    const std::int64_t blocks = (wanted + std::int64_t(kAesBlockSize) - 1) / std::int64_t(kAesBlockSize);
    const std::size_t count = std::size_t(blocks) * kAesBlockSize;
    if (std::int64_t(count) > streamSize_ - kSizeFieldSize - start) RaiseAdapterError(XlsErr::ExcelInvalid);
    ole_->SetPosition(kSizeFieldSize + start);
    ole_->Read(segment_.data(), count);
    if (key_->IsAgile()) {
        // Each agile segment gets its own IV, derived from the segment index.
        key_->SetSegmentIV(std::uint32_t(segment));
        transform_->Restart(key_->IV);
    }
    std::size_t decrypted = 0;
    transform_->Decrypt(segment_.data(), count, decrypted, true);
    heldSegment_ = segment;
}

// Segments that the caller's buffer takes whole are read in one piece and decrypted where they
// land: a large read then costs one read of the compound file and no copy. The last, partial
// segment of the package always goes through the segment buffer.
std::size_t TXlsxCryptoStreamReader::ReadWholeSegments(std::uint8_t* out, std::size_t count) {
    // Counts the whole segments from position_ that lie fully inside the package. Read calls this
    // only at a segment boundary, so the final partial segment is never counted.
    const std::int64_t fullInPackage = (packageSize_ - position_) / std::int64_t(kSegmentSize);
    // Example: position 0, package 10000, count 9000 gives min(2, 2) = 2 segments, so 8192 bytes
    // are decrypted in place.
    const std::size_t segments = std::size_t(std::min<std::int64_t>(fullInPackage, std::int64_t(count / kSegmentSize)));
    if (segments == 0) return 0;
    const std::int64_t first = position_ / std::int64_t(kSegmentSize);
    ole_->SetPosition(kSizeFieldSize + position_);
    ole_->Read(out, segments * kSegmentSize);
    for (std::size_t i = 0; i < segments; ++i) {
        if (key_->IsAgile()) {
            key_->SetSegmentIV(std::uint32_t(first + std::int64_t(i)));
            transform_->Restart(key_->IV);
        }
        std::size_t decrypted = 0;
        transform_->Decrypt(out + i * kSegmentSize, kSegmentSize, decrypted, true);
    }
    return segments * kSegmentSize;
}

std::size_t TXlsxCryptoStreamReader::Read(void* buffer, std::size_t count) {
    // A null buffer, or a position at or past the end, reads nothing.
    if (!buffer || position_ >= packageSize_) return 0;
    // count is clamped to the bytes left in the package.
    count = std::size_t(std::min<std::uint64_t>(count, std::uint64_t(packageSize_ - position_)));
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // At a segment boundary, whole segments are decrypted straight into the caller's buffer
        // first.
        if (position_ % std::int64_t(kSegmentSize) == 0) {
            const std::size_t whole = ReadWholeSegments(out + done, count - done);
            done += whole;
            position_ += std::int64_t(whole);
            if (done == count) break;
        }
        // The rest goes through the held segment, so sequential small reads reuse it without
        // decrypting again.
        LoadSegment(position_ / std::int64_t(kSegmentSize));
        const std::size_t offset = std::size_t(position_ % std::int64_t(kSegmentSize));
        const std::size_t n = std::min(count - done, kSegmentSize - offset);
        std::memcpy(out + done, segment_.data() + offset, n);
        done += n;
        position_ += std::int64_t(n);
    }
    return done;
}

std::size_t TXlsxCryptoStreamReader::Write(const void*, std::size_t) { RaiseAdapterError(XlsErr::InternalError); }

std::int64_t TXlsxCryptoStreamReader::Seek(std::int64_t offset, TSeekOrigin origin) {
    const std::int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? position_ : packageSize_;
    std::int64_t target = 0;
    // An overflowing sum is clamped to the extreme value, which the range checks below then
    // reject.
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    if (target < 0) throw EVevaRuzException(FormatAdapterMessage(XlsErr::ExcelInvalid));
    // The message carries how far past the end the target lies.
    if (target > packageSize_) throw EVevaRuzException(FormatAdapterMessage(XlsErr::EndOfStream, target - packageSize_));
    position_ = target;
    return position_;
}

}  // namespace tabulor
