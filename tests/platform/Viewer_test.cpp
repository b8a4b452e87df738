#include "platform/Viewer.h"

#include "platform/PrivateDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tabulor;
using tabulor::testing::TPrivateDesktop;
using tabulor::testing::TScopedEnvironment;

namespace {

std::string MakeTempFolder(const char* prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
    return ::mkdtemp(tmpl.data());
}

}  // namespace

// Exec lines as desktop files write them (the desktop entry format's own examples of quoting
// and escapes, the env prefix of packaged programs).
TEST(Viewer, ExecLinesAreSplitAsTheDesktopDoes)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* exec;
        const char* program;
        V arguments;
        V environment;
    } cases[] = {
        {"plotvue %f", "plotvue", {"%f"}, {}},
        {"/opt/plotvue/plotvue %f", "/opt/plotvue/plotvue", {"%f"}, {}},
        {"\"/opt/Plot Vue/plotvue\" \"%f\"", "/opt/Plot Vue/plotvue", {"%f"}, {}},
        {"  plotvue\t--new-window  %U ", "plotvue", {"--new-window", "%U"}, {}},
        {"\"/odd/na\\\"me\" %u", "/odd/na\"me", {"%u"}, {}},
        // The value's own escape comes first: \\\\ in the file is one backslash in the path.
        {"\"/opt/back\\\\\\\\slash/pv\" %f", "/opt/back\\slash/pv", {"%f"}, {}},
        {"\"\\$HOME\\`x\\`\" %f", "$HOME`x`", {"%f"}, {}},
        {"env LANG=C \"PV_HOME=/opt/Plot Vue\" plotvue --dcv %F", "plotvue", {"--dcv", "%F"},
         {"LANG=C", "PV_HOME=/opt/Plot Vue"}},
        {"/usr/bin/env PV_MODE=dcv /opt/pv/plotvue", "/opt/pv/plotvue", {}, {"PV_MODE=dcv"}},
        {"env A=1", "", {}, {"A=1"}},
        {"\"/opt/unclosed quote %f", "/opt/unclosed quote %f", {}, {}},
        {"", "", {}, {}},
    };
    for (const auto& c : cases) {
        TViewerCommand v = ParseExecLine(c.exec);
        EXPECT_EQ(v.program, c.program) << c.exec;
        EXPECT_EQ(v.arguments, c.arguments) << c.exec;
        EXPECT_EQ(v.environment, c.environment) << c.exec;
    }
}

TEST(Viewer, FieldCodesGiveTheFileOnce)
{
    using V = std::vector<std::string>;
    const std::string f = "/data/my run; $(x).dcv";
    struct Case {
        V arguments;
        V expanded;
    } cases[] = {
        {{"%f"}, {f}},
        {{}, {f}},  // no field code: the file still reaches the viewer
        {{"--new-window", "%U"}, {"--new-window", f}},
        {{"%i", "%c", "%k", "--open=%F", "100%%"}, {"--open=" + f, "100%"}},
        {{"%k", "--x"}, {"--x", f}},
        {{"50%"}, {"50%", f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandViewerArguments(c.arguments, f), c.expanded) << c.arguments.size();
}

TEST(Viewer, ProgramsAreFoundAsTheDesktopFindsThem)
{
    const std::string root = MakeTempFolder("tabulor_program");
    for (const char* folder : {"a", "b", "c/plotvue"})
        std::filesystem::create_directories(root + "/" + folder);
    std::ofstream(root + "/a/plotvue") << "#!/bin/sh\n";  // not executable: skipped
    std::ofstream(root + "/b/plotvue") << "#!/bin/sh\n";
    std::filesystem::permissions(root + "/b/plotvue", std::filesystem::perms::owner_all);
    {
        TScopedEnvironment env({"PATH=relative:" + root + "/c:" + root + "/a::" + root + "/b"});
        EXPECT_EQ(FindProgram("plotvue"), root + "/b/plotvue");
        EXPECT_EQ(FindProgram(root + "/b/plotvue"), root + "/b/plotvue");
        EXPECT_EQ(FindProgram(root + "/a/plotvue"), "");
        EXPECT_EQ(FindProgram(root + "/missing"), "");
        EXPECT_EQ(FindProgram("b/plotvue"), "");  // a relative path names no program
        EXPECT_EQ(FindProgram("missing"), "");
        EXPECT_EQ(FindProgram(""), "");
    }
    std::filesystem::remove_all(root);
}

// The lookup through the real xdg-mime, on a desktop of the test's own.
TEST(Viewer, RegisteredViewerIsFoundByCommandQuotedPathOrEnvPrefix)
{
    TPrivateDesktop desk(MakeTempFolder("tabulor_viewer"));
    const std::string r = desk.root().string();
    const std::string onPath = desk.AddViewer("bin/plotvue");
    const std::string spaced = desk.AddViewer("Plot Vue/plotvue");
    TScopedEnvironment env(desk.Environment());

    // Nothing registered: no viewer, and the kept path is used.
    EXPECT_EQ(GetRegisteredViewer().program, "");
    EXPECT_EQ(FindViewer(" \"" + spaced + "\" ").program, spaced);
    EXPECT_EQ(FindViewer("plotvue").program, onPath);

    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue %f");
    TViewerCommand v = GetRegisteredViewer();
    EXPECT_EQ(v.program, onPath);
    EXPECT_EQ(v.arguments, std::vector<std::string>{"%f"});
    // A registered viewer wins over the kept path.
    EXPECT_EQ(FindViewer(spaced).program, onPath);

    // In the data dirs, in a vendor folder (its id joins the folder with '-'), with arguments.
    std::filesystem::remove(r + "/share/applications/plotvue.desktop");
    desk.Register("veltrin-plotvue.desktop", "veltrin/plotvue.desktop", "plotvue --dcv %f", true);
    v = GetRegisteredViewer();
    EXPECT_EQ(v.program, onPath);
    EXPECT_EQ(v.arguments, (std::vector<std::string>{"--dcv", "%f"}));

    // A quoted path with a blank.
    std::filesystem::remove_all(r + "/system/applications/veltrin");
    desk.Register("plotvue-spaced.desktop", "plotvue-spaced.desktop", "\"" + spaced + "\" %f");
    EXPECT_EQ(GetRegisteredViewer().program, spaced);

    std::filesystem::remove(r + "/share/applications/plotvue-spaced.desktop");
    desk.Register("plotvue-env.desktop", "plotvue-env.desktop", "env PV_MODE=dcv plotvue %F");
    v = GetRegisteredViewer();
    EXPECT_EQ(v.program, onPath);
    EXPECT_EQ(v.environment, std::vector<std::string>{"PV_MODE=dcv"});

    // A registered program that is not there: the kept path, else none.
    std::filesystem::remove(r + "/share/applications/plotvue-env.desktop");
    desk.Register("gone.desktop", "gone.desktop", "plotvue-gone %f");
    EXPECT_EQ(GetRegisteredViewer().program, "");
    EXPECT_EQ(FindViewer(spaced).program, spaced);
    EXPECT_EQ(FindViewer(r + "/missing").program, "");

    // Without xdg-mime there is simply no registered viewer.
    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue %f");
    {
        TScopedEnvironment noXdgMime({"PATH=" + r + "/bin"});
        EXPECT_EQ(GetRegisteredViewer().program, "");
    }
    EXPECT_EQ(GetRegisteredViewer().program, onPath);
    EXPECT_EQ(FindDesktopFile("../x.desktop"), "");
    EXPECT_EQ(FindDesktopFile("..-share-applications-plotvue.desktop"), "");
    std::filesystem::remove_all(desk.root());
}

TEST(Viewer, LaunchRunsTheViewerOnThePathAsOneArgument)
{
    TPrivateDesktop desk(MakeTempFolder("tabulor_launch"));
    const std::string script = desk.AddViewer("fake viewer");
    const std::string dcv = desk.root().string() + "/my data; $(rm -rf x).dcv";
    // The viewer gets this process's environment, an assignment of its entry in place of ours,
    // and none of our standard streams.
    TScopedEnvironment env({"PV_MODE=ours"});
    ASSERT_TRUE(LaunchDetached({script, {}, {}}, dcv));
    EXPECT_EQ(desk.Recorded(), "1\n" + dcv + "\nPV_MODE=ours\nstreams=/dev/null /dev/null\n");

    std::filesystem::remove(desk.root() / "record");
    ASSERT_TRUE(LaunchDetached({script, {"--new-window", "%f", "%i"}, {"PV_MODE=dcv"}}, dcv));
    EXPECT_EQ(desk.Recorded(), "2\n--new-window\n" + dcv + "\nPV_MODE=dcv\nstreams=/dev/null /dev/null\n");

    EXPECT_FALSE(LaunchDetached({desk.root().string() + "/missing", {}, {}}, dcv));
    EXPECT_FALSE(LaunchDetached({}, dcv));
    std::filesystem::remove_all(desk.root());
}
