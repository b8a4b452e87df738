#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace tabulor;

TEST(AppFolders, PathPieces)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/a/b/c.csv", "/a/b/", "c.csv", ".csv"},
        {"c.csv", "", "c.csv", ".csv"},
        {"/a/b.d/c", "/a/b.d/", "c", ""},
        {"C:\\data\\x.CSV", "C:\\data\\", "x.CSV", ".CSV"},
        {"/a/b/", "/a/b/", "", ""},
        {"/a/.hidden", "/a/", ".hidden", ".hidden"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(ChangeFileExt("/a/b.c/data.csv", ".dcv"), "/a/b.c/data.dcv");
    EXPECT_EQ(ChangeFileExt("/a/b.c/data", ".dcv"), "/a/b.c/data.dcv");
    EXPECT_EQ(IncludeTrailingDelimiter("/x"), "/x/");
    EXPECT_EQ(IncludeTrailingDelimiter("/x/"), "/x/");
    EXPECT_EQ(IncludeTrailingDelimiter("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(IncludeTrailingDelimiter(""), "");
}

TEST(AppFolders, ResolvesUnderXdgConfigHomeAndCreatesFolders)
{
    char tmpl[] = "/tmp/tabulor_xdg_XXXXXX";
    std::string root = ::mkdtemp(tmpl);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    TAppFolders f = TAppFolders::Resolve();
    EXPECT_EQ(f.settings, root + "/Veltrinsoft/Tabulor/");
    EXPECT_EQ(f.help, root + "/Veltrinsoft/Tabulor/Help/");
    EXPECT_TRUE(DirectoryExists(f.help));
    EXPECT_FALSE(f.program.empty());
    EXPECT_EQ(f.program.back(), '/');
    // A relative XDG_CONFIG_HOME is not trusted: HOME/.config is used instead.
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    const char* home = std::getenv("HOME");
    std::string savedHome = home ? home : "";
    ::setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(TAppFolders::Resolve().settings, root + "/.config/Veltrinsoft/Tabulor/");
    ::setenv("HOME", savedHome.c_str(), 1);
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(root);
}
