/*
 * Checks the BIFF8 record reader against real encrypted files and hand-built compound files. Walk
 * drives TBiff8RecordStream the way the loader does: it reads each header and body, and once it
 * meets FILEPASS it sets up decryption so that later bodies come back decrypted. The bodies are
 * collected with their stream offsets and compared byte for byte with decrypted copies at the same
 * offsets. The other tests cover which record ids stay in clear, reader error numbers for a wrong
 * password or bad framing, and the synthetic EOF at the stream's end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/FileStream.h"
#include "Core/Stream.h"
#include "XlsAdapter/biff8/XlsRecordStream.h"
#include "XlsAdapter/xls_test_util.h"

using namespace tabulor;

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string Crypto(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/crypto/" + name; }


// Walks a whole stream the way the loader does and returns every body at its stream offset.
struct TWalked {
    std::uint16_t id;
    std::int64_t bodyPos;
    std::vector<std::uint8_t> body;
};

std::vector<TWalked> Walk(TOle2File& ole, TEncryptionData& data) {
    TBiff8RecordStream records(ole, data);
    std::vector<TWalked> out;
    records.ReadHeader();
    while (true) {
        const auto header = records.Header();
        // Taken after the header is consumed, so pos is the offset of the body's first byte, where
        // the decrypted copy also holds it.
        const std::int64_t pos = ole.GetPosition();
        // Only CONTINUE (0x003C) records pass true here.
        auto body = records.ReadBody(header.Id == 0x003C);
        // The FILEPASS body itself is read before decryption is set up; every body after it is
        // decrypted.
        if (header.Id == 0x002F) records.SetUpDecryption(body);
        out.push_back({header.Id, pos, std::move(body)});
        // Eof is tested after the push so the final record is still collected; Advance then reads
        // the next header.
        if (records.Eof()) break;
        records.Advance();
    }
    return out;
}

}  // namespace

TEST(XlsRecordStream, DefaultPasswordStreamsDecryptAsIndependentToolsDo) {
    // rc4_default was decrypted by msoffcrypto-tool, xor_default by officecrypto-tool; both
    // tools blank FILEPASS, which is therefore skipped in the comparison.
    for (const char* name : {"rc4_default", "xor_default"}) {
        TFileStream file(Crypto(std::string(name) + ".xls"));
        TOle2File ole(file);
        ole.SelectStream(u"Workbook");
        TEncryptionData data;
        auto records = Walk(ole, data);
        const auto expected = ReadFile(Crypto(std::string(name) + ".decrypted.bin"));
        ASSERT_GT(records.size(), 20u) << name;
        int compared = 0;
        bool sawFilePass = false;
        for (const auto& r : records) {
            if (r.id == 0x002F) {
                sawFilePass = true;
                continue;
            }
            // Each body must lie wholly inside the decrypted copy before it is compared at its own
            // offset.
            ASSERT_LE(r.bodyPos + std::int64_t(r.body.size()), std::int64_t(expected.size())) << name;
            // Empty bodies skip memcmp, since their data() need not point anywhere.
            EXPECT_TRUE(r.body.empty() || std::memcmp(r.body.data(), expected.data() + r.bodyPos, r.body.size()) == 0)
                << name << " record 0x" << std::hex << r.id << " at " << std::dec << r.bodyPos;
            ++compared;
        }
        EXPECT_TRUE(sawFilePass) << name;
        // Every record except one was compared, so the stream held exactly one FILEPASS.
        EXPECT_EQ(compared + 1, int(records.size()));
    }
}

TEST(XlsRecordStream, OtherPasswordFailsWithReaderError52) {
    TFileStream file(Crypto("rc4_other.xls"));
    TOle2File ole(file);
    ole.SelectStream(u"Workbook");
    TEncryptionData data;
    // The file's password is not the default one, so the walk fails with reader error 52.
    EXPECT_EQ(52, xlstest::ErrorNumber([&] { Walk(ole, data); }));
}

TEST(XlsRecordStream, RecordsTheFormatKeepsInClearAreTakenAsStored) {
    // FILEPASS with the XOR default password, then one record of each id kept in clear, a
    // BOUNDSHEET and a CONTINUE of a kept id: bodies of 0x11 bytes that decryption would change.
    std::vector<std::uint8_t> filePass(6, 0);
    // Bytes 0 to 1 stay zero; the key and verifier for the default password follow at offsets 2
    // and 4.
    xlstest::PutU16(filePass, 2, TXorEncryption::PasswordKey(kDefaultXlsPassword));
    xlstest::PutU16(filePass, 4, TXorEncryption::PasswordVerifier(kDefaultXlsPassword));
    std::vector<std::uint8_t> stream;
    xlstest::AddRecord(stream, 0x0809, std::vector<std::uint8_t>(16, 0x11));
    xlstest::AddRecord(stream, 0x002F, filePass);
    const std::vector<std::uint16_t> clearIds = {0x0809, 0x00E1, 0x0194, 0x0195, 0x0196, 0x0138};
    for (auto id : clearIds) xlstest::AddRecord(stream, id, std::vector<std::uint8_t>(8, 0x11));
    xlstest::AddRecord(stream, 0x0085, std::vector<std::uint8_t>(8, 0x11));
    xlstest::AddRecord(stream, 0x003C, std::vector<std::uint8_t>(8, 0x11));
    xlstest::AddRecord(stream, 0x0042, std::vector<std::uint8_t>(2, 0x11));
    TMemoryStream file(xlstest::MakeCompoundFile(u"Workbook", stream));
    TOle2File ole(file);
    ole.SelectStream(u"Workbook");
    TEncryptionData data;
    auto records = Walk(ole, data);
    // BOF and FILEPASS, the six clear ids, then BOUNDSHEET, CONTINUE and 0x0042: 2 + 6 + 3 = 11
    // records.
    ASSERT_EQ(records.size(), 2 + clearIds.size() + 3);
    const std::vector<std::uint8_t> stored(8, 0x11);
    for (std::size_t k = 0; k < clearIds.size(); ++k) EXPECT_EQ(records[2 + k].body, stored) << std::hex << clearIds[k];
    const auto& boundSheet = records[2 + clearIds.size()].body;
    // The first 4 bytes of BOUNDSHEET come back as stored, while its remaining 4 bytes are
    // decrypted.
    EXPECT_EQ(std::vector<std::uint8_t>(boundSheet.begin(), boundSheet.begin() + 4), std::vector<std::uint8_t>(4, 0x11));
    EXPECT_NE(std::vector<std::uint8_t>(boundSheet.begin() + 4, boundSheet.end()), std::vector<std::uint8_t>(4, 0x11));
    EXPECT_NE(records[3 + clearIds.size()].body, stored);  // a continuation is always encrypted
    // 0x0042 is not among the clear ids, so its 2-byte body is decrypted too.
    EXPECT_NE(records[4 + clearIds.size()].body, std::vector<std::uint8_t>(2, 0x11));
}

TEST(XlsRecordStream, FramingLimitsAndTheEndOfTheStream) {
    auto open = [](const std::vector<std::uint8_t>& stream, auto&& body) {
        TMemoryStream file(xlstest::MakeCompoundFile(u"Workbook", stream));
        TOle2File ole(file);
        ole.SelectStream(u"Workbook");
        TEncryptionData data;
        TBiff8RecordStream records(ole, data);
        body(records);
    };
    struct Case {
        const char* what;
        std::uint16_t size;
        std::size_t present;
        int error;
    };
    // Framing cases: a claimed body size with the bytes actually present, and the reader error
    // number expected (-1 when ReadBody succeeds).
    const Case cases[] = {
        {"largest body", 8233, 8233, -1},
        {"body one byte too large", 8234, 8234, 4},
        {"body cut by the stream's end", 100, 60, 13},
    };
    for (const auto& c : cases) {
        // A CONTINUE header with the case's size in little-endian, followed by `present` filler
        // bytes of 0x22.
        std::vector<std::uint8_t> stream = {0x3C, 0x00, std::uint8_t(c.size), std::uint8_t(c.size >> 8)};
        stream.resize(4 + c.present, 0x22);
        open(stream, [&](TBiff8RecordStream& records) {
            records.ReadHeader();
            EXPECT_EQ(c.error, xlstest::ErrorNumber([&] { records.ReadBody(); })) << c.what;
        });
    }
    // The message names what the body lacks: 100 bytes claimed, 60 there.
    std::vector<std::uint8_t> cut = {0x3C, 0x00, 100, 0};
    cut.resize(4 + 60, 0x22);
    open(cut, [](TBiff8RecordStream& records) {
        records.ReadHeader();
        try {
            records.ReadBody();
            ADD_FAILURE() << "no error";
        } catch (const EVevaRuzException& e) {
            // 100 bytes claimed minus 60 present leaves 40 to read.
            EXPECT_STREQ(e.what(), "End of stream reached with 40 bytes left to read");
        }
    });
    // Fewer than 4 bytes: the first header is cut.
    open({0x09, 0x08, 0x10}, [](TBiff8RecordStream& records) {
        // Three bytes cannot hold a 4-byte header, so this fails with the same error 13 as a cut
        // body.
        EXPECT_EQ(13, xlstest::ErrorNumber([&] { records.ReadHeader(); }));
    });
    // A stream that ends without EOF gets a synthetic one; 3 stray bytes are no header.
    open({0x42, 0x00, 0x02, 0x00, 0xE4, 0x04, 0x01, 0x02, 0x03}, [](TBiff8RecordStream& records) {
        records.ReadHeader();
        // Record 0x0042 of size 2 returns its body E4 04; the 3 bytes after it are too few for a
        // header.
        EXPECT_EQ(records.ReadBody(), (std::vector<std::uint8_t>{0xE4, 0x04}));
        records.Advance();
        // Advance past the last full record yields an EOF (0x000A) of size 0 in place of the stray
        // bytes.
        EXPECT_EQ(records.Header().Id, 0x000A);
        EXPECT_EQ(records.Header().Size, 0);
    });
}
