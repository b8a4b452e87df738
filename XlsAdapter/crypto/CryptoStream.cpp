#include "XlsAdapter/crypto/CryptoStream.h"

#include <algorithm>
#include <cstring>

#include "Core/Exceptions.h"
#include "Core/StreamHelpers.h"

namespace tabulor {

TCryptoStream::TCryptoStream(TStream& stream, TCryptoTransformRef transform, TCryptoStreamMode mode)
    : stream_(stream),
      transform_(std::move(transform)),
      mode_(mode),
      size_(stream.Size()),
      blockSize_(transform_->GetBlockSize()) {}

TCryptoStream::~TCryptoStream() {
    if (mode_ != TCryptoStreamMode::Encrypt || finished_) return;
    try {
        FlushFinalBlock();
    } catch (...) {
        // A destructor cannot report; a caller that must know calls FlushFinalBlock itself.
    }
}

std::size_t TCryptoStream::Read(void* buffer, std::size_t count) {
    if (!buffer || count == 0 || mode_ != TCryptoStreamMode::Decrypt) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);

    // Bytes held back from the last read come first.
    const std::size_t fromHeld = std::min(held_, count);
    std::memcpy(out, work_.data(), fromHeld);
    std::memmove(work_.data(), work_.data() + fromHeld, held_ - fromHeld);
    held_ -= fromHeld;
    std::size_t total = fromHeld;
    while (total < count) {
        const std::size_t n = stream_.Read(out + total, count - total);
        if (n == 0) break;
        total += n;
    }

    std::size_t result = 0;
    if (held_ == 0 && stream_.Position() >= size_) {
        transform_->Decrypt(out, total, result, true);
        return result;
    }
    // Only whole blocks can be decrypted before the end; the tail waits, in front of what is
    // still held.
    const std::size_t whole = total - total % blockSize_;
    const std::size_t tail = total - whole;
    std::memmove(work_.data() + tail, work_.data(), held_);
    std::memcpy(work_.data(), out + whole, tail);
    held_ += tail;
    transform_->Decrypt(out, whole, result, false);
    return result;
}

std::size_t TCryptoStream::Write(const void* buffer, std::size_t count) {
    if (!buffer || count == 0 || mode_ != TCryptoStreamMode::Encrypt) return 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t taken = 0;
    while (taken < count) {
        const std::size_t n = std::min(kChunk - held_, count - taken);
        std::memcpy(work_.data() + held_, in + taken, n);
        held_ += n;
        taken += n;
        if (held_ == kChunk) {
            std::size_t result = 0;
            transform_->Encrypt(work_.data(), kChunk, result, false, work_.size());
            WriteStreamBufferFully(stream_, work_.data(), result);
            held_ = 0;
        }
    }
    return taken;
}

void TCryptoStream::FlushFinalBlock() {
    if (mode_ != TCryptoStreamMode::Encrypt || finished_) return;
    finished_ = true;
    std::size_t result = 0;
    transform_->Encrypt(work_.data(), held_, result, true, work_.size());
    held_ = 0;
    WriteStreamBufferFully(stream_, work_.data(), result);
}

std::int64_t TCryptoStream::Seek(std::int64_t, TSeekOrigin) { throw EVevaRuzException(u"Unsupported operation."); }

}  // namespace tabulor
