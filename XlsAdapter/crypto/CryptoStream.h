#pragma once
// A stream that runs the bytes of another stream through an AES transform: reading decrypts
// what the underlying stream holds, writing encrypts into it.
#include <array>
#include <cstddef>
#include <cstdint>

#include "Core/Stream.h"
#include "XlsAdapter/crypto/EncryptionServices.h"

namespace tabulor {

class TCryptoStream final : public TStream {
public:
    // The stream is not owned and must outlive this one; its size is taken now.
    TCryptoStream(TStream& stream, TCryptoTransformRef transform, TCryptoStreamMode mode);
    // An encrypting stream writes what it still holds as the final block.
    ~TCryptoStream() override;
    TCryptoStream(const TCryptoStream&) = delete;
    TCryptoStream& operator=(const TCryptoStream&) = delete;

    // Decrypting: reads up to count bytes, in chunks of 4096 from the underlying stream. Once it
    // is at its end, all that arrived is the final block (whole blocks only: reader error 4);
    // before that, a tail that is not a whole block waits for the next chunk. Returns the bytes
    // delivered; 0 only at the end.
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    // Raises a plain exception: the transform cannot move.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return size_; }

    // Encrypting: writes what is held as the final block (the destructor does it otherwise).
    void FlushFinalBlock();

private:
    static constexpr std::size_t kChunk = 4096;

    bool Refill();

    TStream& stream_;
    TCryptoTransformRef transform_;
    TCryptoStreamMode mode_;
    std::int64_t size_;
    std::size_t blockSize_;
    std::array<std::uint8_t, kChunk + 1024> work_{};
    // Decrypting: work_[readyBegin_, readyEnd_) is decrypted and not yet delivered, the held_
    // bytes after it wait for more. Encrypting: the first held_ bytes wait for a whole chunk.
    std::size_t readyBegin_ = 0, readyEnd_ = 0;
    std::size_t held_ = 0;
    bool finished_ = false;
};

}  // namespace tabulor
