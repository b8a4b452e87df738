#include "platform/Viewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace tabulor;

TEST(Viewer, ProgramOfExecLine)
{
    struct Case {
        const char* exec;
        const char* program;
    } cases[] = {
        {"/opt/plotvue/plotvue %f", "/opt/plotvue/plotvue"},
        {"\"/opt/Plot Vue/plotvue\" \"%f\"", "/opt/Plot Vue/plotvue"},
        {"  plotvue", "plotvue"},
        {"\"/odd/na\\\"me\" %u", "/odd/na\"me"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramOfExecLine(c.exec), c.program) << c.exec;
}

TEST(Viewer, RegisteredViewerThroughAFakeXdgMime)
{
    char tmpl[] = "/tmp/tabulor_viewer_XXXXXX";
    std::string root = ::mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/bin");
    std::filesystem::create_directories(root + "/share/applications");
    {
        std::ofstream s(root + "/bin/xdg-mime");
        s << "#!/bin/sh\n[ \"$1 $2 $3\" = \"query default application/x-veltrin-dcv\" ] && "
             "echo plotvue.desktop\n";
    }
    std::filesystem::permissions(root + "/bin/xdg-mime", std::filesystem::perms::owner_all);
    {
        std::ofstream s(root + "/share/applications/plotvue.desktop");
        s << "[Desktop Action New]\nExec=/wrong %f\n[Desktop Entry]\nName=Plotvue\n"
             "Exec=\"/opt/Plot Vue/plotvue\" %f\n";
    }
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (root + "/bin:" + oldPath).c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
    EXPECT_EQ(GetRegisteredViewerPath(), "/opt/Plot Vue/plotvue");
    // Without xdg-mime there is simply no registered viewer.
    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(GetRegisteredViewerPath(), "");
    ::setenv("PATH", oldPath.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FindDesktopFile("../x.desktop"), "");
    std::filesystem::remove_all(root);
}

TEST(Viewer, LaunchDetachedPassesThePathAsOneArgument)
{
    char tmpl[] = "/tmp/tabulor_launch_XXXXXX";
    std::string root = ::mkdtemp(tmpl);
    std::string script = root + "/fake viewer";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << root << "/args.txt\"\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::string dcv = root + "/my data; $(rm -rf x).dcv";
    ASSERT_TRUE(LaunchDetached(script, dcv));
    std::string got;
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(root + "/args.txt");
        std::getline(in, got);
    }
    EXPECT_EQ(got, "1|" + dcv);
    EXPECT_FALSE(LaunchDetached(root + "/missing", dcv));
    EXPECT_FALSE(LaunchDetached("", dcv));
    std::filesystem::remove_all(root);
}
