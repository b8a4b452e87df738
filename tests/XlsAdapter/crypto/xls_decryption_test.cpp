#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "XlsAdapter/crypto/Md5.h"
#include "XlsAdapter/crypto/Rc4.h"
#include "XlsAdapter/crypto/XlsEncryption.h"
#include "XlsAdapter/record_test_util.h"

using tabulor::testing::ReaderErrorOf;

namespace tabulor {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::vector<std::uint8_t> ReadFile(const std::string& name)
{
    std::ifstream in(std::string(TABULOR_FIXTURES) + "/crypto/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Md5, Rfc1321TestSuite)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [text, digest] : cases) {
        auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
        EXPECT_EQ(Hex(TMd5Stream::Hash(bytes)), digest) << text;
        // Written in uneven pieces, the digest is the same.
        TMd5Stream pieces;
        for (std::size_t at = 0; at < bytes.size(); at += 7)
            pieces.Write(bytes.subspan(at, std::min<std::size_t>(7, bytes.size() - at)));
        EXPECT_EQ(Hex(pieces.Finish()), digest) << text;
    }
}

TEST(Rc4, KeystreamMatchesPublishedVectors)
{
    // The 40-bit key 0102030405: keystream at offsets 0 and 240, as `openssl enc -rc4-40` gives it.
    const std::uint8_t key[] = {1, 2, 3, 4, 5};
    TRc4 rc4;
    rc4.SetKey(key);
    std::vector<std::uint8_t> zeros(16);
    rc4.Apply(zeros);
    EXPECT_EQ(Hex(zeros), "b2396305f03dc027ccc3524a0a1118a8");
    rc4.Skip(240 - 16);
    std::vector<std::uint8_t> later(16);
    rc4.Apply(later);
    EXPECT_EQ(Hex(later), "28cb1132c96ce286421dcaadb8b69eae");
}

// Frames the records of a BIFF8 stream and decrypts what follows FILEPASS the way the loader does.
std::vector<std::uint8_t> DecryptStream(std::vector<std::uint8_t> stream, TEncryptionData& data)
{
    std::size_t pos = 0;
    while (pos + 4 <= stream.size()) {
        std::uint16_t id = std::uint16_t(stream[pos] | stream[pos + 1] << 8);
        std::size_t size = std::size_t(stream[pos + 2] | stream[pos + 3] << 8);
        std::span<std::uint8_t> body(stream.data() + pos + 4, size);
        if (id == 0x002F) {
            data.SetUpFromFilePass({body.begin(), body.end()});
            // The independent tools blank the FILEPASS id and body in their output.
            std::fill(stream.begin() + pos, stream.begin() + pos + 2, 0);
            std::fill(body.begin(), body.end(), 0);
        } else if (data.Engine() && id != 0x0809 && id != 0x00E1) {
            std::uint8_t kept[4];
            if (id == 0x0085)
                std::memcpy(kept, body.data(), 4);
            data.Engine()->Decrypt(body, pos + 4, size);
            if (id == 0x0085)
                std::memcpy(body.data(), kept, 4);
        }
        pos += 4 + size;
    }
    return stream;
}

TEST(XlsDecryption, DefaultPasswordFilesMatchIndependentDecryptions)
{
    // rc4_default was written by LibreOffice with the default password and decrypted by
    // msoffcrypto-tool; xor_default was obfuscated by a script and decrypted by officecrypto-tool.
    for (const char* name : {"rc4_default", "xor_default"}) {
        TEncryptionData data;
        auto decrypted = DecryptStream(ReadFile(std::string(name) + ".workbook.bin"), data);
        auto expected = ReadFile(std::string(name) + ".decrypted.bin");
        ASSERT_FALSE(expected.empty()) << name;
        ASSERT_EQ(decrypted.size(), expected.size()) << name;
        auto diff = std::mismatch(decrypted.begin(), decrypted.end(), expected.begin());
        EXPECT_EQ(diff.first - decrypted.begin(), std::ptrdiff_t(decrypted.size())) << name;
    }
}

TEST(XlsDecryption, XorPasswordHelpersAgreeWithTheStoredFields)
{
    // xor_default's FILEPASS holds key 0x9A0A... as written by an independent script; the
    // verifier of the default password must match what the record stores.
    auto stream = ReadFile("xor_default.workbook.bin");
    ASSERT_GE(stream.size(), 30u);
    std::uint16_t storedKey = std::uint16_t(stream[26] | stream[27] << 8);
    std::uint16_t storedVerifier = std::uint16_t(stream[28] | stream[29] << 8);
    EXPECT_EQ(TXorEncryption::PasswordKey(kDefaultXlsPassword), storedKey);
    EXPECT_EQ(TXorEncryption::PasswordVerifier(kDefaultXlsPassword), storedVerifier);
    EXPECT_EQ(TXorEncryption::PasswordKey(u""), 0xFFFF);
}

std::vector<std::uint8_t> FilePassBody(const char* workbookStream)
{
    // Both LibreOffice files hold FILEPASS right after the 20-byte globals BOF.
    auto s = ReadFile(workbookStream);
    EXPECT_GE(s.size(), 78u);
    return {s.begin() + 24, s.begin() + 78};
}

TEST(XlsDecryption, WrongPasswordAndUnsupportedFormsFail)
{
    // rc4_other was written by LibreOffice with the password "secret".
    auto other = FilePassBody("rc4_other.workbook.bin");
    {
        TEncryptionData data;
        EXPECT_EQ(ReaderErrorOf([&] { data.SetUpFromFilePass(other); }), 52);
        EXPECT_EQ(data.Engine(), nullptr);
    }
    {
        TEncryptionData data(u"secret");
        data.SetUpFromFilePass(other);
        EXPECT_NE(data.Engine(), nullptr);
    }
    auto body = FilePassBody("rc4_default.workbook.bin");
    {
        // A handler that supplies the right password is asked once and the file opens.
        TEncryptionData data(u"wrong");
        int asked = 0;
        data.SetOnPassword([&] {
            ++asked;
            return std::u16string(kDefaultXlsPassword);
        });
        data.SetUpFromFilePass(body);
        EXPECT_EQ(asked, 1);
        EXPECT_NE(data.Engine(), nullptr);
    }
    {
        auto cryptoApi = body;
        cryptoApi[4] = 2;
        TEncryptionData data;
        EXPECT_EQ(ReaderErrorOf([&] { data.SetUpFromFilePass(cryptoApi); }), 54);
    }
    {
        TEncryptionData data(u"sixteen-chars-xx");
        EXPECT_EQ(ReaderErrorOf([&] { data.SetUpFromFilePass(body); }), 53);
    }
    for (std::size_t cut : {0u, 1u, 5u, 53u}) {
        TEncryptionData data;
        EXPECT_EQ(ReaderErrorOf([&] { data.SetUpFromFilePass({body.begin(), body.begin() + cut}); }), 4)
            << cut;
    }
}

TEST(XlsDecryption, Rc4DecryptsAtAnyPositionAfterTheCheck)
{
    // Decrypting records out of order (a position below the last one) must still use the
    // keystream of each record's own position.
    auto stream = ReadFile("rc4_default.workbook.bin");
    auto expected = ReadFile("rc4_default.decrypted.bin");
    TEncryptionData data;
    data.SetUpFromFilePass({stream.begin() + 24, stream.begin() + 24 + 54});
    const std::size_t at = 2000, count = 1500; // crosses the block boundary at 2048
    std::vector<std::uint8_t> piece(stream.begin() + at, stream.begin() + at + count);
    data.Engine()->Decrypt(piece, at, count);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), expected.begin() + at));
    std::vector<std::uint8_t> early(stream.begin() + 100, stream.begin() + 140);
    data.Engine()->Decrypt(early, 100, 40);
    EXPECT_TRUE(std::equal(early.begin(), early.end(), expected.begin() + 100));
}

} // namespace
} // namespace tabulor
