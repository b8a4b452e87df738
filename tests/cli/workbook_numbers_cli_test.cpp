// Workbook numbers and texts through the executable: every number reaches the ".dcv" file as the
// float of the double the workbook stored, and a text that thousands of cells share takes its
// memory once.
#include <gtest/gtest.h>

#include "cli/DcvRows.h"
#include "cli/RunTabulor.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tabulor::testing::TDcvRows;
using tabulor::testing::TRun;
using tabulor::testing::TRunOptions;

const std::string kNumbers = std::string(TABULOR_FIXTURES) + "/numbers/";

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program headless in the sandbox; addressSpace > 0 caps its memory (bytes).
TRun RunTabulor(const fs::path& root, const std::vector<std::string>& args, rlim_t addressSpace = 0)
{
    TRunOptions options;
    options.root = root;
    options.addressSpace = addressSpace;
    return tabulor::testing::RunTabulor(args, options);
}
// hard_numbers.expected.tsv: file kind, row, stamp and the float bits (little-endian hex) that
// python3-openpyxl or python3-xlrd give for each number.
struct TExpectedRow {
    double stamp;
    std::vector<std::uint32_t> bits;
};
std::vector<TExpectedRow> Expected(const std::string& kind)
{
    std::vector<TExpectedRow> rows;
    std::istringstream in(Slurp(kNumbers + "hard_numbers.expected.tsv"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string file, row, stamp, hex;
        fields >> file >> row >> stamp;
        if (file != kind)
            continue;
        TExpectedRow e{std::stod(stamp), {}};
        while (fields >> hex) {
            std::uint32_t v = 0;
            for (int i = 3; i >= 0; --i)
                v = v << 8 | static_cast<std::uint32_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
            e.bits.push_back(v);
        }
        rows.push_back(e);
    }
    return rows;
}

class WorkbookNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = tabulor::testing::MakeSandbox("tabulor_numbers");
    }
    void TearDown() override { fs::remove_all(root_); }

    TDcvRows Convert(const std::string& input, const std::string& columns, TRun* run = nullptr,
                     rlim_t addressSpace = 0, const std::string& rows = "1,2,a")
    {
        const fs::path out = root_ / (fs::path(input).filename().string() + ".dcv");
        std::vector<std::string> args = {input, "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:" + columns,
                                         "-rws:" + rows, "-dcv:" + out.string()};
        if (fs::path(input).extension() == ".csv")
            args.push_back("-sep:cm");
        const TRun r = RunTabulor(root_, args, addressSpace);
        EXPECT_EQ(r.status, 0) << input << "\n" << r.err;
        if (run)
            *run = r;
        return TDcvRows{Slurp(out)};
    }

    fs::path root_;
};

TEST_F(WorkbookNumbers, HardNumbersReachTheFileAsTheFloatsOfTheirDoubles)
{
    // Thirds, 0.1 + 0.2, -0, 2^53 + 1, denormals, float ties and the largest float, as .xlsx,
    // as LibreOffice's .xls of it and as text: each road gives the floats Python computes from
    // the values openpyxl and xlrd read.
    TDcvRows text = Convert(kNumbers + "hard_numbers.csv", "2-7");
    for (const char* kind : {"xlsx", "xls", "csv"}) {
        const TDcvRows dcv = Convert(kNumbers + "hard_numbers." + kind, "2-7");
        const std::vector<TExpectedRow> expected = Expected(kind);
        ASSERT_EQ(expected.size(), 6u) << kind;
        ASSERT_EQ(dcv.Rows(), expected.size()) << kind;
        ASSERT_EQ(dcv.Channels(), 6) << kind;
        for (std::size_t r = 0; r < expected.size(); ++r) {
            EXPECT_NEAR(dcv.Stamp(r), expected[r].stamp, 1e-9) << kind << " row " << r;
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(dcv.Bits(r, c), expected[r].bits[static_cast<std::size_t>(c)])
                    << kind << " row " << r << " column " << c;
        }
        // The .xlsx holds the texts of the .csv: byte for byte what the text road writes.
        if (std::string(kind) == "xlsx") {
            EXPECT_TRUE(dcv.Records() == text.Records());
        }
    }
}

TEST_F(WorkbookNumbers, ATextThatEveryRowSharesIsHeldOnce)
{
    // 12,000 rows show one text of 1 MB: 12 GB as a copy per cell in the data grid.
    TRun run;
    const TDcvRows dcv = Convert(kNumbers + "shared_text.xlsx", "2-3", &run);
    ASSERT_EQ(dcv.Rows(), 12000u);
    EXPECT_EQ(dcv.Bits(11999, 0), 0x45bb7c00u);  // 5999.5
    EXPECT_EQ(dcv.Bits(11999, 1), 0xc63b7c00u);  // -11999
    // About 25 MB: the program and the workbook's one copy of the text.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(run.peakKb, 400L << 10);
#else
    EXPECT_LT(run.peakKb, 100L << 10);
#endif
}

TEST_F(WorkbookNumbers, ATextInACellFormatOfEachRowIsHeldOnce)
{
    // As in workbooks that give every cell a style of its own: the 1 MB text of 12,000 rows in
    // 12,000 cell formats, all of them General. A copy per cell format ran out of memory.
    TRun run;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves more address space than any cap that proves something.
    const rlim_t cap = 0;
#else
    const rlim_t cap = rlim_t{1} << 30;
#endif
    const TDcvRows dcv = Convert(kNumbers + "shared_text_styles.xlsx", "2", &run, cap);
    ASSERT_EQ(dcv.Rows(), 12000u);
    EXPECT_EQ(dcv.Bits(0, 0), 0u);               // 0
    EXPECT_EQ(dcv.Bits(11999, 0), 0x45bb7c00u);  // 5999.5
    EXPECT_NEAR(dcv.Stamp(11999), 45292 + 11999.0 / 1440, 1e-9);  // 2024-01-09 07:59
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(run.peakKb, 400L << 10);
#else
    EXPECT_LT(run.peakKb, 100L << 10);
#endif
}

TEST_F(WorkbookNumbers, ATextThatManyFormatsShowIsHeldOnce)
{
    // The 1 MB text in 3,000 rows, each in a number format of its own that shows it behind a
    // condition or after literals (the .xls: two texts of 32,767 characters, both kinds). A
    // copy per format ran out of memory at 3 GB. The text columns are data columns too, so the
    // conversion reads the text of every row, and row 2 is the description row; the texts are
    // worked out by hand from the formats (make_numbers_fixtures.py).
    struct TCase {
        const char* book;
        const char* columns;
        std::vector<std::string> descriptions;  // the first 30 bytes of row 2
    };
    const TCase cases[] = {
        {"shared_text_conditions.xlsx", "2-3", {"0", "xabcdefghijklmnopqrstuvwxyzabc"}},
        {"shared_text_literals.xlsx", "2-3", {"0", "a1abcdefghijklmnopqrstuvwxyzab"}},
        {"shared_text_frames.xls", "2-4", {"0", "xabcdefghijklmnopqrstuvwxyzabc", "xbcdefghijklmnopqrstuvwxyzabcd"}},
    };
#if defined(__SANITIZE_ADDRESS__)
    const rlim_t cap = 0;
#else
    const rlim_t cap = rlim_t{1} << 30;
#endif
    for (const TCase& c : cases) {
        TRun run;
        const TDcvRows dcv = Convert(kNumbers + c.book, c.columns, &run, cap, "2,3,a");
        ASSERT_EQ(dcv.Rows(), 2999u) << c.book;
        ASSERT_EQ(dcv.Channels(), static_cast<int>(c.descriptions.size())) << c.book;
        EXPECT_EQ(dcv.Bits(0, 0), 0x3f000000u) << c.book;     // 0.5
        EXPECT_EQ(dcv.Bits(2998, 0), 0x44bb7000u) << c.book;  // 1499.5
        EXPECT_EQ(dcv.Bits(2998, 1), 0xfea58275u) << c.book;  // a text: missing
        EXPECT_NEAR(dcv.Stamp(2998), 45292 + 2999.0 / 1440, 1e-9) << c.book;  // 2024-01-03 01:59
        for (std::size_t k = 0; k < c.descriptions.size(); ++k)
            EXPECT_EQ(dcv.Description(static_cast<int>(k)), c.descriptions[k]) << c.book << " channel " << k;
        // The texts, not numbers, are named with the first of them.
        EXPECT_NE(run.err.find("2,999 values are not numbers"), std::string::npos) << run.err;
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(run.peakKb, 400L << 10) << c.book;
#else
        EXPECT_LT(run.peakKb, 100L << 10) << c.book;
#endif
    }
}

}  // namespace
