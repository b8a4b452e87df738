/*
 * Implements the BIFF8 record decryption engines and the FILEPASS dispatch. SetUpFromFilePass
 * wraps the FILEPASS body, asks TFilePassRecord for an XOR or RC4-with-MD5 engine, and checks the
 * password. It may ask a handler once for another password, then keeps the engine for later
 * Decrypt calls. Each engine replaces an empty password with kDefaultXlsPassword. The RC4 engine
 * keeps its keystream between calls: records at increasing positions inside one block only skip
 * forward, while any other position re-keys that block.
 */
#include "XlsAdapter/crypto/XlsEncryption.h"

#include <algorithm>

#include "Core/Messages.h"
#include "XlsAdapter/crypto/Md5.h"

namespace tabulor {
namespace {

// Passwords of 16 or more characters raise PasswordTooLong.
constexpr std::size_t kMaxPasswordLength = 15;
// The RC4 keystream is re-keyed at every multiple of this stream offset.
constexpr std::uint64_t kRc4BlockSize = 1024;

const std::u16string& EffectivePassword(const std::u16string& password)
{
    static const std::u16string defaultPassword(kDefaultXlsPassword);
    return password.empty() ? defaultPassword : password;
}

void CheckPasswordLength(const std::u16string& password)
{
    if (password.size() > kMaxPasswordLength)
        RaiseAdapterError(XlsErr::PasswordTooLong);
}

// n must be between 1 and 7; the callers here use 2 and 3.
std::uint8_t RotateLeft8(std::uint8_t b, int n) { return std::uint8_t((b << n) | (b >> (8 - n))); }

std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Little-endian: the byte at at is the low byte.
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

// ---- XOR obfuscation ----

std::uint16_t TXorEncryption::PasswordVerifier(const std::u16string& password)
{
    // Each character is shifted left by its 1-based position and folded into 15 bits, with bits
    // above 14 wrapping to the bottom. Example: "a" (0x61) gives h = 0xC2, and the result is 0xC2
    // ^ 1 ^ 0xCE4B = 0xCE88.
    CheckPasswordLength(password);
    std::uint16_t h = 0;
    for (std::size_t i = 0; i < password.size(); ++i) {
        std::uint32_t v = std::uint32_t(password[i]) << (i + 1);
        h ^= std::uint16_t((v & 0x7FFF) | (v >> 15));
    }
    return std::uint16_t(h ^ password.size() ^ 0xCE4B);
}

std::uint16_t TXorEncryption::PasswordKey(const std::u16string& password)
{
    CheckPasswordLength(password);
    // An empty password gives 0xFFFF without running the loop.
    if (password.empty())
        return 0xFFFF;
    // Rotates left by one within 16 bits, XORing 0x1020 into the result whenever the top bit
    // carried out.
    auto rotate = [](std::uint16_t r) {
        bool out = r & 0x8000;
        r = std::uint16_t(r << 1 | (out ? 1 : 0));
        return out ? std::uint16_t(r ^ 0x1020) : r;
    };
    std::uint16_t a = 0x8000, b = 0xFFFF, d = 0;
    // Characters are taken last to first, using their low seven bits. Each character runs eight
    // steps, so the eighth step only advances a and b and never adds to d.
    for (auto it = password.rbegin(); it != password.rend(); ++it) {
        unsigned f = *it & 0x7F;
        for (int bit = 0; bit < 8; ++bit) {
            a = rotate(a);
            b = rotate(b);
            if (f & 1)
                d ^= a;
            f >>= 1;
        }
    }
    return std::uint16_t(b ^ d);
}

std::array<std::uint8_t, 16> TXorEncryption::XorArray(std::uint16_t key, const std::u16string& password)
{
    CheckPasswordLength(password);
    static constexpr std::uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                              0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
    std::array<std::uint8_t, 16> result{};
    std::size_t n = password.size();
    // Only the low byte of each UTF-16 character is used; the pad fills the rest of the 16 bytes.
    for (std::size_t i = 0; i < n; ++i)
        result[i] = std::uint8_t(password[i]);
    for (std::size_t i = n; i < 16; ++i)
        result[i] = kPad[i - n];
    // Even positions take the key's low byte, odd positions its high byte.
    for (std::size_t i = 0; i < 16; i += 2) {
        result[i] ^= std::uint8_t(key);
        result[i + 1] ^= std::uint8_t(key >> 8);
    }
    for (auto& b : result)
        b = RotateLeft8(b, 2);
    return result;
}

TXorEncryption::TXorEncryption(std::uint16_t key, std::uint16_t verifier, const std::u16string& password)
    : key_(key), verifier_(verifier), xorArray_(XorArray(key, EffectivePassword(password)))
{
}

bool TXorEncryption::CheckPassword(const std::u16string& password)
{
    const auto& effective = EffectivePassword(password);
    return PasswordVerifier(effective) == verifier_ && PasswordKey(effective) == key_;
}

void TXorEncryption::Decrypt(std::span<std::uint8_t> body, std::uint64_t streamPosition, std::size_t recordSize)
{
    // The array index starts at the offset just past the record, modulo 16; for example, position
    // 100 with recordSize 4 starts at index 8.
    std::size_t x = std::size_t((streamPosition + recordSize) % 16);
    for (auto& b : body) {
        // Each byte is rotated left by 3 and then XORed with the array.
        b = std::uint8_t(RotateLeft8(b, 3) ^ xorArray_[x]);
        x = (x + 1) % 16;
    }
}

// ---- RC4 with MD5 ----

TStandardEncryption::TStandardEncryption(std::span<const std::uint8_t, 16> salt,
                                         std::span<const std::uint8_t, 16> encryptedVerifier,
                                         std::span<const std::uint8_t, 16> encryptedVerifierHash)
{
    std::copy(salt.begin(), salt.end(), salt_.begin());
    std::copy(encryptedVerifier.begin(), encryptedVerifier.end(), encryptedVerifier_.begin());
    std::copy(encryptedVerifierHash.begin(), encryptedVerifierHash.end(), encryptedVerifierHash_.begin());
}

void TStandardEncryption::DeriveKey(const std::u16string& password)
{
    // The UTF-16LE password is hashed with MD5. The first 5 bytes of that hash, followed by the
    // 16-byte salt, are written sixteen times (336 bytes in all), and the MD5 of those bytes is
    // the key.
    const auto& effective = EffectivePassword(password);
    CheckPasswordLength(effective);
    std::vector<std::uint8_t> utf16;
    for (char16_t c : effective) {
        utf16.push_back(std::uint8_t(c));
        utf16.push_back(std::uint8_t(c >> 8));
    }
    auto h0 = TMd5Stream::Hash(utf16);
    TMd5Stream md5;
    for (int k = 0; k < 16; ++k) {
        md5.Write(std::span<const std::uint8_t>(h0.data(), 5));
        md5.Write(salt_);
    }
    key_ = md5.Finish();
}

// The block key is MD5 over 9 bytes: 5 key bytes, then the block number little-endian; block 2
// appends 02 00 00 00.
void TStandardEncryption::LoadBlockKey(std::uint32_t block)
{
    std::uint8_t material[9];
    std::copy_n(key_.begin(), 5, material);
    for (int k = 0; k < 4; ++k)
        material[5 + k] = std::uint8_t(block >> (8 * k));
    auto blockKey = TMd5Stream::Hash(material);
    rc4_.SetKey(blockKey);
    loadedBlock_ = block;
}

bool TStandardEncryption::CheckPassword(const std::u16string& password)
{
    // The verifier and its hash are decrypted with one continuous 32-byte keystream of block 0.
    // The password is right when the MD5 of the verifier equals the decrypted hash.
    DeriveKey(password);
    LoadBlockKey(0);
    auto verifier = encryptedVerifier_;
    auto verifierHash = encryptedVerifierHash_;
    rc4_.Apply(verifier);
    rc4_.Apply(verifierHash);
    // The check used up keystream of block 0; the first record decrypted afterwards must start
    // from the keystream of its own position.
    loadedBlock_ = -1;
    position_ = 0;
    return TMd5Stream::Hash(verifier) == verifierHash;
}

void TStandardEncryption::Decrypt(std::span<std::uint8_t> body, std::uint64_t streamPosition, std::size_t)
{
    // Example: streamPosition 2050 lies in block 2, two bytes in.
    std::uint64_t block = streamPosition / kRc4BlockSize;
    if (block > UINT32_MAX)
        RaiseAdapterError(XlsErr::ExcelInvalid);
    // In the same block and not behind the last end, only the gap is skipped. Otherwise the block
    // is re-keyed and skipped from its start, since RC4 cannot run backward.
    if (std::int64_t(block) == loadedBlock_ && streamPosition >= position_) {
        rc4_.Skip(streamPosition - position_);
    } else {
        LoadBlockKey(std::uint32_t(block));
        rc4_.Skip(streamPosition % kRc4BlockSize);
    }
    std::uint64_t pos = streamPosition;
    std::size_t done = 0;
    while (done < body.size()) {
        // The body is split at block ends: 10 bytes from position 1020 take 4 bytes under block
        // 0's key and 6 under block 1's.
        std::uint64_t blockEnd = (pos / kRc4BlockSize + 1) * kRc4BlockSize;
        std::size_t take = std::size_t(std::min<std::uint64_t>(blockEnd - pos, body.size() - done));
        rc4_.Apply(body.subspan(done, take));
        done += take;
        pos += take;
        if (pos == blockEnd && done < body.size()) {
            if (pos / kRc4BlockSize > UINT32_MAX)
                RaiseAdapterError(XlsErr::ExcelInvalid);
            LoadBlockKey(std::uint32_t(pos / kRc4BlockSize));
        }
    }
    // A body that ends exactly on a block boundary leaves the old block loaded; the next call
    // then sees another block and loads its key.
    position_ = pos;
}

// ---- FILEPASS ----

TFilePassRecord::TFilePassRecord(std::vector<std::uint8_t> body) : body_(std::move(body)) {}

TFilePassRecord::Kind TFilePassRecord::GetKind() const
{
    // The first u16 is 0 for XOR. Otherwise the u16 at offset 4 decides: 2 means CryptoAPI, any
    // other value RC4.
    if (body_.size() < 2)
        RaiseAdapterError(XlsErr::ExcelInvalid);
    if (ReadU16(body_, 0) == 0)
        return Kind::Xor;
    if (body_.size() < 6)
        RaiseAdapterError(XlsErr::ExcelInvalid);
    return ReadU16(body_, 4) == 2 ? Kind::CryptoApi : Kind::Rc4;
}

std::unique_ptr<TEncryptionEngine> TFilePassRecord::CreateEngine(const std::u16string& password) const
{
    switch (GetKind()) {
    case Kind::Xor:
        // The XOR body holds the key at offset 2 and the verifier at offset 4.
        if (body_.size() < 6)
            RaiseAdapterError(XlsErr::ExcelInvalid);
        return std::make_unique<TXorEncryption>(ReadU16(body_, 2), ReadU16(body_, 4), password);
    case Kind::CryptoApi:
        RaiseAdapterError(XlsErr::UnsupportedEncryption);
    case Kind::Rc4:
        break;
    }
    // The RC4 body holds the salt at 6, the encrypted verifier at 22 and its hash at 38, each 16
    // bytes, ending at 54.
    if (body_.size() < 54)
        RaiseAdapterError(XlsErr::ExcelInvalid);
    std::span<const std::uint8_t> bytes(body_);
    return std::make_unique<TStandardEncryption>(bytes.subspan<6, 16>(), bytes.subspan<22, 16>(),
                                                 bytes.subspan<38, 16>());
}

// ---- the context of one open ----

void TEncryptionData::SetUpFromFilePass(std::vector<std::uint8_t> filePassBody)
{
    TFilePassRecord filePass(std::move(filePassBody));
    // The old engine is dropped first, so a CreateEngine that raises leaves no engine set.
    engine_.reset();
    engine_ = filePass.CreateEngine(password_);
    // The handler is asked at most once, and its password replaces this open's password even if
    // that password also fails.
    if (!engine_->CheckPassword(password_) && onPassword_) {
        password_ = onPassword_();
        engine_ = filePass.CreateEngine(password_);
    }
    if (!engine_->CheckPassword(password_)) {
        // No engine stays set after a failed check.
        engine_.reset();
        RaiseAdapterError(XlsErr::InvalidPassword);
    }
}

} // namespace tabulor
