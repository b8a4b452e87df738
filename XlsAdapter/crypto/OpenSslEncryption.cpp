/*
 * Supplies the OpenSSL versions of the hash, HMAC-SHA1, AES, random-byte and Base64 services. One
 * table of fetched algorithm objects is shared by the factory and by every object it creates, each
 * holding a shared_ptr, so the table lives as long as its last user. A hash object keeps one
 * digest context and reinitializes it lazily for each new message. An AES transform owns one
 * cipher context with library padding off, works in place, and changes only its IV on Restart.
 * Every failed OpenSSL call becomes an exception carrying the library's error code.
 */
#include "XlsAdapter/crypto/OpenSslEncryption.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

namespace tabulor {

// Takes the earliest queued error, then empties the queue so later calls do not report stale
// errors.
void RaiseOpenSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    static const char16_t* hex = u"0123456789ABCDEF";
    std::u16string text = u"Error in OpenSSL: $";
    // Writes eight hex digits, most significant first, so code 0xAB reads "$000000AB".
    for (int shift = 28; shift >= 0; shift -= 4) text.push_back(hex[(code >> shift) & 0xF]);
    throw EVevaRuzException(text);
}

// The algorithm objects, fetched once each under the lock and freed with the last object that
// uses them.
class TOpenSslAlgorithms {
public:
    TOpenSslAlgorithms() = default;
    TOpenSslAlgorithms(const TOpenSslAlgorithms&) = delete;
    TOpenSslAlgorithms& operator=(const TOpenSslAlgorithms&) = delete;
    // The free functions accept null, so slots that were never fetched need no check.
    ~TOpenSslAlgorithms() {
        for (EVP_MD* md : digests_) EVP_MD_free(md);
        for (auto& row : ciphers_)
            for (EVP_CIPHER* c : row) EVP_CIPHER_free(c);
        EVP_MAC_free(hmac_);
    }

    EVP_MD* Digest(std::int32_t bits) {
        static const char* const names[] = {"SHA1", "SHA256", "SHA512"};
        // Any size other than 160, 256 or 512 raises before the lock is taken.
        const int index = bits == 160 ? 0 : bits == 256 ? 1 : bits == 512 ? 2 : -1;
        if (index < 0) RaiseCoreError(CoreErr::InternalError);
        std::lock_guard lock(lock_);
        // Each digest is fetched at most once. A failed fetch leaves the slot null, so the next
        // call tries again.
        if (!digests_[index] && !(digests_[index] = EVP_MD_fetch(nullptr, names[index], nullptr))) RaiseOpenSslError();
        return digests_[index];
    }

    EVP_CIPHER* Cipher(std::int32_t keyBits, TAesMode mode) {
        const int size = keyBits == 128 ? 0 : keyBits == 192 ? 1 : keyBits == 256 ? 2 : -1;
        // OFB and CTS have no column in the table and raise here.
        const int kind = mode == TAesMode::ECB ? 0 : mode == TAesMode::CBC ? 1 : mode == TAesMode::CFB ? 2 : -1;
        if (size < 0 || kind < 0) RaiseCoreError(CoreErr::InternalError);
        // Feedback of 8 bits: the chaining that encrypted packages name CFB.
        static const char* const names[3][3] = {{"AES-128-ECB", "AES-128-CBC", "AES-128-CFB8"},
                                                {"AES-192-ECB", "AES-192-CBC", "AES-192-CFB8"},
                                                {"AES-256-ECB", "AES-256-CBC", "AES-256-CFB8"}};
        std::lock_guard lock(lock_);
        // The slot is taken by reference so that a successful fetch is stored in the table.
        EVP_CIPHER*& slot = ciphers_[size][kind];
        if (!slot && !(slot = EVP_CIPHER_fetch(nullptr, names[size][kind], nullptr))) RaiseOpenSslError();
        return slot;
    }

    EVP_MAC* Hmac() {
        std::lock_guard lock(lock_);
        if (!hmac_ && !(hmac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr))) RaiseOpenSslError();
        return hmac_;
    }

private:
    std::mutex lock_;
    EVP_MD* digests_[3] = {};
    EVP_CIPHER* ciphers_[3][3] = {};
    EVP_MAC* hmac_ = nullptr;
};

namespace {

struct TMdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct TCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

class TOpenSslSHA final : public THashAlgorithm {
public:
    TOpenSslSHA(std::shared_ptr<TOpenSslAlgorithms> algorithms, std::int32_t bits)
        : algorithms_(std::move(algorithms)), md_(algorithms_->Digest(bits)), bits_(bits), ctx_(EVP_MD_CTX_new()) {
        if (!ctx_) RaiseOpenSslError();
    }

    std::int32_t HashSize() const override { return bits_; }

    void Update(std::span<const std::uint8_t> bytes) override {
        // The first Update after construction or after Final initializes the context, which begins
        // a new message.
        Start();
        if (!EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size())) RaiseOpenSslError();
    }

    void Final(std::uint8_t* digest) override {
        // Start lets Final on an unstarted context still yield the digest of the empty message.
        // Clearing started_ makes the next Update begin afresh. The digest must have room for
        // HashBytes() bytes.
        Start();
        started_ = false;
        unsigned int length = 0;
        if (!EVP_DigestFinal_ex(ctx_.get(), digest, &length)) RaiseOpenSslError();
    }

private:
    void Start() {
        if (started_) return;
        if (!EVP_DigestInit_ex2(ctx_.get(), md_, nullptr)) RaiseOpenSslError();
        started_ = true;
    }

    std::shared_ptr<TOpenSslAlgorithms> algorithms_;
    EVP_MD* md_;
    std::int32_t bits_;
    std::unique_ptr<EVP_MD_CTX, TMdCtxFree> ctx_;
    bool started_ = false;
};

class TOpenSslHMACSHA1 final : public THMAC {
public:
    TOpenSslHMACSHA1(std::shared_ptr<TOpenSslAlgorithms> algorithms, std::span<const std::uint8_t> key)
        : algorithms_(std::move(algorithms)), key_(key.begin(), key.end()) {}

    std::vector<std::uint8_t> ComputeHash(TStream& stream) override {
        // A new MAC context per call lets one HMAC object hash many streams. The algorithm comes
        // from the shared table.
        std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(algorithms_->Hmac()),
                                                                     &EVP_MAC_CTX_free);
        if (!ctx) RaiseOpenSslError();
        // The array is not const because OSSL_PARAM_construct_utf8_string takes a non-const char
        // pointer.
        char digestName[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                     OSSL_PARAM_construct_end()};
        // A null key would mean "keep the previous one"; an empty key is a valid HMAC key.
        static const std::uint8_t noKey = 0;
        if (!EVP_MAC_init(ctx.get(), key_.empty() ? &noKey : key_.data(), key_.size(), params)) RaiseOpenSslError();
        std::vector<std::uint8_t> piece(4096);
        // Reads 4096 bytes at a time until Read returns 0.
        while (const std::size_t n = stream.Read(piece.data(), piece.size()))
            if (!EVP_MAC_update(ctx.get(), piece.data(), n)) RaiseOpenSslError();
        // The buffer is sized for the largest digest, then cut to the length the library reports:
        // 20 bytes for SHA-1.
        std::vector<std::uint8_t> mac(EVP_MAX_MD_SIZE);
        std::size_t length = 0;
        if (!EVP_MAC_final(ctx.get(), mac.data(), &length, mac.size())) RaiseOpenSslError();
        mac.resize(length);
        return mac;
    }

private:
    std::shared_ptr<TOpenSslAlgorithms> algorithms_;
    std::vector<std::uint8_t> key_;
};

class TOpenSslAesTransform final : public ICryptoTransform {
public:
    TOpenSslAesTransform(std::shared_ptr<TOpenSslAlgorithms> algorithms, EVP_CIPHER* cipher,
                         std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, bool encrypt,
                         bool usesIV, TAesPadding padding)
        : algorithms_(std::move(algorithms)), ctx_(EVP_CIPHER_CTX_new()), usesIV_(usesIV), padding_(padding) {
        if (!ctx_) RaiseOpenSslError();
        // The key length must match the chosen cipher exactly: 16, 24 or 32 bytes.
        if (key.size() != std::size_t(EVP_CIPHER_get_key_length(cipher))) RaiseCoreError(CoreErr::InternalError);
        if (usesIV_ && iv.size() < kAesBlockSize) RaiseCoreError(CoreErr::InternalError);
        // ECB gets a null IV; the other modes take the first 16 bytes of iv.
        if (!EVP_CipherInit_ex2(ctx_.get(), cipher, key.data(), usesIV_ ? iv.data() : nullptr, encrypt ? 1 : 0, nullptr))
            RaiseOpenSslError();
        // Library padding is turned off so output length equals input length; Zeros padding is
        // done by hand in Decrypt and Encrypt.
        EVP_CIPHER_CTX_set_padding(ctx_.get(), 0);
    }

    std::size_t GetBlockSize() const override { return kAesBlockSize; }

    void Decrypt(std::uint8_t* buffer, std::size_t count, std::size_t& resultCount, bool final) override {
        if (count % kAesBlockSize != 0) RaiseAdapterError(XlsErr::ExcelInvalid);
        Run(buffer, count);
        resultCount = count;
        // Zero bytes are stripped only on the final call and only under Zeros padding. A block
        // ending in two zero bytes gives a count two less, including zeros that were real data.
        if (final && padding_ == TAesPadding::Zeros)
            while (resultCount > 0 && buffer[resultCount - 1] == 0) --resultCount;
    }

    void Encrypt(std::uint8_t* buffer, std::size_t count, std::size_t& resultCount, bool final,
                 std::size_t bufferSize) override {
        std::size_t whole = count;
        if (final) {
            // Rounds up to whole blocks: count 20 becomes 32 with 12 zero bytes added, and count 0
            // stays 0.
            whole = (count + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize;
            if (whole > bufferSize) RaiseCoreError(CoreErr::InternalError);
            std::memset(buffer + count, 0, whole - count);
        } else if (count % kAesBlockSize != 0) {
            RaiseCoreError(CoreErr::InternalError);
        }
        Run(buffer, whole);
        resultCount = whole;
    }

    void Restart(std::span<const std::uint8_t> iv) override {
        if (usesIV_ && iv.size() < kAesBlockSize) RaiseCoreError(CoreErr::InternalError);
        // A null cipher and key with -1 keep the cipher, the key and the direction, so only the IV
        // changes. Padding is switched off again afterwards.
        if (!EVP_CipherInit_ex2(ctx_.get(), nullptr, nullptr, usesIV_ ? iv.data() : nullptr, -1, nullptr))
            RaiseOpenSslError();
        EVP_CIPHER_CTX_set_padding(ctx_.get(), 0);
    }

private:
    void Run(std::uint8_t* buffer, std::size_t count) {
        // EVP_CipherUpdate takes an int length, so the data goes in chunks of 2^30 bytes.
        constexpr std::size_t kStep = std::size_t{1} << 30;  // the library counts in int
        while (count > 0) {
            const std::size_t n = std::min(count, kStep);
            int written = 0;
            // Input and output are the same buffer. With padding off and whole blocks, the library
            // must write exactly n bytes, and anything else counts as a failure.
            if (!EVP_CipherUpdate(ctx_.get(), buffer, &written, buffer, int(n)) || std::size_t(written) != n)
                RaiseOpenSslError();
            buffer += n;
            count -= n;
        }
    }

    std::shared_ptr<TOpenSslAlgorithms> algorithms_;
    std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx_;
    bool usesIV_;
    TAesPadding padding_;
};

class TOpenSslAESEngine final : public TAESEngine {
public:
    explicit TOpenSslAESEngine(std::shared_ptr<TOpenSslAlgorithms> algorithms) : algorithms_(std::move(algorithms)) {}

    void SetKeySize(std::int32_t bits) override { keyBits_ = bits; }
    void SetMode(TAesMode mode) override { mode_ = mode; }
    void SetPadding(TAesPadding padding) override { padding_ = padding; }
    std::int32_t GetKeySize() const override { return keyBits_; }
    TAesPadding GetPadding() const override { return padding_; }
    TAesMode GetMode() const override { return mode_; }

    TCryptoTransformRef CreateEncryptor(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) override {
        return Create(key, iv, true);
    }
    TCryptoTransformRef CreateDecryptor(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) override {
        return Create(key, iv, false);
    }

private:
    TCryptoTransformRef Create(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, bool encrypt) {
        // The cipher is picked from the key size and mode current at creation. Later setter calls
        // do not change transforms already made.
        EVP_CIPHER* cipher = algorithms_->Cipher(keyBits_, mode_);
        // Every mode except ECB uses the IV.
        return std::make_shared<TOpenSslAesTransform>(algorithms_, cipher, key, iv, encrypt, mode_ != TAesMode::ECB,
                                                      padding_);
    }

    std::shared_ptr<TOpenSslAlgorithms> algorithms_;
    // A new engine is AES-128 in CBC mode without padding until the setters change it.
    std::int32_t keyBits_ = 128;
    TAesMode mode_ = TAesMode::CBC;
    TAesPadding padding_ = TAesPadding::None;
};

}  // namespace

// One algorithm table per factory is handed to every object the factory creates.
TOpenSslEncryptionFactory::TOpenSslEncryptionFactory() : algorithms_(std::make_shared<TOpenSslAlgorithms>()) {}
TOpenSslEncryptionFactory::~TOpenSslEncryptionFactory() = default;

std::unique_ptr<THMAC> TOpenSslEncryptionFactory::CreateHMACSHA1(std::span<const std::uint8_t> key) {
    return std::make_unique<TOpenSslHMACSHA1>(algorithms_, key);
}

std::unique_ptr<TAESEngine> TOpenSslEncryptionFactory::CreateAESEngine() {
    return std::make_unique<TOpenSslAESEngine>(algorithms_);
}

std::unique_ptr<THashAlgorithm> TOpenSslEncryptionFactory::CreateSHA(std::int32_t bits) {
    return std::make_unique<TOpenSslSHA>(algorithms_, bits);
}

std::vector<std::uint8_t> TOpenSslEncryptionFactory::GetRandomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t at = 0; at < count;) {
        // RAND_bytes takes an int count, so requests above INT_MAX are filled in several calls.
        const std::size_t n = std::min<std::size_t>(count - at, INT_MAX);
        if (RAND_bytes(bytes.data() + at, int(n)) != 1) RaiseOpenSslError();
        at += n;
    }
    return bytes;
}

std::vector<std::uint8_t> TOpenSslEncryptionFactory::Base64ToBytes(const std::u16string& text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (const char16_t c : text) {
        // Any character above 0x7F is rejected before OpenSSL sees the text, so narrowing to char
        // loses nothing.
        if (c > 0x7F) throw EConvertError(u"Invalid Base64 text.");
        ascii.push_back(char(c));
    }
    // Empty text returns no bytes without making a decoder.
    if (ascii.empty()) return {};
    if (ascii.size() > INT_MAX) throw EConvertError(u"Invalid Base64 text.");
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(), &EVP_ENCODE_CTX_free);
    if (!ctx) RaiseOpenSslError();
    EVP_DecodeInit(ctx.get());
    // Three bytes per four characters, and the decoder may hold up to a group back.
    std::vector<std::uint8_t> bytes(ascii.size() / 4 * 3 + 3);
    int length = 0, tail = 0;
    // A negative result from either call means the text is not valid Base64. DecodeFinal writes
    // whatever the decoder held back after the bytes already produced.
    if (EVP_DecodeUpdate(ctx.get(), bytes.data(), &length, reinterpret_cast<const unsigned char*>(ascii.data()),
                         int(ascii.size())) < 0 ||
        EVP_DecodeFinal(ctx.get(), bytes.data() + length, &tail) < 0)
        throw EConvertError(u"Invalid Base64 text.");
    // The result is cut to the bytes actually produced by both calls.
    bytes.resize(std::size_t(length) + std::size_t(tail));
    return bytes;
}

}  // namespace tabulor
