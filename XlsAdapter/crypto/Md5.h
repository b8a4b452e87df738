#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tabulor {

// MD5 digest, kept here because the XLS RC4 key derivation needs nothing else and the rest of the
// cryptography library would be a heavy dependency for it.
class TMd5Stream {
public:
    using Digest = std::array<std::uint8_t, 16>;

    TMd5Stream();
    void Write(std::span<const std::uint8_t> data);
    // Ends the message and returns the digest; the stream starts over afterwards.
    Digest Finish();

    static Digest Hash(std::span<const std::uint8_t> data);

private:
    void Reset();
    void ProcessBlock(const std::uint8_t* block);

    std::array<std::uint32_t, 4> state_{};
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace tabulor
