/*
 * Checks whole-file reads and writes, length-prefixed records on a memory stream, and the two
 * ciphers. The StrManFiles fixture gives each test its own temporary directory, which SetUp clears
 * and creates and TearDown deletes. The cipher tests check fixed vectors, then random round trips
 * under a fixed seed, then key errors and the byte tables ToCharArray builds.
 */
#include "strings/StrMan.h"

#include "Core/Stream.h"

#include "strman_vectors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace tabulor;
using strman_test::Unhex;

namespace {

const TStringManager& SM = StringManager;
namespace fs = std::filesystem;

class StrManFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and separate tests out of each
        // other's directories; remove_all first clears anything left behind.
        dir_ = fs::temp_directory_path() / ("strman_files_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    // The file is read in binary mode, so CR LF and NUL bytes are compared exactly as stored.
    static std::string Content(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace

TEST_F(StrManFiles, WriteAppendAndRead)
{
    const std::string f = Path("a.txt");
    SM.FileWrite(f, "a");
    EXPECT_EQ(Content(f), "a");
    // With true, CR LF is added only when the file does not already end with a line break;
    // appending empty text changes nothing.
    SM.FileAppend(f, "x", true);
    EXPECT_EQ(Content(f), "a\r\nx");
    SM.FileWrite(f, "a\n");
    SM.FileAppend(f, "x", true);
    EXPECT_EQ(Content(f), "a\nx");
    SM.FileAppend(f, "", true);
    EXPECT_EQ(Content(f), "a\nx");
    SM.FileAppend(f, "y", false);
    EXPECT_EQ(Content(f), "a\nxy");
    SM.FileWrite(f, "");
    EXPECT_EQ(Content(f), "");
    EXPECT_TRUE(fs::exists(f));
    SM.FileAppend(f, "z", true);  // an empty file needs no line break first
    EXPECT_EQ(Content(f), "z");

    const std::string g = Path("new.txt");
    SM.FileAppend(g, "first", true);
    EXPECT_EQ(Content(g), "first");

    SM.FileWrite(f, "12345");
    // FileRead takes the first n bytes and FileReadEnd the last n; counts beyond the size are
    // clamped, and zero or negative counts give empty text.
    EXPECT_EQ(SM.FileRead(f, 2), "12");
    EXPECT_EQ(SM.FileReadEnd(f, 2), "45");
    EXPECT_EQ(SM.FileRead(f, 99), "12345");
    EXPECT_EQ(SM.FileReadEnd(f, 99), "12345");
    EXPECT_EQ(SM.FileRead(f, -1), "");
    EXPECT_EQ(SM.FileReadEnd(f, 0), "");
    const std::string bin("\0\xff\r\n", 4);
    // Binary content, with NUL, 0xFF and CR LF, comes back unchanged.
    SM.FileWrite(f, bin);
    EXPECT_EQ(SM.FileRead(f, 10), bin);
}

TEST_F(StrManFiles, FailuresRaiseAndLeaveFilesAlone)
{
    EXPECT_THROW(SM.FileRead(Path("missing.txt"), 10), EStrManFileError);
    EXPECT_THROW(SM.FileReadEnd(Path("missing.txt"), 10), EStrManFileError);
    // A directory, a missing file and a missing parent directory all raise EStrManFileError.
    EXPECT_THROW(SM.FileRead(dir_.string(), 10), EStrManFileError);
    EXPECT_THROW(SM.FileWrite(Path("no/such/dir.txt"), "x"), EStrManFileError);
    EXPECT_THROW(SM.FileAppend(Path("no/such/dir.txt"), "x", false), EStrManFileError);
    EXPECT_THROW(SM.FileAppend(dir_.string(), "x", false), EStrManFileError);
    // A failed write keeps the old content and leaves no temporary file behind.
    const std::string f = Path("keep.txt");
    SM.FileWrite(f, "old");
    // With the directory read-only, a write must fail.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(dir_.c_str(), W_OK) != 0) {  // not when running as root
        EXPECT_THROW(SM.FileWrite(f, "new"), EStrManFileError);
        EXPECT_EQ(Content(f), "old");
    }
    fs::permissions(dir_, fs::perms::owner_all);
    // keep.txt must be the only entry left after the failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST(StrManStreams, RecordsRoundTripAndHostileLengths)
{
    TMemoryStream m;
    SM.StreamWrite(m, "abc");
    // A record is a 4-byte little-endian length followed by that many bytes: 3,0,0,0 then "abc".
    EXPECT_EQ(m.Data(), (std::vector<std::uint8_t>{3, 0, 0, 0, 'a', 'b', 'c'}));
    SM.StreamWrite(m, "");
    SM.StreamWrite(m, std::string(300, 'q'));
    m.SetPosition(0);
    EXPECT_EQ(SM.StreamRead(m), "abc");
    EXPECT_EQ(SM.StreamRead(m), "");
    EXPECT_EQ(SM.StreamRead(m), std::string(300, 'q'));
    EXPECT_THROW(SM.StreamRead(m), EReadError);  // nothing left for a length

    TMemoryStream zero(std::vector<std::uint8_t>{0, 0, 0, 0});
    EXPECT_EQ(SM.StreamRead(zero), "");
    TMemoryStream negative(std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0xff, 'x'});
    // A length of -1 reads as empty text rather than an error.
    EXPECT_EQ(SM.StreamRead(negative), "");
    // A length far beyond the bytes present is refused before anything is allocated.
    TMemoryStream huge(std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0x7f, 'x', 'y'});
    EXPECT_THROW(SM.StreamRead(huge), EReadError);
    TMemoryStream shortBody(std::vector<std::uint8_t>{3, 0, 0, 0, 'a', 'b'});
    // A length larger than the bytes left, or a header shorter than 4 bytes, raises EReadError.
    EXPECT_THROW(SM.StreamRead(shortBody), EReadError);
    TMemoryStream shortHeader(std::vector<std::uint8_t>{3, 0});
    EXPECT_THROW(SM.StreamRead(shortHeader), EReadError);
}

TEST(StrManCiphers, FixedVectors)
{
    int checked = 0;
    // Each row gives the kind, the key, the plain text, the cipher text, and for non-stream rows a
    // character set; all are hex-encoded.
    for (const auto& r : strman_test::ReadVectors("cipher_vectors.tsv")) {
        const auto key = Bytes(Unhex(r[1]));
        auto text = Bytes(Unhex(r[2]));
        const auto cipher = Bytes(Unhex(r[3]));
        SCOPED_TRACE(r[0] + " " + r[2]);
        if (r[0] == "stream") {
            // Both calls work in place on the byte vector, so decrypting the result must give back
            // the plain text.
            SM.Encrypt(key, text);
            EXPECT_EQ(text, cipher);
            SM.Decrypt(key, text);
            EXPECT_EQ(text, Bytes(Unhex(r[2])));
        } else {
            // The table is built from the row's set with the second flag true, as the cipher
            // requires.
            const TCharByteArray table = SM.ToCharArray(TCharSet::Of(Unhex(r[4])), true);
            SM.Encrypt224(key, text, table);
            EXPECT_EQ(text, cipher);
            SM.Decrypt224(key, text, table);
            EXPECT_EQ(text, Bytes(Unhex(r[2])));
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(StrManCiphers, RoundTripsAndKeys)
{
    std::mt19937 rng(11);
    // The seed is fixed, so the same 300 cases run each time: plain texts of 0 to 49 bytes and
    // keys of 1 to 20 bytes.
    for (int k = 0; k < 300; ++k) {
        std::string plain(rng() % 50, '\0'), key(1 + rng() % 20, '\0');
        for (char& c : plain)
            c = static_cast<char>(rng());
        for (char& c : key)
            c = static_cast<char>(rng());
        TCharSet set;
        for (int m = 0; m < static_cast<int>(rng() % 256); ++m)
            set.Include(rng() % 256);
        EXPECT_EQ(SM.Decrypt(SM.Encrypt(plain, key), key), plain);
        const std::string c224 = SM.Encrypt224(plain, key, set);
        EXPECT_EQ(SM.Decrypt224(c224, key, set), plain);
        // Exactly the bytes at the table's last 32 entries come out as codes 0-31.
        const TCharByteArray t = SM.ToCharArray(set, true);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const bool escaped = std::find(t.begin() + 224, t.begin() + 256, static_cast<std::uint8_t>(plain[i])) !=
                                 t.begin() + 256;
            EXPECT_EQ(static_cast<unsigned char>(c224[i]) < 32, escaped);
        }
    }
    EXPECT_EQ(SM.Encrypt("", ""), "");  // the key is not even looked at
    EXPECT_EQ(SM.Encrypt224("", "", TCharSet{}), "");
    // Different keys give different output.
    EXPECT_NE(SM.Encrypt("secret", "k1"), SM.Encrypt("secret", "k2"));
    // Only the first 255 key bytes matter here: a 300-byte key gives the same output as a 255-byte
    // one.
    EXPECT_EQ(SM.Encrypt("secret", std::string(300, 'k')), SM.Encrypt("secret", std::string(255, 'k')));

    try {
        SM.Encrypt("x", "");
        FAIL();
    } catch (const EStringManagerError& e) {
        EXPECT_STREQ(e.what(), "Missing Key\r\nFunc: Encrypt\r\nClass: TStringManager");
    }
    std::vector<std::uint8_t> text{1, 2};
    // On byte vectors, a 256-byte key is refused.
    EXPECT_THROW(SM.Decrypt(std::vector<std::uint8_t>(256, 7), text), EStringManagerError);
    try {
        SM.Decrypt224("x", "", TCharSet{});
        FAIL();
    } catch (const EStringManagerError& e) {
        // This message has its own form, without the Func and Class lines.
        EXPECT_STREQ(e.what(), "Missing Key in Decrypt224");
    }
    // A table that is not a permutation could never be deciphered: refused.
    EXPECT_THROW(SM.Encrypt224(std::vector<std::uint8_t>{1}, text, SM.ToCharArray(TCharSet{'a'}, false)),
                 EStringManagerError);

    // Without the flag, the table lists the set's members in ascending order and leaves every
    // other entry 0.
    const TCharByteArray t = SM.ToCharArray(TCharSet{'b', 'a'}, false);
    EXPECT_EQ(t[0], 'a');
    EXPECT_EQ(t[1], 'b');
    EXPECT_TRUE(std::all_of(t.begin() + 2, t.end(), [](std::uint8_t b) { return b == 0; }));
    // With the flag, the remaining byte values follow the members in ascending order, so 0 and 1
    // come right after 'a' and 'b' and entry 255 holds 255; entry 256 stays 0.
    const TCharByteArray full = SM.ToCharArray(TCharSet{'b', 'a'}, true);
    EXPECT_EQ(full[2], 0);
    EXPECT_EQ(full[3], 1);
    EXPECT_EQ(full[255], 255);
    EXPECT_EQ(full[256], 0);
}
