/*
 * Checks TStringManager's padding, trimming, purging, replacing and quoting calls, their in-place
 * P forms and the forms that edit a std::vector of lines through a pointer. The P forms change
 * their string argument instead of returning a new string. The line-list forms return the number
 * of lines left and take a null list as 0 lines. Fixed expectations come first; the last test
 * compares four operations with rows from search_vectors.tsv and expects exactly 1600 of them.
 */
#include "strings/StrMan.h"

#include "strman_vectors.h"

#include <gtest/gtest.h>

using namespace tabulor;
using strman_test::Unhex;

namespace {
// Shared manager reference; Lines is the list type the line-list calls take by pointer.
const TStringManager& SM = StringManager;
using Lines = std::vector<std::string>;
}

TEST(StrManRework, PaddingAndRepetition)
{
    // PadCut cuts to the absolute width, keeping the left part; when padding, a positive width
    // pads on the right and a negative one on the left.
    EXPECT_EQ(SM.PadCut("abcdef", 3, ' '), "abc");
    EXPECT_EQ(SM.PadCut("abcdef", -3, ' '), "abc");
    EXPECT_EQ(SM.PadCut("ab", -4, '*'), "**ab");
    EXPECT_EQ(SM.PadCut("ab", 4, '*'), "ab**");
    EXPECT_EQ(SM.PadLeft("7", 3, '0'), "007");
    // PadLeft accepts 32768 characters and throws ERangeError above that, while PadCut already
    // rejects 32768.
    EXPECT_EQ(SM.PadLeft("", 32768, ' ').size(), 32768u);
    EXPECT_THROW(SM.PadLeft("", 32769, ' '), ERangeError);
    EXPECT_THROW(SM.PadCut("", 32768, ' '), ERangeError);
    EXPECT_EQ(SM.Center("ab", 6, '*'), "**ab**");
    // Odd padding puts the extra character on the right: 3 spare characters give two before and
    // one after.
    EXPECT_EQ(SM.Center("abc", 6, '*'), "**abc*");
    // A width below the length returns the text unchanged.
    EXPECT_EQ(SM.Center("abc", 2, '*'), "abc");
    EXPECT_EQ(SM.RepeatChar('x', 3), "xxx");
    // A negative count yields an empty string, and a huge RepeatStr request raises ERangeError.
    EXPECT_EQ(SM.RepeatChar('x', -1), "");
    EXPECT_EQ(SM.RepeatStr("ab", 3), "ababab");
    EXPECT_EQ(SM.RepeatStr("ab", 0), "");
    EXPECT_THROW(SM.RepeatStr("ab", 2000000000), ERangeError);
}

TEST(StrManRework, TrimmingAndCollapsing)
{
    // Trim removes spaces, tabs, CR and LF at both ends; the bool also upper-cases the result.
    EXPECT_EQ(SM.Trim(" \t a b \r\n", false), "a b");
    EXPECT_EQ(SM.Trim(" ab ", true), "AB");
    // Upper-casing covers bytes above 127 as well.
    EXPECT_EQ(SM.TrimUp(" \xe9 "), "\xc9");
    EXPECT_EQ(SM.Trim("--a-b--", TCharSet{'-'}, false), "a-b");
    EXPECT_EQ(SM.TrimLeft("  a  ", false), "a  ");
    EXPECT_EQ(SM.TrimRight("  a  ", true), "  A");
    // TrimLen gives the length the trimmed string would have.
    EXPECT_EQ(SM.TrimLen("  ab  "), 2);
    // MopUp trims, collapses each inner run of blanks to one space and upper-cases.
    EXPECT_EQ(SM.MopUp(" a  b "), "A B");
    std::string s = " a \t b ";
    // PMop edits in place; the space-tab-space run inside becomes one space.
    SM.PMop(s);
    EXPECT_EQ(s, "a b");
    s = " x ";
    SM.PTrimUp(s);
    EXPECT_EQ(s, "X");
    // Strip drops the character at both ends and cuts each inner run of it to one; a string made
    // only of that character becomes empty.
    EXPECT_EQ(SM.Strip("--a---b--", '-', false), "a-b");
    EXPECT_EQ(SM.Strip("----", '-', false), "");
    EXPECT_EQ(SM.StripUp("xaxxbx", 'x'), "AXB");
    s = "--a---b--";
    SM.PStrip(s, '-');
    EXPECT_EQ(s, "a-b");
}

TEST(StrManRework, LineLists)
{
    Lines l{" a ", "   ", "b  c"};
    // Trimming keeps blank lines as empty strings, so the count stays 3.
    EXPECT_EQ(SM.Trim(&l, false), 3);
    EXPECT_EQ(l, (Lines{"a", "", "b  c"}));
    // Mop drops the lines that end up empty and collapses inner spaces, leaving 2.
    EXPECT_EQ(SM.Mop(&l, true), 2);
    EXPECT_EQ(l, (Lines{"a", "b c"}));
    l = {"x", " \t", "", "y"};
    // Whitespace-only lines count as empty and are removed.
    EXPECT_EQ(SM.DelEmptyLines(&l), 2);
    EXPECT_EQ(l, (Lines{"x", "y"}));
    l = {"", "a", "", "", "b", "", ""};
    // DelExtraLines drops leading and trailing empty lines and keeps one line of each inner run,
    // leaving 3.
    EXPECT_EQ(SM.DelExtraLines(&l), 3);
    EXPECT_EQ(l, (Lines{"a", "", "b"}));
    l = {" ", "\t", "a", " ", "\t", "b"};  // the last of a run stays
    EXPECT_EQ(SM.DelExtraLines(&l), 3);
    EXPECT_EQ(l, (Lines{"a", "\t", "b"}));
    l = {" ", " "};
    // A list of only blank lines ends up with none.
    EXPECT_EQ(SM.DelExtraLines(&l), 0);
    // A null list is accepted and reported as 0 lines.
    EXPECT_EQ(SM.Trim(static_cast<Lines*>(nullptr), true), 0);
    EXPECT_EQ(SM.Mop(static_cast<Lines*>(nullptr), true), 0);
    EXPECT_EQ(SM.DelEmptyLines(nullptr), 0);
    EXPECT_EQ(SM.DelExtraLines(nullptr), 0);
}

TEST(StrManRework, Purging)
{
    // Purge removes every character of the set; the bool upper-cases what remains.
    EXPECT_EQ(SM.Purge("a1b2", TCharSet::Range('0', '9'), true), "AB");
    EXPECT_EQ(SM.Purge("a-b-", '-'), "ab");
    // PurgeWhile removes only the leading run, PurgeWhileRev the trailing one and PurgeWhileOuter
    // both.
    EXPECT_EQ(SM.PurgeWhile("00120", TCharSet{'0'}), "120");
    EXPECT_EQ(SM.PurgeWhile("000", TCharSet{'0'}), "");
    EXPECT_EQ(SM.PurgeWhileRev("01200", TCharSet{'0'}), "012");
    EXPECT_EQ(SM.PurgeWhileOuter("01200", TCharSet{'0'}), "12");
    // StripDouble cuts doubled characters to one; characters in the third set go entirely and
    // those in the second keep their doubling, so "aa" survives in the next line.
    EXPECT_EQ(SM.StripDouble("aabbcc", TCharSet{}, TCharSet{'c'}, false), "ab");
    EXPECT_EQ(SM.StripDouble("aabbcc", TCharSet{'a'}, TCharSet{'c'}, false), "aab");
    EXPECT_EQ(SM.StripDouble("aabb", TCharSet{}, TCharSet{}, true), "AB");
    // GetChars keeps only the characters found in the second argument, in their original order.
    EXPECT_EQ(SM.GetChars("a1b2c3", std::string_view("123")), "123");
    // The union of both arguments, each character once, in sorted order.
    EXPECT_EQ(SM.GetSingleSorted("cab", "bd"), "abcd");
    EXPECT_EQ(SM.Sort("cab"), "abc");
    EXPECT_EQ(SM.Sort("\xe9" "a\x01"), "\x01" "a\xe9");  // bytes sort unsigned
    EXPECT_EQ(SM.Rev("abc"), "cba");
}

TEST(StrManRework, ReplaceFrontEnds)
{
    int start = 1;
    // ReplaceOnce changes the first match at or after start.
    EXPECT_EQ(SM.ReplaceOnce("a", "X", "banana", start), "bXnana");
    EXPECT_EQ(start, 1);
    start = 3;
    EXPECT_EQ(SM.ReplaceOnce("A", "X", "banana", start, true), "banXna");
    start = 9;
    // A start past the end replaces nothing and sets start to 0.
    EXPECT_EQ(SM.ReplaceOnce("a", "X", "banana", start), "banana");
    EXPECT_EQ(start, 0);
    std::string s = "Cat cat";
    // Exact case: only the lower-case "cat" is replaced, and the return value is the number of
    // replacements.
    EXPECT_EQ(SM.PReplace("cat", "dog", s), 1);
    EXPECT_EQ(s, "Cat dog");
    s = "Cat cat concat";
    // With both flags set only whole words change, case is ignored, and each replacement takes the
    // case of the word it replaces, so "Cat" becomes "Dog".
    EXPECT_EQ(SM.PReplaceIC("cat", "dog", s, true, true), 2);
    EXPECT_EQ(s, "Dog dog concat");
    // Replace also changes matches inside words.
    EXPECT_EQ(SM.Replace("cat", "dog", "cat concat"), "dog condog");
    EXPECT_EQ(SM.ReplaceIC("CAT", "dog", "Cat"), "dog");
    EXPECT_EQ(SM.ReplaceWord("cat", "dog", "cat concat"), "dog concat");
    EXPECT_EQ(SM.ReplaceWordIC("cat", "dog", "CAT concat", true), "DOG concat");
    // With a delimiter set of only the space, '_' does not end a word, so "cat_x" holds no whole
    // "cat".
    EXPECT_EQ(SM.ReplaceWord("cat", "dog", "cat_x", false, false, TCharSet{' '}), "cat_x");
    EXPECT_EQ(SM.Del("ab", "xabyab"), "xy");
    EXPECT_EQ(SM.DelIC("AB", "xabyAb"), "xy");
    // DelWord also removes one adjacent space by default; with false both spaces stay, and the "b"
    // inside "ab" is left alone.
    EXPECT_EQ(SM.DelWord("b", "a b c"), "a c");
    EXPECT_EQ(SM.DelWord("b", "a b c", false), "a  c");
    EXPECT_EQ(SM.DelWord("b", "ab b"), "ab");
    EXPECT_EQ(SM.DelWordIC("B", "a b c"), "a c");
    EXPECT_EQ(SM.Replace('a', 'o', "bAnana"), "bAnono");
    // The char form ignores case only when the last argument is true.
    EXPECT_EQ(SM.Replace('a', 'o', "bAnana", true), "bonono");
    // ReplaceIC also folds the case of high bytes, so both of them match.
    EXPECT_EQ(SM.ReplaceIC('\xe9', 'e', "\xc9t\xe9"), "ete");
}

TEST(StrManRework, PrefixesSuffixesAndEnclosing)
{
    // DelIfFirst removes the prefix only when it is present; the bool makes the comparison
    // case-insensitive.
    EXPECT_EQ(SM.DelIfFirst("ab", "abc"), "c");
    EXPECT_EQ(SM.DelIfFirst("AB", "abc", true), "c");
    EXPECT_EQ(SM.DelIfFirst("x", "abc"), "abc");
    EXPECT_EQ(SM.DelIfLast("bc", "abc"), "a");
    std::string s = "abc";
    // The P forms edit in place and report whether anything was removed; an empty prefix counts as
    // not present.
    EXPECT_TRUE(SM.PDelIfFirst("a", s));
    EXPECT_EQ(s, "bc");
    EXPECT_FALSE(SM.PDelIfFirst("", s));
    EXPECT_FALSE(SM.PDelIfLast("x", s));
    EXPECT_TRUE(SM.PDelIfLast("C", s, true));
    EXPECT_EQ(s, "b");
    // The set forms remove a single leading or trailing character if it belongs to the set.
    EXPECT_EQ(SM.DelIfFirst(TCharSet{'+', '-'}, "-5"), "5");
    EXPECT_EQ(SM.DelIfLast(TCharSet{'\\'}, "a\\"), "a");
    s = "+5";
    EXPECT_TRUE(SM.PDelIfFirst(TCharSet{'+'}, s));
    EXPECT_FALSE(SM.PDelIfFirst(TCharSet{'+'}, s));
    EXPECT_FALSE(SM.PDelIfLast(TCharSet{'+'}, s));
    // DelEnd removes that many characters from the end, clamped to the length.
    EXPECT_EQ(SM.DelEnd("abcd", 2), "ab");
    EXPECT_EQ(SM.DelEnd("abcd", 9), "");
    EXPECT_EQ(SM.DelEnd("abcd", 0), "abcd");
    s = "abcd";
    SM.DelEndP(s, 1);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(SM.EnsureFirst("/", "a"), "/a");
    EXPECT_EQ(SM.EnsureFirst("/", "/a"), "/a");
    EXPECT_EQ(SM.EnsureLast(";", "a;"), "a;");
    EXPECT_EQ(SM.EnsureLast(";", "a"), "a;");
    s.clear();
    // AddEnsureDelim puts the delimiter only between items, never before the first.
    SM.AddEnsureDelim(s, "a", ", ");
    SM.AddEnsureDelim(s, "b", ", ");
    EXPECT_EQ(s, "a, b");

    // First flag: enclosing layers are removed repeatedly, so "''x''" loses both pairs.
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'\''}, "''x''", true, false), "x");
    // The set holds only '(', which is not at the end of "((x))", so it stays.
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'('}, "((x))", true, false), "((x))");
    // Second flag: the two ends need not carry the same character; without it "\"x'" stays.
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'"', '\''}, "\"x'", false, true), "x");
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'"', '\''}, "\"x'", false, false), "\"x'");
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'"'}, "\"x\"", false, false), "x");
    // A lone enclosing character is kept unless the second flag is set.
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'"'}, "\"", false, false), "\"");
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'"'}, "\"", false, true), "");
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'"', '\''}, "\"'x\"", true, true), "x");
    EXPECT_EQ(SM.DelEnclosed(TCharSet{'"'}, "", true, true), "");
    // EnsureEnclosed with true completes each end on its own; with false it adds a full pair
    // unless both ends already carry the character, so "'x" becomes "''x'".
    EXPECT_EQ(SM.EnsureEnclosed('\'', "x", false), "'x'");
    EXPECT_EQ(SM.EnsureEnclosed('\'', "'x", true), "'x'");
    EXPECT_EQ(SM.EnsureEnclosed('\'', "x'", true), "'x'");
    EXPECT_EQ(SM.EnsureEnclosed('\'', "'x", false), "''x'");
    EXPECT_EQ(SM.EnsureEnclosed('\'', "'x'", false), "'x'");
    // A single quote counts as the opening one when the flag is true, and gets a full pair added
    // when it is false.
    EXPECT_EQ(SM.EnsureEnclosed('\'', "'", true), "''");
    EXPECT_EQ(SM.EnsureEnclosed('\'', "'", false), "'''");
}

TEST(StrManRework, QuotingAndPaths)
{
    // Quote doubles each inner quote character and wraps the result; UnQuote reverses it.
    EXPECT_EQ(SM.Quote("it's", '\''), "'it''s'");
    EXPECT_EQ(SM.UnQuote("'it''s'", '\''), "it's");
    EXPECT_EQ(SM.UnQuote("abc", '\''), "abc");
    // A lone quote or an empty quoted string unquotes to an empty string.
    EXPECT_EQ(SM.UnQuote("'", '\''), "");
    EXPECT_EQ(SM.UnQuote("''", '\''), "");
    // Round trip with the quote character repeated inside, including at the very end.
    EXPECT_EQ(SM.UnQuote(SM.Quote("a\"\"b\"", '"'), '"'), "a\"\"b\"");
    EXPECT_EQ(SM.QuoteIfUnQuoted("abc", '"'), "\"abc\"");
    EXPECT_EQ(SM.QuoteIfUnQuoted("\"abc\"", '"'), "\"abc\"");
    EXPECT_EQ(SM.QuoteIfUnQuoted("", '"'), "\"\"");
    // SlashAdd appends a backslash only when missing and leaves an empty string empty.
    EXPECT_EQ(SM.SlashAdd("C:\\dir"), "C:\\dir\\");
    EXPECT_EQ(SM.SlashAdd("C:\\dir\\"), "C:\\dir\\");
    EXPECT_EQ(SM.SlashAdd(""), "");
    EXPECT_EQ(SM.SlashDel("C:\\dir\\"), "C:\\dir");
    EXPECT_EQ(SM.SlashDel("C:\\dir"), "C:\\dir");
    // When the path is too long, the leading directories give way to "..." before the file name.
    EXPECT_EQ(SM.Abridge_FileName("C:\\dir\\sub\\file.txt", 14), "...\\file.txt");
    EXPECT_EQ(SM.Abridge_FileName("C:\\dir\\sub\\file.txt", 40), "C:\\dir\\sub\\file.txt");
    // A file name too long on its own loses its start instead.
    EXPECT_EQ(SM.Abridge_FileName("C:\\dir\\averylongname.txt", 10), "...me.txt");
    // A tiny limit still yields "...", which is longer than the limit.
    EXPECT_EQ(SM.Abridge_FileName("abc", 2), "...");
}

TEST(StrManRework, AgreesWithPython)
{
    int checked = 0;
    for (const auto& r : strman_test::ReadVectors("search_vectors.tsv")) {
        const std::string& op = r[0];
        SCOPED_TRACE(op + " " + r[1]);
        // Fields of each recognised row go through Unhex; for trim the expected text also gives
        // the TrimLen answer.
        if (op == "trim") {
            EXPECT_EQ(SM.Trim(Unhex(r[1]), false), Unhex(r[2]));
            EXPECT_EQ(SM.TrimLen(Unhex(r[1])), static_cast<int>(Unhex(r[2]).size()));
        } else if (op == "strip") {
            // The strip row holds the character as the first byte of its field.
            EXPECT_EQ(SM.Strip(Unhex(r[1]), Unhex(r[2])[0], false), Unhex(r[3]));
        } else if (op == "stripdouble") {
            EXPECT_EQ(SM.StripDouble(Unhex(r[1]), TCharSet::Of(Unhex(r[2])), TCharSet::Of(Unhex(r[3])), false),
                      Unhex(r[4]));
        } else if (op == "sort") {
            EXPECT_EQ(SM.Sort(Unhex(r[1])), Unhex(r[2]));
        } else {
            continue;
        }
        ++checked;
    }
    // An exact count, so any change in the number of these rows in the vector file shows up here.
    EXPECT_EQ(checked, 1600);
}
