// Encrypted packages written by officecrypto-tool (agile and standard) and LibreOffice
// (standard): what they decrypt to must equal python3-msoffcrypto-tool's output byte for byte,
// and the zip and package readers read it.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "XlsAdapter/ContainerTestUtil.h"
#include "Core/Exceptions.h"
#include "Core/Stream.h"
#include "XlsAdapter/crypto/EncryptedPackage.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/package/PackageReader.h"
#include "XlsAdapter/xlsx_crypto_test_util.h"
#include "XlsAdapter/record_test_util.h"

using tabulor::testing::ReaderErrorOf;

using namespace tabulor;
using cryptotest::Bytes;

namespace {

// Every fixture name below is appended to this directory, which the build supplies as
// TABULOR_FIXTURES.
const std::string kDir = std::string(TABULOR_FIXTURES) + "/xlsxcrypto/";

// Reads a fixture whole. An empty result is a non-fatal failure that names the file, so an
// unreadable fixture is reported by name and not only as mismatched bytes later, and the test goes
// on.
Bytes Fixture(const std::string& name) {
    const Bytes bytes = testutil::FileBytes(kDir + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// Copies the stream from its current position onward in 8192-byte pieces, stopping at the first
// Read that returns 0. A reader that returns fewer bytes than asked before its end is therefore
// still read whole.
Bytes ReadAll(TStream& stream) {
    Bytes out;
    Bytes piece(8192);
    while (const std::size_t n = stream.Read(piece.data(), piece.size())) out.insert(out.end(), piece.begin(), piece.begin() + n);
    return out;
}

// Opens a package held in memory and drains the reader before returning, because the memory stream
// lives only for this call. Errors from opening or reading reach the caller, which is how the
// password tests read the error code with ReaderErrorOf.
Bytes Decrypt(const Bytes& file, TEncryptionData* encryption) {
    TMemoryStream stream(file);
    auto reader = OpenEncryptedPackage(stream, encryption);
    return ReadAll(*reader);
}

// Each name stands for two fixtures, name.xlsx and name.decrypted.zip. The "default" ones open
// below with no encryption data, while the "other" ones open with the password "secret".
const char* const kDefaultPackages[] = {"oct_agile_default", "oct_standard_default", "lo_standard_default"};
const char* const kOtherPackages[] = {"oct_agile_other", "oct_standard_other", "lo_standard_other"};

}  // namespace

TEST(EncryptedPackage, DefaultPasswordOpensWithoutHandlerAndMatchesMsoffcrypto) {
    // The loop variable is a std::string, so name + ".xlsx" joins strings instead of adding to a
    // char pointer.
    for (const std::string name : kDefaultPackages) {
        const Bytes file = Fixture(name + ".xlsx");
        const Bytes expected = Fixture(name + ".decrypted.zip");
        TMemoryStream stream(file);
        // The position is set to 0 first, so the check after IsEncryptedPackage shows the probe
        // puts the stream back where it found it.
        stream.SetPosition(0);
        ASSERT_TRUE(IsEncryptedPackage(stream)) << name;
        EXPECT_EQ(stream.Position(), 0) << "the test keeps the position";

        // A null encryption data pointer gives neither a password nor a handler, yet these
        // packages still open.
        auto reader = OpenEncryptedPackage(stream, nullptr);
        // Size is the decrypted package length, so it must equal the length of the reference zip.
        EXPECT_EQ(reader->Size(), std::int64_t(expected.size())) << name;
        EXPECT_EQ(ReadAll(*reader), expected) << name;

        // The zip and package readers read the decrypted stream as they read a file.
        reader->SetPosition(0);
        // The rewind above is needed because ReadAll left the reader at its end, and the package
        // reader starts reading from the current position.
        TPackageReader package(*reader);
        EXPECT_EQ(package.GetPackageRelationshipTarget(
                      u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"),
                  u"/xl/workbook.xml")
            << name;
        EXPECT_TRUE(package.HasPart(u"/xl/worksheets/sheet1.xml")) << name;
        auto sheet = package.GetPart(u"/xl/worksheets/sheet1.xml");
        // The part's stream is read through the same ReadAll, so the bytes of the sheet come out
        // of the decrypted package too.
        const Bytes xml = ReadAll(sheet->Stream());
        const std::string text(xml.begin(), xml.end());
        EXPECT_NE(text.find("<sheetData>"), std::string::npos) << name;
    }
}

TEST(EncryptedPackage, OtherPasswordsNeedTheDataOrAHandler) {
    for (const std::string name : kOtherPackages) {
        const Bytes file = Fixture(name + ".xlsx");
        const Bytes expected = Fixture(name + ".decrypted.zip");
        // With no encryption data the open fails with reader error 52. Each refused password below
        // fails with the same code.
        EXPECT_EQ(ReaderErrorOf([&] { Decrypt(file, nullptr); }), 52) << name;
        {
            TEncryptionData data;
            EXPECT_EQ(ReaderErrorOf([&] { Decrypt(file, &data); }), 52) << name << ": empty password";
        }
        {
            TEncryptionData data(u"Secret");
            // "Secret" differs from the working "secret" only in its first letter.
            EXPECT_EQ(ReaderErrorOf([&] { Decrypt(file, &data); }), 52) << name << ": passwords are case-sensitive";
        }
        {
            TEncryptionData data(u"secret");
            EXPECT_EQ(Decrypt(file, &data), expected) << name;
        }
        {
            TEncryptionData data;
            int asked = 0;
            // The handler is asked for a password only because none was given to the constructor.
            // The count shows it is called once, not once per attempt or per segment.
            data.SetOnPassword([&] {
                ++asked;
                return std::u16string(u"secret");
            });
            EXPECT_EQ(Decrypt(file, &data), expected) << name;
            EXPECT_EQ(asked, 1);
        }
        {
            // A wrong password given up front makes the reader call the handler. When the
            // handler's answer is wrong too, it is not called again, and the open fails with 52.
            TEncryptionData data(u"wrong");
            int asked = 0;
            data.SetOnPassword([&] {
                ++asked;
                return std::u16string(u"still wrong");
            });
            EXPECT_EQ(ReaderErrorOf([&] { Decrypt(file, &data); }), 52) << name;
            EXPECT_EQ(asked, 1) << "asked once";
        }
        {
            // A password of 256 characters fails with code 53, not the 52 of the wrong passwords
            // above.
            TEncryptionData data(std::u16string(256, u'x'));
            EXPECT_EQ(ReaderErrorOf([&] { Decrypt(file, &data); }), 53) << name;
        }
    }
}

TEST(EncryptedPackage, ReadsAcrossSegmentsAndSeeksWithinThePackage) {
    const Bytes file = Fixture("oct_agile_default.xlsx");
    const Bytes expected = Fixture("oct_agile_default.decrypted.zip");
    // The package must span at least two 4096-byte segments, with room for the read below to cross
    // the first boundary.
    ASSERT_GT(expected.size(), 4096u + 100);
    TMemoryStream stream(file);
    auto reader = OpenEncryptedPackage(stream, nullptr);
    EXPECT_EQ(reader->Position(), 0);

    // Across the boundary between the first two segments.
    Bytes piece(40);
    // Bytes 4080 to 4120 straddle offset 4096. The read takes 16 bytes from the end of segment 0
    // and 24 from the start of segment 1.
    reader->SetPosition(4080);
    EXPECT_EQ(reader->Read(piece.data(), piece.size()), 40u);
    EXPECT_EQ(piece, Bytes(expected.begin() + 4080, expected.begin() + 4120));
    // Backwards into the first segment again.
    reader->SetPosition(10);
    EXPECT_EQ(reader->Read(piece.data(), 5), 5u);
    EXPECT_EQ(Bytes(piece.begin(), piece.begin() + 5), Bytes(expected.begin() + 10, expected.begin() + 15));
    // Reads are cut at the package size; at the size nothing is left.
    EXPECT_EQ(reader->Seek(-3, TSeekOrigin::End), std::int64_t(expected.size()) - 3);
    EXPECT_EQ(reader->Read(piece.data(), piece.size()), 3u);
    EXPECT_EQ(reader->Read(piece.data(), piece.size()), 0u);
    // At the end, even a null buffer gets a count of 0.
    EXPECT_EQ(reader->Read(nullptr, 10), 0u);

    // Both refused seeks throw the plain core exception, not the XlsAdapter subtype. The
    // dynamic_cast returning null checks this.
    try {
        reader->Seek(-1, TSeekOrigin::Begin);
        ADD_FAILURE() << "negative position";
    } catch (const EVevaRuzException& e) {
        EXPECT_EQ(dynamic_cast<const EVevaRuzXlsAdapterException*>(&e), nullptr) << "a plain exception";
        EXPECT_EQ(e.Message(), u"Error reading Excel records. File invalid");
    }
    try {
        reader->Seek(5, TSeekOrigin::End);
        ADD_FAILURE() << "beyond the end";
    } catch (const EVevaRuzException& e) {
        EXPECT_EQ(dynamic_cast<const EVevaRuzXlsAdapterException*>(&e), nullptr) << "a plain exception";
        EXPECT_EQ(e.Message(), u"End of stream reached with 5 bytes left to read");
    }
    // After both refused seeks the position stays at the end, where the reads above left it.
    EXPECT_EQ(reader->Position(), std::int64_t(expected.size())) << "a refused seek does not move";
    const std::uint8_t byte = 0;
    // The decrypted reader is read-only: a one-byte Write fails with reader error 0.
    EXPECT_EQ(ReaderErrorOf([&] { reader->Write(&byte, 1); }), 0);
}

TEST(EncryptedPackage, RecognisesOnlyCompoundFilesWithBothStreams) {
    struct Case {
        const char* what;
        Bytes file;
        bool encrypted;
    };
    // Sixteen filler bytes per stream are enough, since a compound file holding both streams
    // counts as encrypted even though neither stream holds real encryption data.
    const Bytes info(16, 1), package(16, 2);
    const std::vector<Case> cases = {
        {"zip package", Fixture("plain.xlsx"), false},
        {"XLS workbook", testutil::FileBytes(std::string(TABULOR_FIXTURES) + "/crypto/rc4_default.xls"), false},
        {"only EncryptionInfo", cryptotest::MakeCompoundFile({{u"EncryptionInfo", info}}), false},
        {"only EncryptedPackage", cryptotest::MakeCompoundFile({{u"EncryptedPackage", package}}), false},
        {"both", cryptotest::MakeCompoundFile({{u"EncryptionInfo", info}, {u"EncryptedPackage", package}}), true},
        {"a few bytes", Bytes{0x50, 0x4B, 0x03}, false},
    };
    // Whatever the answer, the probe leaves each stream at position 0.
    for (const Case& c : cases) {
        TMemoryStream stream(c.file);
        EXPECT_EQ(IsEncryptedPackage(stream), c.encrypted) << c.what;
        EXPECT_EQ(stream.Position(), 0) << c.what;
    }
    // A compound file cut inside its signature is no other kind of file: it is cut short.
    TMemoryStream cut(Bytes{0xD0, 0xCF, 0x11});
    try {
        IsEncryptedPackage(cut);
        ADD_FAILURE() << "a cut compound file passed as some other file";
    } catch (const EVevaRuzXlsAdapterException& e) {
        // The message gives where the data ends (3) and where the header ends (512).
        EXPECT_STREQ(e.what(), "The file is damaged or cut short (it ends at byte 3, its header goes on to byte 512).");
    }
}

TEST(EncryptedPackage, AgileSettingsTheFixtureToolsDoNotWrite) {
    // Packages written with OpenSSL directly: other hashes, key sizes, CFB chaining, and more
    // segments than the fixtures have.
    Bytes plain(3 * 4096 + 1234);
    // Adding i >> 9 shifts the pattern every 512 bytes, so the data does not simply repeat every
    // 256 bytes.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = std::uint8_t(i * 131 + (i >> 9));
    struct Case {
        const char* hash;
        int bits;
        const char* chaining;
        long spin;
    };
    // Spin counts of 0 and 1 cover the smallest loop lengths.
    const Case cases[] = {
        {"SHA1", 128, "ChainingModeCBC", 1000},   {"SHA256", 192, "ChainingModeCBC", 10},
        {"SHA512", 256, "ChainingModeCFB", 50},   {"SHA1", 128, "ChainingModeCFB", 0},
        {"SHA256", 256, "ChainingModeCFB", 1},
    };
    for (const Case& c : cases) {
        cryptotest::TAgileSettings settings;
        settings.Hash = c.hash;
        settings.KeyBits = c.bits;
        settings.Chaining = c.chaining;
        settings.SpinCount = c.spin;
        const Bytes file = cryptotest::MakeAgileFile(cryptotest::MakeAgilePackage(plain, settings));
        // With Password left as TAgileSettings sets it, the package opens without encryption data,
        // as the default fixtures do.
        EXPECT_EQ(Decrypt(file, nullptr), plain) << c.hash << " " << c.bits << " " << c.chaining;

        settings.Password = u"p\u00e4ssw\u00f6rd";  // UTF-16LE, not bytes of a code page
        const Bytes other = cryptotest::MakeAgileFile(cryptotest::MakeAgilePackage(plain, settings));
        TEncryptionData data(settings.Password);
        // The same non-ASCII password that encrypted the file opens it again.
        EXPECT_EQ(Decrypt(other, &data), plain) << c.hash << " " << c.bits << " " << c.chaining;
    }
}

TEST(EncryptedPackage, AgileKeysOfDifferentSizesOpenWithTheirPassword) {
    // As the "60320-protected" workbook: a 256-bit package key under a 128-bit password key
    // (and the other way round), opened through the password handler with "Test001!!".
    Bytes plain(2 * 4096 + 77);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = std::uint8_t(i * 29 + (i >> 7));
    // Both orders are tried: a package key larger than the password key, and a smaller one.
    for (const auto& [packageBits, passwordBits] : {std::pair{256, 128}, std::pair{128, 256}}) {
        cryptotest::TAgileSettings settings;
        settings.KeyBits = packageBits;
        settings.PasswordKeyBits = passwordBits;
        settings.SpinCount = 100;
        settings.Password = u"Test001!!";
        const Bytes file = cryptotest::MakeAgileFile(cryptotest::MakeAgilePackage(plain, settings));
        TEncryptionData data;
        int asked = 0;
        data.SetOnPassword([&] {
            ++asked;
            return std::u16string(u"Test001!!");
        });
        EXPECT_EQ(Decrypt(file, &data), plain) << packageBits << " " << passwordBits;
        EXPECT_EQ(asked, 1);
        // "Test001!" lacks the last character of the right password and fails with 52.
        TEncryptionData wrong(u"Test001!");
        EXPECT_EQ(ReaderErrorOf([&] { Decrypt(file, &wrong); }), 52) << packageBits << " " << passwordBits;
    }
}

TEST(EncryptedPackage, AnyReadSizeGivesTheSameBytes) {
    // Whole segments land in the caller's buffer, the rest passes the held segment: both ways
    // must agree for every mix of sizes and positions.
    Bytes plain(5 * 4096 + 700);
    // The i >> 12 term changes the pattern for each 4096-byte segment, so segments are not copies
    // of each other.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = std::uint8_t(i * 37 + (i >> 12));
    cryptotest::TAgileSettings settings;
    settings.SpinCount = 5;
    const Bytes file = cryptotest::MakeAgileFile(cryptotest::MakeAgilePackage(plain, settings));
    // The sizes fall below, at and just past one segment, and up to 30000, which is more than the
    // 21180-byte package.
    for (std::size_t chunk : {1u, 15u, 4095u, 4096u, 4097u, 8192u, 10000u, 30000u}) {
        TMemoryStream stream(file);
        auto reader = OpenEncryptedPackage(stream, nullptr);
        Bytes out, piece(chunk);
        while (const std::size_t n = reader->Read(piece.data(), piece.size())) out.insert(out.end(), piece.begin(), piece.begin() + n);
        EXPECT_EQ(out, plain) << chunk;
        // From an unaligned position into whole segments again.
        reader->SetPosition(4096 - 3);
        Bytes tail(3 * 4096);
        EXPECT_EQ(reader->Read(tail.data(), tail.size()), tail.size());
        EXPECT_EQ(tail, Bytes(plain.begin() + 4093, plain.begin() + 4093 + 3 * 4096)) << chunk;
    }
}
