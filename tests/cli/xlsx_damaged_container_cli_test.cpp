// Packages whose zip container or whose way to the workbook is damaged, or that are ZIP64
// archives, through the executable: the file, the advice and what is wrong, status 1, no output.
#include <gtest/gtest.h>

#include "cli/RunTabulor.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using tabulor::testing::TRun;
using tabulor::testing::TRunOptions;

// Each package is copied into one sandbox and run with the same options; the expected error is the
// path, then the fixed advice sentence, then the case's own text.
TEST(XlsxDamagedContainerCli, EachSaysWhatIsWrong) {
    const fs::path root = tabulor::testing::MakeSandbox("tabulor_damaged_container");
    const struct {
        const char* fixture;
        std::string says;
    } cases[] = {
        {"crossed_names.xlsx",
         "Invalid local header in the zip file. The directory's entry \"xl/worksheets/sheet1.xml\" leads to the header "
         "of \"xl/styles.xml\"."},
        {"zip64_directory.xlsx", "A ZIP64 package is not read. Save it as .xlsx or .xls to convert it."},
        {"empty_directory.xlsx", "The package holds no part: its zip directory is empty."},
        {"no_package_rels.xlsx", "The package has no part _rels/.rels, which names its main part."},
    };
    for (const auto& c : cases) {
        // Every case uses the same out.dcv path, so each absence check passes only if no case so
        // far has written it.
        const fs::path input = root / c.fixture, out = root / "out.dcv";
        // By default copy_file throws if the target exists; the fixture names differ, so each copy
        // lands on a new path.
        fs::copy_file(std::string(TABULOR_FIXTURES) + "/messages/" + c.fixture, input);
        TRunOptions options;
        options.root = root;
        const TRun r = tabulor::testing::RunTabulor(
            {input.string(), "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2", "-rws:1,2,a", "-dcv:" + out.string()}, options);
        // The fixture name and standard error are printed so a failing status shows which package
        // broke.
        EXPECT_EQ(r.status, 1) << c.fixture << "\n" << r.err;
        EXPECT_EQ(r.err, "tabulor: error: " + input.string() + ": Check the excel file version. " + c.says + "\n");
        EXPECT_FALSE(fs::exists(out)) << c.fixture;
    }
    fs::remove_all(root);
}

}  // namespace
