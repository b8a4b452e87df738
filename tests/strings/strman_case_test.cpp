/*
 * Tests the shared TStringManager on single-byte strings in which bytes above 0x7F count as
 * letters with case. It covers case mapping, proper and word casing with a callback, and
 * character-class queries and extraction. On the comparison side it covers three-way Compare,
 * equality with and without case, and the blank-insensitive IsSame family. IsSame is also checked
 * against Mop on random strings. Further tests cover variants that ignore a set of characters,
 * trimmed and prefix or suffix checks, and FindSame over a list.
 */
#include "strings/StrMan.h"

#include <gtest/gtest.h>

#include <random>

using namespace tabulor;

namespace {
// SM is a const reference to the global StringManager, so every method called below must be const.
const TStringManager& SM = StringManager;
}

TEST(StrManCase, Conversions)
{
    EXPECT_EQ(SM.UpCase("stra\xdf" "e"), "STRA\xdf" "E");  // sharp s has no single upper-case byte
    EXPECT_EQ(SM.LoCase("\xc4\xd6\xdc\x8a\x9fX"), "\xe4\xf6\xfc\x9a\xffx");
    // The AZ variants change only ASCII letters, so the high byte stays as it is.
    EXPECT_EQ(SM.AZUpCase("\xe4" "b"), "\xe4" "B");
    EXPECT_EQ(SM.AZLoCase("\xc4" "B"), "\xc4" "b");
    EXPECT_EQ(SM.UpCase('q'), 'Q');
    EXPECT_EQ(SM.LoCase('\xc9'), '\xe9');
    std::string s = "abc\xe9";
    // The P-prefixed forms change the string in place; the two calls undo each other here.
    SM.PUpCase(s);
    EXPECT_EQ(s, "ABC\xc9");
    SM.PLoCase(s);
    EXPECT_EQ(s, "abc\xe9");
}

TEST(StrManCase, ProperAndWordCase)
{
    // With true, "monday" and "friday" are capitalised but "world" and "said" are not. With false,
    // only the word that opens a sentence after '.' is capitalised. All other letters are lowered,
    // as "HELLO" shows.
    EXPECT_EQ(SM.ProperCase("hello world. on monday", {}, true), "Hello world. On Monday");
    EXPECT_EQ(SM.ProperCase("hello world. on monday", {}, false), "Hello world. On monday");
    EXPECT_EQ(SM.ProperCase("HELLO, I said;friday", {}, true), "Hello, I said;Friday");
    EXPECT_EQ(SM.ProperCase("", {}, true), "");
    // Leading blanks and dots do not stop the first letter from being capitalised.
    EXPECT_EQ(SM.ProperCase(" .. x", {}, true), " .. X");
    std::vector<std::string> asked;
    // '/' splits the text into segments and blank or '-' split words. The first word of each
    // segment is always capitalised, and every other word is capitalised only when the callback
    // returns true, so "three" goes up and "two" stays down.
    const auto r = SM.WordCase("one two-three/four", TCharSet{'/'}, TCharSet{' ', '-'}, [&](const std::string& w) {
        asked.push_back(w);
        return w == "three";
    });
    EXPECT_EQ(r, "One two-Three/Four");
    EXPECT_EQ(asked, (std::vector<std::string>{"two", "three"}));  // never the first word of a segment
}

TEST(StrManCase, Classes)
{
    // An empty string holds neither only digits nor any digit, but IsEmpty counts it, like a
    // blank-only string, as empty.
    EXPECT_FALSE(SM.OnlyDigit(""));
    EXPECT_FALSE(SM.HasDigit(""));
    EXPECT_TRUE(SM.OnlyDigit("0123"));
    EXPECT_FALSE(SM.OnlyDigit("01a"));
    EXPECT_TRUE(SM.HasDigit("ab1"));
    EXPECT_TRUE(SM.IsEmpty(" \t"));
    EXPECT_TRUE(SM.IsEmpty(""));
    EXPECT_FALSE(SM.IsEmpty(" x "));
    EXPECT_TRUE(SM.NotEmpty(" x "));
    EXPECT_TRUE(SM.OnlyAlpha("\xe9t\xe9"));
    EXPECT_TRUE(SM.OnlyUp("AB\xc9"));
    EXPECT_FALSE(SM.OnlyLo("ab1"));
    EXPECT_TRUE(SM.HasUp("aB"));
    EXPECT_FALSE(SM.HasLo("AB"));
    EXPECT_EQ(SM.GetDigit("a1b2"), "12");
    EXPECT_EQ(SM.GetAlpha("a1\xe9-2"), "a\xe9");
    EXPECT_EQ(SM.GetUp("aBcD"), "BD");
    EXPECT_EQ(SM.GetLo("aBcD"), "ac");
    EXPECT_EQ(SM.PurgeDigit("a1b2"), "ab");
    EXPECT_EQ(SM.PurgeAlpha("a1b2"), "12");
    EXPECT_EQ(SM.PurgeUp("aBc"), "ac");
    EXPECT_EQ(SM.PurgeLo("aBc"), "B");
    EXPECT_TRUE(SM.HasChars("abc", TCharSet{'c'}));
    EXPECT_FALSE(SM.OnlyChars("", TCharSet{'c'}));
    EXPECT_TRUE(SM.OnlyChars("cc", TCharSet{'c'}));
    EXPECT_TRUE(SM.IsAlpha('\xff'));
    EXPECT_FALSE(SM.IsAlpha('1'));
    EXPECT_TRUE(SM.IsDigit('7'));
    EXPECT_TRUE(SM.IsUp('\x8a'));
    EXPECT_TRUE(SM.IsLo('\xdf'));
    EXPECT_TRUE(SM.HasChar('x', "axb"));
    // HasCharIC matches letters across case; HasChar does not.
    EXPECT_TRUE(SM.HasCharIC('\xe9', "x\xc9"));
    EXPECT_FALSE(SM.HasChar('\xe9', "x\xc9"));
    EXPECT_EQ(SM.ToSet(cfDigit), TCharSet::Range('0', '9'));
    EXPECT_EQ(SM.ToSet(cfInt), (TCharSet::Range('0', '9') | TCharSet{'+', '-'}));
    EXPECT_EQ(SM.ToSet(cfWhite), TCharSet{});
    // 26 upper-case plus 26 lower-case ASCII letters gives 52.
    EXPECT_EQ(SM.ToSet(cfAZUpper | cfAZLower).Count(), 52);
}

TEST(StrManCompare, CompareAndEqual)
{
    // Compare returns the difference of the first unequal bytes, or else the difference in length.
    // For example, "" against "abc" gives 0 - 3 = -3, and "ABC" against "abc" without case folding
    // gives 'A' - 'a' = -32.
    EXPECT_EQ(SM.Compare("abc", "abd", false), -1);
    EXPECT_EQ(SM.Compare("ab", "abc", false), -1);
    EXPECT_EQ(SM.Compare("", "abc", false), -3);
    EXPECT_EQ(SM.Compare("ABC", "abc", true), 0);
    EXPECT_EQ(SM.Compare("ABC", "abc", false), 'A' - 'a');
    // As unsigned bytes, 0xE9 - 'a' = 233 - 97 = 136, a positive result.
    EXPECT_EQ(SM.Compare("\xe9", "a", false), 0xe9 - 'a');  // bytes compare unsigned
    // No length limit: strings far beyond 32767 bytes compare like short ones.
    const std::string longA(100000, 'a');
    EXPECT_EQ(SM.Compare(longA, longA + "b", false), -1);
    EXPECT_EQ(SM.Compare(longA + "b", longA + "a", false), 1);
    EXPECT_TRUE(SM.Equal("\xe9t\xe9", "\xc9T\xc9", true));
    EXPECT_FALSE(SM.Equal("\xe9t\xe9", "\xc9T\xc9", false));
    EXPECT_FALSE(SM.Equal("ab", "abc", true));
    EXPECT_TRUE(SM.EqualIC('x', 'X'));
    EXPECT_FALSE(SM.Equal('x', 'X'));
}

TEST(StrManCompare, SameIgnoringBlanks)
{
    // Blank runs are collapsed and the ends ignored, but an inner run still counts as one blank.
    // That is why "a b" and "ab" differ.
    EXPECT_TRUE(SM.IsSame("  a   b ", "a b", false));
    EXPECT_FALSE(SM.IsSame("a b", "axb", false));
    EXPECT_FALSE(SM.IsSame("a b", "ab", false));
    EXPECT_FALSE(SM.IsSame("ab", "a b", false));
    EXPECT_TRUE(SM.IsSame("", " \t", false));
    EXPECT_TRUE(SM.IsSameIC("A\tB", "a b"));
    EXPECT_TRUE(SM.IsSameFirst("ab", "  abc", false));
    EXPECT_TRUE(SM.IsSameFirst("a  b", "a\nbc", false));
    EXPECT_FALSE(SM.IsSameFirst("abc", "ab", false));
    EXPECT_TRUE(SM.IsSameFirstIC("AB", "abc"));

    // IsSame is equality of the blank-collapsed forms (Mop agrees with Python's re, see the edit
    // tests): check that on random strings over blanks and two letters.
    std::mt19937 rng(7);
    const char alphabet[] = {' ', '\t', '\0', 'a', 'A', 'b'};
    auto rnd = [&] {
        std::string s(rng() % 7, ' ');
        for (char& c : s)
            c = alphabet[rng() % sizeof alphabet];
        return s;
    };
    for (int k = 0; k < 5000; ++k) {
        const std::string a = rnd(), b = rnd();
        SCOPED_TRACE("'" + a + "' '" + b + "'");
        EXPECT_EQ(SM.IsSame(a, b, false), SM.Mop(a) == SM.Mop(b));
        EXPECT_EQ(SM.IsSame(a, b, true), SM.Mop(a, true) == SM.Mop(b, true));
        // IsSameFirst means that the collapsed first string is a prefix of the collapsed second.
        EXPECT_EQ(SM.IsSameFirst(a, b, false), SM.Mop(b).starts_with(SM.Mop(a)));
    }
}

TEST(StrManCompare, SameWithPurgedCharacters)
{
    const TCharSet dash{'-'};
    // Characters of the set are removed before comparing, so "1-2-3" compares as "123".
    EXPECT_TRUE(SM.IsSame("1-2-3", "123", dash, false));
    EXPECT_TRUE(SM.IsSame("-1-", "1", dash, false));
    // After removal this compares "12" with "123".
    EXPECT_FALSE(SM.IsSame("1-2", "12-3", dash, false));
    EXPECT_TRUE(SM.IsSameIC("a-B", "Ab", dash));
    // Strings made only of purged characters are all equal to the empty string.
    EXPECT_TRUE(SM.IsSame("-", "", dash, false));
    // Both strings purge to empty, so they are equal.
    EXPECT_TRUE(SM.IsSame("-", "+", TCharSet{'-', '+'}, false));
    EXPECT_FALSE(SM.IsSame("-", "x", dash, false));
    EXPECT_TRUE(SM.IsSameFirst("1-2", "12-3", dash, false));
    // "-" purges to the empty string, which is a prefix of any string.
    EXPECT_TRUE(SM.IsSameFirst("-", "x", dash, false));
    // "124" is not a prefix of "123".
    EXPECT_FALSE(SM.IsSameFirst("1-24", "12-3", dash, false));
    EXPECT_TRUE(SM.IsSameFirstIC("A-", "ab", dash));
}

TEST(StrManCompare, TrimmedAndEnds)
{
    EXPECT_TRUE(SM.TrimSame(" ab ", "ab", false));
    // Only the ends are trimmed; inner blank runs must match exactly.
    EXPECT_FALSE(SM.TrimSame("a  b", "a b", false));
    EXPECT_TRUE(SM.TrimSameIC(" AB\t", "ab"));
    EXPECT_TRUE(SM.TrimSameFirst(" ab ", "  abc", false));
    EXPECT_FALSE(SM.TrimSameFirst("ab c", "ab  c", false));
    EXPECT_TRUE(SM.TrimSameFirstIC("AB", "abc"));
    // IsLast(a, b) asks whether b ends with a; the empty string ends any string.
    EXPECT_TRUE(SM.IsLast("", "abc"));
    EXPECT_FALSE(SM.IsLast("abcd", "bcd"));
    EXPECT_TRUE(SM.IsLast("cd", "abcd"));
    EXPECT_TRUE(SM.IsLastIC("CD", "abcd"));
    EXPECT_TRUE(SM.IsFirst("", ""));
    EXPECT_FALSE(SM.IsFirst("abc", "ab"));
    EXPECT_TRUE(SM.IsFirstIC("AB", "abc"));
    EXPECT_FALSE(SM.IsFirst("AB", "abc"));
}

TEST(StrManCompare, FindSame)
{
    const std::vector<std::string> list{"x", " Hello   World ", "hello world"};
    // FindSame returns the index of the first entry that IsSame matches, and -1 when there is none
    // or the list is empty. "hello  world" skips entry 1 because case is kept.
    EXPECT_EQ(SM.FindSame("Hello World", list), 1);
    EXPECT_EQ(SM.FindSame("hello  world", list), 2);
    EXPECT_EQ(SM.FindSameIC("HELLO WORLD", list), 1);
    EXPECT_EQ(SM.FindSame("nothing", list), -1);
    EXPECT_EQ(SM.FindSame("x", {}), -1);
    EXPECT_TRUE(SM.HasSame("x", list));
    EXPECT_FALSE(SM.HasSameIC("y", list));
}
