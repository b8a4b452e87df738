#include <gtest/gtest.h>

#include <map>

#include "XlsAdapter/ContainerTestUtil.h"
#include "XlsAdapter/zip/ZipReader.h"

namespace tabulor {
namespace {

using testutil::ErrorOf;
using testutil::kContainerFixtures;

struct OpenZip {
    explicit OpenZip(const std::string& name) { reader.Open(new TFileStream(kContainerFixtures + "zip/" + name), true); }
    TZippyReader reader;
};

std::vector<std::uint8_t> ReadEntry(TZippyReader& reader, const std::u16string& name, std::size_t chunk = 4096) {
    auto stream = reader.GetStream(name);
    std::vector<std::uint8_t> out, buffer(chunk);
    while (std::size_t n = stream->Read(buffer.data(), buffer.size())) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    return out;
}

// Every entry of every fixture archive gives the bytes Python's zipfile reads, by name (the
// later of two equal names), through small and large reads alike.
TEST(ZipReader, EntriesMatchZipfile) {
    auto rows = testutil::ReadTable(kContainerFixtures + "zip_expected.tsv");
    ASSERT_GE(rows.size(), 10u);
    std::map<std::string, std::unique_ptr<OpenZip>> open;
    for (const auto& row : rows) {
        auto& zip = open[row[0]];
        if (!zip) zip = std::make_unique<OpenZip>(row[0]);
        const std::u16string name = Utf8ToUtf16(row[1]);
        ASSERT_TRUE(zip->reader.HasEntry(name)) << row[0] << " " << row[1];
        for (std::size_t chunk : {std::size_t{1000}, std::size_t{1} << 20}) {
            auto bytes = ReadEntry(zip->reader, name, chunk);
            EXPECT_EQ(std::to_string(bytes.size()), row[2]) << row[1];
            EXPECT_EQ(testutil::Sha256Hex(bytes), row[3]) << row[0] << " " << row[1];
        }
    }
}

// Every entry of every corpus XLSX file, binary parts included.
TEST(ZipReader, CorpusEntriesMatchZipfile) {
    auto rows = testutil::ReadTable(kContainerFixtures + "zip_corpus_expected.tsv");
    ASSERT_GT(rows.size(), 500u);
    std::map<std::string, std::unique_ptr<TZippyReader>> open;
    for (const auto& row : rows) {
        auto& zip = open[row[0]];
        if (!zip) {
            zip = std::make_unique<TZippyReader>();
            zip->Open(new TFileStream(std::string(TABULOR_CORPUS) + "/" + row[0]), true);
        }
        auto bytes = ReadEntry(*zip, Utf8ToUtf16(row[1]), 65536);
        EXPECT_EQ(std::to_string(bytes.size()), row[2]) << row[0] << " " << row[1];
        EXPECT_EQ(testutil::Sha256Hex(bytes), row[3]) << row[0] << " " << row[1];
    }
}

TEST(ZipReader, NamesAndDirectory) {
    OpenZip zip("basic.zip");
    const auto& files = zip.reader.Files();
    // Duplicates stay in the list; only the name index points at the later one.
    EXPECT_EQ(files.Count(), 10u);
    EXPECT_TRUE(zip.reader.HasEntry(u"dir/back.txt"));
    EXPECT_FALSE(zip.reader.HasEntry(u"dir\\back.txt"));
    EXPECT_TRUE(zip.reader.HasEntry(u"cp437_\u00fc.txt"));
    EXPECT_FALSE(zip.reader.HasEntry(u"STORED.BIN"));  // exact, case-sensitive
    EXPECT_EQ(ErrorOf([&] { zip.reader.GetStream(u"missing"); }), "The zip file has no entry \"missing\".");
    const TZipFileInfo& stored = files.GetItemsByName(u"stored.bin");
    EXPECT_EQ(stored.CompressionMethod, 0);
    EXPECT_EQ(stored.UncompressedSize, 5000u);
}

TEST(ZipReader, EmptyArchiveOpensAndFindsNothing) {
    OpenZip zip("empty.zip");
    EXPECT_EQ(zip.reader.Files().Count(), 0u);
    EXPECT_EQ(ErrorOf([&] { zip.reader.GetStream(u"x"); }), "The zip file has no entry \"x\".");
}

TEST(ZipReader, StoredStreamSeeksWithinItsData) {
    OpenZip zip("basic.zip");
    auto expected = ReadEntry(zip.reader, u"stored.bin");
    auto s = zip.reader.GetStream(u"stored.bin");
    EXPECT_EQ(s->Seek(4990, TSeekOrigin::Begin), 4990);
    std::uint8_t tail[20];
    EXPECT_EQ(s->Read(tail, 20), 10u);
    EXPECT_EQ(tail[9], expected[4999]);
    EXPECT_EQ(s->Seek(0, TSeekOrigin::End), 5000);
    EXPECT_EQ(ErrorOf([&] { s->Seek(1, TSeekOrigin::End); }), "Trying to read after the end of the stream.");
    EXPECT_EQ(ErrorOf([&] { s->Seek(-1, TSeekOrigin::Begin); }), "Trying to read after the end of the stream.");
}

// Two entry streams read in turn keep their own places in the archive.
TEST(ZipReader, InterleavedEntryStreams) {
    OpenZip zip("basic.zip");
    auto a = ReadEntry(zip.reader, u"xl/deflated.txt");
    auto b = ReadEntry(zip.reader, u"stored.bin");
    auto sa = zip.reader.GetStream(u"xl/deflated.txt");
    auto sb = zip.reader.GetStream(u"stored.bin");
    std::vector<std::uint8_t> ra, rb;
    std::uint8_t buffer[333];
    for (;;) {
        std::size_t na = sa->Read(buffer, sizeof buffer);
        ra.insert(ra.end(), buffer, buffer + na);
        std::size_t nb = sb->Read(buffer, sizeof buffer);
        rb.insert(rb.end(), buffer, buffer + nb);
        if (na == 0 && nb == 0) break;
    }
    EXPECT_EQ(ra, a);
    EXPECT_EQ(rb, b);
}

// Each hostile archive ends in the named plain error, at open or when its entries are read,
// never in a crash, a hang or a huge allocation.
TEST(ZipReader, HostileArchives) {
    struct Case {
        const char* file;
        const char* error;  // "" when everything must read
    };
    const Case cases[] = {
        {"h_intact.zip", ""},
        {"h_bad_date.zip", ""},
        {"h_bomb_understated.zip", "Invalid zip file."},
        {"h_stream_ends_early.zip", "Invalid zip file."},
        {"h_compressed_cut.zip", "Invalid zip file."},
        {"h_method12.zip", "Compression mode not supported."},
        // The comment the end record announces runs past the end of the file: the file lost its end.
        {"h_comment_length.zip", "The file is damaged or cut short (the zip directory at its end is missing)."},
        {"h_huge_count.zip", "Invalid zip file."},
        {"h_dir_offset.zip", "Invalid zip file."},
        {"h_central_signature.zip", "Invalid zip file."},
        {"h_local_offset.zip", "Invalid local header in the zip file."},
        {"h_stored_past_end.zip", "Invalid zip file."},
        {"h_name_length.zip", "Invalid zip file."},
        {"h_truncated.zip", "The file is damaged or cut short (the zip directory at its end is missing)."},
        {"h_corrupt_deflate.zip", "Invalid zip file."},
        {"h_tiny.zip", "Invalid zip file."},
    };
    for (const Case& c : cases) {
        std::string error = ErrorOf([&] {
            OpenZip zip(c.file);
            for (std::size_t i = 0; i < zip.reader.Files().Count(); ++i)
                ReadEntry(zip.reader, zip.reader.Files().GetItemsByIndex(i).FileName);
        });
        EXPECT_EQ(error, c.error[0] ? c.error : "no error") << c.file;
    }
}

// Bytes after the end record are passed over, as other zip readers do: every entry reads as it
// does without them. A record nearest the end whose comment runs exactly to the end still wins.
TEST(ZipReader, BytesAfterTheEndRecordArePassedOver) {
    const std::vector<std::uint8_t> archive = testutil::FileBytes(kContainerFixtures + "zip/basic.zip");
    TMemoryStream plainStream(archive);
    TZippyReader plain;
    plain.Open(&plainStream, false);
    std::vector<std::uint8_t> text(1000, 'x');
    // basic.zip ends in a 1000-byte comment: with this tail its record is near the far end of the
    // 65536 + 22 bytes it may lie in.
    std::vector<std::uint8_t> longTail(64000, 0);
    // "PK" 05 06 with a comment that could not fit: no end record, only bytes.
    const std::vector<std::uint8_t> falseRecord = {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0};
    for (const std::vector<std::uint8_t>& tail : {std::vector<std::uint8_t>{0}, text, longTail, falseRecord}) {
        std::vector<std::uint8_t> bytes = archive;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        TMemoryStream stream(bytes);
        TZippyReader reader;
        reader.Open(&stream, false);
        ASSERT_EQ(reader.Files().Count(), plain.Files().Count()) << tail.size();
        for (std::size_t i = 0; i < plain.Files().Count(); ++i) {
            const std::u16string& name = plain.Files().GetItemsByIndex(i).FileName;
            EXPECT_EQ(reader.Files().GetItemsByIndex(i).FileName, name);
            EXPECT_EQ(ReadEntry(reader, name), ReadEntry(plain, name)) << tail.size();
        }
    }
    // A tail that pushes the record out of those bytes hides it: as for a zip file cut short.
    std::vector<std::uint8_t> hidden = archive;
    hidden.resize(hidden.size() + 65536, 0);
    TMemoryStream stream(hidden);
    TZippyReader reader;
    EXPECT_EQ(ErrorOf([&] { reader.Open(&stream, false); }),
              "The file is damaged or cut short (the zip directory at its end is missing).");
}

// A zip file cut anywhere says so; bytes that never were a zip file stay "Invalid zip file.".
TEST(ZipReader, AZipFileCutShortSaysSo) {
    const std::vector<std::uint8_t> archive = testutil::FileBytes(kContainerFixtures + "zip/basic.zip");
    for (std::size_t size : {std::size_t{4}, std::size_t{21}, std::size_t{30}, archive.size() / 2, archive.size() - 1}) {
        TMemoryStream stream(std::vector<std::uint8_t>(archive.begin(), archive.begin() + std::ptrdiff_t(size)));
        TZippyReader reader;
        EXPECT_EQ(ErrorOf([&] { reader.Open(&stream, false); }),
                  "The file is damaged or cut short (the zip directory at its end is missing).")
            << size;
    }
    TMemoryStream text(std::vector<std::uint8_t>(100, 'a'));
    TZippyReader reader;
    EXPECT_EQ(ErrorOf([&] { reader.Open(&text, false); }), "Invalid zip file.");
}

TEST(ZipReader, BadDosDateStillGivesADate) {
    OpenZip zip("h_bad_date.zip");
    // 31 April 1999 12:00 reads as 30 April 1999 12:00 (serial 36280.5 by hand).
    EXPECT_DOUBLE_EQ(zip.reader.Files().GetItemsByName(u"text.txt").DateTime, 36280.5);
}

TEST(ZipReader, InflateLimitStopsABomb) {
    TZippyReader reader;
    reader.SetInflateLimit(1 << 20);
    reader.Open(new TFileStream(kContainerFixtures + "zip/h_intact.zip"), true);
    EXPECT_EQ(ErrorOf([&] { ReadEntry(reader, u"zeros.bin"); }), "The zip file expands to more than the allowed size.");
}

TEST(ZipReader, DeflatedStreamIsForwardOnly) {
    OpenZip zip("basic.zip");
    auto s = zip.reader.GetStream(u"xl/deflated.txt");
    std::uint8_t b[10];
    s->Read(b, 10);
    EXPECT_EQ(s->Position(), 10);
    EXPECT_EQ(s->Size(), 103104);
    EXPECT_EQ(ErrorOf([&] { s->Seek(0, TSeekOrigin::Begin); }), "Can't seek in a compression stream.");
}

}  // namespace
}  // namespace tabulor
