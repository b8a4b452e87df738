// The XML "EncryptionInfo" of agile encryption: the package key ("keyData") and the password
// key with its verifier, read in the order the writers put them.
#include <charconv>

#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "Core/XmlReader.h"
#include "Core/XmlReaderErrors.h"
#include "XlsAdapter/crypto/EncryptionInfo.h"

namespace tabulor {

namespace {

constexpr std::size_t kXmlStart = 8;
const std::u16string kSubject = u"stream EncryptionInfo";

[[noreturn]] void Unsupported() { RaiseAdapterError(XlsErr::UnsupportedEncryption); }

// A plain decimal number; anything else, or nothing, is a setting we cannot take.
std::int64_t DecimalAttribute(TXmlReader& xml, const char16_t* name) {
    const std::u16string text = xml.GetAttribute(name);
    std::string ascii;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') Unsupported();
        ascii.push_back(char(c));
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ascii.empty() || error != std::errc() || end != ascii.data() + ascii.size()) Unsupported();
    return value;
}

std::vector<std::uint8_t> Base64Attribute(TXmlReader& xml, const char16_t* name) {
    try {
        return GetEncryptionFactory().Base64ToBytes(xml.GetAttribute(name));
    } catch (const EConvertError&) {
        Unsupported();
    }
}

// Moves to the next start tag, which must have that local name.
void ExpectElement(TXmlReader& xml, const char16_t* name) {
    do {
        if (!xml.Read()) throw EVevaRuzException(WithSubject(kXmlInvalidFile, kSubject));
    } while (xml.IsEndElement());
    if (name && xml.LocalName() != name) throw EVevaRuzException(WithSubject(kXmlInvalidFile, kSubject));
}

// The attributes that "keyData" and the password key share.
void ReadKeyAttributes(TXmlReader& xml, TAgileEncryptionKey& key, TCipherSettings& cipher) {
    const std::int64_t saltSize = DecimalAttribute(xml, u"saltSize");
    if (DecimalAttribute(xml, u"blockSize") != std::int64_t(kAesBlockSize)) Unsupported();
    const std::int64_t keyBits = DecimalAttribute(xml, u"keyBits");
    if (!TCipherSettings::CodeOfKeyBits(keyBits, cipher.KeySizeCode)) Unsupported();
    if (xml.GetAttribute(u"cipherAlgorithm") != u"AES") Unsupported();
    const std::u16string chaining = xml.GetAttribute(u"cipherChaining");
    if (chaining == u"ChainingModeCBC")
        cipher.Mode = TAesMode::CBC;
    else if (chaining == u"ChainingModeCFB")
        cipher.Mode = TAesMode::CFB;
    else
        Unsupported();
    cipher.Padding = TAesPadding::None;
    const std::u16string hash = xml.GetAttribute(u"hashAlgorithm");
    if (hash == u"SHA1" || hash == u"SHA-1")
        key.HashBits = 160;
    else if (hash == u"SHA256")
        key.HashBits = 256;
    else if (hash == u"SHA512")
        key.HashBits = 512;
    else
        Unsupported();
    key.Salt = Base64Attribute(xml, u"saltValue");
    if (key.Salt.empty() || std::int64_t(key.Salt.size()) != saltSize) Unsupported();
    key.BlockSize = kAesBlockSize;
    key.KeySize = std::size_t(keyBits / 8);
}

// An encrypted value: whole blocks, and at least as long as what is taken from it.
std::vector<std::uint8_t> EncryptedAttribute(TXmlReader& xml, const char16_t* name, std::size_t needed) {
    std::vector<std::uint8_t> bytes = Base64Attribute(xml, name);
    if (bytes.empty() || bytes.size() % kAesBlockSize != 0 || bytes.size() < needed) Unsupported();
    return bytes;
}

}  // namespace

TEncryptionInfo ReadAgileEncryptionInfo(std::span<const std::uint8_t> stream) {
    TMemoryStream text(std::vector<std::uint8_t>(stream.begin() + kXmlStart, stream.end()));
    TXmlReader xml(text, kSubject);
    TEncryptionInfo info;
    info.Agile = true;

    auto packageKey = std::make_unique<TAgileEncryptionKey>();
    ExpectElement(xml, u"encryption");
    ExpectElement(xml, u"keyData");
    ReadKeyAttributes(xml, *packageKey, info.PackageCipher);
    ExpectElement(xml, u"dataIntegrity");
    ExpectElement(xml, u"keyEncryptors");
    ExpectElement(xml, u"keyEncryptor");
    ExpectElement(xml, nullptr);

    auto passwordKey = std::make_unique<TAgileEncryptionKey>();
    ReadKeyAttributes(xml, *passwordKey, info.PasswordCipher);
    const std::int64_t spinCount = TextToInt64(xml.GetAttribute(u"spinCount"));
    if (spinCount < 0 || spinCount > kMaxAgileSpinCount) Unsupported();
    passwordKey->SpinCount = std::int32_t(spinCount);

    auto verifier = std::make_unique<TAgileEncryptionVerifier>();
    const std::size_t hashBytes = std::size_t(passwordKey->HashBits / 8);
    verifier->EncryptedVerifierHashInput =
        EncryptedAttribute(xml, u"encryptedVerifierHashInput", passwordKey->Salt.size());
    verifier->EncryptedVerifierHashValue = EncryptedAttribute(xml, u"encryptedVerifierHashValue", hashBytes);
    // The package key is encrypted with the password key's cipher but has keyData's size; the
    // two sizes may differ.
    verifier->EncryptedKeyValue = EncryptedAttribute(xml, u"encryptedKeyValue", packageKey->KeySize);
    verifier->PackageKeySize = packageKey->KeySize;

    info.PasswordKey = std::move(passwordKey);
    info.Verifier = std::move(verifier);
    info.PackageKey = std::move(packageKey);
    return info;
}

}  // namespace tabulor
