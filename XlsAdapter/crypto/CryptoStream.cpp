/*
 * Runs the transform through one work array. Decrypting refills it a chunk at a time from the
 * underlying stream and hands bytes out of it. Encrypting gathers written bytes into it until a
 * whole chunk can be encrypted and written. The last block is handled specially both ways, and
 * finished_ marks that the final transform call has been made.
 */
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
    // Only an unfinished encrypting stream still has a final block to write.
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
    std::size_t done = 0;
    while (done < count) {
        if (readyBegin_ < readyEnd_) {
            const std::size_t n = std::min(count - done, readyEnd_ - readyBegin_);
            std::memcpy(out + done, work_.data() + readyBegin_, n);
            readyBegin_ += n;
            done += n;
            continue;
        }
        // Once the final block has been decrypted and handed out, Read returns fewer bytes than
        // asked, down to 0.
        if (finished_ || !Refill()) break;
    }
    return done;
}

// Decrypts the next chunk in place. Before the end only whole blocks can be decrypted: the tail
// stays behind them and moves to the front at the next refill.
bool TCryptoStream::Refill() {
    std::memmove(work_.data(), work_.data() + readyEnd_, held_);
    readyBegin_ = readyEnd_ = 0;
    std::size_t total = held_;
    bool exhausted = false;
    while (total < kChunk) {
        const std::size_t n = stream_.Read(work_.data() + total, kChunk - total);
        if (n == 0) {
            exhausted = true;
            break;
        }
        total += n;
    }
    std::size_t result = 0;
    // The end is either a read returning 0 or the position reaching the size taken at
    // construction. So a stream that ends exactly on a chunk boundary still has its last chunk
    // decrypted as final.
    if (exhausted || stream_.Position() >= size_) {
        finished_ = true;
        held_ = 0;
        transform_->Decrypt(work_.data(), total, result, true);
    } else {
        // For example, with 16-byte blocks a full 4096-byte chunk leaves nothing held. held_ only
        // keeps bytes when the block size does not divide the chunk.
        const std::size_t whole = total - total % blockSize_;
        held_ = total - whole;
        transform_->Decrypt(work_.data(), whole, result, false);
    }
    readyEnd_ = result;
    return true;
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
        // Full chunks are encrypted as non-final. Writing 10000 bytes sends two 4096-byte chunks
        // and holds 1808 bytes until FlushFinalBlock.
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
