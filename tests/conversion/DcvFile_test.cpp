/*
 * Tests the DCV writer through the conversion fixture: each test fills the grid, sets the
 * settings, then calls Convert(path), which returns 1 on success or -1 on failure and leaves its
 * messages in host_.errors. Files are checked byte for byte against a fixture built with Python's
 * struct module, or field by field with the DcvFile reader. The layout is (4 + rows) records of R
 * = 8 + 4 * columns bytes, then one 1024-byte block per column plus one more, then 4 zero bytes.
 * Further tests cover failed writes, output-path rules and the size check DcvSizeFits.
 */
#include "conversion/DcvWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "ScriptedHost.h"
#include "platform/DataGrid.h"
#include "conversion/ConversionEngine.h"
#include "conversion/Params.h"

namespace tabulor {
namespace {

namespace fs = std::filesystem;
using testing::FillGrid;
using testing::ScriptedHost;

// Reads the whole file; a file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A reader of the file written from the layout table alone (little-endian, packed).
struct DcvFile {
    // The file's bytes; every accessor goes through at(), so an offset past the end throws instead
    // of reading outside the string.
    std::string b;
    // Assembles four bytes little-endian: the loop starts at the highest address and shifts each
    // lower byte in beneath it, so bytes 0C 00 00 00 give 12.
    std::int32_t I32(std::size_t at) const
    {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(b.at(at + i));
        return static_cast<std::int32_t>(v);
    }
    std::uint64_t U64(std::size_t at) const
    {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(b.at(at + i));
        return v;
    }
    // Reinterprets the 64 little-endian bits as an IEEE double.
    double F64(std::size_t at) const { return std::bit_cast<double>(U64(at)); }
    std::uint32_t U32(std::size_t at) const { return static_cast<std::uint32_t>(I32(at)); }
    // Reads a length-prefixed string: one length byte, then the text, in a field of capacity + 1
    // bytes. A length byte above the capacity fails the test.
    std::string Short(std::size_t at, std::size_t capacity) const
    {
        auto len = static_cast<unsigned char>(b.at(at));
        EXPECT_LE(len, capacity);
        return b.substr(at + 1, len);
    }
    // Checks the half-open range [from, to).
    bool ZerosBetween(std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < to; ++i)
            if (b.at(i) != 0)
                return false;
        return true;
    }
};

using DcvFileTest = testing::ConversionFixture;

// The same table and settings as tests/fixtures/conversion/make_dcv_expected.py.
TEST_F(DcvFileTest, MatchesTheFileBuiltWithPythonStruct)
{
    // The description row holds non-ASCII text and a name longer than 30 characters. The data rows
    // hold an empty cell, non-numeric text, a comma decimal and an exponent.
    FillGrid(grid_, {{"", "Temperatur äußen", "Druck mit einem sehr langen Namen über 30", ""},
                     {"24.12.2020 10:20:30.5", "1,5", "abc", "-2.25"},
                     {"25.12.2020 00:00:00", "", "3e2", "7"}});
    settings_.timeformat = "1DD.MM.YYYY HH:NN:SS.ZZZ";
    settings_.datacolumns = "2-4";
    settings_.start_row = 2;
    settings_.end_row = 3;
    settings_.descrow = 1;
    // A 206-character base name, longer than the 200-character file-name field read in the next
    // test.
    fs::path out = dir_ / (std::string(206, 'x') + ".dcv");
    ASSERT_EQ(Convert(out.string()), 1) << (host_.errors.empty() ? "" : host_.errors[0]);
    std::string expected = ReadBytes(std::string(TABULOR_FIXTURES) + "/conversion/dcv_expected_layout.dcv");
    std::string actual = ReadBytes(out);
    ASSERT_EQ(actual.size(), expected.size());
    // Compares as unsigned numbers so that a mismatch prints both byte values and the offset.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(actual[i])),
                  static_cast<int>(static_cast<unsigned char>(expected[i])))
            << "byte " << i;
}

TEST_F(DcvFileTest, OneColumnOneRowFieldByField)
{
    FillGrid(grid_, {{"5.1.2021 12:00", "42"}});
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2";
    settings_.start_row = settings_.end_row = 1;
    ASSERT_EQ(Convert((dir_ / "one.dcv").string()), 1);
    DcvFile f{ReadBytes(dir_ / "one.dcv")};
    ASSERT_EQ(f.b.size(), 2112u);  // 60 bytes of records, 2 blocks of 1024, 4 zero bytes
    // With one column R = 8 + 4 * 1 = 12. X is the start of the first 1024-byte block, after 4
    // header records and 1 data record (5 * 12 = 60).
    const std::size_t R = 12, X = 60;
    EXPECT_EQ(f.I32(0), 12);
    EXPECT_EQ(f.I32(4), 1);
    EXPECT_EQ(f.I32(8), 1);
    EXPECT_EQ(f.I32(R), 60);
    EXPECT_EQ(f.F64(R + 4), 44000.5);
    EXPECT_EQ(f.I32(2 * R), 0);
    EXPECT_EQ(f.F64(2 * R + 4), 44000.5);
    EXPECT_EQ(f.I32(3 * R), 0);
    EXPECT_EQ(f.I32(3 * R + 4), 1);
    EXPECT_EQ(f.I32(3 * R + 8), 0);
    // A data record holds a double time at offset 0 and a float for each column from offset 8.
    EXPECT_EQ(f.F64(4 * R), 44201.5);  // 5 January 2021, noon
    EXPECT_EQ(std::bit_cast<float>(f.U32(4 * R + 8)), 42.0f);
    // The fields of the first block are a length byte followed by text. The file name is at X
    // (capacity 200), a two-byte field at X+201, "Imported" at X+204, and the column name at
    // X+249.
    EXPECT_EQ(f.Short(X, 200), "one.dcv");
    EXPECT_EQ(f.Short(X + 201, 2), "");
    EXPECT_EQ(f.Short(X + 204, 12), "Imported");
    EXPECT_EQ(f.Short(X + 249, 30), "");  // no description row
    EXPECT_TRUE(f.ZerosBetween(X + 280, X + 1024));
    // The trailing block starts after the first block and holds the single row's time twice, then
    // 1, 1 and the record length 12.
    const std::size_t S = X + 1024;
    EXPECT_EQ(f.F64(S), 44201.5);
    EXPECT_EQ(f.F64(S + 8), 44201.5);
    EXPECT_EQ(f.I32(S + 16), 1);
    EXPECT_EQ(f.I32(S + 20), 1);
    EXPECT_EQ(f.I32(S + 24), 12);
    EXPECT_TRUE(f.ZerosBetween(S + 28, f.b.size()));
}

TEST_F(DcvFileTest, WidestRecordAndShorterNamesAfterLongerOnes)
{
    std::vector<std::string> names{""}, values{"1.1.2000 00:00"};
    for (int c = 2; c <= 256; ++c) {
        // Even column numbers get 40-character names, longer than the 30-character field, and odd
        // ones get "n". So short names alternate with truncated long ones, and no tail of a long
        // name may show behind a short one.
        names.push_back(c % 2 ? "n" : std::string(40, 'L'));
        values.push_back(std::to_string(c));
    }
    FillGrid(grid_, {names, values});
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2-255";
    settings_.start_row = settings_.end_row = 2;
    settings_.descrow = 1;
    ASSERT_EQ(Convert((dir_ / "wide.dcv").string()), 1);
    DcvFile f{ReadBytes(dir_ / "wide.dcv")};
    // Columns 2..255: the widest record, as the date takes one of 1..255.
    const std::size_t chc = 254, R = 8 + 4 * chc, X = 5 * R;
    EXPECT_EQ(f.I32(0), static_cast<int>(R));
    EXPECT_EQ(f.I32(8), static_cast<int>(chc));
    ASSERT_EQ(f.b.size(), X + 1024 * (chc + 1) + 4);
    EXPECT_TRUE(f.ZerosBetween(12, R));  // header record 0 after its fields
    EXPECT_TRUE(f.ZerosBetween(R + 12, 2 * R));
    // Column 255 is the 254th data column, float index 253, and its cell text is to_string(255).
    EXPECT_EQ(std::bit_cast<float>(f.U32(4 * R + 8 + 4 * 253)), 255.0f);
    for (std::size_t j = 0; j < 4; ++j) {
        std::size_t block = X + 1024 * j;
        // Block j carries grid column j + 2, so an even j holds one of the long names, cut to 30
        // characters.
        bool even = (j + 2) % 2 == 0;
        EXPECT_EQ(f.Short(block + 249, 30), even ? std::string(30, 'L') : "n") << j;
        // After the length byte and the name, the rest of the block must be zero.
        EXPECT_TRUE(f.ZerosBetween(block + 249 + 1 + (even ? 30 : 1), block + 1024)) << j;
    }
}

TEST_F(DcvFileTest, DescriptionRowPastTheTableGivesEmptyNames)
{
    FillGrid(grid_, {{"5.1.2021 12:00", "42", "43"}});
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2-3";
    settings_.start_row = settings_.end_row = 1;
    // Row 99 lies past the one-row table, so every column name is written empty while the type
    // field still reads "Imported".
    settings_.descrow = 99;
    ASSERT_EQ(Convert((dir_ / "names.dcv").string()), 1);
    DcvFile f{ReadBytes(dir_ / "names.dcv")};
    // Two columns give R = 8 + 4 * 2 = 16.
    const std::size_t X = 5 * 16;
    EXPECT_EQ(f.Short(X + 249, 30), "");
    EXPECT_EQ(f.Short(X + 1024 + 249, 30), "");
    EXPECT_EQ(f.Short(X + 1024 + 204, 12), "Imported");
}

// A write that fails half-way (the file size limit stands in for a full disk) leaves the existing
// file of that name as it was and no temporary file behind.
TEST_F(DcvFileTest, FailedWriteKeepsTheExistingFile)
{
    std::vector<std::vector<std::string>> rows;
    // The new file would be (4 + 500) * 20 + 4 * 1024 + 4 = 14184 bytes, well over the 4096-byte
    // limit set below.
    for (int r = 0; r < 500; ++r)
        rows.push_back({"1.1.2000 00:00", "1", "2", "3"});
    FillGrid(grid_, rows);
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2-4";
    settings_.start_row = 1;
    settings_.end_row = 500;
    fs::path target = dir_ / "keep.dcv";
    { std::ofstream(target) << "old contents"; }

    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Lowers only the soft limit, which the process may later raise back to the old value.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process; ignoring it makes the oversize write fail with EFBIG
    // ("File too large") instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = Convert(target.string());
    // Restored before any assertion: a failing ASSERT returns from the test and would otherwise
    // leave the limit and handler in place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, -1);
    ASSERT_EQ(host_.errors.size(), 1u);  // the path and the system's reason
    EXPECT_NE(host_.errors[0].find(target.string()), std::string::npos) << host_.errors[0];
    EXPECT_NE(host_.errors[0].find("File too large"), std::string::npos) << host_.errors[0];
    EXPECT_EQ(ReadBytes(target), "old contents");
    // Only keep.dcv remains in the folder, so no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // The same conversion without the limit replaces the file.
    EXPECT_EQ(Convert(target.string()), 1);
    EXPECT_EQ(ReadBytes(target).size(), (4u + 500) * 20 + 1024 * 4 + 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(DcvFileTest, MissingFolderOfTheSaveDialogChoiceFailsCleanly)
{
    FillGrid(grid_, {{"1.1.2000 00:00", "1"}});
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2";
    settings_.start_row = settings_.end_row = 1;
    // The folder is not created: the conversion fails and nothing appears under dir_.
    EXPECT_EQ(Convert((dir_ / "no/such/folder/x.dcv").string()), -1);
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST(DcvOutputPath, OptionRules)
{
    fs::path dir = fs::temp_directory_path() / "tabulor_dcv_paths";
    // Removed first, so the check after the loop shows that resolving paths created no folder.
    fs::remove_all(dir);
    const std::string d = dir.string();
    struct Case {
        std::string v;
        std::string expected;
    } cases[] = {
        {"*", "/in/data.dcv"},                            // beside the input
        {d + "/out/*", d + "/out/data.dcv"},              // the folder's name
        {d + "/out/result.bin", d + "/out/result.bin"},   // the extension is kept
        {"name.dcv", "/work/dir/name.dcv"},               // the data folder and the name
        {d + "/out2/", d + "/out2/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DcvOutputPath(c.v, "/in/data.csv", "/work/dir/"), c.expected) << c.v;
    // Only writing the file makes its folder: a run that fails leaves none behind.
    EXPECT_FALSE(fs::exists(dir));
}

TEST(DcvSize, FitsThe32BitFields)
{
    // (4 + n) * R + 1024 * (chc + 1) + 4 <= 2147483647 with R = 8 + 4 * chc, by hand.
    EXPECT_TRUE(DcvSizeFits(1, 1));
    EXPECT_TRUE(DcvSizeFits(178956795, 1));   // 178956799 * 12 + 2052 = 2147483640
    EXPECT_FALSE(DcvSizeFits(178956796, 1));  // 2147483652
    EXPECT_TRUE(DcvSizeFits(2088732, 255));   // 2088736 * 1028 + 262148 = 2147482756
    EXPECT_FALSE(DcvSizeFits(2088733, 255));  // 2147483784
    // 2147483648 rows alone exceed the largest signed 32-bit value, and column counts 256 and 0
    // fall outside 1..255.
    EXPECT_FALSE(DcvSizeFits(2147483648ull, 1));
    EXPECT_FALSE(DcvSizeFits(1, 256));
    EXPECT_FALSE(DcvSizeFits(1, 0));
}

}  // namespace
}  // namespace tabulor
