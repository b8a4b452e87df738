// Damaged and hostile encrypted packages: the streams of the real fixtures with single fields
// changed. Each gives its numbered error (or the XML reader's fixed one), never a long spin, a
// read past a buffer or a wrong table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XlsAdapter/ContainerTestUtil.h"
#include "Core/Exceptions.h"
#include "Core/Stream.h"
#include "XlsAdapter/crypto/EncryptedPackage.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/xlsx_crypto_test_util.h"

using namespace tabulor;
using cryptotest::Bytes;

namespace {

// Fixture directory of the encrypted packages; its files are compound files that hold
// EncryptionInfo and EncryptedPackage streams.
const std::string kDir = std::string(TABULOR_FIXTURES) + "/xlsxcrypto/";

// Reads one named stream of a fixture's compound file in full, so a test can change bytes and
// build a new file from them.
Bytes StreamOf(const std::string& fixture, const std::u16string& name) {
    TMemoryStream file(testutil::FileBytes(kDir + fixture));
    TOle2File ole(file);
    ole.SelectStream(name);
    return ole.ReadWholeStream();
}

// "54", "4", "EConvertError", "Invalid XML file." or "opened".
std::string Outcome(const Bytes& info, const Bytes& package) {
    // Packs the two streams into a fresh compound file and opens it. Reading the whole decrypted
    // size checks every segment as well as the header. Numbered errors give their code, conversion
    // errors give their class name, and other library errors give their message.
    TMemoryStream stream(cryptotest::MakeCompoundFile({{u"EncryptionInfo", info}, {u"EncryptedPackage", package}}));
    try {
        auto reader = OpenEncryptedPackage(stream, nullptr);
        Bytes all(std::size_t(reader->Size()));
        if (reader->Read(all.data(), all.size()) != all.size()) return "short read";
        return "opened";
    } catch (const EVevaRuzXlsAdapterException& e) {
        return std::to_string(e.ErrorCode);
    } catch (const EConvertError&) {
        return "EConvertError";
    } catch (const EVevaRuzException& e) {
        return e.what();
    }
}

void PutU32(Bytes& b, std::size_t at, std::uint32_t v) { cryptotest::PutU32(b, at, v); }

// The XML with one attribute of the first element that starts with `element` set to value.
std::string SetAttribute(std::string xml, const std::string& element, const std::string& name, const std::string& value) {
    // Finds the first element that begins with the given text, then the first matching attribute
    // after it. If that element lacks the attribute, a later element's attribute is changed. The
    // value starts after the space, the name, the equals sign and the quote: for "spinCount" (9
    // letters) that is 12 past the space.
    const std::size_t start = xml.find(element);
    const std::size_t at = xml.find(" " + name + "=\"", start);
    EXPECT_TRUE(start != std::string::npos && at != std::string::npos) << element << " " << name;
    // A missing element or attribute fails the expectation and returns the XML unchanged.
    if (start == std::string::npos || at == std::string::npos) return xml;
    const std::size_t from = at + name.size() + 3;
    return xml.replace(from, xml.find('"', from) - from, value);
}

}  // namespace

TEST(EncryptedPackageHostile, StandardHeaderAndVerifier) {
    const Bytes info = StreamOf("oct_standard_default.xlsx", u"EncryptionInfo");
    const Bytes package = StreamOf("oct_standard_default.xlsx", u"EncryptedPackage");
    ASSERT_EQ(Outcome(info, package), "opened");
    // The header size is read at offset 8 from its low two bytes. The header starts at 12, and the
    // verifier follows it. In the verifier, v is the salt size and v + 36 the verifier hash size;
    // in the header, 12 + 8 is AlgID and 12 + 16 KeySize.
    const std::size_t headerSize = info[8] | info[9] << 8;
    const std::size_t v = 12 + headerSize;  // the verifier
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        std::string expected;
    };
    // Header and size faults give 54, an unsupported algorithm gives 63, and a verifier that no
    // password matches gives 52. Cutting at v + 71 leaves the 72-byte verifier one byte short.
    const std::vector<Case> cases = {
        {"salt size 8", [&](Bytes& b) { PutU32(b, v, 8); }, "54"},
        {"salt size 4096", [&](Bytes& b) { PutU32(b, v, 4096); }, "54"},
        {"verifier hash size 33", [&](Bytes& b) { PutU32(b, v + 36, 33); }, "54"},
        {"verifier hash size 0: every password would pass", [&](Bytes& b) { PutU32(b, v + 36, 0); }, "54"},
        {"key size 192 for AES-128", [&](Bytes& b) { PutU32(b, 12 + 16, 192); }, "54"},
        {"key size 0", [&](Bytes& b) { PutU32(b, 12 + 16, 0); }, "54"},
        {"AlgID RC4", [&](Bytes& b) { PutU32(b, 12 + 8, 0x6801); }, "63"},
        {"header beyond the stream", [&](Bytes& b) { PutU32(b, 8, 0xFFFFFFF0); }, "54"},
        {"header too short for KeySize", [&](Bytes& b) { PutU32(b, 8, 16); }, "54"},
        {"header leaves no room for the verifier", [&](Bytes& b) { PutU32(b, 8, std::uint32_t(b.size() - 12 - 40)); }, "54"},
        {"keys kept outside", [&](Bytes& b) { PutU32(b, 4, 0x10); }, "54"},
        {"version 2.2", [&](Bytes& b) { b[0] = 2; }, "54"},
        {"version 4.4 with standard flags", [&](Bytes& b) { b[2] = 4; }, "54"},
        {"cut before the header size", [&](Bytes& b) { b.resize(10); }, "54"},
        {"cut before the version", [&](Bytes& b) { b.resize(7); }, "54"},
        {"cut in the verifier hash", [&](Bytes& b) { b.resize(v + 71); }, "54"},
        {"wrong verifier: no password opens it", [&](Bytes& b) { b[v + 25] ^= 1; }, "52"},
    };
    // Each case changes a fresh copy, so one change never carries into the next case.
    for (const Case& c : cases) {
        Bytes changed = info;
        c.change(changed);
        EXPECT_EQ(Outcome(changed, package), c.expected) << c.what;
    }
}

TEST(EncryptedPackageHostile, AgileDescription) {
    // The password key of the officecrypto-tool file spins 100,000 times; every case below is
    // refused before it spins, except the wrong-verifier one.
    const Bytes info = StreamOf("oct_agile_default.xlsx", u"EncryptionInfo");
    const Bytes package = StreamOf("oct_agile_default.xlsx", u"EncryptedPackage");
    // The first 8 bytes are the version and flags, and the XML description follows them; with()
    // puts those 8 bytes back in front of the changed text.
    const std::string xml(info.begin() + 8, info.end());
    auto with = [&](const std::string& text) {
        Bytes b(info.begin(), info.begin() + 8);
        b.insert(b.end(), text.begin(), text.end());
        return b;
    };
    // The untouched description must open, or a refusal below would say nothing about the field
    // that was changed.
    ASSERT_EQ(Outcome(with(xml), package), "opened");
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    // pk selects the password key encryptor and kd the keyData element, the two places where
    // salts, sizes and algorithms are set.
    const std::string pk = "<p:encryptedKey", kd = "<keyData";
    auto set = [&](const std::string& element, const std::string& name, const std::string& value) {
        return SetAttribute(xml, element, name, value);
    };
    // Base64 of n bytes.
    auto bytes = [](std::size_t n) { return cryptotest::Base64(Bytes(n, 0x5A)); };
    // Each case changes one attribute, or cuts or reorders elements. Checks on values give 54, a
    // spin count that is not a number gives the conversion error, and broken structure gives the
    // XML reader's message.
    const std::vector<Case> cases = {
        {"spin count above ten million", set(pk, "spinCount", "10000001"), "54"},
        {"spin count beyond 32 bits", set(pk, "spinCount", "4294967396"), "54"},
        {"negative spin count", set(pk, "spinCount", "-1"), "54"},
        {"spin count no number", set(pk, "spinCount", "many"), "EConvertError"},
        {"short salt", set(pk, "saltValue", bytes(8)), "54"},
        {"no salt", SetAttribute(set(pk, "saltValue", ""), pk, "saltSize", "0"), "54"},
        {"keyData salt shorter than its size", set(kd, "saltValue", bytes(15)), "54"},
        {"salt size no number", set(kd, "saltSize", "sixteen"), "54"},
        {"key value not whole blocks", set(pk, "encryptedKeyValue", bytes(40)), "54"},
        {"key value shorter than the key", set(pk, "encryptedKeyValue", bytes(16)), "54"},
        {"empty key value", set(pk, "encryptedKeyValue", ""), "54"},
        {"verifier hash shorter than SHA-512", set(pk, "encryptedVerifierHashValue", bytes(48)), "54"},
        {"verifier input shorter than the salt", SetAttribute(SetAttribute(set(pk, "saltSize", "20"), pk, "saltValue", bytes(20)), pk,
                                                                    "encryptedVerifierHashInput", bytes(16)),
         "54"},
        {"verifier input not Base64", set(pk, "encryptedVerifierHashInput", "jKjF*e5B"), "54"},
        {"key of 64 bits", SetAttribute(set(kd, "keyBits", "64"), pk, "keyBits", "64"), "54"},
        {"block size 8", set(kd, "blockSize", "8"), "54"},
        {"cipher RC4", set(kd, "cipherAlgorithm", "RC4"), "54"},
        {"chaining ECB", set(pk, "cipherChaining", "ChainingModeECB"), "54"},
        {"hash SHA384", set(pk, "hashAlgorithm", "SHA384"), "54"},
        {"hash MD5", set(kd, "hashAlgorithm", "MD5"), "54"},
        {"keyData after dataIntegrity",
         [&] {
             // Assumes the order keyData, dataIntegrity, keyEncryptors. It joins the text before
             // keyData, the dataIntegrity section, the keyData section, then the rest.
             const std::size_t k = xml.find("<keyData"), d = xml.find("<dataIntegrity"), e = xml.find("<keyEncryptors");
             return xml.substr(0, k) + xml.substr(d, e - d) + xml.substr(k, d - k) + xml.substr(e);
         }(),
         "Invalid XML file in stream EncryptionInfo."},
        {"no keyEncryptors", [&] {
             // 16 is the length of "</keyEncryptors>", so the whole element is removed, closing
             // tag included.
             const std::size_t s = xml.find("<keyEncryptors>"), e = xml.find("</keyEncryptors>");
             return xml.substr(0, s) + xml.substr(e + 16);
         }(),
         "Invalid XML file in stream EncryptionInfo."},
        {"cut in the middle", xml.substr(0, xml.size() / 2), "Invalid XML file in stream EncryptionInfo."},
        {"wrong verifier: no password opens it", set(pk, "encryptedVerifierHashInput", bytes(16)), "52"},
    };
    for (const Case& c : cases) EXPECT_EQ(Outcome(with(c.text), package), c.expected) << c.what;

    // Keeps the agile version but changes the flags field at offset 4, which must be refused on
    // its own.
    Bytes flags = with(xml);
    flags[4] = 0x24;
    EXPECT_EQ(Outcome(flags, package), "54") << "agile version with other flags";
}

TEST(EncryptedPackageHostile, PackageSizeAndSegments) {
    // A small spin count keeps the many opens below fast; the key derivation is the real one.
    cryptotest::TAgileSettings settings;
    settings.SpinCount = 10;
    // 2 * 4096 + 100 = 8292 bytes make two full 4096-byte segments and a 100-byte one. Encrypted,
    // the last segment pads to 112, giving 8304.
    Bytes plain(2 * 4096 + 100);
    // The bytes change with both index and high byte, so a segment decrypted with the wrong
    // position or key would not compare equal.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = std::uint8_t(i ^ (i >> 8));
    const cryptotest::TAgilePackage good = cryptotest::MakeAgilePackage(plain, settings);
    ASSERT_EQ(Outcome(good.EncryptionInfo, good.EncryptedPackage), "opened");
    const std::size_t encryptedBytes = good.EncryptedPackage.size() - 8;  // 8304: whole blocks

    auto withSize = [&](Bytes package, std::uint64_t size) {
        // Writes the 64-bit size little-endian over the package's first 8 bytes.
        for (int i = 0; i < 8; ++i) package[i] = std::uint8_t(size >> (8 * i));
        return package;
    };
    struct Case {
        const char* what;
        Bytes package;
        std::string expected;
    };
    // Dropping 9 bytes leaves a 103-byte last segment, not a whole number of 16-byte blocks. A
    // size of 8304 - 9 = 8295 then fits the bytes but still ends inside a partial block.
    Bytes cutInLastSegment(good.EncryptedPackage.begin(), good.EncryptedPackage.end() - 9);
    const std::vector<Case> cases = {
        {"size one byte beyond the stream", withSize(good.EncryptedPackage, encryptedBytes + 1), "4"},
        {"size 2^64 - 1", withSize(good.EncryptedPackage, ~std::uint64_t{0}), "4"},
        {"size 2^63", withSize(good.EncryptedPackage, std::uint64_t{1} << 63), "4"},
        {"stream shorter than its size field", Bytes(good.EncryptedPackage.begin(), good.EncryptedPackage.begin() + 7), "4"},
        {"stream cut in the last segment, size as before", cutInLastSegment, "4"},
        // The size fits the bytes, but the last segment is no whole number of blocks.
        {"truncated last segment", withSize(cutInLastSegment, cutInLastSegment.size() - 8), "4"},
        {"size at whole blocks", withSize(good.EncryptedPackage, encryptedBytes), "opened"},
        {"empty package", withSize(good.EncryptedPackage, 0), "opened"},
    };
    // A size of 8304, above the 8292 plain bytes but within the stream, still opens, and so does a
    // size of 0.
    for (const Case& c : cases) EXPECT_EQ(Outcome(good.EncryptionInfo, c.package), c.expected) << c.what;

    // A truncated last segment: the segments before it still read.
    TMemoryStream stream(cryptotest::MakeCompoundFile(
        {{u"EncryptionInfo", good.EncryptionInfo}, {u"EncryptedPackage", withSize(cutInLastSegment, cutInLastSegment.size() - 8)}}));
    // Opening checks only sizes, so the damaged last segment fails only when it is read.
    auto reader = OpenEncryptedPackage(stream, nullptr);
    Bytes first(4096);
    EXPECT_EQ(reader->Read(first.data(), first.size()), 4096u);
    EXPECT_EQ(first, Bytes(plain.begin(), plain.begin() + 4096));
    // The third segment starts at 8192. Reading it meets the partial block and raises error 4.
    reader->SetPosition(2 * 4096);
    try {
        reader->Read(first.data(), first.size());
        ADD_FAILURE() << "the last segment is not whole blocks";
    } catch (const EVevaRuzXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode, 4);
    }

    // Without the package stream the compound file cannot be read as a package.
    TMemoryStream noPackage(cryptotest::MakeCompoundFile({{u"EncryptionInfo", good.EncryptionInfo}}));
    // A compound file without EncryptedPackage is refused with error 7 as soon as it is opened.
    try {
        OpenEncryptedPackage(noPackage, nullptr);
        ADD_FAILURE() << "no EncryptedPackage";
    } catch (const EVevaRuzXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode, 7);
    }
}
