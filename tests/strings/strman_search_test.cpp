/*
 * Checks the basic forward and reverse substring searches and the Before/After splitters. Results
 * are 1-based positions with 0 for no match; a start of 0 or below is accepted, and for the
 * reverse search 0 and -1 mean the whole string. The last test replays the pos and posrev rows of
 * search_vectors.tsv, with fields passed through Unhex.
 */
#include "strings/StrMan.h"

#include "strman_vectors.h"

#include <gtest/gtest.h>

using namespace tabulor;
using strman_test::Unhex;

namespace {
const TStringManager& SM = StringManager;
}

TEST(StrManSearch, PosForms)
{
    struct Case { const char* sub; const char* s; int start; int want; };
    // Start 4 in "xxab" is past where the match begins, so 0; an empty sub, an empty string or a
    // sub longer than the string all give 0.
    for (const Case& c : {Case{"ab", "xxab", 0, 3}, Case{"ab", "xxab", 4, 0}, Case{"", "abc", 1, 0},
                          Case{"a", "", 1, 0}, Case{"ab", "xxab", -7, 3}, Case{"abc", "ab", 1, 0},
                          Case{"b", "abab", 3, 4}, Case{"a", "abc", 4, 0}}) {
        SCOPED_TRACE(std::string(c.sub) + " in " + c.s);
        EXPECT_EQ(SM.Pos(std::string_view(c.sub), c.s, c.start), c.want);
    }
    EXPECT_EQ(SM.Pos(':', "12:30", 1), 3);
    EXPECT_EQ(SM.Pos(':', "12:30", 4), 0);
    EXPECT_EQ(SM.Pos(':', "12:30", -3), 3);
    // A start past the end finds nothing.
    EXPECT_EQ(SM.Pos(':', "12:30", 99), 0);
    EXPECT_EQ(SM.Pos(TCharSet{'-', '/'}, "1/2-3", 1), 2);
    // From 3 the '/' at 2 is behind, so the '-' at 4 is found.
    EXPECT_EQ(SM.Pos(TCharSet{'-', '/'}, "1/2-3", 3), 4);
    EXPECT_EQ(SM.Pos(TCharSet{'x'}, "1/2-3", 0), 0);
}

TEST(StrManSearch, PosRevNeverLooksBeyondItsStart)
{
    EXPECT_EQ(SM.PosRev("a", "abab", -1), 3);
    EXPECT_EQ(SM.PosRev("a", "abab", 0), 3);
    // From 2 the last 'a' is out of reach, leaving the one at 1.
    EXPECT_EQ(SM.PosRev("a", "abab", 2), 1);
    EXPECT_EQ(SM.PosRev("abc", "ab", 0), 0);
    EXPECT_EQ(SM.PosRev("", "ab", 0), 0);
    // A start of length(s) - length(SubStr) must not reach the match that begins one further on.
    EXPECT_EQ(SM.PosRev("ab", "abab", 2), 1);
    EXPECT_EQ(SM.PosRev("ab", "abab", 3), 3);
    EXPECT_EQ(SM.PosRev("ab", "abab", 50), 3);
    // The only match begins at 3, after the start, so there is none.
    EXPECT_EQ(SM.PosRev("ab", "xxab", 2), 0);
}

TEST(StrManSearch, PiecesAroundSeparator)
{
    EXPECT_EQ(SM.Before(":", "12:30:15"), "12");
    EXPECT_EQ(SM.After(":", "12:30:15"), "30:15");
    EXPECT_EQ(SM.BeforeRev(":", "12:30:15"), "12:30");
    EXPECT_EQ(SM.AfterRev(":", "12:30:15"), "15");
    // With a start, the split happens at the first separator from that position, yet Before still
    // returns everything ahead of it.
    EXPECT_EQ(SM.Before(":", "12:30:15", 4), "12:30");
    EXPECT_EQ(SM.After(":", "12:30:15", 4), "15");
    EXPECT_EQ(SM.Before(";", "1230"), "1230");
    EXPECT_EQ(SM.BeforeRev(";", "1230"), "1230");
    EXPECT_EQ(SM.After(";", "1230"), "");
    EXPECT_EQ(SM.AfterRev(";", "1230"), "");
    // Multi-character separators split at their first or last occurrence.
    EXPECT_EQ(SM.After("..", "a..b..c"), "b..c");
    EXPECT_EQ(SM.AfterRev("..", "a..b..c"), "c");
    // UTF-8 text passes through unharmed around an ASCII separator.
    EXPECT_EQ(SM.Before(";", "Temp. \xC2\xB0" "C;Druck"), "Temp. \xC2\xB0" "C");
}

TEST(StrManSearch, AgreesWithPythonFindAndRfind)
{
    int checked = 0;
    for (const auto& r : strman_test::ReadVectors("search_vectors.tsv")) {
        const std::string& op = r[0];
        if (op != "pos" && op != "posrev")
            continue;
        const std::string sub = Unhex(r[1]), s = Unhex(r[2]);
        const int start = std::stoi(r[3]), want = std::stoi(r[4]);
        SCOPED_TRACE(op + " " + r[1] + " " + r[2] + " " + r[3]);
        EXPECT_EQ(op == "pos" ? SM.Pos(std::string_view(sub), s, start) : SM.PosRev(sub, s, start), want);
        ++checked;
    }
    // A lower bound, so an empty vector file cannot pass with nothing checked.
    EXPECT_GT(checked, 1000);
}
