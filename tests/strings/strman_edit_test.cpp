/*
 * Checks the text-editing helpers: padding, blank collapsing, character-set filters,
 * single-character case changes, word splitting, and the two search-and-replace routines. PReplace
 * edits its string in place, returns the number of replacements and may change its start argument,
 * so its tests check all three. The last test compares rows from a vector file, with every text
 * hex-encoded, against the same helpers.
 */
#include "strings/StrMan.h"

#include "strman_vectors.h"

#include <gtest/gtest.h>

using namespace tabulor;
using strman_test::Unhex;

namespace {
const TStringManager& SM = StringManager;
const TCharSet kDigits = TCharSet::Range('0', '9');
}

// A positive length pads on the right, a negative one on the left, and text already long enough is
// never cut.
TEST(StrManEdit, Pad)
{
    struct Case { const char* s; int len; const char* want; };
    for (const Case& c : {Case{"5", 3, "500"}, Case{"5", -3, "005"}, Case{"1234", 3, "1234"},
                          Case{"1234", -3, "1234"}, Case{"", 3, "000"}, Case{"5", 0, "5"}, Case{"", 0, ""}}) {
        SCOPED_TRACE(std::string(c.s) + " " + std::to_string(c.len));
        EXPECT_EQ(SM.Pad(c.s, c.len, '0'), c.want);
    }
    // The magnitude may reach 32768 to the left; 40000 and -32769 raise.
    EXPECT_EQ(SM.Pad("", -32768, 'x').size(), 32768u);
    EXPECT_THROW(SM.Pad("", 40000, 'x'), ERangeError);
    EXPECT_THROW(SM.Pad("", -32769, 'x'), ERangeError);
}

TEST(StrManEdit, Mop)
{
    // Mop trims both ends and collapses each run of blanks and control characters, NUL included,
    // into one space.
    EXPECT_EQ(SM.Mop("  a \t\r\n b  "), "a b");
    EXPECT_EQ(SM.Mop(" \t \t "), "");
    EXPECT_EQ(SM.Mop(""), "");
    EXPECT_EQ(SM.Mop("x", true), "X");
    EXPECT_EQ(SM.Mop(std::string("a\0\0b", 4)), "a b");
    // With true, the result is also uppercased, including single-byte accented letters such as
    // 0xE9 to 0xC9.
    EXPECT_EQ(SM.Mop(" \xe9t\xe9  x ", true), "\xc9T\xc9 X");
    // UTF-8 bytes are above 32 and never taken for blanks.
    EXPECT_EQ(SM.Mop(" \xC3\xA4  \xE2\x80\x94 "), "\xC3\xA4 \xE2\x80\x94");
}

TEST(StrManEdit, CharacterSets)
{
    EXPECT_EQ(SM.CountChars("**?", TCharSet{'*'}), 2);
    EXPECT_EQ(SM.CountChars("", TCharSet{'*'}), 0);
    EXPECT_EQ(SM.GetChars("1a-2,b", kDigits | TCharSet{'-', ','}), "1-2,");
    EXPECT_EQ(SM.ReplaceChars("1,5", TCharSet{','}, '.'), "1.5");
    EXPECT_EQ(SM.ReplaceChars("a;b,c", TCharSet{';', ','}, ' '), "a b c");
    char c = 'q';
    SM.PUpCase(c);
    EXPECT_EQ(c, 'Q');
    SM.PLoCase(c);
    EXPECT_EQ(c, 'q');
    c = '\xe9';
    SM.PUpCase(c);
    EXPECT_EQ(c, '\xc9');
}

TEST(StrManEdit, ExtractWords)
{
    std::vector<std::string> list{"kept"};
    // With a list given, words are appended, earlier items are kept, and the same list is
    // returned.
    auto& same = SM.ExtractWords("#12dd#", list, TCharSet{'#'});
    EXPECT_EQ(&same, &list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "12dd"}));
    // Empty words between neighbouring delimiters are dropped; with no delimiters, the whole text
    // is one word.
    EXPECT_EQ(SM.ExtractWords(",,1,,2,", TCharSet{','}), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(SM.ExtractWords("", TCharSet{','}).empty());
    EXPECT_EQ(SM.ExtractWords("abc", TCharSet{}), (std::vector<std::string>{"abc"}));
}

TEST(StrManEdit, StringReplace)
{
    // Without rfReplaceAll only the first match changes.
    EXPECT_EQ(SM.StringReplace("a*b*", "*", "X"), "aXb*");
    EXPECT_EQ(SM.StringReplace("a*b*", "*", "X", rfReplaceAll), "aXbX");
    // Inserted text is not searched again, so each of the three 'a's becomes "aa" once.
    EXPECT_EQ(SM.StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
    EXPECT_EQ(SM.StringReplace("a*b", "", "X", rfReplaceAll), "a*b");
    EXPECT_EQ(SM.StringReplace("aXbx", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-");
    EXPECT_EQ(SM.StringReplace("aXbx", "x", "-", rfReplaceAll), "aXb-");
    EXPECT_EQ(SM.StringReplace("", "x", "-", rfReplaceAll), "");
}

TEST(StrManEdit, PReplaceOptions)
{
    // Each case gives the pattern, the replacement, the input, the ro flags, the expected text,
    // and the count PReplace must return.
    struct Case { const char* find; const char* repl; const char* in; unsigned flags; const char* want; int count; };
    const Case cases[] = {
        {"ABC", "-", "xabcx", roIgnoreCase | roReplaceOnce, "x-x", 1},
        {"hello", "world", "Hello HELLO", roIgnoreCase | roPreserveCase, "World WORLD", 2},
        {"hello", "wo", "hEllo", roIgnoreCase | roPreserveCase, "wO", 1},
        {"ab", "wxyz", "AB", roIgnoreCase | roPreserveCase, "WXyz", 1},
        {"cat", "dog", "cat concat cat.", roWholeWords, "dog concat dog.", 2},
        {"b", "", "a b c", roWholeWords | roRemoveDelim, "a c", 1},
        {"b", "", "a b", roWholeWords | roRemoveDelim, "a", 1},
        {"b", "", "b", roWholeWords | roRemoveDelim, "", 1},
        {"b", "", "b c", roWholeWords | roRemoveDelim, "c", 1},
        // The delimiter went with the first word, so the second one no longer stands alone.
        {"b", "x", "b;b", roWholeWords | roRemoveDelim, "xb", 1},
        {"a", "b", "abc", 0, "bbc", 1},
        {"x", "y", "abc", 0, "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.find) + " in " + c.in);
        std::string s = c.in;
        int start = 1;
        // Starting at 1, the start value comes back unchanged in every case.
        EXPECT_EQ(SM.PReplace(c.find, c.repl, s, start, c.flags, StdWordDelims), c.count);
        EXPECT_EQ(s, c.want);
        EXPECT_EQ(start, 1);
    }
}

TEST(StrManEdit, PReplaceStartAndBoundaries)
{
    // Inserted text is a left neighbour like any other: "a a" -> after the first "a" became "x", the
    // second is still a word because the blank between them survives.
    std::string s = "a a";
    int start = 1;
    EXPECT_EQ(SM.PReplace("a", "x", s, start, roWholeWords, StdWordDelims), 2);
    EXPECT_EQ(s, "x x");
    // The neighbour of a match is the replaced text, not the original.
    s = "ab ab";
    start = 1;
    EXPECT_EQ(SM.PReplace("ab", "b", s, start, roWholeWords, TCharSet{' ', 'b'}), 2);
    EXPECT_EQ(s, "b b");

    s = "aaaa";
    // Start is 1-based: from position 3 only the last two 'a's are replaced, and start comes back
    // as 3.
    start = 3;
    EXPECT_EQ(SM.PReplace("a", "b", s, start, 0, StdWordDelims), 2);
    EXPECT_EQ(s, "aabb");
    EXPECT_EQ(start, 3);
    s = "aaaa";
    // A start of -4 comes back as 1, and the first 'a' is the one replaced.
    start = -4;
    EXPECT_EQ(SM.PReplace("a", "b", s, start, roReplaceOnce, StdWordDelims), 1);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(s, "baaa");
    s = "aaaa";
    start = 4;
    // No match is found from position 4, and start is set to 0.
    EXPECT_EQ(SM.PReplace("aa", "b", s, start, 0, StdWordDelims), 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(s, "aaaa");
    s = "cat";
    start = 1;
    // With an empty delimiter set the word rule does not apply, so "cat" inside "concat" is
    // replaced too.
    EXPECT_EQ(SM.PReplace("cat", "dog", s, start, roWholeWords, TCharSet{}), 1);  // empty set: no word rule
    s = "concat";
    start = 1;
    EXPECT_EQ(SM.PReplace("cat", "dog", s, start, roWholeWords, TCharSet{}), 1);
    EXPECT_EQ(s, "condog");
}

TEST(StrManEdit, AgreesWithPythonReplaceSplitAndStrip)
{
    int checked = 0;
    for (const auto& r : strman_test::ReadVectors("search_vectors.tsv")) {
        const std::string& op = r[0];
        if (op == "replace") {
            SCOPED_TRACE("replace " + r[1] + " " + r[2] + " " + r[3] + " " + r[4]);
            const unsigned flags = static_cast<unsigned>(std::stoi(r[4]));
            EXPECT_EQ(SM.StringReplace(Unhex(r[3]), Unhex(r[1]), Unhex(r[2]), flags), Unhex(r[5]));
        } else if (op == "words") {
            SCOPED_TRACE("words " + r[1] + " " + r[2]);
            std::vector<std::string> want;
            // "-" marks a row that expects no words at all.
            if (r[3] != "-")
                for (const auto& w : strman_test::SplitOn(r[3], ','))
                    want.push_back(Unhex(w));
            EXPECT_EQ(SM.ExtractWords(Unhex(r[2]), TCharSet::Of(Unhex(r[1]))), want);
        } else if (op == "mop") {
            SCOPED_TRACE("mop " + r[1]);
            EXPECT_EQ(SM.Mop(Unhex(r[1])), Unhex(r[2]));
        } else {
            continue;
        }
        ++checked;
    }
    // More than 2000 rows must be compared, so a missing or short vector file fails.
    EXPECT_GT(checked, 2000);
}
