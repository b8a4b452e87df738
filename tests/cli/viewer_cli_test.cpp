// "-m" without a display: the desktop's viewer of ".dcv" files is started on the written file, and
// a run that finds none says once how to set it; the file counts as written either way.
#include <gtest/gtest.h>

#include "cli/RunTabulor.h"
#include "platform/PrivateDesktop.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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

    // The README's example with "-m", on a desktop of the test's own; `dcv` is the -dcv value
    // and `path` replaces the desktop's PATH.
    TRun RunWithViewer(const TPrivateDesktop& desk, const std::string& dcv = {},
                       const std::string& path = {}) const
    {
        TRunOptions options;
        options.root = root_;
        options.extraEnv = desk.Environment();
        if (!path.empty())
            options.extraEnv.push_back("PATH=" + path);
        return tabulor::testing::RunTabulor(
            {kRepo + "/samples/measurements.csv", "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
             "-sdc:2-5", "-rws:1,3,a", "-dcv:" + (dcv.empty() ? Dcv() : dcv), "-m"},
            options);
    }
    // An executable script at `relativePath` below the root that records its name, its arguments
    // and its PATH as `log`. It pauses inside the record, as a loaded machine may make it; the
    // record is written whole under another name and then renamed, so a reader that finds `log`
    // finds all of it.
    void AddRecorder(const std::string& relativePath, const std::string& log, const std::string& then = {}) const
    {
        const fs::path script = root_ / relativePath;
        fs::create_directories(script.parent_path());
        const std::string target = (root_ / log).string();
        std::ofstream(script) << "#!/bin/sh\n{ echo \"$0\"; sleep 1; for a in \"$@\"; do echo \"[$a]\"; done; "
                                 "echo \"PATH=$PATH\"; } > '" << target << ".$$' && mv '" << target << ".$$' '"
                              << target << "'\n" << then;
        fs::permissions(script, fs::perms::owner_all);
    }
    std::string Log(const std::string& log) const
    {
        std::ifstream in(root_ / log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The record of a program the run started on its own (the viewer), once it is there. It
    // starts when the machine gets to it: on a loaded one that may take seconds, so the wait is
    // as long as the other viewer tests give it.
    std::string AwaitLog(const std::string& log) const
    {
        for (int i = 0; i < 3000 && !fs::exists(root_ / log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(root_ / log) ? Log(log) : "(" + log + " was not written)";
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

// The viewer gets the result's absolute path, as a desktop's launcher gives %f: a relative -dcv
// is taken from the run's folder, and a folder named like an option stays a path.
TEST_F(ViewerCli, ViewerGetsTheAbsolutePathOfTheResult)
{
    TPrivateDesktop desk(root_);
    desk.AddViewer("bin/plotvue");
    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue %f");
    for (const std::string dcv : {"rel/x.dcv", "-o/x.dcv"}) {
        fs::remove(root_ / "record");
        TRun r = RunWithViewer(desk, dcv);
        EXPECT_EQ(r.status, 0) << dcv << "\n" << r.err;
        EXPECT_TRUE(fs::exists(root_ / dcv)) << dcv;
        EXPECT_EQ(desk.Recorded(), "1\n" + (root_ / dcv).string() + "\nPV_MODE=\nstreams=/dev/null /dev/null\n")
            << dcv;
    }
}

// A relative folder in PATH (here "tools", a folder of the run's current folder) decides no
// program that the lookup or the viewer runs: xdg-mime, a shell script, runs the system's awk,
// sed and grep, and the viewer gets PATH's absolute folders only.
TEST_F(ViewerCli, NoRelativeFolderOfPathDecidesWhatRuns)
{
    TPrivateDesktop desk(root_);
    for (const char* tool : {"awk", "sed", "grep", "cut", "head", "cat", "tr", "basename", "dirname"})
        AddRecorder(std::string("tools/") + tool, "tools.log", std::string("exec /usr/bin/") + tool + " \"$@\"\n");
    AddRecorder("tools/plotvue", "tools.log");
    AddRecorder("bin/plotvue", "viewer.log");
    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue %f");
    const std::string bin = (root_ / "bin").string();
    TRun r = RunWithViewer(desk, {}, "tools:" + bin + ":.:/usr/bin:/bin");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(AwaitLog("viewer.log"), bin + "/plotvue\n[" + Dcv() + "]\nPATH=" + bin + ":/usr/bin:/bin\n");
    EXPECT_EQ(Log("tools.log"), "");
}

// `Exec=env PATH=DIR:... prog %f` starts prog from DIR, as env would, though our PATH has none.
TEST_F(ViewerCli, AnEntryThatSetsPathStartsItsProgramFromThere)
{
    TPrivateDesktop desk(root_);
    AddRecorder("opt/plotvue/bin/plotvue-opt", "viewer.log");
    const std::string dir = (root_ / "opt/plotvue/bin").string();
    desk.Register("plotvue.desktop", "plotvue.desktop", "env PATH=" + dir + ":/usr/bin:/bin plotvue-opt %f");
    TRun r = RunWithViewer(desk);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(AwaitLog("viewer.log"), dir + "/plotvue-opt\n[" + Dcv() + "]\nPATH=" + dir + ":/usr/bin:/bin\n");
}

// A viewer that was set up and is not found: the warning names what was looked for and why it
// gave nothing, instead of telling how to set up what is set up.
TEST_F(ViewerCli, AViewerSetUpAndNotFoundIsNamedWithTheReason)
{
    TPrivateDesktop desk(root_);
    const std::string r = root_.string();
    const std::string ini = r + "/config/Veltrinsoft/Tabulor/tabulor.ini";
    fs::create_directories(r + "/config/Veltrinsoft/Tabulor");
    fs::create_directories(r + "/a folder");
    std::ofstream(r + "/plotvue.sh") << "#!/bin/sh\n";
    const std::string registered = "The desktop's application for .dcv files, plotvue.desktop (" + r +
                                   "/share/applications/plotvue.desktop), starts ";
    const std::string none = "No application is registered for .dcv files on this desktop "
                             "(application/x-veltrin-dcv). ";
    const std::string app = "\"app\" of section \"Plotvue\" in " + ini;
    const struct {
        const char* exec;  // nullptr: nothing registered
        std::string kept;  // "app"; empty: none
        std::string says;
    } cases[] = {
        {"plotvue %f", "",
         registered + "plotvue, which is not found on PATH (" + r + "/bin:/usr/bin:/bin). No path is kept as " + app + "."},
        {"env PATH=/nowhere plotvue %f", "",
         registered + "plotvue, which is not found on the PATH its Exec line sets (/nowhere). No path is kept as " +
             app + "."},
        {nullptr, r + "/plotvue.sh", none + app + " names " + r + "/plotvue.sh: not executable."},
        {nullptr, r + "/a folder", none + app + " names " + r + "/a folder: a folder, not a program."},
        {"\"/opt/Plot Vue/plotvue\" %f", "\"" + r + "/gone\"",
         registered + "/opt/Plot Vue/plotvue: No such file or directory. " + app + " names " + r +
             "/gone: No such file or directory."},
    };
    for (const auto& c : cases) {
        fs::remove(r + "/config/mimeapps.list");
        fs::remove(r + "/share/applications/plotvue.desktop");
        if (c.exec)
            desk.Register("plotvue.desktop", "plotvue.desktop", c.exec);
        std::ofstream(ini) << "[Plotvue]\napp=" << c.kept << "\n";
        TRun run = RunWithViewer(desk);
        EXPECT_EQ(run.status, 0) << c.says << "\n" << run.err;
        EXPECT_EQ(run.out, "tabulor: wrote " + Dcv() + "\n");
        EXPECT_EQ(run.err, "tabulor: warning: " + Dcv() + ": Plotvue hasn't been found. " + c.says + "\n");
    }
}

}  // namespace
