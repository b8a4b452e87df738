/*
 * Implements the RC4 key schedule and keystream. SetKey resets the permutation and both indexes,
 * so Apply and Skip continue one keystream until the next SetKey.
 */
#include "XlsAdapter/crypto/Rc4.h"

#include <utility>

namespace tabulor {

void TRc4::SetKey(std::span<const std::uint8_t> key)
{
    for (int k = 0; k < 256; ++k)
        s_[k] = std::uint8_t(k);
    std::uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        // Key bytes repeat cyclically: a 16-byte key is used sixteen times over the 256 steps.
        j = std::uint8_t(j + key[k % key.size()] + s_[k]);
        std::swap(s_[k], s_[j]);
    }
    i_ = 0;
    j_ = 0;
}

std::uint8_t TRc4::NextByte()
{
    i_ = std::uint8_t(i_ + 1);
    j_ = std::uint8_t(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    return s_[std::uint8_t(s_[i_] + s_[j_])];
}

void TRc4::Apply(std::span<std::uint8_t> data)
{
    for (auto& b : data)
        b ^= NextByte();
}

void TRc4::Skip(std::uint64_t count)
{
    for (std::uint64_t k = 0; k < count; ++k)
        NextByte();
}

} // namespace tabulor
