/*
 * Recognises an encrypted package in a compound file and opens it. It parses EncryptionInfo, finds
 * a password that the verifier accepts, and hands the key that decrypts EncryptedPackage, with the
 * open compound file, to the stream reader.
 */
#include "XlsAdapter/crypto/EncryptedPackage.h"

#include "Core/Messages.h"
#include "XlsAdapter/crypto/EncryptionInfo.h"
#include "XlsAdapter/ole2/Ole2File.h"

namespace tabulor {

namespace {

constexpr std::size_t kMaxPackagePasswordLength = 255;

bool Opens(TEncryptionInfo& info, const std::u16string& password) {
    // The length check comes before any hashing, so an overlong password is an error rather than a
    // failed try.
    if (password.size() > kMaxPackagePasswordLength) RaiseAdapterError(XlsErr::PasswordTooLong);
    return info.Verifier->Verify(password, info.PasswordCipher, *info.PasswordKey);
}

// Each try spins the key (100,000 hashes for the usual agile package), so no password is tried
// twice and an empty one not at all.
void FindPassword(TEncryptionInfo& info, TEncryptionData* encryption) {
    const std::u16string defaultPassword(kDefaultXlsPassword);
    if (Opens(info, defaultPassword)) return;
    // Without encryption data, the default password is the only try.
    if (!encryption) RaiseAdapterError(XlsErr::InvalidPassword);
    const std::u16string& given = encryption->Password();
    if (!given.empty() && given != defaultPassword && Opens(info, given)) return;
    if (encryption->HasOnPassword()) {
        const std::u16string& asked = encryption->AskPassword();
        if (!asked.empty() && asked != defaultPassword && Opens(info, asked)) return;
    }
    RaiseAdapterError(XlsErr::InvalidPassword);
}

}  // namespace

bool IsEncryptedPackage(TStream& stream) {
    const std::int64_t start = stream.Position();
    bool encrypted = false;
    {
        TOle2File ole(stream, true);
        encrypted = !ole.NotOle2() && ole.TrySelectStream(u"EncryptionInfo", true) &&
                    ole.TrySelectStream(u"EncryptedPackage", true);
    }
    stream.SetPosition(start);
    return encrypted;
}

std::unique_ptr<TXlsxCryptoStreamReader> OpenEncryptedPackage(TStream& stream, TEncryptionData* encryption) {
    auto ole = std::make_unique<TOle2File>(stream);
    ole->SelectStream(u"EncryptionInfo");
    TEncryptionInfo info = ReadEncryptionInfo(ole->ReadWholeStream());
    FindPassword(info, encryption);
    if (!info.Agile) return std::make_unique<TXlsxCryptoStreamReader>(std::move(ole), std::move(info.PasswordKey),
                                                                      info.PackageCipher);
    // Agile: a successful Verify left the decrypted package key in the verifier, and the package
    // key takes it. The cast relies on the agile reader having created an agile verifier.
    info.PackageKey->Key = static_cast<TAgileEncryptionVerifier&>(*info.Verifier).PackageKey;
    return std::make_unique<TXlsxCryptoStreamReader>(std::move(ole), std::move(info.PackageKey), info.PackageCipher);
}

}  // namespace tabulor
