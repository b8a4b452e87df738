#pragma once
// The cryptography that encrypted XLSX packages need (SHA hashes, AES, Base64, HMAC-SHA1,
// random bytes), reached through one replaceable provider held in a process-wide variable. The
// provider registered from the start is the OpenSSL one (OpenSslEncryption.h); a host or a test
// may register another. The XLS decryption (RC4, XOR, MD5) is self-contained and uses none of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/Objects.h"
#include "Core/Stream.h"

namespace tabulor {

// SHA-1, SHA-256 or SHA-512. Incremental, so that a caller hashing many short messages (the
// password spin loop hashes 100,000 of them) reuses one object and allocates nothing.
class THashAlgorithm : public TVevaRuzObject {
public:
    // In bits: 160, 256 or 512.
    virtual std::int32_t HashSize() const = 0;
    virtual void Update(std::span<const std::uint8_t> bytes) = 0;
    // Writes HashSize() / 8 bytes and starts a new message.
    virtual void Final(std::uint8_t* digest) = 0;

    std::vector<std::uint8_t> ComputeHash(std::span<const std::uint8_t> bytes);
    std::size_t HashBytes() const { return std::size_t(HashSize()) / 8; }
};

class THMAC : public TVevaRuzObject {
public:
    // The MAC of the stream's bytes from its position to its end.
    virtual std::vector<std::uint8_t> ComputeHash(TStream& stream) = 0;
};

// Numbers as stored in settings and used by callers.
enum class TAesMode : std::int32_t { CBC = 1, ECB = 2, OFB = 3, CFB = 4, CTS = 5 };
// Only Zeros changes anything: a final block is padded with zero bytes, and trailing zero bytes
// are dropped from a final decrypted block.
enum class TAesPadding : std::int32_t { None = 1, Zeros = 3 };

inline constexpr std::size_t kAesBlockSize = 16;

// One AES key and IV in one direction. Data passes in place.
class ICryptoTransform {
public:
    virtual ~ICryptoTransform() = default;
    virtual std::size_t GetBlockSize() const = 0;
    // Decrypts count bytes, which must be whole blocks (adapter error 4 otherwise: the bytes
    // come from a file, and decrypting past them would read what is not there).
    virtual void Decrypt(std::uint8_t* buffer, std::size_t count, std::size_t& resultCount, bool final) = 0;
    // Encrypts count bytes; a final call pads them with zeros to whole blocks, for which the
    // buffer must have room (bufferSize), other calls take whole blocks only.
    virtual void Encrypt(std::uint8_t* buffer, std::size_t count, std::size_t& resultCount, bool final,
                         std::size_t bufferSize) = 0;
    // Starts a new message with the same key and another IV: an agile package decrypts every
    // 4096-byte segment with an IV of its own, and keying a new cipher context for each would
    // cost more than the decryption itself.
    virtual void Restart(std::span<const std::uint8_t> iv) = 0;
};
using TCryptoTransformRef = std::shared_ptr<ICryptoTransform>;

class TAESEngine : public TVevaRuzObject {
public:
    // Bits: 128, 192 or 256; checked when a transform is made (core error 0 otherwise).
    virtual void SetKeySize(std::int32_t bits) = 0;
    virtual void SetMode(TAesMode mode) = 0;
    virtual void SetPadding(TAesPadding padding) = 0;
    virtual std::int32_t GetKeySize() const = 0;
    virtual TAesPadding GetPadding() const = 0;
    virtual TAesMode GetMode() const = 0;
    // The key must have GetKeySize() / 8 bytes and the IV (ignored by ECB) 16.
    virtual TCryptoTransformRef CreateEncryptor(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) = 0;
    virtual TCryptoTransformRef CreateDecryptor(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) = 0;
};

enum class TCryptoStreamMode : std::int32_t { Decrypt = 0, Encrypt = 1 };

class TCryptoStream;

// Every object it makes belongs to the caller and may outlive the factory.
class TEncryptionFactory : public TVevaRuzObject {
public:
    virtual std::unique_ptr<THMAC> CreateHMACSHA1(std::span<const std::uint8_t> key) = 0;
    virtual std::unique_ptr<TCryptoStream> CreateCryptoStream(TStream& stream, TCryptoTransformRef transform,
                                                              TCryptoStreamMode mode);
    virtual std::unique_ptr<TAESEngine> CreateAESEngine() = 0;
    // Bits 160, 256 or 512; any other is core error 0.
    virtual std::unique_ptr<THashAlgorithm> CreateSHA(std::int32_t bits) = 0;
    virtual std::vector<std::uint8_t> GetRandomBytes(std::size_t count) = 0;
    // Whitespace is ignored; the empty text gives no bytes; text that is no Base64 raises
    // EConvertError.
    virtual std::vector<std::uint8_t> Base64ToBytes(const std::u16string& text) = 0;
};

// Replaces (and frees) the registered factory; null leaves none registered.
void SetEncryptionFactory(std::unique_ptr<TEncryptionFactory> factory);
// The registered factory; none raises a plain exception.
TEncryptionFactory& GetEncryptionFactory();

inline constexpr const char16_t* kNoEncryptionFactory =
    u"No encryption factory is assigned. Without it, VevaRuz can't read encrypted files.";

}  // namespace tabulor
