/*
 * Checks the UTF-16 text helpers and conversions. Comparison functions take a mode; in the
 * expected table, odd modes ignore case and even ones do not, with mode 1 folding ASCII letters
 * only. Searches return -1 when nothing is found, and editing functions clip ranges that run past
 * the text instead of raising. Integer and float parsing raise EConvertError on malformed text,
 * and tag names pack into integer keys whose compile-time and run-time forms agree.
 */
#include <gtest/gtest.h>

#include <unordered_map>

#include "Core/Exceptions.h"
#include "Core/FormatSettings.h"
#include "Core/TextConvert.h"
#include "Core/TextHelpers.h"

namespace tabulor {
namespace {

TEST(TextHelpers, ComparisonModes) {
    const bool expected[] = {false, true, false, true, false, true};
    for (int mode = 0; mode <= 5; ++mode) EXPECT_EQ(SameTextMode(u"abc", u"ABC", mode), expected[mode]) << mode;
    // An unknown mode such as 7 makes SameTextMode false and CompareTextMode 0.
    EXPECT_FALSE(SameTextMode(u"abc", u"abc", 7));
    EXPECT_EQ(CompareTextMode(u"abc", u"abd", 7), 0);
    EXPECT_LT(CompareTextMode(u"abc", u"abd", 0), 0);
    EXPECT_GT(CompareTextMode(u"b", u"A", 1), 0);
    // A proper prefix sorts first.
    EXPECT_LT(CompareTextMode(u"ab", u"abc", 1), 0);
    EXPECT_TRUE(SameTextMode(u"\u00E9t\u00E9", u"\u00C9T\u00C9", 3));
    EXPECT_FALSE(SameTextMode(u"\u00E9t\u00E9", u"\u00C9T\u00C9", 1));  // ASCII letters only
    // Compares three characters of the first text from index 2 with three of the second from index
    // 0, ignoring case. Asking for four runs past abc and no longer matches.
    EXPECT_EQ(CompareSubTextMode(u"xxABCx", 2, u"abc", 0, 3, 1), 0);
    EXPECT_NE(CompareSubTextMode(u"xxABCx", 2, u"abc", 0, 4, 1), 0);
    EXPECT_EQ(CompareSubTextMode(u"ab", 9, u"", 0, 3, 0), 0);  // start past the end is empty
    EXPECT_TRUE(StartsWithTextMode(u"Hello", u"hE", 5));
    EXPECT_FALSE(StartsWithTextMode(u"Hello", u"hE", 4));
    EXPECT_TRUE(EndsWithTextMode(u"Hello", u"LO", 3));
    EXPECT_FALSE(EndsWithTextMode(u"lo", u"Hello", 3));
    EXPECT_TRUE(StartsWithText(u"abc", u"ab"));
}

TEST(TextHelpers, Searches) {
    // Ignoring case, LL is found at index 2; with case, it is not found.
    EXPECT_EQ(IndexOfText(u"Hello", u"LL", 1), 2);
    EXPECT_EQ(IndexOfText(u"Hello", u"LL", 0), -1);
    EXPECT_EQ(IndexOfTextFrom(u"abcabc", u"c", 3, 0), 5);
    EXPECT_EQ(IndexOfTextFrom(u"abc", u"c", 9, 0), -1);
    // Searching backwards finds the last match, at index 4.
    EXPECT_EQ(LastIndexOfText(u"abcabc", u"B", 1), 4);
    EXPECT_EQ(IndexOfTextOrdinal(u"abc", u"bc"), 1);
    EXPECT_EQ(IndexOfAnyChar(u"a;b,c", u",;"), 1);
    // A start of -1 searches from the end and finds the comma at 3. A start of 3 leaves that comma
    // out and finds the semicolon at 1.
    EXPECT_EQ(LastIndexOfAnyChar(u"a;b,c", u",;", -1), 3);
    EXPECT_EQ(LastIndexOfAnyChar(u"a;b,c", u",;", 3), 1);
}

TEST(TextHelpers, EditingClipsInsteadOfFailing) {
    EXPECT_EQ(SubstringAt(u"abcdef", 2, 3), u"cde");
    EXPECT_EQ(SubstringAt(u"abcdef", 4, 10), u"ef");
    EXPECT_EQ(SubstringAt(u"abc", 5, 1), u"");
    EXPECT_EQ(SubstringFrom(u"abc", 1), u"bc");
    std::u16string s = u"abcdef";
    // Deleting ten characters from index 4 of a six-character text removes only the two that
    // exist, and a start past the end changes nothing.
    DeleteText(s, 4, 10);
    EXPECT_EQ(s, u"abcd");
    DeleteText(s, 9, 1);
    EXPECT_EQ(s, u"abcd");
    // Inserting at the length appends.
    InsertText(s, 4, u"!");
    InsertText(s, 0, u"<");
    EXPECT_EQ(s, u"<abcd!");
    // Replacement runs left to right without overlap: aaa gives b for the first pair and keeps the
    // last a. An empty pattern changes nothing.
    EXPECT_EQ(ReplaceAllText(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(ReplaceAllText(u"abc", u"", u"x"), u"abc");
    // Splitting keeps empty parts and gives one empty part for empty text; an empty separator
    // leaves the text whole.
    EXPECT_EQ(SplitText(u"a,,b", u","), (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_EQ(SplitText(u"", u","), (std::vector<std::u16string>{u""}));
    EXPECT_EQ(SplitText(u"a b", u""), (std::vector<std::u16string>{u"a b"}));
}

TEST(TextHelpers, CaseAndCharacterClasses) {
    // The false flag uppercases ASCII only; true also maps é.
    EXPECT_EQ(UpperCaseText(u"ab\u00E9", false), u"AB\u00E9");
    EXPECT_EQ(UpperCaseText(u"ab\u00E9", true), u"AB\u00C9");
    EXPECT_EQ(UpperCaseText(u"\u00DF", true), u"\u00DF");  // simple mapping keeps the length
    EXPECT_EQ(ToLowerChar(u'\u0130'), u'i');
    EXPECT_TRUE(IsDigitChar(u'7'));
    // Superscript two is no digit, while Arabic-Indic three is.
    EXPECT_FALSE(IsDigitChar(u'\u00B2'));
    EXPECT_TRUE(IsDigitChar(u'\u0663'));
    EXPECT_TRUE(IsLetterChar(u'\u00E9'));
    EXPECT_FALSE(IsLetterChar(u'_'));
    // No-break space and em space count as white space.
    EXPECT_TRUE(IsWhiteSpaceChar(u'\u00A0'));
    EXPECT_TRUE(IsWhiteSpaceChar(u'\u2003'));
    EXPECT_FALSE(IsWhiteSpaceChar(u'x'));
}

TEST(TextHelpers, IgnoreCaseComparer) {
    const auto& cmp = GetIgnoreCaseStringComparer();
    EXPECT_TRUE(cmp.Equals(u"Normal", u"NORMAL"));
    // The hash agrees for texts that differ only in case, as a hash map keyed by them needs.
    EXPECT_EQ(cmp.Hash(u"Normal"), cmp.Hash(u"nORMAL"));
    EXPECT_LT(cmp.Compare(u"ab", u"ABC"), 0);
    // These Hasher and Equal types also ignore case: the upper-case key finds the entry stored in
    // mixed case.
    std::unordered_map<std::u16string, int, TVrzOrdinalStringComparer::Hasher, TVrzOrdinalStringComparer::Equal> m;
    m[u"Heading 1"] = 1;
    EXPECT_EQ(m.count(u"HEADING 1"), 1u);
}

TEST(TextConvert, Integers) {
    EXPECT_EQ(IntToText(-42), u"-42");
    // Leading blanks are allowed. The minimum is written as -2147483647 - 1 because the literal
    // 2147483648 does not fit an int.
    EXPECT_EQ(TextToInt(u"  -2147483648"), -2147483647 - 1);
    // Both $ and 0x mark hexadecimal.
    EXPECT_EQ(TextToInt(u"$FF"), 255);
    EXPECT_EQ(TextToInt(u"0x10"), 16);
    EXPECT_EQ(TextToInt64(u"9223372036854775807"), 9223372036854775807LL);
    // Empty text, a lone sign, overflow, trailing letters or blanks, a decimal point and a bare 0x
    // each raise.
    for (const char16_t* bad : {u"", u"-", u"2147483648", u"12a", u"1 ", u"1.0", u"0x"})
        EXPECT_THROW(TextToInt(bad), EConvertError) << static_cast<int>(bad[0]);
    EXPECT_THROW(TextToInt64(u"9223372036854775808"), EConvertError);
}

TEST(TextConvert, Floats) {
    // Blanks around the number are allowed.
    EXPECT_EQ(ParseFloatText(u" 1.5E3 ", 0), 1500.0);
    EXPECT_EQ(ParseFloatText(u"-.5", 0), -0.5);
    // Underflow to 0 is accepted, while overflow such as 1e400 raises, as do inf, nan, a comma
    // under the default settings, and a hex form.
    EXPECT_EQ(ParseFloatText(u"1e-400", 0), 0.0);
    for (const char16_t* bad : {u"inf", u"nan", u"1,5", u"1e", u"--1", u"", u"1e400", u"0x10"})
        EXPECT_THROW(ParseFloatText(bad, 0), EConvertError);
    // The settings start from the invariant ones and change only the decimal separator, to a
    // comma.
    TFormatSettings german;
    SetInvariantFormatSettings(german);
    german.DecimalSeparator = u',';
    EXPECT_EQ(ParseFloatText(u"1,25", german), 1.25);
    EXPECT_EQ(FloatToText(0, 0.1), u"0.1");
    // General text with an exponent writes a sign in it: 1E+20 and 1E-10.
    EXPECT_EQ(FloatToGeneralText(1e20, 10, 0, german), u"1E+20");
    EXPECT_EQ(FloatToGeneralText(1e-10, 10, 0, german), u"1E-10");
}

TEST(TextConvert, KeysOfTagNames) {
    EXPECT_EQ(SingleCharOf(u"c"), u'c');
    // Text of more than one character gives 0xFFFF, and empty text raises.
    EXPECT_EQ(SingleCharOf(u"row"), char16_t(65535));
    EXPECT_THROW(SingleCharOf(u""), ERangeError);
    // Characters pack most significant first: sst is 0x73, 0x73, 0x74, which is 0x737374 =
    // 7566196.
    EXPECT_EQ(PackTagChars(u"c"), 99);
    EXPECT_EQ(PackTagChars(u"sst"), 7566196);
    EXPECT_EQ(PackTagChars(u"row"), 7499639);
    // A ninth character does not change the key.
    EXPECT_EQ(PackTagChars(u"worksheet"), PackTagChars(u"workshee"));
    // 5 characters: the first one's shift of 32 wraps to 0 and adds into the low byte.
    EXPECT_EQ(PackTagChars(u"abcde"), 0x61 + ((0x62 << 24) | (0x63 << 16) | (0x64 << 8) | 0x65));
    // The constant form is evaluated at compile time and agrees with the run-time one.
    static_assert(PackTagConst("sst") == 7566196);
    EXPECT_EQ(PackTagConst("sheetData"), PackTagChars(u"sheetData"));
}

}  // namespace
}  // namespace tabulor
