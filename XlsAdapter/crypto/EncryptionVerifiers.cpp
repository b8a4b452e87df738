/*
 * Checks a password against either form of stored verifier. Each Verify spins the key from the
 * password, derives its key and IV, decrypts the stored values with an engine built from the
 * cipher settings, and compares a fresh hash with the decrypted one. The agile form re-derives the
 * key with a different block key before each of its three decryptions. On success it keeps the
 * decrypted package key.
 */
#include "XlsAdapter/crypto/EncryptionVerifiers.h"

#include <algorithm>

namespace tabulor {

namespace {

// Decrypts a copy as one final message, so Zeros padding trims trailing zero bytes. The copy is
// then cut to the count the transform reports.
std::vector<std::uint8_t> DecryptWith(TAESEngine& engine, const TEncryptionKey& key,
                                      const std::vector<std::uint8_t>& encrypted) {
    std::vector<std::uint8_t> plain = encrypted;
    std::size_t count = 0;
    engine.CreateDecryptor(key.Key, key.IV)->Decrypt(plain.data(), plain.size(), count, true);
    plain.resize(count);
    return plain;
}

}  // namespace

bool TStandardEncryptionVerifier::Verify(const std::u16string& password, const TCipherSettings& cipher,
                                         TEncryptionKey& key) {
    key.SetPassword(password);
    // With empty spans, the standard key uses its fixed block 0 and takes its IV from the salt
    // alone.
    key.DeriveKey({});
    key.DeriveIV({});
    auto engine = cipher.CreateEngine();
    const std::vector<std::uint8_t> verifier = DecryptWith(*engine, key, EncryptedVerifier);
    const std::vector<std::uint8_t> storedHash = DecryptWith(*engine, key, EncryptedVerifierHash);
    const std::vector<std::uint8_t> hash = GetEncryptionFactory().CreateSHA(160)->ComputeHash(verifier);
    // A zero size, or one longer than either hash, fails before the comparison, so std::equal
    // never reads past either vector.
    if (VerifierHashSize == 0 || VerifierHashSize > hash.size() || VerifierHashSize > storedHash.size()) return false;
    return std::equal(hash.begin(), hash.begin() + VerifierHashSize, storedHash.begin());
}

bool TAgileEncryptionVerifier::Verify(const std::u16string& password, const TCipherSettings& cipher,
                                      TEncryptionKey& key) {
    key.SetPassword(password);
    // The IV comes from the salt alone and is set once; only the key changes between the three
    // decryptions.
    key.DeriveIV({});
    auto engine = cipher.CreateEngine();

    key.DeriveKey(kVerifierHashInputBlockKey);
    std::vector<std::uint8_t> input = DecryptWith(*engine, key, EncryptedVerifierHashInput);
    // The decrypted blocks may run longer than the random value, so they are cut to the salt's
    // length before hashing.
    input.resize(std::min(input.size(), key.Salt.size()));
    auto hash = GetEncryptionFactory().CreateSHA(key.HashBits);
    const std::vector<std::uint8_t> inputHash = hash->ComputeHash(input);

    key.DeriveKey(kVerifierHashValueBlockKey);
    const std::vector<std::uint8_t> value = DecryptWith(*engine, key, EncryptedVerifierHashValue);
    // Only the first inputHash.size() bytes of the decrypted value are compared; a shorter value
    // fails first.
    if (value.size() < inputHash.size() || !std::equal(inputHash.begin(), inputHash.end(), value.begin())) return false;

    key.DeriveKey(kEncryptedKeyValueBlockKey);
    PackageKey = DecryptWith(*engine, key, EncryptedKeyValue);
    // The whole-block plaintext is cut to the key size named in keyData, for example 32 bytes out
    // of 32, or 16 out of 32.
    PackageKey.resize(std::min(PackageKey.size(), PackageKeySize));
    return true;
}

}  // namespace tabulor
