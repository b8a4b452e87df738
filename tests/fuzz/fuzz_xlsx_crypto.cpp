// Encrypted packages: the "EncryptionInfo" readers (standard and agile) with a password check,
// and the decrypting package stream over an "EncryptedPackage" stream. Input: a u16 length L,
// L bytes of EncryptionInfo, then the EncryptedPackage stream.
#include <algorithm>

#include "FuzzCommon.h"
#include "../XlsAdapter/xlsx_crypto_test_util.h"
#include "XlsAdapter/crypto/EncryptionInfo.h"
#include "XlsAdapter/crypto/XlsxCryptoStreamReader.h"
#include "XlsAdapter/ole2/Ole2File.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor;
    if (size < 2) return 0;
    const std::size_t infoSize = std::min<std::size_t>(size - 2, data[0] | data[1] << 8);
    const std::vector<std::uint8_t> info(data + 2, data + 2 + infoSize);
    const std::vector<std::uint8_t> package(data + 2 + infoSize, data + size);
    try {
        TEncryptionInfo parsed = ReadEncryptionInfo(info);
        // Spins are what the readers allow a real file; a fuzzer cannot wait for them.
        parsed.PasswordKey->SpinCount = std::min(parsed.PasswordKey->SpinCount, 16);
        parsed.Verifier->Verify(u"VelvetSweatshop", parsed.PasswordCipher, *parsed.PasswordKey);
    } catch (const EVevaRuzException&) {
    }
    try {
        TMemoryStream file(cryptotest::MakeCompoundFile({{u"EncryptedPackage", package}}));
        auto key = std::make_unique<TStandardEncryptionKey>(16, std::vector<std::uint8_t>(16, 1));
        key->Key.assign(16, 7);
        TCipherSettings cipher;
        TXlsxCryptoStreamReader reader(std::make_unique<TOle2File>(file), std::move(key), cipher);
        fuzz::Drain(reader, 1 << 22, 1000);
        reader.SetPosition(reader.Size() / 3);
        fuzz::Drain(reader, 1 << 22, 4096);
    } catch (const EVevaRuzException&) {
    }
    return 0;
}
