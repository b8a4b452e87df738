/*
 * Tests the path helpers: splitting a path into folder, name and extension; changing an extension
 * and adding a trailing delimiter; resolving the settings and help folders from XDG_CONFIG_HOME or
 * HOME; and NormalizedPath, which drops "." and ".." steps only where the text alone decides where
 * they lead. The second test changes environment variables and the third changes the current
 * folder. Each puts them back before removing its temporary folder, so later tests in the process
 * see the first state.
 */
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tabulor;

// Both '/' and '\\' count as delimiters, and a name that starts with a dot, such as ".hidden", is
// its own extension.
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
    // Only the last name's extension is replaced: the dot of folder "b.c" stays, and a name
    // without one gets the extension appended.
    EXPECT_EQ(ChangeFileExt("/a/b.c/data.csv", ".dcv"), "/a/b.c/data.dcv");
    EXPECT_EQ(ChangeFileExt("/a/b.c/data", ".dcv"), "/a/b.c/data.dcv");
    EXPECT_EQ(IncludeTrailingDelimiter("/x"), "/x/");
    EXPECT_EQ(IncludeTrailingDelimiter("/x/"), "/x/");
    EXPECT_EQ(IncludeTrailingDelimiter("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(IncludeTrailingDelimiter(""), "");
}

TEST(AppFolders, ResolvesUnderXdgConfigHomeAndCreatesFolders)
{
    // mkdtemp writes over the XXXXXX in place, so the template must be a writable array.
    char tmpl[] = "/tmp/tabulor_xdg_XXXXXX";
    std::string root = ::mkdtemp(tmpl);
    // The old value is copied, because the pointer getenv returns may not hold once setenv changes
    // the variable.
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
    // A variable that was unset is unset again, not left set to an empty string.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(root);
}

// Steps dropped by the text alone where the kernel would take the same way; kept where the way
// depends on what the text does not show (a link, a missing folder, a file).
TEST(AppFolders, NormalizedPathNamesTheSameFile)
{
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/tabulor_paths_XXXXXX";
    const std::string r = ::mkdtemp(tmpl);
    fs::create_directories(r + "/data/sub");
    fs::create_directories(r + "/elsewhere/deep");
    // lnk leads to elsewhere/deep, so lnk/.. is elsewhere and not data; dropping that step would
    // name another file.
    fs::create_directory_symlink(r + "/elsewhere/deep", r + "/data/lnk");
    { std::FILE* f = std::fopen((r + "/data/a.csv").c_str(), "w"); std::fclose(f); }
    struct Case {
        std::string path, expected;
    } cases[] = {
        {r + "/data/./a.csv", r + "/data/a.csv"},
        {r + "/data/sub/../a.csv", r + "/data/a.csv"},
        {r + "//data///a.csv", r + "/data/a.csv"},
        {r + "/data/sub/./../sub/../../data/a.csv", r + "/data/a.csv"},
        {r + "/data/./", r + "/data/"},
        {r + "/data/sub/.", r + "/data/sub/"},
        {r + "/data/sub/..", r + "/data"},
        {"/../..", "/"},
        {"/..//./x", "/x"},
        // lnk/.. is the folder "elsewhere", not "data".
        {r + "/data/lnk/../a.csv", r + "/data/lnk/../a.csv"},
        {r + "/data/lnk/../deep/../x", r + "/data/lnk/../x"},
        {r + "/data/gone/../a.csv", r + "/data/gone/../a.csv"},
        {r + "/data/a.csv/../a.csv", r + "/data/a.csv/../a.csv"},
        {r + "/data/a.csv/.", r + "/data/a.csv/"},
        {"./x.csv", "x.csv"},
        {"../x.csv", "../x.csv"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizedPath(c.path), c.expected) << c.path;
    // Relative steps are taken from the current folder, as an open would take them.
    const fs::path before = fs::current_path();
    fs::current_path(r + "/data");
    EXPECT_EQ(NormalizedPath("sub/../a.csv"), "a.csv");
    EXPECT_EQ(NormalizedPath("lnk/../a.csv"), "lnk/../a.csv");
    // The result is "." rather than "", so it still names the current folder.
    EXPECT_EQ(NormalizedPath("sub/.."), ".");
    EXPECT_EQ(NormalizedPath("../data/sub/../a.csv"), "../data/a.csv");
    // The old folder is made current again before remove_all, so the process does not stay inside
    // a removed folder.
    fs::current_path(before);
    fs::remove_all(r);
}
