/*
 * Derives AES keys and IVs from a password for standard and agile keys. SetPassword must run
 * first, because it turns the password into the spun hash that both kinds of DeriveKey start from.
 * The lazily created hasher is shared by all hashing of one key.
 */
#include "XlsAdapter/crypto/EncryptionKeys.h"

#include <algorithm>
#include <array>

namespace tabulor {

namespace {

std::array<std::uint8_t, 4> LittleEndian32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

}  // namespace

bool TCipherSettings::CodeOfKeyBits(std::int64_t bits, std::int32_t& code) {
    if (bits != 128 && bits != 192 && bits != 256) return false;
    // 128, 192 and 256 bits become codes 0, 1 and 2.
    code = std::int32_t((bits - 128) / 64);
    return true;
}

std::unique_ptr<TAESEngine> TCipherSettings::CreateEngine() const {
    auto engine = GetEncryptionFactory().CreateAESEngine();
    engine->SetKeySize(KeyBits());
    engine->SetPadding(Padding);
    engine->SetMode(Mode);
    return engine;
}

std::vector<std::uint8_t> FitTo(std::span<const std::uint8_t> bytes, std::size_t size) {
    // Cuts to size or pads with 0x36. A 20-byte hash fitted to a 32-byte key keeps its 20 bytes
    // and gets 12 bytes of 0x36.
    std::vector<std::uint8_t> out(size, 0x36);
    std::copy_n(bytes.begin(), std::min(size, bytes.size()), out.begin());
    return out;
}

THashAlgorithm& TEncryptionKey::Hasher() {
    if (!hasher_) hasher_ = GetEncryptionFactory().CreateSHA(HashBits);
    return *hasher_;
}

std::vector<std::uint8_t> TEncryptionKey::HashOf(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    THashAlgorithm& hash = Hasher();
    std::vector<std::uint8_t> digest(hash.HashBytes());
    hash.Update(a);
    hash.Update(b);
    hash.Final(digest.data());
    return digest;
}

void TEncryptionKey::SetPassword(const std::u16string& password) {
    Password.clear();
    Password.reserve(password.size() * 2);
    // The password's bytes are its UTF-16 units in little-endian order.
    for (const char16_t c : password) {
        Password.push_back(std::uint8_t(c));
        Password.push_back(std::uint8_t(c >> 8));
    }
    THashAlgorithm& hash = Hasher();
    Hash = HashOf(Salt, Password);
    // Each round hashes the round number as 4 little-endian bytes, followed by the previous hash.
    // With SpinCount 0 the hash stays hash(salt, password).
    for (std::int32_t i = 0; i < SpinCount; ++i) {
        hash.Update(LittleEndian32(std::uint32_t(i)));
        hash.Update(Hash);
        hash.Final(Hash.data());
    }
}

// ---- Standard ----

TStandardEncryptionKey::TStandardEncryptionKey(std::size_t keyBytes, std::vector<std::uint8_t> salt) {
    SpinCount = 50000;
    BlockSize = kAesBlockSize;
    KeySize = keyBytes;
    Salt = std::move(salt);
    HashBits = 160;
}

void TStandardEncryptionKey::DeriveKey(std::span<const std::uint8_t>) {
    static constexpr std::array<std::uint8_t, 4> block0{};
    // The argument is ignored. The key comes from the spun hash and a zero block number, mixed
    // into two 64-byte buffers that are each hashed.
    const std::vector<std::uint8_t> final = HashOf(Hash, block0);
    std::array<std::uint8_t, 64> inner, outer;
    inner.fill(0x36);
    outer.fill(0x5C);
    for (std::size_t i = 0; i < final.size(); ++i) {
        inner[i] ^= final[i];
        outer[i] ^= final[i];
    }
    std::vector<std::uint8_t> derived = Hasher().ComputeHash(inner);
    const std::vector<std::uint8_t> x2 = Hasher().ComputeHash(outer);
    derived.insert(derived.end(), x2.begin(), x2.end());
    // The two SHA-1 digests give 40 bytes, cut to KeySize, for example 16 for a 128-bit key.
    derived.resize(std::min(KeySize, derived.size()));
    Key = std::move(derived);
}

void TStandardEncryptionKey::DeriveIV(std::span<const std::uint8_t>) { IV.assign(BlockSize, 0); }

void TStandardEncryptionKey::SetSegmentIV(std::uint32_t) { DeriveIV({}); }

// ---- Agile ----

void TAgileEncryptionKey::DeriveKey(std::span<const std::uint8_t> blockKey) { Key = FitTo(HashOf(Hash, blockKey), KeySize); }

void TAgileEncryptionKey::DeriveIV(std::span<const std::uint8_t> blockBytes) {
    // Without block bytes the IV is the salt itself, fitted to the block size.
    IV = blockBytes.empty() ? FitTo(Salt, BlockSize) : FitTo(HashOf(Salt, blockBytes), BlockSize);
}

void TAgileEncryptionKey::SetSegmentIV(std::uint32_t segment) { DeriveIV(LittleEndian32(segment)); }

}  // namespace tabulor
