#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tabulor {

// The RC4 stream cipher: a key schedule and a keystream XORed into data.
class TRc4 {
public:
    void SetKey(std::span<const std::uint8_t> key);
    void Apply(std::span<std::uint8_t> data);
    void Skip(std::uint64_t count);

private:
    std::uint8_t NextByte();

    std::array<std::uint8_t, 256> s_{};
    std::uint8_t i_ = 0;
    std::uint8_t j_ = 0;
};

} // namespace tabulor
