// The peak memory of a headless text conversion: a table of small rows (a time stamp and nine
// short values, 79 bytes a line) converts in less than twice the file's size. The file's bytes
// are the cells' storage; a row costs its list entry and 4 bytes a cell on top.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/RunTabulor.h"

namespace tabulor {
namespace {

namespace fs = std::filesystem;
using testing::MakeSandbox;
using testing::RunTabulor;
using testing::TRun;
using testing::TRunOptions;

// `rows` lines "DD.01.2021 HH:NN:SS.ZZZ;10.00;...;10.26" of 79 bytes with CR LF, a tenth of a
// second apart.
std::uintmax_t WriteSmallRows(const fs::path& path, int rows)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(rows) * 79);
    char line[96];
    for (int r = 0; r < rows; ++r) {
        const long long ms = 100LL * r, s = ms / 1000;
        int n = std::snprintf(line, sizeof line, "%02lld.01.2021 %02lld:%02lld:%02lld.%03lld",
                              1 + s / 86400 % 28, s / 3600 % 24, s / 60 % 60, s % 60, ms % 1000);
        for (int c = 0; c < 9; ++c) {
            const int v = (r * 7 + c * 13) % 9000 + 1000;
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ";%02d.%02d",
                               v / 100 % 100, v % 100);
        }
        text.append(line, static_cast<std::size_t>(n));
        text += "\r\n";
    }
    std::ofstream(path, std::ios::binary) << text;
    return fs::file_size(path);
}

TEST(TextMemory, AMillionSmallRowsConvertInLessThanTwiceTheFile)
{
    const fs::path root = MakeSandbox("tabulor_textmem");
    const int rows = 1000000;
    const std::uintmax_t size = WriteSmallRows(root / "small.csv", rows);
    ASSERT_EQ(size, 79u * rows);
    TRunOptions options;
    options.root = root;
    const TRun run = RunTabulor({(root / "small.csv").string(), "-c", "-sep:sc",
                                 "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ", "-sdc:2-10", "-rws:0,1,a",
                                 "-dcv:" + (root / "small.dcv").string()},
                                options);
    ASSERT_EQ(run.status, 0) << run.err;
    // A stamp and nine floats a row.
    EXPECT_GT(fs::file_size(root / "small.dcv"), 44u * rows);
#if !defined(__SANITIZE_ADDRESS__)
    // About 1.94 times: 12 MB of program, the file, 16 bytes of row list and 40 of cells a row,
    // 4 of line index. Column 0's 8-byte reference, kept by the rows before, made it 2.05.
    EXPECT_LT(static_cast<std::uintmax_t>(run.peakKb) * 1024, 2 * size)
        << "peak " << run.peakKb << " KiB for a file of " << size / 1024 << " KiB";
#endif
    fs::remove_all(root);
}

}  // namespace
}  // namespace tabulor
