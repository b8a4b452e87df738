/*
 * Provides the provider-independent parts of the cryptography services: a one-shot hash built on
 * the incremental interface, the default crypto stream, and the process-wide factory registry. The
 * registry starts out holding the OpenSSL factory, and a mutex guards both replacing it and
 * fetching it.
 */
#include "XlsAdapter/crypto/EncryptionServices.h"

#include <mutex>

#include "Core/Exceptions.h"
#include "XlsAdapter/crypto/CryptoStream.h"
#include "XlsAdapter/crypto/OpenSslEncryption.h"

namespace tabulor {

std::vector<std::uint8_t> THashAlgorithm::ComputeHash(std::span<const std::uint8_t> bytes) {
    // The digest buffer is sized from HashBytes before hashing. Final fills it and starts a new
    // message, so the same object can hash the next input at once.
    std::vector<std::uint8_t> digest(HashBytes());
    Update(bytes);
    Final(digest.data());
    return digest;
}

std::unique_ptr<TCryptoStream> TEncryptionFactory::CreateCryptoStream(TStream& stream, TCryptoTransformRef transform,
                                                                      TCryptoStreamMode mode) {
    return std::make_unique<TCryptoStream>(stream, std::move(transform), mode);
}

namespace {

// The registration lives in this unit rather than in a static initializer of the provider's
// own, which a static library could leave out of the program.
struct TFactoryRegistry {
    std::mutex Lock;
    std::unique_ptr<TEncryptionFactory> Factory = std::make_unique<TOpenSslEncryptionFactory>();
};

// A function-local static is built on first use, so the default factory exists for the first
// caller whatever order other units' static initializers run in.
TFactoryRegistry& Registry() {
    static TFactoryRegistry registry;
    return registry;
}

}  // namespace

void SetEncryptionFactory(std::unique_ptr<TEncryptionFactory> factory) {
    TFactoryRegistry& registry = Registry();
    std::unique_ptr<TEncryptionFactory> old;
    {
        std::lock_guard lock(registry.Lock);
        // The previous factory is moved into a local and freed when that local leaves scope, after
        // the lock is released, so its destructor never runs under the lock.
        old = std::move(registry.Factory);
        registry.Factory = std::move(factory);
    }
}

TEncryptionFactory& GetEncryptionFactory() {
    TFactoryRegistry& registry = Registry();
    std::lock_guard lock(registry.Lock);
    // This is reached after SetEncryptionFactory(nullptr), which leaves the slot empty.
    if (!registry.Factory) throw EVevaRuzException(kNoEncryptionFactory);
    return *registry.Factory;
}

}  // namespace tabulor
