#include "platform/Viewer.h"

#include "platform/PrivateDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(SearchViewer(" \"" + spaced + "\" ").viewer.program, spaced);
    EXPECT_EQ(SearchViewer("plotvue").viewer.program, onPath);

    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue %f");
    TViewerCommand v = GetRegisteredViewer();
    EXPECT_EQ(v.program, onPath);
    EXPECT_EQ(v.arguments, std::vector<std::string>{"%f"});
    // A registered viewer wins over the kept path.
    EXPECT_EQ(SearchViewer(spaced).viewer.program, onPath);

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
    EXPECT_EQ(SearchViewer(spaced).viewer.program, spaced);
    EXPECT_EQ(SearchViewer(r + "/missing").viewer.program, "");

    // Without xdg-mime there is simply no registered viewer.
    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue %f");
    {
        TScopedEnvironment noXdgMime({"PATH=" + r + "/bin"});
        EXPECT_EQ(GetRegisteredViewer().program, "");
    }
    EXPECT_EQ(GetRegisteredViewer().program, onPath);
    EXPECT_EQ(FindDesktopFile("../x.desktop"), "");
    // From share/applications two ".." steps lead to the root, where share/applications/
    // plotvue.desktop would be found again: the walk never takes such a step.
    EXPECT_EQ(FindDesktopFile("..-..-share-applications-plotvue.desktop"), "");
    EXPECT_EQ(FindDesktopFile(".-plotvue.desktop"), "");
    std::filesystem::remove_all(desk.root());
}

// An entry that sets PATH with `env` has its program looked up there, as env looks it up; the
// reasons a registered or kept viewer gives none name the program and the folders looked in.
TEST(Viewer, ProgramOfAnEntryThatSetsPathIsFoundThere)
{
    TPrivateDesktop desk(MakeTempFolder("tabulor_entry_path"));
    const std::string r = desk.root().string();
    const std::string own = desk.AddViewer("opt/pv/plotvue-own");
    desk.AddViewer("bin/plotvue");
    TScopedEnvironment env(desk.Environment());

    desk.Register("plotvue.desktop", "plotvue.desktop",
                  "env PATH=relative:" + r + "/opt/pv:/usr/bin:/bin plotvue-own %f");
    std::string fault = "unset";
    TViewerCommand v = GetRegisteredViewer(&fault);
    EXPECT_EQ(v.program, own);
    EXPECT_EQ(fault, "");

    // Found on our PATH only: env would not find it, and neither do we.
    desk.Register("plotvue.desktop", "plotvue.desktop", "env PATH=" + r + "/opt/pv plotvue %f");
    v = GetRegisteredViewer(&fault);
    EXPECT_EQ(v.program, "");
    const std::string entry = "The desktop's application for .dcv files, plotvue.desktop (" + r +
                              "/share/applications/plotvue.desktop), starts ";
    EXPECT_EQ(fault, entry + "plotvue, which is not found on the PATH its Exec line sets (" + r + "/opt/pv)");

    desk.Register("plotvue.desktop", "plotvue.desktop", "plotvue-gone %f");
    GetRegisteredViewer(&fault);
    EXPECT_EQ(fault, entry + "plotvue-gone, which is not found on PATH (" + r + "/bin:/usr/bin:/bin)");
    desk.Register("plotvue.desktop", "plotvue.desktop", r + "/opt/missing %f");
    GetRegisteredViewer(&fault);
    EXPECT_EQ(fault, entry + r + "/opt/missing: No such file or directory");

    // The kept path, tried when the registered viewer gives none.
    std::filesystem::create_directories(r + "/folder");
    std::ofstream(r + "/plain") << "not a program\n";
    const struct {
        std::string kept, fault;
    } kept[] = {
        {"", ""},
        {" \"" + own + "\" ", ""},
        {r + "/missing", r + "/missing: No such file or directory"},
        {r + "/folder", r + "/folder: a folder, not a program"},
        {r + "/plain", r + "/plain: not executable"},
        {"opt/pv/plotvue-own", "opt/pv/plotvue-own: a relative path, which names no program"},
        {"plotvue-own", "plotvue-own, which is not found on PATH (" + r + "/bin:/usr/bin:/bin)"},
    };
    for (const auto& k : kept) {
        TViewerSearch search = SearchViewer(k.kept);
        EXPECT_EQ(search.viewer.program, k.fault.empty() && !k.kept.empty() ? own : "") << k.kept;
        EXPECT_EQ(search.keptFault, k.fault) << k.kept;
        EXPECT_EQ(search.registeredFault, entry + r + "/opt/missing: No such file or directory") << k.kept;
    }

    // Nothing registered is no fault; no xdg-mime is one.
    std::filesystem::remove(r + "/config/mimeapps.list");
    std::filesystem::remove(r + "/share/applications/plotvue.desktop");
    EXPECT_EQ(SearchViewer("").registeredFault, "");
    {
        TScopedEnvironment noXdgMime({"PATH=" + r + "/bin"});
        EXPECT_EQ(SearchViewer("").registeredFault,
                  "The desktop's application for .dcv files (application/x-veltrin-dcv) cannot be "
                  "looked up without xdg-mime, which is not found on PATH (" + r + "/bin)");
    }
    std::filesystem::remove_all(desk.root());
}

// What a started program gets as PATH: only its absolute folders, so that the current folder
// decides no program that a script (xdg-mime) or the viewer runs.
TEST(Viewer, ProgramsWeStartGetTheAbsoluteFoldersOfPathOnly)
{
    auto pathOf = [](const std::vector<std::string>& env) {
        std::string path = "(none)";
        for (const std::string& e : env)
            if (e.rfind("PATH=", 0) == 0)
                path = e.substr(5);
        return path;
    };
    TScopedEnvironment env({"PATH=rel::/usr/bin:./bin:/bin:", "PV_MODE=ours"});
    EXPECT_EQ(pathOf(ChildEnvironment()), "/usr/bin:/bin");
    EXPECT_EQ(pathOf(ChildEnvironment({"PATH=/opt/pv:bin"})), "/opt/pv");
    EXPECT_EQ(pathOf(ChildEnvironment({"PATH=bin:."})), "(none)");
    const std::vector<std::string> assigned = ChildEnvironment({"PV_MODE=a", "PV_MODE=b"});
    EXPECT_EQ(std::count(assigned.begin(), assigned.end(), "PV_MODE=b"), 1);
    EXPECT_EQ(std::count_if(assigned.begin(), assigned.end(),
                            [](const std::string& e) { return e.rfind("PV_MODE=", 0) == 0; }),
              1);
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

    // A relative path reaches the viewer absolute, as a launcher gives %f: a folder named like
    // an option stays a path.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(desk.root());
    for (const std::string rel : {"-o/x.dcv", "./sub/../-o/x.dcv"}) {
        std::filesystem::remove(desk.root() / "record");
        EXPECT_TRUE(LaunchDetached({script, {"%f"}, {}}, rel)) << rel;
        EXPECT_EQ(desk.Recorded(), "1\n" + desk.root().string() +
                                       (rel[0] == '.' ? "/sub/../-o/x.dcv" : "/-o/x.dcv") +
                                       "\nPV_MODE=ours\nstreams=/dev/null /dev/null\n") << rel;
    }
    std::filesystem::current_path(here);
    std::filesystem::remove_all(desk.root());
}
