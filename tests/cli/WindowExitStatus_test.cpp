// The window's run of a command line, as tabulor-window runs it with a display (here under the
// offscreen platform): an unattended run ends with the status a run without a display would
// have. Message boxes are answered with OK; a window that stays open is closed once its start-up
// step has returned, as a user would close it.
#include "platform/AppFolders.h"
#include "wizard/ui/MainWindow.h"
#include "wizard/ui/WindowRun.h"
#include "platform/PrivateDesktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tabulor;

const std::string kRepo = fs::path(TABULOR_FIXTURES).parent_path().parent_path().string();

QApplication& App()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tabulor-window";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

struct TWindowRun {
    int status = -1;
    std::vector<std::string> boxes;  // the texts of the message boxes, in order
};

TWindowRun RunLikeAUser(const std::vector<std::string>& args, const std::string& cwd,
                        const TAppFolders& folders)
{
    App();
    TWindowRun run;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            run.boxes.push_back(box->text().toStdString());
            box->close();
            return;
        }
        if (QApplication::activeModalWidget())
            return;  // the separator dialog continues by itself
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TMainWindow*>(w); window && window->startedUp())
                window->close();
    });
    user.start(20);
    run.status = RunWindow(args, cwd, folders);
    return run;
}

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tabulor_window_XXXXXX";
        root_ = ::mkdtemp(tmpl);
        fs::create_directories(root_ / "data");
        folders_ = TAppFolders::Resolve((root_ / "config").string());
    }
    void TearDown() override { fs::remove_all(root_); }

    std::vector<std::string> Sample(const std::string& input, std::vector<std::string> more) const
    {
        std::vector<std::string> args = {input, "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
                                         "-sdc:2-5", "-rws:1,3,a",
                                         "-dcv:" + (root_ / "out" / "*").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    TWindowRun Run(const std::vector<std::string>& args)
    {
        return RunLikeAUser(args, (root_ / "data").string(), folders_);
    }

    fs::path root_;
    TAppFolders folders_;
};

TEST_F(WindowRun, UnattendedRunsEndWithTheStatusOfTheirFiles)
{
    const std::string good = kRepo + "/samples/measurements.csv";
    const std::string bad = (root_ / "data" / "bad.csv").string();
    std::ofstream(bad) << "t;a;b;c;d\nunits\n24.13.2020 10:00:00.000;1;2;3;4\n";

    // Written and closed after it (-e): 0.
    TWindowRun r = Run(Sample(good, {"-e"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_TRUE(fs::exists(root_ / "out" / "measurements.dcv"));

    // Written, the saved message answered: 0.
    r = Run(Sample(good, {}));
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0], "File measurements.dcv saved.");

    // Failed, with and without -e: the error box, then 1 once the window is closed.
    for (const std::vector<std::string>& more : {std::vector<std::string>{"-e"}, std::vector<std::string>{}}) {
        r = Run(Sample(bad, more));
        EXPECT_EQ(r.status, 1) << more.size();
        ASSERT_EQ(r.boxes.size(), 1u) << more.size();
        EXPECT_EQ(r.boxes[0], "Line: 3  '24.13.2020 10:00:00.000' is not a valid date and time");
        EXPECT_FALSE(fs::exists(root_ / "out" / "bad.dcv"));
    }

    // A folder run with one file that fails: 1, though the window closed after the good one.
    fs::copy_file(good, root_ / "data" / "good.csv");
    std::vector<std::string> folder = Sample((root_ / "data").string(), {"-f", "-e"});
    r = Run(folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::exists(root_ / "out" / "good.dcv"));
    fs::remove(bad);
    r = Run(folder);
    EXPECT_EQ(r.status, 0);

    // A folder run with no .csv file has nothing to do: the box names the folder, then 2, as
    // without a display.
    fs::create_directories(root_ / "empty");
    r = Run(Sample((root_ / "empty").string(), {"-f"}));
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0], (root_ / "empty").string() +
                              "/: no .csv file in this folder, so there is nothing to convert.");

    // A window opened on a file without asking for a run: 0 however it ends.
    r = Run({good});
    EXPECT_EQ(r.status, 0);
}

// A workbook the reader refuses shows in the window's box the words a run without a display
// prints after the file's name.
TEST_F(WindowRun, AWorkbookRefusalReadsAsWithoutADisplay)
{
    const std::string advice = "Check the excel file version. ";
    const struct {
        std::string fixture, name, says;
    } cases[] = {
        {"messages/cut.xlsx", "cut.xlsx", "The file is damaged or cut short (the zip directory at its end is missing)."},
        {"messages/cut.xls", "cut.xls",
         "The file is damaged or cut short (it ends at byte 5000, its sector tables go on to byte 9216)."},
        {"messages/spreadsheet.ods", "sheet.ods",
         "An OpenDocument spreadsheet (.ods) is not read. Save it as .xlsx or .xls to convert it."},
    };
    for (const auto& c : cases) {
        const fs::path input = root_ / "data" / c.name;
        fs::copy_file(fs::path(TABULOR_FIXTURES) / c.fixture, input);
        const TWindowRun r = Run({input.string(), "-c", "-dtf:1YYYY-MM-DD", "-sdc:2", "-rws:0,1,a",
                                  "-dcv:" + (root_ / "out" / "*").string(), "-e"});
        EXPECT_EQ(r.status, 1) << c.name;
        ASSERT_EQ(r.boxes.size(), 1u) << c.name;
        EXPECT_EQ(r.boxes[0], advice + c.says);
        EXPECT_FALSE(fs::exists(root_ / "out")) << c.name;
    }
}

// The window starts the viewer as a run without a display does: on the result's absolute path,
// though -dcv named it relative to the current folder.
TEST_F(WindowRun, TheViewerGetsTheAbsolutePathOfTheResult)
{
    tabulor::testing::TPrivateDesktop desk(root_ / "desktop");
    desk.AddViewer("bin/plotvue");
    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue %f");
    tabulor::testing::TScopedEnvironment env(desk.Environment());
    const fs::path here = fs::current_path();
    fs::current_path(root_ / "data");
    std::vector<std::string> args = Sample(kRepo + "/samples/measurements.csv", {"-m", "-e"});
    args[6] = "-dcv:-o/x.dcv";
    const TWindowRun r = Run(args);
    fs::current_path(here);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.boxes.empty());
    const std::string dcv = (root_ / "data" / "-o" / "x.dcv").string();
    EXPECT_TRUE(fs::exists(dcv));
    EXPECT_EQ(desk.Recorded(), "1\n" + dcv + "\nPV_MODE=\nstreams=/dev/null /dev/null\n");
}

}  // namespace
