#pragma once
// Keys of encrypted XLSX packages: the hash spun from a password, and the AES keys and IVs
// derived from it, in the standard (binary) and the agile (XML) form.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/Objects.h"
#include "XlsAdapter/crypto/EncryptionServices.h"

namespace tabulor {

// How a key is used: its size, the padding and the AES chaining.
struct TCipherSettings {
    std::int32_t KeySizeCode = 0;  // 0: 128 bits, 1: 192, 2: 256
    TAesPadding Padding = TAesPadding::None;
    TAesMode Mode = TAesMode::ECB;

    std::int32_t KeyBits() const { return 128 + 64 * KeySizeCode; }
    // Only 128, 192 and 256 have a code.
    static bool CodeOfKeyBits(std::int64_t bits, std::int32_t& code);
    std::unique_ptr<TAESEngine> CreateEngine() const;
};

class TEncryptionKey : public TVevaRuzObject {
public:
    std::int32_t SpinCount = 0;
    std::size_t BlockSize = kAesBlockSize;
    std::size_t KeySize = 16;  // bytes
    std::vector<std::uint8_t> Salt;
    std::vector<std::uint8_t> Password;  // UTF-16LE
    std::int32_t HashBits = 160;         // of the hash algorithm the key names
    std::vector<std::uint8_t> Hash;      // spun from salt and password
    std::vector<std::uint8_t> Key;
    std::vector<std::uint8_t> IV;

    virtual bool IsAgile() const = 0;
    // Spins the hash of the salt and the password SpinCount times.
    void SetPassword(const std::u16string& password);
    // Key from the spun hash and a block key (agile) or the fixed block 0 (standard).
    virtual void DeriveKey(std::span<const std::uint8_t> blockKey) = 0;
    // IV from the salt alone (no block bytes) or from the salt hashed with the block bytes.
    virtual void DeriveIV(std::span<const std::uint8_t> blockBytes) = 0;
    // The IV of one 4096-byte segment of the package.
    virtual void SetSegmentIV(std::uint32_t segment) = 0;

protected:
    // One hash object per key, made on first use: the spin loop and every segment IV reuse it.
    THashAlgorithm& Hasher();
    std::vector<std::uint8_t> HashOf(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

private:
    std::unique_ptr<THashAlgorithm> hasher_;
};

// Standard encryption: SHA-1 spun 50,000 times, AES in ECB without IV.
class TStandardEncryptionKey final : public TEncryptionKey {
public:
    TStandardEncryptionKey(std::size_t keyBytes, std::vector<std::uint8_t> salt);
    bool IsAgile() const override { return false; }
    void DeriveKey(std::span<const std::uint8_t> blockKey) override;
    void DeriveIV(std::span<const std::uint8_t> blockBytes) override;
    void SetSegmentIV(std::uint32_t segment) override;
};

// Agile encryption: every value from the description in the package.
class TAgileEncryptionKey final : public TEncryptionKey {
public:
    bool IsAgile() const override { return true; }
    void DeriveKey(std::span<const std::uint8_t> blockKey) override;
    void DeriveIV(std::span<const std::uint8_t> blockBytes) override;
    void SetSegmentIV(std::uint32_t segment) override;
};

// Cuts the bytes to size or extends them with 0x36 bytes.
std::vector<std::uint8_t> FitTo(std::span<const std::uint8_t> bytes, std::size_t size);

}  // namespace tabulor
