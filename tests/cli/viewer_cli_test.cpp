// "-m" without a display: the desktop's viewer of ".dcv" files is started on the written file, and
// a run that finds none says once how to set it; the file counts as written either way.
#include <gtest/gtest.h>

#include "cli/RunTabulor.h"
#include "platform/PrivateDesktop.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tabulor::testing::TPrivateDesktop;
using tabulor::testing::TRun;
using tabulor::testing::TRunOptions;

const std::string kRepo = fs::path(TABULOR_FIXTURES).parent_path().parent_path().string();

class ViewerCli : public ::testing::Test {
protected:
    void SetUp() override { root_ = tabulor::testing::MakeSandbox("tabulor_viewer_cli"); }
    void TearDown() override { fs::remove_all(root_); }

    // The README's example with "-m", on a desktop of the test's own.
    TRun RunWithViewer(const TPrivateDesktop& desk) const
    {
        TRunOptions options;
        options.root = root_;
        options.extraEnv = desk.Environment();
        return tabulor::testing::RunTabulor(
            {kRepo + "/samples/measurements.csv", "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
             "-sdc:2-5", "-rws:1,3,a", "-dcv:" + Dcv(), "-m"},
            options);
    }
    std::string Dcv() const { return (root_ / "measurements.dcv").string(); }

    fs::path root_;
};

// The usual desktop entry names the viewer by command: it is found through PATH and started with
// the file as its argument (and the assignments of an `env` prefix in its environment).
TEST_F(ViewerCli, DesktopEntryNamingTheViewerByCommandOpensTheResult)
{
    TPrivateDesktop desk(root_);
    desk.AddViewer("bin/plotvue");
    for (const std::string exec : {"plotvue %f", "env PV_MODE=dcv plotvue %U"}) {
        fs::remove(root_ / "record");
        desk.Register("plotvue.desktop", "plotvue.desktop", exec);
        TRun r = RunWithViewer(desk);
        EXPECT_EQ(r.status, 0) << exec << "\n" << r.err;
        EXPECT_EQ(r.out, "tabulor: wrote " + Dcv() + "\n") << exec;
        EXPECT_EQ(r.err, "") << exec;
        const std::string mode = exec.rfind("env", 0) == 0 ? "dcv" : "";
        // The viewer holds none of the run's streams: a script reading them is not kept waiting.
        EXPECT_EQ(desk.Recorded(),
                  "1\n" + Dcv() + "\nPV_MODE=" + mode + "\nstreams=/dev/null /dev/null\n")
            << exec;
    }
}

// A viewer that is there but cannot be started (its interpreter is missing): the reason, and the
// run still succeeds, since the file was written.
TEST_F(ViewerCli, ViewerThatCannotStartIsAWarningWithItsReason)
{
    TPrivateDesktop desk(root_);
    const fs::path viewer = root_ / "bin/plotvue";
    std::ofstream(viewer) << "#!/nonexistent/interpreter\n";
    fs::permissions(viewer, fs::perms::owner_all);
    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue %f");
    TRun r = RunWithViewer(desk);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "tabulor: wrote " + Dcv() + "\n");
    EXPECT_EQ(r.err, "tabulor: warning: " + Dcv() + ": Plotvue could not be started. " +
                         viewer.string() + ": No such file or directory\n");
}

TEST_F(ViewerCli, NoViewerIsOneWarningThatSaysHowToSetIt)
{
    TPrivateDesktop desk(root_);
    TRun r = RunWithViewer(desk);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "tabulor: wrote " + Dcv() + "\n");
    EXPECT_EQ(r.err, "tabulor: warning: " + Dcv() +
                         ": Plotvue hasn't been found. To have results opened in it, make it the "
                         "desktop's default application for .dcv files (xdg-mime default "
                         "NAME.desktop application/x-veltrin-dcv) or write its path as \"app\" of "
                         "section \"Plotvue\" in " +
                         (root_ / "config/Veltrinsoft/Tabulor/tabulor.ini").string() + ".\n");
    EXPECT_TRUE(fs::exists(Dcv()));
}

}  // namespace
