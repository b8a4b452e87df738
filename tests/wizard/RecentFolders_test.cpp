/*
 * Tests AbbreviatePath, which shortens a path to at most a given length by keeping its head and
 * tail parts around "...", and TRecentFolders, a most-recent-first folder list that is written to
 * and read back from a file with one folder per line. Exact results are pinned for chosen maxima,
 * then a sweep checks the length limit.
 */
#include "wizard/RecentFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tabulor;

TEST(AbbreviatePath, ShortPathsStayWhole)
{
    std::string p30 = "/home/anna/measurements/2020/";
    // The literal is 29 characters, so the second call sits exactly at the limit and must still
    // come back whole.
    ASSERT_EQ(p30.size(), 29u);
    EXPECT_EQ(AbbreviatePath(p30, 95), p30);
    EXPECT_EQ(AbbreviatePath(p30, 29), p30);
}

TEST(AbbreviatePath, HeadAndTailAroundDotsWithinTheMaximum)
{
    const std::string x(30, 'x'), y(30, 'y'), z(30, 'z');
    const std::string path = "/data/" + x + "/" + y + "/" + z + "/end/";
    // 6 + 30 + 1 + 30 + 1 + 30 + 5 gives 103, more than 95, so every call here must shorten.
    ASSERT_EQ(path.size(), 103u);
    // Worked by hand: rounds give "/.../end" (8), "/data/.../zzz.../end" (44), then 106 > 95.
    EXPECT_EQ(AbbreviatePath(path, 95), "/data/.../" + z + "/end");
    EXPECT_EQ(AbbreviatePath(path, 44), "/data/.../" + z + "/end");
    EXPECT_EQ(AbbreviatePath(path, 43), "/.../end");
    // With less room than "/.../end" needs, only "..." and the last max−3 characters remain: 5
    // gives "...nd", and at 2 even the dots are cut.
    EXPECT_EQ(AbbreviatePath(path, 5), "...nd");
    EXPECT_EQ(AbbreviatePath(path, 2), "..");
    // Two parts: "..." and the last one.
    EXPECT_EQ(AbbreviatePath("/" + x + y, 40), "..." + x.substr(0, 7) + y);
    // The relative head is dropped as well: ".../" plus the 60-character last part makes 64,
    // within 68.
    EXPECT_EQ(AbbreviatePath("relative/" + x + y, 68), ".../" + x + y);
    // No separator at all.
    EXPECT_EQ(AbbreviatePath(x + y, 10), "..." + y.substr(0, 7));
}

TEST(AbbreviatePath, NeverLongerThanTheMaximum)
{
    std::vector<std::string> paths = {
        "/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/",
        "/" + std::string(200, 'q'),
        "C:\\data\\" + std::string(120, 'w') + "\\sub\\",
        "/home/" + std::string(50, 'u') + "/" + std::string(50, 'v') + "/",
        std::string(300, '/'),
    };
    // Every maximum from 0 to 130 is tried on each path, including 300 separators and a backslash
    // path, so no branch may overshoot.
    for (const auto& p : paths)
        for (size_t max = 0; max <= 130; ++max)
            EXPECT_LE(AbbreviatePath(p, max).size(), max) << p << " max " << max;
}

TEST(RecentFolders, AddMovesToTopAndCapsAtTwenty)
{
    TRecentFolders r;
    r.Add("   ");
    EXPECT_TRUE(r.Items().empty());
    r.Add("/data/a");
    r.Add("/data/b/");
    // A trailing separator is added on storing, so this is the same entry as "/data/a", which
    // moves to the top instead of repeating.
    r.Add("/data/a/");
    EXPECT_EQ(r.Items(), (std::vector<std::string>{"/data/a/", "/data/b/"}));
    // Two folders whose names differ only in case are two folders on Linux.
    r.Add("/data/Run");
    r.Add("/data/run");
    EXPECT_EQ(r.Items(), (std::vector<std::string>{"/data/run/", "/data/Run/", "/data/a/", "/data/b/"}));
    TRecentFolders full;
    // Twenty-one distinct folders, one over the cap of twenty.
    for (int i = 1; i <= 21; ++i)
        full.Add("/f" + std::to_string(i));
    ASSERT_EQ(full.Items().size(), 20u);
    EXPECT_EQ(full.Items().front(), "/f21/");
    EXPECT_EQ(full.Items().back(), "/f2/");  // the 21st distinct folder pushed /f1/ out
}

TEST(RecentFolders, DirCfgRoundTrip)
{
    char tmpl[] = "/tmp/tabulor_dircfg_XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    std::string cfg = dir + "/dir.cfg";
    TRecentFolders r;
    EXPECT_FALSE(r.Load(cfg));  // missing file: nothing loaded, no error shown
    r.Add("/x/");
    r.Add("/y/with blank/");
    ASSERT_TRUE(r.Save(cfg));
    std::ifstream in(cfg);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "/y/with blank/\n/x/\n");
    {
        std::ofstream out(cfg);
        // Windows line ends, an empty line, a folder without its trailing separator and two
        // spellings of "/one/" exercise reading.
        out << "/one/\r\n\r\n/two\r\n/ONE/\r\n/one\r\n";
    }
    TRecentFolders back;
    ASSERT_TRUE(back.Load(cfg));
    // The CRs and the blank line are dropped, "/two" gains its separator, "/ONE/" stays as a
    // different folder and the later "/one" is dropped as a repeat; file order is kept.
    EXPECT_EQ(back.Items(), (std::vector<std::string>{"/one/", "/two/", "/ONE/"}));
    std::filesystem::remove_all(dir);
}
