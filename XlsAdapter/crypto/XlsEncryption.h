#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "XlsAdapter/crypto/Rc4.h"

namespace tabulor {

// The password that the published XLS encryption uses when the author set none; an empty password
// of this system stands for it.
inline constexpr char16_t kDefaultXlsPassword[] = u"VelvetSweatshop";

// Decrypts the record bodies of a protected BIFF8 stream.
class TEncryptionEngine {
public:
    virtual ~TEncryptionEngine() = default;
    virtual bool CheckPassword(const std::u16string& password) = 0;
    // Decrypts, in place, the body of a record that begins at streamPosition in the stream.
    virtual void Decrypt(std::span<std::uint8_t> body, std::uint64_t streamPosition,
                         std::size_t recordSize) = 0;
};

// The XOR obfuscation: a 16-byte array derived from the password and the key.
class TXorEncryption : public TEncryptionEngine {
public:
    TXorEncryption(std::uint16_t key, std::uint16_t verifier, const std::u16string& password);
    bool CheckPassword(const std::u16string& password) override;
    void Decrypt(std::span<std::uint8_t> body, std::uint64_t streamPosition,
                 std::size_t recordSize) override;

    static std::uint16_t PasswordVerifier(const std::u16string& password);
    static std::uint16_t PasswordKey(const std::u16string& password);
    static std::array<std::uint8_t, 16> XorArray(std::uint16_t key, const std::u16string& password);

private:
    std::uint16_t key_;
    std::uint16_t verifier_;
    std::array<std::uint8_t, 16> xorArray_;
};

// RC4 with MD5 key derivation; the keystream is re-keyed every 1024 bytes of the stream.
class TStandardEncryption : public TEncryptionEngine {
public:
    TStandardEncryption(std::span<const std::uint8_t, 16> salt,
                        std::span<const std::uint8_t, 16> encryptedVerifier,
                        std::span<const std::uint8_t, 16> encryptedVerifierHash);
    bool CheckPassword(const std::u16string& password) override;
    void Decrypt(std::span<std::uint8_t> body, std::uint64_t streamPosition,
                 std::size_t recordSize) override;

private:
    void DeriveKey(const std::u16string& password);
    void LoadBlockKey(std::uint32_t block);

    std::array<std::uint8_t, 16> salt_;
    std::array<std::uint8_t, 16> encryptedVerifier_;
    std::array<std::uint8_t, 16> encryptedVerifierHash_;
    std::array<std::uint8_t, 16> key_{};
    TRc4 rc4_;
    std::int64_t loadedBlock_ = -1;
    std::uint64_t position_ = 0;
};

// The body of a FILEPASS record and the engine it calls for.
class TFilePassRecord {
public:
    enum class Kind { Xor, Rc4, CryptoApi };

    explicit TFilePassRecord(std::vector<std::uint8_t> body);
    Kind GetKind() const;
    // A new engine for the password (empty: the default password); raises adapter error 54 for
    // the CryptoAPI form and adapter error 4 for a body too short for its kind.
    std::unique_ptr<TEncryptionEngine> CreateEngine(const std::u16string& password) const;

private:
    std::vector<std::uint8_t> body_;
};

// The encryption context of one open: the password and, after a FILEPASS record, the engine.
class TEncryptionData {
public:
    // Asked once per FILEPASS for another password when the current one fails; nothing in the
    // program assigns it, a host that asks the user for passwords would.
    using PasswordHandler = std::function<std::u16string()>;

    explicit TEncryptionData(std::u16string password = {}) : password_(std::move(password)) {}

    void SetOnPassword(PasswordHandler handler) { onPassword_ = std::move(handler); }
    bool HasOnPassword() const { return bool(onPassword_); }
    const std::u16string& Password() const { return password_; }
    // Asks the handler for another password, which becomes this open's password.
    const std::u16string& AskPassword() {
        password_ = onPassword_();
        return password_;
    }

    // Sets up decryption for a FILEPASS body and verifies the password: adapter error 52 when it
    // does not open the file.
    void SetUpFromFilePass(std::vector<std::uint8_t> filePassBody);

    TEncryptionEngine* Engine() const { return engine_.get(); }

private:
    std::u16string password_;
    PasswordHandler onPassword_;
    std::unique_ptr<TEncryptionEngine> engine_;
};

} // namespace tabulor
