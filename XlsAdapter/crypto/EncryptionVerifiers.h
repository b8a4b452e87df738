#pragma once
// Whether a password opens an encrypted package, by the verifier stored in "EncryptionInfo".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Objects.h"
#include "XlsAdapter/crypto/EncryptionKeys.h"

namespace tabulor {

class TEncryptionVerifier : public TVevaRuzObject {
public:
    // Spins the key for the password and checks it; on success the key (standard) or the
    // package key (agile, see TAgileEncryptionVerifier) is ready to decrypt.
    virtual bool Verify(const std::u16string& password, const TCipherSettings& cipher, TEncryptionKey& key) = 0;
};

// A random 16-byte verifier and its SHA-1, both encrypted with the key in ECB mode.
class TStandardEncryptionVerifier final : public TEncryptionVerifier {
public:
    std::vector<std::uint8_t> EncryptedVerifier;      // 16 bytes
    std::uint32_t VerifierHashSize = 20;              // bytes compared, 1 to 20
    std::vector<std::uint8_t> EncryptedVerifierHash;  // 32 bytes

    bool Verify(const std::u16string& password, const TCipherSettings& cipher, TEncryptionKey& key) override;
};

// A random value and its hash, each encrypted with a key of its own block, and the package key
// encrypted with a third. The lengths were checked when they were read: whole blocks, long
// enough for what is taken from them.
class TAgileEncryptionVerifier final : public TEncryptionVerifier {
public:
    std::vector<std::uint8_t> EncryptedVerifierHashInput;
    std::vector<std::uint8_t> EncryptedVerifierHashValue;
    std::vector<std::uint8_t> EncryptedKeyValue;
    // keyData's key size in bytes, which need not be the password key's.
    std::size_t PackageKeySize = 0;
    // The decrypted package key once a password passed.
    std::vector<std::uint8_t> PackageKey;

    bool Verify(const std::u16string& password, const TCipherSettings& cipher, TEncryptionKey& key) override;
};

// The published block keys of agile verification.
inline constexpr std::uint8_t kVerifierHashInputBlockKey[8] = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
inline constexpr std::uint8_t kVerifierHashValueBlockKey[8] = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
inline constexpr std::uint8_t kEncryptedKeyValueBlockKey[8] = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};

}  // namespace tabulor
