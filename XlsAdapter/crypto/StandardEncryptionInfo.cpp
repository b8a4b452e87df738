// The binary "EncryptionInfo" of standard encryption, and the choice between the two forms.
#include "Core/ByteHelpers.h"
#include "Core/Messages.h"
#include "XlsAdapter/crypto/EncryptionInfo.h"

namespace tabulor {

namespace {

constexpr std::size_t kVersionSize = 8;         // major, minor, flags
constexpr std::size_t kHeaderStart = 12;        // after the header size
// AlgId sits at kHeaderStart + 8 and KeySize at kHeaderStart + 16, so a header shorter than 20
// bytes cannot hold both.
constexpr std::size_t kHeaderReadSize = 20;     // up to and including KeySize
// Offsets from the verifier's start: salt size 0, salt 4, verifier 20, hash size 36, hash 40 (32
// bytes), ending at 72.
constexpr std::size_t kVerifierSize = 72;       // salt size, salt, verifier, hash size, hash
constexpr std::uint32_t kFlagsExternal = 0x10;  // keys kept outside the file
constexpr std::uint32_t kAgileFlags = 0x40;

[[noreturn]] void Unsupported() { RaiseAdapterError(XlsErr::UnsupportedEncryption); }

// Maps the header's AlgId to a key length in bits. Any other value raises an unsupported file
// format error rather than an unsupported encryption error.
std::int32_t KeyBitsOfAlgId(std::uint32_t algId) {
    switch (algId) {
        case 0x660E: return 128;
        case 0x660F: return 192;
        case 0x6610: return 256;
        default: RaiseAdapterError(XlsErr::UnsupportedFileFormat);
    }
}

// Copies count bytes starting at at. Callers bound-check the stream before slicing.
std::vector<std::uint8_t> Slice(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    return std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + count);
}

}  // namespace

// Dispatches on the version. 3.2 or 4.2 is read as standard unless flags are exactly 0x10. 4.4 is
// read as agile only when flags are exactly 0x40. Anything else is unsupported. Example: major 4,
// minor 2, flags 0x24 takes the standard path.
TEncryptionInfo ReadEncryptionInfo(std::span<const std::uint8_t> stream) {
    if (stream.size() < kVersionSize) Unsupported();
    const std::uint16_t major = GetUInt16At(stream, 0);
    const std::uint16_t minor = GetUInt16At(stream, 2);
    const std::uint32_t flags = GetUInt32At(stream, 4);
    if ((major == 3 || major == 4) && minor == 2) {
        if (flags == kFlagsExternal) Unsupported();
        return ReadStandardEncryptionInfo(stream);
    }
    if (major == 4 && minor == 4) {
        if (flags != kAgileFlags) Unsupported();
        return ReadAgileEncryptionInfo(stream);
    }
    Unsupported();
}

TEncryptionInfo ReadStandardEncryptionInfo(std::span<const std::uint8_t> stream) {
    if (stream.size() < kHeaderStart) Unsupported();
    // Widened so that kHeaderStart + headerSize below is computed in 64 bits.
    const std::uint64_t headerSize = GetUInt32At(stream, kVersionSize);
    if (headerSize < kHeaderReadSize || kHeaderStart + headerSize > stream.size()) Unsupported();
    const std::int32_t keyBits = KeyBitsOfAlgId(GetUInt32At(stream, kHeaderStart + 8));
    // KeySize must equal the AlgId's bit count; for example, AlgId 0x660F requires KeySize 192.
    if (GetUInt32At(stream, kHeaderStart + 16) != std::uint32_t(keyBits)) Unsupported();

    const std::size_t v = kHeaderStart + std::size_t(headerSize);
    // v is at most the stream size by the check above, so this subtraction cannot underflow.
    if (stream.size() - v < kVerifierSize) Unsupported();
    // The salt size field must be 16.
    if (GetUInt32At(stream, v) != 16) Unsupported();
    auto verifier = std::make_unique<TStandardEncryptionVerifier>();
    verifier->EncryptedVerifier = Slice(stream, v + 20, 16);
    verifier->VerifierHashSize = GetUInt32At(stream, v + 36);
    // Zero bytes compared would let every password pass, and SHA-1 has no more than 20.
    if (verifier->VerifierHashSize == 0 || verifier->VerifierHashSize > 20) Unsupported();
    // All 32 stored hash bytes are copied, whatever VerifierHashSize says.
    verifier->EncryptedVerifierHash = Slice(stream, v + 40, 32);

    TEncryptionInfo info;
    info.Agile = false;
    // Both the password verifier and the package use ECB without padding, with the key size taken
    // from AlgId.
    TCipherSettings::CodeOfKeyBits(keyBits, info.PasswordCipher.KeySizeCode);
    info.PasswordCipher.Mode = TAesMode::ECB;
    info.PasswordCipher.Padding = TAesPadding::None;
    info.PackageCipher = info.PasswordCipher;
    // The key length is in bytes (256 bits gives 32), and the salt is the 16 bytes at v + 4.
    info.PasswordKey = std::make_unique<TStandardEncryptionKey>(std::size_t(keyBits / 8), Slice(stream, v + 4, 16));
    info.Verifier = std::move(verifier);
    return info;
}

}  // namespace tabulor
