/*
 * Checks TStringManager's searching and slicing calls through the shared StringManager object,
 * first with fixed expectations and then with rows read from search_vectors.tsv. Positions are
 * 1-based and 0 means no match in the Pos family, while FindChar and FindNotChar report one past
 * the end instead. The nesting searches return the first content position, or -1, and report the
 * content bounds through the start and end arguments they take by reference. The last test runs
 * each row's fields through Unhex, checks only the operations it recognises and counts them.
 */
#include "strings/StrMan.h"

#include "strman_vectors.h"

#include <gtest/gtest.h>

using namespace tabulor;
using strman_test::Unhex;

namespace {
// Every call below goes through this reference, so all tests use one manager object.
const TStringManager& SM = StringManager;
// Word delimiter set holding only the space; the ends of the string also bound a word, as the
// match at 8 in "concat cat" shows.
const TCharSet kBlank{' '};
}

TEST(StrManPositions, CaseInsensitiveAndCharacterForms)
{
    EXPECT_EQ(SM.PosIC("AB", "xxab", 1), 3);
    // Case folding also covers bytes above 127: the two high bytes here compare equal, so the
    // match starts at 2.
    EXPECT_EQ(SM.PosIC("\xc9T", "x\xe9t", 1), 2);
    // The bool selects case-insensitive matching: true finds "ab" at 3, false finds nothing.
    EXPECT_EQ(SM.Pos("AB", "xxab", true, 1), 3);
    EXPECT_EQ(SM.Pos("AB", "xxab", false, 1), 0);
    EXPECT_EQ(SM.PosIC('B', "abab", 3), 4);
    EXPECT_EQ(SM.PosIC('B', "abab", -3), 2);
    EXPECT_EQ(SM.PosRev('b', "abab"), 4);
    EXPECT_EQ(SM.PosRev('c', "abab"), 0);
    // Ignoring case, the last 'a' in "abab" is at 3.
    EXPECT_EQ(SM.PosRevIC('A', "abab"), 3);
    EXPECT_EQ(SM.PosRev(TCharSet{'a', 'x'}, "abab"), 3);
    // The start caps where a match may begin: from 2 the match at 3 is out of reach, leaving 1,
    // while -1 searches the whole string.
    EXPECT_EQ(SM.PosRevIC("AB", "abab", 2), 1);
    EXPECT_EQ(SM.PosRevIC("AB", "abab", -1), 3);
    // PosBefore looks for a set character but gives up at the first stop character: the 'x' at 3
    // lies before the ';' at 5, so it is found.
    EXPECT_EQ(SM.PosBefore(TCharSet{'x'}, "abxc;x", TCharSet{';'}, 1), 3);
    // Here the ';' at 3 comes first, so the result is 0.
    EXPECT_EQ(SM.PosBefore(TCharSet{'x'}, "ab;xc", TCharSet{';'}, 1), 0);
    // Starting at 4, past the stop character, the 'x' at 4 is found.
    EXPECT_EQ(SM.PosBefore(TCharSet{'x'}, "ab;xc", TCharSet{';'}, 4), 4);
    EXPECT_EQ(SM.PosBefore(TCharSet{';'}, "ab;", TCharSet{';'}, 1), 0);  // in both sets: the stop wins
    EXPECT_EQ(SM.PosBefore(TCharSet{'x'}, "abc", TCharSet{';'}, 1), 0);
    EXPECT_EQ(SM.FindChar("abc", TCharSet{'c'}, 1), 3);
    // FindChar reports length+1, here 4, when nothing matches, so its result can serve as an end
    // position.
    EXPECT_EQ(SM.FindChar("abc", TCharSet{'z'}, 1), 4);
    EXPECT_EQ(SM.FindChar("abc", TCharSet{'a'}, 2), 4);
    EXPECT_EQ(SM.FindNotChar("aab", TCharSet{'a'}, 1), 3);
    // When every character is in the set the result is length+1, and an empty string gives 1.
    EXPECT_EQ(SM.FindNotChar("aa", TCharSet{'a'}, 1), 3);
    EXPECT_EQ(SM.FindNotChar("", TCharSet{'a'}, 1), 1);
}

TEST(StrManPositions, WholeWords)
{
    // Whole-word search: the "cat" inside "concat" has a letter before it, so the first word match
    // is at 8.
    EXPECT_EQ(SM.WordPos("cat", "concat cat", kBlank, 1), 8);
    EXPECT_EQ(SM.WordPos("cat", "cats", kBlank, 1), 0);
    // An empty word never matches.
    EXPECT_EQ(SM.WordPos("", "cat", kBlank, 1), 0);
    // Start 2 skips the word at 1 and finds the second one at 5.
    EXPECT_EQ(SM.WordPos("cat", "cat cat", kBlank, 2), 5);
    EXPECT_EQ(SM.WordPosIC("CAT", "a Cat", kBlank, 1), 3);
    EXPECT_TRUE(SM.HasWord("b", "a,b", TCharSet{','}));
    // HasWord compares case exactly, HasWordIC does not.
    EXPECT_FALSE(SM.HasWord("B", "a,b", TCharSet{','}));
    EXPECT_TRUE(SM.HasWordIC("B", "a,b", TCharSet{','}));
}

TEST(StrManPositions, NestingPairs)
{
    // start says where to search and comes back as the first content position; end comes back as
    // the last one.
    int start = 1, end = 0;
    // The outer pair opens at 2 and closes at 8; the nested "(b)" is stepped over, so the content
    // runs from 3 to 7.
    EXPECT_EQ(SM.PosBetween("(", ")", "f(a(b)c)d", start, end), 3);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(SM.Between("(", ")", "f(a(b)c)d"), "a(b)c");
    // An empty closing delimiter reuses the opening one, so both quotes bound "hi"; the char form
    // uses '\0' for the same purpose.
    EXPECT_EQ(SM.Between("\"", "", "say \"hi\" now"), "hi");
    EXPECT_EQ(SM.Between('"', '\0', "say \"hi\" now"), "hi");
    start = 1;
    // A closing delimiter met before any opening one ends the search with -1, and end becomes -1
    // too, instead of going on to "(c)".
    EXPECT_EQ(SM.PosBetween("(", ")", "a)b(c)", start, end), -1);
    EXPECT_EQ(end, -1);
    start = 1;
    // An opening delimiter that is never closed also gives -1.
    EXPECT_EQ(SM.PosBetween("(", ")", "a(b", start, end), -1);
    EXPECT_EQ(SM.Between("(", ")", "()"), "");
    EXPECT_EQ(SM.Between("<<", ">>", "x<<a<<b>>c>>y"), "a<<b>>c");
    // An occurrence that starts inside a failed partial match of the same delimiter is found.
    EXPECT_EQ(SM.Between("aab", "]", "aaab1]"), "1");
    // Starting at 2, past the only '[', finds no opening delimiter, so the result is empty.
    EXPECT_EQ(SM.Between("[", "]", "[A]", 2), "");
    // A matched delimiter is stepped over: the closing one never overlaps the opening one.
    EXPECT_EQ(SM.Between("''", "", "x'''ab'''y"), "'ab");
    EXPECT_EQ(SM.BetweenRev("''", "", "x'''ab'''y"), "ab'");
    start = 1;
    // Empty content worked through: "aa" spans 2-3 and the closing "a" sits at 4, so start becomes
    // 4 and end 3, one before start.
    EXPECT_EQ(SM.PosBetween("aa", "a", "xaaab", start, end), 4);
    EXPECT_EQ(end, 3);
    start = 1;
    EXPECT_EQ(SM.PosBetween("[", "]", "x[AB]", start, end, true), 3);
    // An empty opening delimiter finds nothing, in the string form here and in the '\0' char form
    // below.
    EXPECT_EQ(SM.Between("", ")", "a)"), "");
    start = 1;
    EXPECT_EQ(SM.PosBetween('\0', ')', "a()", start, end), -1);

    // A start of -1 makes the reverse search begin at the end; it finds the same outer pair as the
    // forward search.
    start = -1;
    EXPECT_EQ(SM.PosBetweenRev("(", ")", "f(a(b)c)d", start, end), 3);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(SM.BetweenRev("(", ")", "(a)(b)"), "b");
    // Start 3 limits the reverse search to text up to position 3, so the first pair "(a)" is
    // chosen.
    EXPECT_EQ(SM.BetweenRev("(", ")", "(a)(b)", 3), "a");
    // With the closing delimiter equal to the opening '|', the last two separators, at 4 and 6,
    // bound "c".
    EXPECT_EQ(SM.BetweenRev("|", "", "a|b|c|d"), "c");
    EXPECT_EQ(SM.BetweenRev('|', '\0', "a|b|c|d", -1), "c");
    EXPECT_EQ(SM.BetweenRev("(", ")", "x)(y"), "");  // an opening delimiter with nothing open after it
    EXPECT_EQ(SM.BetweenRev("<<", ">>", "x<<a<<b>>c>>y"), "a<<b>>c");
    // A start beyond the length still searches the whole string.
    EXPECT_EQ(SM.BetweenRev('(', ')', "f(a(b)c)d", 100), "a(b)c");
}

TEST(StrManPieces, AroundSeparators)
{
    // AfterNth and BeforeNth split at the Nth separator; the second ',' in "a,b,c" is at 4.
    EXPECT_EQ(SM.AfterNth(",", "a,b,c", 2), "c");
    EXPECT_EQ(SM.BeforeNth(",", "a,b,c", 2), "a,b");
    // Asking for more separators than exist gives an empty After and the whole string from Before.
    EXPECT_EQ(SM.AfterNth(",", "a,b", 5), "");
    EXPECT_EQ(SM.BeforeNth(",", "a,b", 5), "a,b");
    // A count of 0 behaves like 1.
    EXPECT_EQ(SM.AfterNth(",", "a,b", 0), "b");
    EXPECT_EQ(SM.AfterNth("aa", "aaaaa", 2), "a");  // non-overlapping
    // AfterOrAll returns the whole string when the separator is missing, where After returns an
    // empty one.
    EXPECT_EQ(SM.AfterOrAll(";", "abc"), "abc");
    EXPECT_EQ(SM.AfterOrAll(";", "a;bc"), "bc");
    EXPECT_EQ(SM.AfterIC("X", "axb"), "b");
    EXPECT_EQ(SM.AfterOrAllIC("Y", "axb"), "axb");
    EXPECT_EQ(SM.BeforeIC("X", "axb"), "a");
    // The Rev variants split at the last match: the last 'x' in "axbxc" is at 4.
    EXPECT_EQ(SM.BeforeRevIC("X", "axbxc"), "axb");
    EXPECT_EQ(SM.AfterRevIC("X", "axbxc"), "c");
    // With a character set the split happens at the first, or for Rev the last, character found
    // from the set.
    const TCharSet seps{';', ','};
    EXPECT_EQ(SM.Before(seps, "a,b;c"), "a");
    EXPECT_EQ(SM.After(seps, "a,b;c"), "b;c");
    EXPECT_EQ(SM.BeforeRev(seps, "a,b;c"), "a,b");
    EXPECT_EQ(SM.AfterRev(seps, "a,b;c"), "c");
    // Without any separator, Before keeps everything and the After forms keep nothing.
    EXPECT_EQ(SM.Before(seps, "abc"), "abc");
    EXPECT_EQ(SM.After(seps, "abc"), "");
    EXPECT_EQ(SM.AfterRev(seps, "abc"), "");
    EXPECT_EQ(SM.Mid("[", "]", "x[ab]y", 1), "ab");
    // Mid with no closing delimiter returns the rest after the opening one.
    EXPECT_EQ(SM.Mid("[", "]", "x[ab", 1), "ab");
    // An empty closing delimiter reuses the opening one.
    EXPECT_EQ(SM.Mid("|", "", "a|b|c", 1), "b");
    EXPECT_EQ(SM.Mid("[", "]", "xab", 1), "");
    EXPECT_EQ(SM.MidRev("[", "]", "[a][b]"), "b");
    EXPECT_EQ(SM.MidRev("|", "", "a|b|c"), "c");
}

TEST(StrManPieces, CopiesAndCharacters)
{
    // Last clamps the count to the length, and a count of 0 gives an empty string.
    EXPECT_EQ(SM.Last("abc", 5), "abc");
    EXPECT_EQ(SM.Last("abc", 2), "bc");
    EXPECT_EQ(SM.Last("abc", 0), "");
    // Copy takes a 1-based index and a count; index 0 acts as 1, too large a count is clamped, and
    // an index past the end or a negative count gives an empty string.
    EXPECT_EQ(SM.Copy("abc", 0, 2), "ab");
    EXPECT_EQ(SM.Copy("abc", 2, 99), "bc");
    EXPECT_EQ(SM.Copy("abc", 4, 1), "");
    EXPECT_EQ(SM.Copy("abc", 1, -1), "");
    EXPECT_EQ(SM.First("abc", 2), "ab");
    // LeftAt keeps everything up to and including the position, RightAt everything from it on.
    EXPECT_EQ(SM.LeftAt("abc", 2), "ab");
    EXPECT_EQ(SM.RightAt("abc", 2), "bc");
    // CopyPos takes inclusive 1-based bounds; reversed bounds give an empty string, and the
    // extreme int bounds still yield the whole string.
    EXPECT_EQ(SM.CopyPos("abcdef", 2, 4), "bcd");
    EXPECT_EQ(SM.CopyPos("abcdef", 4, 2), "");
    EXPECT_EQ(SM.CopyPos("abc", -2147483647, 2147483647), "abc");
    std::string s = "abcdef";
    // Cut removes the slice from its argument and returns it; an index past the end leaves the
    // string as it was.
    EXPECT_EQ(SM.Cut(s, 2, 3), "bcd");
    EXPECT_EQ(s, "aef");
    EXPECT_EQ(SM.Cut(s, 9, 3), "");
    EXPECT_EQ(s, "aef");
    // Ins inserts before the position; past the end it appends and a negative position prepends.
    EXPECT_EQ(SM.Ins("X", "abc", 2), "aXbc");
    EXPECT_EQ(SM.Ins("X", "abc", 99), "abcX");
    EXPECT_EQ(SM.Ins("X", "abc", -1), "Xabc");
    // At and SetAt are 1-based; out-of-range positions give '\0' or leave the string unchanged.
    EXPECT_EQ(SM.At("abc", 0), '\0');
    EXPECT_EQ(SM.At("abc", 3), 'c');
    EXPECT_EQ(SM.SetAt("abc", 'x', 4), "abc");
    EXPECT_EQ(SM.SetAt("abc", 'x', 1), "xbc");
    EXPECT_EQ(SM.FirstChar(""), '\0');
    EXPECT_EQ(SM.LastChar("abc"), 'c');
}

TEST(StrManPieces, WordsLinesAndParse)
{
    const TCharSet d{' ', ','};
    // Runs of mixed spaces and commas count as one gap and leading ones are skipped, so the words
    // are "a", "b", "c" and the second is "b".
    EXPECT_EQ(SM.NthWord(2, " a,, b c", d), "b");
    EXPECT_EQ(SM.NthWord(4, " a,, b c", d), "");
    // Word numbers start at 1; 0 or a number beyond the count gives an empty string.
    EXPECT_EQ(SM.NthWord(0, "a b", d), "");
    EXPECT_EQ(SM.FirstWord(",,x y", d), "x");
    EXPECT_EQ(SM.LastWord("x y,,", d), "y");
    EXPECT_EQ(SM.LastWord(",,", d), "");
    EXPECT_EQ(SM.CountWords(" a,, b c ", d), 3);
    // A CR LF pair counts as one line break, an empty line still counts, and an empty string is
    // one line.
    EXPECT_EQ(SM.CountLines("a\r\nb\nc"), 3);
    EXPECT_EQ(SM.CountLines("a\n\nb"), 3);
    EXPECT_EQ(SM.CountLines(""), 1);
    // The line break after the embedded NUL is not counted, so the result is 2 rather than 3.
    EXPECT_EQ(SM.CountLines(std::string("a\n\0\nb", 5)), 2);
    // Every one of the 256 byte values is in TCharSet::All().
    EXPECT_EQ(SM.CountSet(TCharSet::All()), 256);

    // Parse returns the piece before the first separator and leaves the remainder in its argument.
    std::string s = "a,b";
    EXPECT_EQ(SM.Parse(",", s, false), "a");
    EXPECT_EQ(s, "b");
    s = ",a";
    // With the flag set, empty leading pieces are skipped, so ",a" yields "a" and leaves nothing
    // behind.
    EXPECT_EQ(SM.Parse(",", s, true), "a");
    EXPECT_EQ(s, "");
    s = "abc";
    // An empty separator takes the whole string.
    EXPECT_EQ(SM.Parse("", s, false), "abc");
    EXPECT_EQ(s, "");
    s = ";;a;b";
    EXPECT_EQ(SM.Parse(TCharSet{';'}, s, true), "a");
    EXPECT_EQ(s, "b");
    s = "a b";
    EXPECT_EQ(SM.Parse(TCharSet{';'}, s, false), "a b");
    EXPECT_EQ(s, "");

    std::vector<std::string> list;
    // The list form keeps inner empty pieces but adds none for a trailing separator.
    SM.Parse(",", "a,,b,", &list, false, false);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "", "b"}));
    list.clear();
    // The first flag trims each piece and collapses its inner spaces, so " a  b " becomes "a b".
    SM.Parse(";", " a  b ;; c", &list, true, false);
    EXPECT_EQ(list, (std::vector<std::string>{"a b", "", "c"}));
    list.clear();
    // The second flag drops empty pieces.
    SM.Parse(",", ",,a,,", &list, false, true);
    EXPECT_EQ(list, (std::vector<std::string>{"a"}));
    // A null list raises EStringManagerError whose text names the argument, the function and the
    // class on CR LF separated lines.
    try {
        SM.Parse(",", "a", nullptr, false, false);
        FAIL() << "no error for a missing list";
    } catch (const EStringManagerError& e) {
        EXPECT_STREQ(e.what(), "aList=nil\r\nFunc: Parse\r\nClass: TStringManager");
    }
}

TEST(StrManPieces, AgreesWithPython)
{
    int checked = 0;
    // Each row starts with an operation name; its string fields go through Unhex before use.
    for (const auto& r : strman_test::ReadVectors("search_vectors.tsv")) {
        const std::string& op = r[0];
        SCOPED_TRACE(op + " " + r[1] + " " + r[2]);
        if (op == "posic" || op == "posrevic") {
            const std::string sub = Unhex(r[1]), s = Unhex(r[2]);
            const int start = std::stoi(r[3]);
            EXPECT_EQ(op == "posic" ? SM.PosIC(sub, s, start) : SM.PosRevIC(sub, s, start), std::stoi(r[4]));
        } else if (op == "words") {
            std::vector<std::string> want;
            // A "-" field stands for an empty word list.
            if (r[3] != "-")
                for (const auto& w : strman_test::SplitOn(r[3], ','))
                    want.push_back(Unhex(w));
            const std::string s = Unhex(r[2]);
            const TCharSet delims = TCharSet::Of(Unhex(r[1]));
            // ASSERT_EQ ends the whole test on a wrong count, so the NthWord checks below never
            // run against a list of the wrong length.
            ASSERT_EQ(SM.CountWords(s, delims), static_cast<int>(want.size()));
            for (std::size_t k = 0; k < want.size(); ++k)
                EXPECT_EQ(SM.NthWord(static_cast<int>(k) + 1, s, delims), want[k]);
            EXPECT_EQ(SM.LastWord(s, delims), want.empty() ? std::string() : want.back());
        } else if (op == "wordpos") {
            EXPECT_EQ(SM.WordPos(Unhex(r[1]), Unhex(r[2]), TCharSet::Of(Unhex(r[3])), std::stoi(r[4])),
                      std::stoi(r[5]));
        } else if (op == "split") {
            std::vector<std::string> want, got;
            if (r[3] != "-")
                for (const auto& w : strman_test::SplitOn(r[3], ','))
                    want.push_back(Unhex(w));
            SM.Parse(Unhex(r[1]), Unhex(r[2]), &got, false, false);
            EXPECT_EQ(got, want);
        } else if (op == "lines") {
            EXPECT_EQ(SM.CountLines(Unhex(r[1])), std::stoi(r[2]));
        } else {
            // Rows for other operations are skipped and not counted.
            continue;
        }
        ++checked;
    }
    // Guards against an empty or truncated vector file, which would otherwise pass with nothing
    // checked.
    EXPECT_GT(checked, 4000);
}
