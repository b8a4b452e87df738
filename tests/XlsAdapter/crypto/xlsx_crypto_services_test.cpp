// The encryption services against published vectors: FIPS 180 digests, NIST SP 800-38A AES
// (ECB, CBC, CFB8), RFC 2202 HMAC-SHA1, RFC 4648 Base64 (each checked once more with Python's
// hashlib, hmac, base64 and cryptography), and the crypto stream around them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Stream.h"
#include "XlsAdapter/crypto/CryptoStream.h"
#include "XlsAdapter/crypto/EncryptionServices.h"
#include "XlsAdapter/crypto/OpenSslEncryption.h"
#include "XlsAdapter/record_test_util.h"

using tabulor::testing::ReaderErrorOf;

using namespace tabulor;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Parses pairs of hex digits; the i + 1 < size bound drops an odd trailing digit. std::stoi throws
// on a pair that is not hex.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Copies each char of the string as one byte, with no encoding step.
Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Returns the registered factory. When none is registered, GetEncryptionFactory throws, as
// FactoryRegistrationAndObjectsThatOutliveIt shows.
TEncryptionFactory& Factory() { return GetEncryptionFactory(); }

}  // namespace

TEST(EncryptionServices, ShaDigestsMatchTheFips180Examples) {
    struct Case {
        int bits;
        std::string message;
        std::string digest;
    };
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string four =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
    const std::vector<Case> cases = {
        {160, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {160, two, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {160, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {256, two, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {512, four,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {512, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    };
    // The three sizes each get a short message, a longer published message and the empty message.
    for (const Case& c : cases) {
        auto sha = Factory().CreateSHA(c.bits);
        // HashSize is given in bits, while HashBytes, used for the buffer below, gives bytes: 20,
        // 32 or 64, as checked after the loop.
        EXPECT_EQ(sha->HashSize(), c.bits);
        EXPECT_EQ(sha->ComputeHash(Ascii(c.message)), Hex(c.digest)) << c.bits << " " << c.message;
        // The object is reused message after message, as the spin loop reuses it.
        EXPECT_EQ(sha->ComputeHash(Ascii(c.message)), Hex(c.digest)) << "second use";
        // Pieces hash as the whole.
        const std::string& m = c.message;
        // The split is at a third. For "abc" it gives "a" and "bc"; for the empty message both
        // pieces are empty.
        const Bytes a = Ascii(m.substr(0, m.size() / 3)), b = Ascii(m.substr(m.size() / 3));
        Bytes digest(sha->HashBytes());
        sha->Update(a);
        sha->Update(b);
        // Final writes HashBytes() bytes into the buffer it is given, which is why the buffer is
        // sized from HashBytes.
        sha->Final(digest.data());
        EXPECT_EQ(digest, Hex(c.digest)) << "in pieces";
    }
    EXPECT_EQ(Factory().CreateSHA(160)->ComputeHash({}).size(), 20u);
    EXPECT_EQ(Factory().CreateSHA(256)->ComputeHash({}).size(), 32u);
    EXPECT_EQ(Factory().CreateSHA(512)->ComputeHash({}).size(), 64u);
    // A size the factory does not offer fails with core error 0 and no object.
    try {
        Factory().CreateSHA(384);
        FAIL() << "SHA-384 is no size the services offer";
    } catch (const EVevaRuzCoreException& e) {
        EXPECT_EQ(e.ErrorCode, 0);
    }
}

TEST(EncryptionServices, AesMatchesTheSp800_38aVectors) {
    const Bytes plain = Hex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    const std::string key128 = "2b7e151628aed2a6abf7158809cf4f3c";
    const std::string key192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
    const std::string key256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
    struct Case {
        const char* name;
        TAesMode mode;
        int bits;
        std::string key;
        std::string cipher;  // CFB8: the first 16 of the 18 bytes of the published example
    };
    const std::vector<Case> cases = {
        {"F.1.1 ECB-AES128", TAesMode::ECB, 128, key128,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {"F.1.3 ECB-AES192", TAesMode::ECB, 192, key192,
         "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eefef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e"},
        {"F.1.5 ECB-AES256", TAesMode::ECB, 256, key256,
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
        {"F.2.1 CBC-AES128", TAesMode::CBC, 128, key128,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"F.2.3 CBC-AES192", TAesMode::CBC, 192, key192,
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"F.2.5 CBC-AES256", TAesMode::CBC, 256, key256,
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
        {"F.3.7 CFB8-AES128", TAesMode::CFB, 128, key128, "3b79424c9c0dd436bace9e0ed4586a4f"},
        {"F.3.9 CFB8-AES192", TAesMode::CFB, 192, key192, "cda2521ef0a905ca44cd057cbf0d47a0"},
        {"F.3.11 CFB8-AES256", TAesMode::CFB, 256, key256, "dc1f1a8520a64db55fcc8ac554844e88"},
    };
    // Each case uses a fresh engine, so key size, mode and padding set for one case cannot carry
    // into the next.
    for (const Case& c : cases) {
        auto engine = Factory().CreateAESEngine();
        engine->SetKeySize(c.bits);
        engine->SetMode(c.mode);
        engine->SetPadding(TAesPadding::None);
        EXPECT_EQ(engine->GetKeySize(), c.bits);
        EXPECT_EQ(engine->GetMode(), c.mode);
        const Bytes key = Hex(c.key), expected = Hex(c.cipher);
        // The input is cut to the length of the expected output: 64 bytes for ECB and CBC, 16 for
        // the CFB8 cases.
        const Bytes input(plain.begin(), plain.begin() + expected.size());

        Bytes data = input;
        std::size_t n = 0;
        // Encryption works in place. The flag false marks this as not the final block, the last
        // argument gives the buffer's room, and n returns the bytes produced.
        engine->CreateEncryptor(key, iv)->Encrypt(data.data(), data.size(), n, false, data.size());
        EXPECT_EQ(n, data.size());
        EXPECT_EQ(data, expected) << c.name << " encrypt";

        // In pieces of one block through one transform: the chaining carries over.
        auto decryptor = engine->CreateDecryptor(key, iv);
        EXPECT_EQ(decryptor->GetBlockSize(), 16u);
        // Only the last 16-byte piece is flagged final; for 64 bytes that is the piece at 48.
        for (std::size_t at = 0; at < data.size(); at += 16) {
            decryptor->Decrypt(data.data() + at, 16, n, at + 16 == data.size());
            EXPECT_EQ(n, 16u);
        }
        EXPECT_EQ(data, input) << c.name << " decrypt";

        // A restarted transform begins a new message with the IV given.
        decryptor->Restart(iv);
        data = expected;
        decryptor->Decrypt(data.data(), data.size(), n, true);
        EXPECT_EQ(data, input) << c.name << " after restart";
    }
}

TEST(EncryptionServices, AesRefusesPartialBlocksAndWrongKeys) {
    auto engine = Factory().CreateAESEngine();
    engine->SetKeySize(128);
    engine->SetMode(TAesMode::CBC);
    const Bytes key(16, 1), iv(16, 2);
    auto decryptor = engine->CreateDecryptor(key, iv);
    // Decrypting a block that is not all there would read past the data.
    for (std::size_t count : {1u, 15u, 17u, 4095u}) {
        Bytes data(count + 16, 0);
        std::size_t n = 0;
        EXPECT_EQ(ReaderErrorOf([&] { decryptor->Decrypt(data.data(), count, n, true); }), 4) << count;
    }
    // Returns -1 when no core exception is thrown, so a call that is not refused fails the
    // comparison with 0.
    auto coreError = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EVevaRuzCoreException& e) {
            return e.ErrorCode;
        }
        return -1;
    };
    // A 24-byte key does not match the 128-bit size set on the engine.
    EXPECT_EQ(coreError([&] { engine->CreateDecryptor(Bytes(24, 1), iv); }), 0) << "key of another size";
    // 160 bits is not an AES key size, even with a 20-byte key that matches it.
    engine->SetKeySize(160);
    EXPECT_EQ(coreError([&] { engine->CreateDecryptor(Bytes(20, 1), iv); }), 0) << "no AES size";
    engine->SetKeySize(128);
    engine->SetMode(TAesMode::OFB);
    EXPECT_EQ(coreError([&] { engine->CreateDecryptor(key, iv); }), 0) << "mode not offered";
}

TEST(EncryptionServices, ZeroPaddingPadsAndTrims) {
    auto engine = Factory().CreateAESEngine();
    engine->SetKeySize(256);
    engine->SetMode(TAesMode::ECB);
    // With zero padding, encrypting fills out the final block and decrypting trims it off again.
    engine->SetPadding(TAesPadding::Zeros);
    const Bytes key(32, 7);
    Bytes data = Ascii("twenty bytes long...");
    data.resize(32, 0xEE);  // room for the padding
    std::size_t n = 0;
    // Twenty bytes become two 16-byte blocks, so n is 32. The ECB calls get an empty IV.
    engine->CreateEncryptor(key, {})->Encrypt(data.data(), 20, n, true, data.size());
    EXPECT_EQ(n, 32u);
    engine->CreateDecryptor(key, {})->Decrypt(data.data(), 32, n, true);
    // Decrypting the 32 bytes with padding on trims them back to the 20 original bytes.
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 20), Ascii("twenty bytes long..."));
}

TEST(EncryptionServices, HmacSha1MatchesRfc2202) {
    struct Case {
        Bytes key;
        std::string data;
        std::string mac;
    };
    const std::vector<Case> cases = {
        {Bytes(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {Ascii("Jefe"), "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Bytes(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        // Python: hmac.new(b"", b"", "sha1")
        {Bytes{}, "", "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
    };
    // The HMAC reads its data from a stream, not from a byte vector.
    for (const Case& c : cases) {
        TMemoryStream stream(Ascii(c.data));
        EXPECT_EQ(Factory().CreateHMACSHA1(c.key)->ComputeHash(stream), Hex(c.mac)) << c.data;
    }
    // More than one 4096-byte piece: Python hmac.new(b"Jefe", bytes(i * 7 + 3 & 255 for i in
    // range(10000)), "sha1").
    Bytes big(10000);
    // The uint8_t cast wraps i * 7 + 3 modulo 256.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7 + 3);
    TMemoryStream stream(big);
    EXPECT_EQ(Factory().CreateHMACSHA1(Ascii("Jefe"))->ComputeHash(stream), Hex("7116d93c1600d680a8be58dae37a2697243806a0"));
}

TEST(EncryptionServices, Base64DecodesAndRefusesWhatIsNone) {
    EXPECT_TRUE(Factory().Base64ToBytes(u"").empty());
    EXPECT_EQ(Factory().Base64ToBytes(u"QUJD"), Ascii("ABC"));
    EXPECT_EQ(Factory().Base64ToBytes(u"QUI="), Ascii("AB"));
    EXPECT_EQ(Factory().Base64ToBytes(u"QQ=="), Ascii("A"));
    EXPECT_EQ(Factory().Base64ToBytes(u"Zm9vYmFy"), Ascii("foobar"));  // RFC 4648 section 10
    // Carriage returns and line feeds are skipped, so the wrapped text decodes as the unwrapped
    // one.
    EXPECT_EQ(Factory().Base64ToBytes(u"Zm9v\r\nYmFy\n"), Ascii("foobar"));
    EXPECT_EQ(Factory().Base64ToBytes(u"ScuUzrwHpdyi4mDKkP+hpA=="), Hex("49cb94cebc07a5dca2e260ca90ffa1a4"));
    // The cases are a character outside the alphabet, a non-ASCII character, and unpadded lengths
    // of 1 and 3. Each throws EConvertError.
    for (const std::u16string text : {u"QU*D", u"QUJD\u00e9", u"Q", u"QUJ"}) {
        // Narrowing each char16_t to char only labels the failure message.
        EXPECT_THROW(Factory().Base64ToBytes(text), EConvertError) << std::string(text.begin(), text.end());
    }
}

TEST(EncryptionServices, RandomBytes) {
    // A request for zero bytes gives an empty vector.
    EXPECT_TRUE(Factory().GetRandomBytes(0).empty());
    const Bytes a = Factory().GetRandomBytes(32), b = Factory().GetRandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    // Two 32-byte draws matching by chance is so unlikely that equality counts as a failure.
    EXPECT_NE(a, b);
}

TEST(EncryptionServices, FactoryRegistrationAndObjectsThatOutliveIt) {
    // The hash object is made before the factory is cleared and is used after a new one is
    // registered.
    auto sha = Factory().CreateSHA(160);
    // Registering null leaves no factory, so GetEncryptionFactory throws with the message below.
    SetEncryptionFactory(nullptr);
    try {
        GetEncryptionFactory();
        ADD_FAILURE() << "no factory registered";
    } catch (const EVevaRuzException& e) {
        EXPECT_EQ(e.Message(), u"No encryption factory is assigned. Without it, VevaRuz can't read encrypted files.");
    }
    // A factory is registered again so later tests in the process can still reach one.
    SetEncryptionFactory(std::make_unique<TOpenSslEncryptionFactory>());
    EXPECT_EQ(sha->ComputeHash(Ascii("abc")), Hex("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

TEST(CryptoStream, DecryptsASegmentInOneReadOrInPieces) {
    const Bytes key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    Bytes plain(4096);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = std::uint8_t(i * 31 + 5);
    auto engine = Factory().CreateAESEngine();
    engine->SetKeySize(256);
    engine->SetMode(TAesMode::CBC);

    TMemoryStream encrypted;
    {
        // The writer is scoped so it is destroyed before the output is inspected.
        auto writer = Factory().CreateCryptoStream(encrypted, engine->CreateEncryptor(key, iv), TCryptoStreamMode::Encrypt);
        // Odd pieces: the stream collects whole blocks.
        for (std::size_t at = 0; at < plain.size(); at += 1000)
            EXPECT_EQ(writer->Write(plain.data() + at, std::min<std::size_t>(1000, plain.size() - at)),
                      std::min<std::size_t>(1000, plain.size() - at));
    }
    // 4096 is a multiple of 16, so the output has the same length as the input.
    ASSERT_EQ(encrypted.Data().size(), 4096u);

    {
        // One read of 4096 bytes: the underlying stream is then at its end, all of it is final.
        TMemoryStream source(encrypted.Data());
        // A TCryptoStream built directly reads like the one the factory made above.
        TCryptoStream reader(source, engine->CreateDecryptor(key, iv), TCryptoStreamMode::Decrypt);
        Bytes out(4096);
        EXPECT_EQ(reader.Read(out.data(), out.size()), 4096u);
        EXPECT_EQ(out, plain);
        EXPECT_EQ(reader.Read(out.data(), out.size()), 0u);
        // The decrypting stream does not seek; it throws instead.
        EXPECT_THROW(reader.Seek(0, TSeekOrigin::Begin), EVevaRuzException);
    }
    // Sizes 1 and 10 are smaller than a block, and 5000 is more than the whole input.
    for (std::size_t size : {100u, 10u, 1u, 5000u}) {
        // Reads of any size, smaller than a block too, deliver the same bytes and 0 only at the end.
        TMemoryStream source(encrypted.Data());
        TCryptoStream reader(source, engine->CreateDecryptor(key, iv), TCryptoStreamMode::Decrypt);
        Bytes out;
        Bytes piece(size);
        while (std::size_t n = reader.Read(piece.data(), piece.size())) out.insert(out.end(), piece.begin(), piece.begin() + n);
        EXPECT_EQ(out, plain) << size;
    }
    {
        // An underlying stream that delivers 37 bytes at a time.
        class TDribble final : public TStream {
        public:
            explicit TDribble(const Bytes& data) : inner_(data) {}
            // Caps each underlying read at 37 bytes. As 37 is not a multiple of 16, the crypto
            // stream must gather blocks over several reads.
            std::size_t Read(void* b, std::size_t n) override { return inner_.Read(b, std::min<std::size_t>(n, 37)); }
            std::size_t Write(const void*, std::size_t) override { return 0; }
            std::int64_t Seek(std::int64_t o, TSeekOrigin origin) override { return inner_.Seek(o, origin); }
            std::int64_t Size() override { return inner_.Size(); }

        private:
            TMemoryStream inner_;
        };
        Bytes twoSegments = encrypted.Data();
        TDribble source(twoSegments);
        TCryptoStream reader(source, engine->CreateDecryptor(key, iv), TCryptoStreamMode::Decrypt);
        Bytes out(4096);
        std::size_t got = 0;
        while (std::size_t n = reader.Read(out.data() + got, std::min<std::size_t>(333, out.size() - got))) got += n;
        EXPECT_EQ(got, 4096u);
        EXPECT_EQ(out, plain);
    }
    {
        // A final block that is not whole is refused, not decrypted past its end.
        Bytes cut(encrypted.Data().begin(), encrypted.Data().end() - 5);
        TMemoryStream source(cut);
        TCryptoStream reader(source, engine->CreateDecryptor(key, iv), TCryptoStreamMode::Decrypt);
        Bytes out(8192);
        EXPECT_EQ(ReaderErrorOf([&] { reader.Read(out.data(), out.size()); }), 4);
    }
}

TEST(CryptoStream, EncryptingPadsTheFinalBlockWithZeros) {
    auto engine = Factory().CreateAESEngine();
    engine->SetKeySize(128);
    engine->SetMode(TAesMode::ECB);
    const Bytes key(16, 9);
    const Bytes plain = Ascii("seventeen bytes!!");
    TMemoryStream encrypted;
    {
        TCryptoStream writer(encrypted, engine->CreateEncryptor(key, {}), TCryptoStreamMode::Encrypt);
        writer.Write(plain.data(), plain.size());
        // FlushFinalBlock pads the 17 bytes with zeros out to 32, two blocks.
        writer.FlushFinalBlock();
    }
    ASSERT_EQ(encrypted.Data().size(), 32u);
    Bytes data = encrypted.Data();
    std::size_t n = 0;
    // Decrypting here leaves the padding in place, so the result is compared with the plaintext
    // followed by 15 zero bytes.
    engine->CreateDecryptor(key, {})->Decrypt(data.data(), data.size(), n, true);
    Bytes expected = plain;
    expected.resize(32, 0);
    EXPECT_EQ(data, expected);
}
