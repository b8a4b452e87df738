#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "XlsAdapter/ContainerTestUtil.h"
#include "Core/Messages.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/xls_test_util.h"

namespace tabulor {
namespace {

using testutil::kContainerFixtures;

std::string Outcome(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVevaRuzXlsAdapterException& e) {
        return "adapter " + std::to_string(e.ErrorCode) + ": " + e.what();
    } catch (const EVevaRuzException& e) {
        return std::string("plain: ") + e.what();
    }
    return "no error";
}

std::u16string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "\\x") == 0 && i + 3 < s.size()) {
            out.push_back(char(std::stoi(s.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return Utf8ToUtf16(out);
}

std::string PathOf(const std::string& root, const std::string& rel) {
    return (root == "corpus" ? std::string(TABULOR_CORPUS) : std::string(TABULOR_FIXTURES)) + "/" + rel;
}

// Every stream of the fixture and corpus compound files (LibreOffice, Gnumeric, Excel and
// other writers, 512- and 4096-byte sectors, mini-stream streams) gives olefile's bytes when
// selected by its path; files olefile rejects fail here too, with a reader error.
TEST(Ole2File, StreamsMatchOlefile) {
    auto rows = testutil::ReadTable(kContainerFixtures + "ole2_expected.tsv");
    ASSERT_GT(rows.size(), 100u);
    for (const auto& row : rows) {
        TFileStream file(PathOf(row[0], row[1]));
        if (row[3] == "not-ole2") {
            TOle2File ole(file, true);
            EXPECT_TRUE(ole.NotOle2()) << row[1];
            EXPECT_EQ(file.Position(), 0);
            continue;
        }
        if (row[3] == "olefile-error") {
            EXPECT_NE(Outcome([&] {
                          TOle2File ole(file);
                          for (const auto& e : ole.Entries())
                              if (e.ObjectType == TOle2File::StreamObject && ole.TrySelectStream(e.Name, true))
                                  ole.ReadWholeStream();
                      }),
                      "no error")
                << row[1];
            continue;
        }
        std::string outcome = Outcome([&] {
            TOle2File ole(file);
            std::u16string path = u'\0' + ole.Entries()[0].Name + u'\0' + Unescape(row[2]);
            for (auto& c : path)
                if (c == u'/') c = u'\0';
            ASSERT_TRUE(ole.TrySelectStream(path, true)) << row[1] << " " << row[2];
            auto bytes = ole.ReadWholeStream();
            EXPECT_EQ(std::to_string(bytes.size()), row[3]) << row[1] << " " << row[2];
            EXPECT_EQ(testutil::Sha256Hex(bytes), row[4]) << row[1] << " " << row[2];
            EXPECT_TRUE(ole.Eof(0));
        });
        EXPECT_EQ(outcome, "no error") << row[1] << " " << row[2];
    }
}

TEST(Ole2File, LookupByNamePrefersTheRootsOwnStream) {
    TFileStream file(kContainerFixtures + "ole2/built_embedded.cfb");
    TOle2File ole(file);
    ole.SelectStream(u"workbook");  // ASCII letters ignore case
    auto bytes = ole.ReadWholeStream();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 14), "MAIN WORKBOOK ");
    EXPECT_FALSE(ole.TrySelectStream(u"MBD0001", true));  // a storage is no stream
    EXPECT_EQ(Outcome([&] { ole.SelectStream(u"Missing"); }), "adapter 7: The file format is not xls 5 or up.");
    EXPECT_TRUE(ole.TrySelectStream(std::u16string(u"\0Root Entry\0MBD0001", 19), true));
    EXPECT_EQ(ole.GetStreamSize(), 0);  // a selected storage has no bytes
}

TEST(Ole2File, PositionsAndEndOfStream) {
    TFileStream file(kContainerFixtures + "ole2/built_mixed.cfb");
    TOle2File ole(file);
    for (const char16_t* name : {u"Workbook", u"BelowCutoff"}) {
        ole.SelectStream(name);
        const std::int64_t size = ole.GetStreamSize();
        auto whole = ole.ReadWholeStream();
        ole.SetPosition(0);
        ole.SeekForward(size - 10);
        std::uint8_t tail[10];
        ole.Read(tail, 10);
        EXPECT_EQ(0, std::memcmp(tail, whole.data() + size - 10, 10));
        EXPECT_TRUE(ole.Eof(0));
        EXPECT_EQ(Outcome([&] { ole.Read(tail, 1); }), "adapter 13: End of stream reached with 1 bytes left to read");
        EXPECT_EQ(ole.GetPosition(), size);
        EXPECT_EQ(Outcome([&] { ole.SeekForward(size - 1); }), "adapter 4: Error reading Excel records. File invalid");
        EXPECT_EQ(Outcome([&] { ole.SetPosition(size + 1); }),
                  "adapter 12: Invalid OLE Stream operation on stream: \"\"");
        EXPECT_EQ(Outcome([&] { ole.SetPosition(-1); }), "adapter 12: Invalid OLE Stream operation on stream: \"\"");
        ole.SetPosition(3);
        EXPECT_FALSE(ole.Eof(3));
    }
}

TEST(Ole2File, NotACompoundFile) {
    TMemoryStream stream(std::vector<std::uint8_t>(600, 'x'));
    stream.Seek(10, TSeekOrigin::Begin);
    TOle2File detecting(stream, true);
    EXPECT_TRUE(detecting.NotOle2());
    EXPECT_EQ(stream.Position(), 10);
    EXPECT_EQ(Outcome([&] { TOle2File ole(stream); }), "plain: The file format is not xls 5 or up.");
}

// A container after a prefix: every offset counts from where the stream stood.
TEST(Ole2File, ContainerAfterAPrefix) {
    auto bytes = testutil::FileBytes(kContainerFixtures + "ole2/lo_basic.xls");
    std::vector<std::uint8_t> prefixed(777 + bytes.size(), 0xAB);
    for (std::size_t i = 0; i < bytes.size(); ++i) prefixed[777 + i] = bytes[i];
    TMemoryStream plain(bytes), shifted(prefixed);
    shifted.Seek(777, TSeekOrigin::Begin);
    TOle2File a(plain), b(shifted);
    a.SelectStream(u"Workbook");
    b.SelectStream(u"Workbook");
    EXPECT_EQ(a.ReadWholeStream(), b.ReadWholeStream());
}

TEST(Ole2File, HostileFiles) {
    auto damaged = [](const char* cause) {
        return "adapter 4: The file is damaged or cut short (" + std::string(cause) + ").";
    };
    const char* chain = "a stream's sector chain ends before the stream does";
    const char* difat = "the list of the compound file's sector tables is broken";
    const char* counts = "the compound file's header counts more table sectors than the file holds";
    const char* size = "the compound file's header gives an unknown sector size";
    const char* minifat = "the table of the compound file's small streams is broken";
    const std::pair<const char*, std::string> cases[] = {
        {"h_cyclic_fat.cfb", damaged(chain)},
        {"h_self_fat.cfb", damaged(chain)},
        {"h_cyclic_difat.cfb", damaged(difat)},
        {"h_short_difat.cfb", damaged(difat)},
        {"h_huge_fat_count.cfb", damaged(counts)},
        {"h_huge_minifat_count.cfb", damaged(counts)},
        {"h_huge_difat_count.cfb", damaged(counts)},
        {"h_shift10.cfb", damaged(size)},
        {"h_minishift7.cfb", damaged(size)},
        {"h_huge_stream_size.cfb", damaged(chain)},
        {"h_sector_past_end.cfb", damaged(chain)},
        {"h_truncated.cfb",
         "adapter 4: The file is damaged or cut short (it ends at byte 12388, its sector tables go on to byte 31744)."},
        {"h_header_only.cfb", damaged("it ends at byte 100, its header goes on to byte 512")},
        // A short mini FAT chain fails only when a stream of the mini stream is read.
        {"h_short_minifat.cfb", damaged(minifat)},
        // Loops in the directory chain and the sibling tree are cut; every entry stays readable.
        {"h_cyclic_directory.cfb", "no error"},
        {"h_cyclic_tree.cfb", "no error"},
    };
    for (const auto& [name, expected] : cases) {
        std::string outcome = Outcome([&] {
            TFileStream file(kContainerFixtures + "ole2/" + name);
            TOle2File ole(file);
            for (const char16_t* stream : {u"Workbook", u"BelowCutoff", u"Cutoff"}) {
                ole.SelectStream(stream);
                ole.ReadWholeStream();
            }
        });
        EXPECT_EQ(outcome, expected) << name;
    }
}

// Two streams whose chains meet in one sector: the later FAT entry that names it is the damaged
// one, and a read that steps on from there fails instead of reading the other stream's bytes.
TEST(Ole2File, CrossLinkedChains) {
    std::vector<std::uint8_t> workbook(1024);
    for (std::size_t i = 0; i < workbook.size(); ++i) workbook[i] = std::uint8_t(i / 512 + 1);
    // FAT in sector 0, directory in 1, "Workbook" in 2 and 3; "Other" starts in an added sector 4
    // whose FAT entry goes on to sector 3, Workbook's second sector.
    std::vector<std::uint8_t> file = xlstest::MakeCompoundFile(u"Workbook", workbook);
    file.resize(file.size() + 512, 9);
    xlstest::PutU32(file, 512 + 4 * 4, 3);
    const std::size_t other = 2 * 512 + 2 * 128;  // directory entry 2
    for (std::size_t i = 0; i < 5; ++i) xlstest::PutU16(file, other + 2 * i, u"Other"[i]);
    xlstest::PutU16(file, other + 64, 12);
    file[other + 66] = 2;
    xlstest::PutU32(file, other + 116, 4);
    xlstest::PutU32(file, other + 120, 1024);
    TMemoryStream stream(file);
    TOle2File ole(stream);
    ole.SelectStream(u"Workbook");
    EXPECT_EQ(ole.ReadWholeStream(), workbook) << "the first chain to name the sector keeps it";
    ole.SelectStream(u"Other");
    std::uint8_t first[512];
    ole.Read(first, 512);
    EXPECT_EQ(first[0], 9);
    EXPECT_EQ(Outcome([&] { ole.Read(first, 1); }),
              "adapter 4: The file is damaged or cut short (a stream's sector chain ends before the stream does).");
}

// A table sector that lies wholly past the end of the file has no byte to give: its entries are
// unknown, and a stream that needs them says how far the file should go on: sector 100 ends at
// byte (100 + 2) * 512.
TEST(Ole2File, TableSectorPastTheEnd) {
    std::vector<std::uint8_t> file = xlstest::MakeCompoundFile(u"Workbook", std::vector<std::uint8_t>(600, 1));
    xlstest::PutU32(file, 76, 100);  // the first FAT sector
    TMemoryStream stream(file);
    EXPECT_EQ(Outcome([&] {
                  TOle2File ole(stream);
                  ole.SelectStream(u"Workbook");
                  ole.ReadWholeStream();
              }),
              "adapter 4: The file is damaged or cut short (it ends at byte 2560, its sector tables go on to byte 52224).");
}

// Writers announce a mini FAT sector that they never wrote when no stream lives in the mini
// stream; the streams in ordinary sectors still read.
TEST(Ole2File, ShortMiniFatChainLeavesLargeStreamsReadable) {
    TFileStream file(kContainerFixtures + "ole2/h_short_minifat.cfb");
    TOle2File ole(file);
    ole.SelectStream(u"Workbook");
    EXPECT_GT(ole.ReadWholeStream().size(), 4096u);
    EXPECT_EQ(Outcome([&] { ole.SelectStream(u"BelowCutoff"); }),
              "adapter 4: The file is damaged or cut short (the table of the compound file's small streams is broken).");
}

}  // namespace
}  // namespace tabulor
