#pragma once
// The "EncryptionInfo" stream of an encrypted package: which encryption, the password key and
// its verifier, and the key and cipher the package itself is decrypted with.
#include <cstdint>
#include <memory>
#include <span>

#include "XlsAdapter/crypto/EncryptionKeys.h"
#include "XlsAdapter/crypto/EncryptionVerifiers.h"

namespace tabulor {

// Spin counts above this are refused: a hostile file must not keep the reader hashing for hours
// (the writers in use spin 100,000 times).
inline constexpr std::int64_t kMaxAgileSpinCount = 10'000'000;

struct TEncryptionInfo {
    bool Agile = false;
    // The key a password is tried on, with its cipher and verifier.
    TCipherSettings PasswordCipher;
    std::unique_ptr<TEncryptionKey> PasswordKey;
    std::unique_ptr<TEncryptionVerifier> Verifier;
    // Agile: the package key ("keyData"), whose Key the verifier fills in. Standard: none, the
    // password key decrypts the package.
    TCipherSettings PackageCipher;
    std::unique_ptr<TEncryptionKey> PackageKey;
};

// Reads the whole stream. Unsupported or inconsistent settings are adapter error 54 (a standard
// AlgID other than AES: 63); agile XML whose elements come out of order raises "Invalid XML
// file."; nothing is read past the stream's end.
TEncryptionInfo ReadEncryptionInfo(std::span<const std::uint8_t> stream);

TEncryptionInfo ReadStandardEncryptionInfo(std::span<const std::uint8_t> stream);
TEncryptionInfo ReadAgileEncryptionInfo(std::span<const std::uint8_t> stream);

}  // namespace tabulor
