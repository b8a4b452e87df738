#pragma once
// The decrypted zip bytes of an encrypted package, read on demand from its "EncryptedPackage"
// stream: a u64 package size, then the package in 4096-byte segments that are decrypted one at
// a time. The last segment decrypted is held, so sequential reads decrypt each segment once.
#include <array>
#include <cstdint>
#include <memory>

#include "Core/Stream.h"
#include "XlsAdapter/crypto/EncryptionKeys.h"
#include "XlsAdapter/ole2/Ole2File.h"

namespace tabulor {

class TXlsxCryptoStreamReader final : public TStream {
public:
    static constexpr std::size_t kSegmentSize = 4096;

    // Selects "EncryptedPackage" (reader error 7 when missing) and reads its size, which may not
    // exceed the bytes that follow it (reader error 4). The key is ready to decrypt.
    TXlsxCryptoStreamReader(std::unique_ptr<TOle2File> ole, std::unique_ptr<TEncryptionKey> key,
                            const TCipherSettings& cipher);

    std::size_t Read(void* buffer, std::size_t count) override;
    // Raises reader error 0: a package is only read.
    std::size_t Write(const void* buffer, std::size_t count) override;
    // A position before 0 or beyond the package size raises a plain exception (the texts of
    // reader messages 4 and 13).
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return packageSize_; }

private:
    void LoadSegment(std::int64_t segment);
    std::size_t ReadWholeSegments(std::uint8_t* out, std::size_t count);

    std::unique_ptr<TOle2File> ole_;
    std::unique_ptr<TEncryptionKey> key_;
    std::unique_ptr<TAESEngine> engine_;
    // Standard: one ECB transform for every segment. Agile: one transform restarted with each
    // segment's IV.
    TCryptoTransformRef transform_;
    std::int64_t streamSize_ = 0;
    std::int64_t packageSize_ = 0;
    std::int64_t position_ = 0;
    std::int64_t heldSegment_ = -1;
    std::array<std::uint8_t, kSegmentSize> segment_{};
};

}  // namespace tabulor
