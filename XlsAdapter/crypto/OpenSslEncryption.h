#pragma once
// The encryption services on OpenSSL 3 libcrypto. Each algorithm is fetched from the provider
// once, on first use, and shared by every object made from then on; hash and cipher objects keep
// their contexts and reuse them from message to message.
#include <memory>

#include "XlsAdapter/crypto/EncryptionServices.h"

namespace tabulor {

class TOpenSslAlgorithms;

class TOpenSslEncryptionFactory final : public TEncryptionFactory {
public:
    TOpenSslEncryptionFactory();
    ~TOpenSslEncryptionFactory() override;

    std::unique_ptr<THMAC> CreateHMACSHA1(std::span<const std::uint8_t> key) override;
    std::unique_ptr<TAESEngine> CreateAESEngine() override;
    std::unique_ptr<THashAlgorithm> CreateSHA(std::int32_t bits) override;
    std::vector<std::uint8_t> GetRandomBytes(std::size_t count) override;
    std::vector<std::uint8_t> Base64ToBytes(const std::u16string& text) override;

private:
    // Shared with the objects made, which may outlive the factory.
    std::shared_ptr<TOpenSslAlgorithms> algorithms_;
};

// "Error in OpenSSL: $" and the first error code of the thread's queue as 8 hexadecimal digits.
[[noreturn]] void RaiseOpenSslError();

}  // namespace tabulor
