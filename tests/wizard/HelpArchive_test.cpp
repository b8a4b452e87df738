/*
 * Tests the help-archive code. UnpackHelpArchive empties the target Help folder and then writes
 * the archive's stored and deflated entries into it, and it can report refused entry names through
 * an optional vector. EmptyHelpFolder refuses any folder not named Help and deletes links without
 * following them. ReadHelpArchive throws std::runtime_error on input it cannot parse. Each test
 * works in its own Sandbox temporary tree, which is deleted when the test ends.
 */
#include "wizard/HelpArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace tabulor;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path)
{
    // Reads in binary mode so that the expected contents are compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Sandbox {
    std::string root;
    Sandbox()
    {
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/tabulor_help_XXXXXX";
        root = ::mkdtemp(tmpl);
        fs::create_directories(root + "/settings/Help");
    }
    ~Sandbox() { fs::remove_all(root); }
    // Ends with a slash so that callers can append entry names directly; the last folder is named
    // Help, which EmptyHelpFolder requires.
    std::string Help() const { return root + "/settings/Help/"; }
};

}  // namespace

TEST(HelpArchive, UnpacksStoredAndDeflatedEntriesAfterEmptyingTheFolder)
{
    Sandbox s;
    // A stale file and a nested folder that the archive does not contain show that the folder is
    // emptied before anything is unpacked.
    std::ofstream(s.Help() + "stale.htm") << "old";
    fs::create_directories(s.Help() + "oldsub/deeper");
    std::ofstream(s.root + "/settings/tabulor.ini") << "[MISC]\n";
    ASSERT_TRUE(UnpackHelpArchive(std::string(TABULOR_FIXTURES) + "/help/good.zip", s.Help()));
    EXPECT_FALSE(fs::exists(s.Help() + "stale.htm"));
    EXPECT_FALSE(fs::exists(s.Help() + "oldsub"));
    EXPECT_EQ(Slurp(s.Help() + "en_start.htm"), "<html><body>start</body></html>");
    std::string logo;
    // 200 repetitions of the five bytes "logo " give the expected 1000-byte text of the deflated
    // entry.
    for (int i = 0; i < 200; ++i)
        logo += "logo ";
    EXPECT_EQ(Slurp(s.Help() + "img/logo.txt"), logo);
    // Only the help folder was touched.
    EXPECT_TRUE(fs::exists(s.root + "/settings/tabulor.ini"));
}

TEST(HelpArchive, RefusesAbsoluteAndParentEntries)
{
    Sandbox s;
    std::vector<std::string> refused;
    ASSERT_TRUE(UnpackHelpArchive(std::string(TABULOR_FIXTURES) + "/help/hostile.zip", s.Help(),
                                  &refused));
    // Five entries are refused, and only ok.htm is written.
    EXPECT_EQ(refused.size(), 5u);
    EXPECT_EQ(Slurp(s.Help() + "ok.htm"), "fine");
    EXPECT_FALSE(fs::exists("/tmp/tabulor_abs_escape.txt"));
    EXPECT_FALSE(fs::exists(s.root + "/settings/escape_parent.txt"));
    EXPECT_FALSE(fs::exists(s.root + "/escape_deep.txt"));
    EXPECT_FALSE(fs::exists(s.root + "/settings/escape_backslash.txt"));
    // The recursive count includes folders, so a count of 1 also shows that no subfolder was
    // created.
    int inHelp = 0;
    for (auto& e : fs::recursive_directory_iterator(s.Help())) {
        (void)e;
        ++inHelp;
    }
    EXPECT_EQ(inHelp, 1);

    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"a.htm", true},      {"sub/a.htm", true}, {"a..b.htm", true},
                 {"", false},          {"/a", false},       {"\\a", false},
                 {"../a", false},      {"a/../../b", false}, {"a\\..\\b", false},
                 {"C:a", false},       {"..", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeArchiveEntryName(c.name), c.safe) << c.name;
}

TEST(HelpArchive, EmptiesOnlyAFolderNamedHelp)
{
    Sandbox s;
    std::string other = s.root + "/settings/";
    std::ofstream(other + "keep.txt") << "x";
    // The settings folder is not named Help, so both calls return false and keep.txt survives.
    EXPECT_FALSE(EmptyHelpFolder(other));
    EXPECT_FALSE(UnpackHelpArchive(std::string(TABULOR_FIXTURES) + "/help/good.zip", other));
    EXPECT_TRUE(fs::exists(other + "keep.txt"));
    // A link inside Help is removed, not followed.
    std::ofstream(s.root + "/outside.txt") << "precious";
    fs::create_symlink(s.root + "/outside.txt", s.Help() + "link");
    fs::create_directories(s.root + "/outdir");
    std::ofstream(s.root + "/outdir/f.txt") << "precious";
    fs::create_directory_symlink(s.root + "/outdir", s.Help() + "dirlink");
    EXPECT_TRUE(EmptyHelpFolder(s.Help()));
    EXPECT_EQ(Slurp(s.root + "/outside.txt"), "precious");
    EXPECT_EQ(Slurp(s.root + "/outdir/f.txt"), "precious");
    // A missing archive unpacks nothing and is no error.
    EXPECT_TRUE(UnpackHelpArchive(s.root + "/none.zip", s.Help()));
}

TEST(HelpArchive, MalformedArchivesAreRefused)
{
    std::string good = Slurp(std::string(TABULOR_FIXTURES) + "/help/good.zip");
    EXPECT_EQ(ReadHelpArchive(good).size(), 3u);
    EXPECT_THROW(ReadHelpArchive(""), std::runtime_error);
    // This is the end-of-central-directory signature alone, without the rest of its record.
    EXPECT_THROW(ReadHelpArchive("PK\x05\x06"), std::runtime_error);
    // Every truncation fails cleanly, never reads past the end.
    for (size_t n = 0; n < good.size(); n += 7)
        EXPECT_THROW(ReadHelpArchive(good.substr(0, n)), std::runtime_error) << n;
}
