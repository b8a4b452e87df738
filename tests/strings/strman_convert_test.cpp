/*
 * Checks how the shared string manager turns values into text and text back into values. It covers
 * padded integers, floats and currency, scientific and engineering notation, lenient parsing,
 * character-set notation, number bases, hashes, a typed printf-like formatter and raw byte
 * buffers. Tests whose output depends on separators first create a PinnedSettings, which swaps the
 * process-wide format settings and puts them back when it goes out of scope. Table-driven tests
 * read rows with strman_test::ReadVectors and count them, so an empty or short file fails. Message
 * turns a thrown class error into its text, so whole error messages can be compared.
 */
#include "strings/StrMan.h"

#include "Core/FormatSettings.h"
#include "Core/Utf.h"

#include "strman_vectors.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

using namespace tabulor;
using strman_test::Unhex;

namespace {

// A const reference to the global instance, so every test reaches the manager only through its
// const members.
const TStringManager& SM = StringManager;

// Pins the process separators for one test and restores them afterwards.
class PinnedSettings {
public:
    // Copies the current settings, changes the separators and the currency symbol, and fixes
    // CurrencyDecimals at 2 so each pinned test sees the same currency precision.
    PinnedSettings(char16_t decimal, char16_t thousands, std::u16string currency = u"$")
        : saved_(ProcessFormatSettings())
    {
        // Starting from the saved copy keeps every field not named below at its process value.
        TFormatSettings s = saved_;
        s.DecimalSeparator = decimal;
        s.ThousandSeparator = thousands;
        s.CurrencyString = std::move(currency);
        s.CurrencyDecimals = 2;
        SetProcessFormatSettings(s);
    }
    // Restoring in the destructor means a failed EXPECT, or an exception, still leaves the process
    // settings as they were for the next test.
    ~PinnedSettings() { SetProcessFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

// from_chars ignores the locale, so a '.' in the vector files is always the decimal point; on
// unparsable text v keeps its 0.
double ParseDouble(const std::string& s)
{
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Only EStringManagerError is caught, so any other exception still fails the test; when nothing is
// thrown, the returned text matches no expected message.
std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EStringManagerError& e) {
        return e.what();
    }
    return "(no class error)";
}

}  // namespace

TEST(StrManConvert, IntegersAndPadding)
{
    EXPECT_EQ(SM.Str(true), "True");
    EXPECT_EQ(SM.Str(false), "False");
    EXPECT_EQ(SM.Str(std::int32_t{-12}), "-12");
    // A zero fill goes between the sign and the digits, whatever the width of the type.
    EXPECT_EQ(SM.Str(std::int32_t{-12}, 5, '0'), "-0012");
    EXPECT_EQ(SM.Str(std::int64_t{-12}, 5, '0'), "-0012");
    EXPECT_EQ(SM.Str(std::int16_t{-5}, 3, '0'), "-05");
    EXPECT_EQ(SM.Str(std::int32_t{-12}, 5, ' '), "  -12");
    // A negative width pads on the right instead of the left.
    EXPECT_EQ(SM.Str(std::int32_t{-12}, -5, ' '), "-12  ");
    EXPECT_EQ(SM.Str(std::int64_t{-12}, -5, ' '), "-12  ");
    EXPECT_EQ(SM.Str(7, -3, ' '), "7  ");
    EXPECT_EQ(SM.Str(7, 3, '0'), "007");
    // A width smaller than the number never cuts digits.
    EXPECT_EQ(SM.Str(std::int32_t{-12345}, 3, '0'), "-12345");
    EXPECT_EQ(SM.Str(std::uint8_t{255}, 4, '0'), "0255");
    EXPECT_EQ(SM.Str(std::uint32_t{4294967295u}), "4294967295");
    EXPECT_EQ(SM.Str(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(SM.Str(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    // The width magnitude is capped at 32767: -32767 gives a 32767-character string, while -32768
    // raises.
    EXPECT_THROW(SM.Str(1, -32768, ' '), ERangeError);
    EXPECT_EQ(SM.Str(1, -32767, ' ').size(), 32767u);
}

TEST(StrManConvert, FloatsCurrencyAndSizes)
{
    PinnedSettings pin(u'.', u',');
    // With width 0, 1.5 shows two decimals as 1.50, while 1.23456789 is rounded to 1.23457.
    EXPECT_EQ(SM.Str(1.5, 0, ' '), "1.50");
    EXPECT_EQ(SM.Str(1.23456789, 0, ' '), "1.23457");
    // "-2.00" is 5 characters, so width 7 adds two '*' on the left.
    EXPECT_EQ(SM.Str(-2.0, 7, '*'), "**-2.00");
    // NaN yields an empty string, and no padding is added even though the width is 5.
    EXPECT_EQ(SM.Str(std::numeric_limits<double>::quiet_NaN(), 5, ' '), "");
    EXPECT_EQ(SM.StrFloat(1234.5, "#,##0.0", 0, ' '), "1,234.5");
    // The second ';' section formats negatives, and its parentheses take the place of the minus
    // sign.
    EXPECT_EQ(SM.StrFloat(-0.5, "0.0;(0.0)", 0, ' '), "(0.5)");
    EXPECT_EQ(SM.FormatSize(1234567), "1,234,567");
    EXPECT_EQ(SM.FormatSize(-1000), "-1,000");
    // The most negative int32 formats without overflowing.
    EXPECT_EQ(SM.FormatSize(std::numeric_limits<std::int32_t>::min()), "-2,147,483,648");
    // A pointer prints as 2 * sizeof(void*) uppercase hex digits, zero-filled; the next line
    // checks only the last four.
    EXPECT_EQ(SM.Str(static_cast<const void*>(nullptr)), std::string(2 * sizeof(void*), '0'));
    EXPECT_EQ(SM.Str(reinterpret_cast<const void*>(std::uintptr_t{0xBEEF})).substr(2 * sizeof(void*) - 4), "BEEF");

    // Nested pin: destructors run in reverse order, so this one restores the '.' settings and then
    // pin restores the process values.
    PinnedSettings comma(u',', u'.');
    EXPECT_EQ(SM.Str(1.5, 0, ' '), "1,50");
    EXPECT_EQ(SM.FormatSize(1234567), "1.234.567");
    // A separator given is used whatever the settings say.
    EXPECT_EQ(SM.FormatSize(1234567, ","), "1,234,567");
    EXPECT_EQ(SM.FormatSize(-999, ","), "-999");
    EXPECT_EQ(SM.ToF("1,5"), 1.5);
    // TCurrency counts units of 1/10000: 12.34567 becomes 123456.7, which rounds to 123457.
    EXPECT_EQ(SM.ToC("12,34567"), TCurrency{123457});
}

TEST(StrManConvert, CurrencySymbolIsLiteral)
{
    PinnedSettings pin(u'.', u',');
    // A symbol holding '.', ',' or digits must print as it is and leave the number alone.
    EXPECT_EQ(Utf16ToUtf8(DefaultCurrencyFormat()).substr(0, 1), "\"");
    auto withSymbol = [](std::u16string_view symbol, double v) {
        return SM.StrFloat(v, Utf16ToUtf8(CurrencyFormatFor(symbol)), 0, ' ');
    };
    EXPECT_EQ(withSymbol(u"kr.", 1234.5), "kr.1,234.50");
    EXPECT_EQ(withSymbol(u"Fr.", 0.5), "Fr.0.50");
    // The minus sign goes before the symbol, and the digits and comma inside "1,0" stay untouched.
    EXPECT_EQ(withSymbol(u"1,0", -3), "-1,03.00");
    EXPECT_EQ(withSymbol(u"$", 1e6), "$1,000,000.00");
    EXPECT_EQ(withSymbol(u"\u20ac", 2), "\u20ac" "2.00");
    EXPECT_EQ(withSymbol(u"a\"b", 2), "a\"b2.00");
    const std::string cur = SM.StrCur(TCurrency{12345678}, 0, ' ');
    // 12345678 / 10000 = 1234.5678, which shows as 1,234.57; only the end is checked because the
    // symbol comes first.
    EXPECT_TRUE(cur.ends_with("1,234.57")) << cur;
    // Str on a TCurrency matches StrCur with its default arguments.
    EXPECT_EQ(SM.Str(TCurrency{-5000}), SM.StrCur(TCurrency{-5000}));
}

TEST(StrManConvert, EngineeringAndScientific)
{
    PinnedSettings pin(u'.', u',');
    // The second argument counts significant digits and the third pads the exponent: 1234.5 with 5
    // digits is 1.2345E3, and with 3 exponent digits 1.2345E003.
    EXPECT_EQ(SM.RealToSciStr(1234.5, 5, 0), "1.2345E3");
    EXPECT_EQ(SM.RealToSciStr(0.00125, 3, 3), "1.25E-03");
    EXPECT_EQ(SM.RealToSciStr(1234.5, 5, 3), "1.2345E003");
    EXPECT_EQ(SM.RealToSciStr(0, 5, 0), "0");
    // Engineering notation keeps the exponent a multiple of 3: 12345 gives 12.345E3, and 0.5 gives
    // 500E-3.
    EXPECT_EQ(SM.RealToEngStr(12345, 5, 0), "12.345E3");
    EXPECT_EQ(SM.RealToEngStr(0.5, 3, 0), "500E-3");
    EXPECT_EQ(SM.RealToEngStr(-0.5, 3, 3), "-500E-03");
    // When the exponent would be 0, no E part is written.
    EXPECT_EQ(SM.RealToEngStr(12.5, 5, 0), "12.5");
    EXPECT_EQ(SM.RealToEngStr(0, 5, 0), "0");
    // -200 is not a multiple of 3, so the exponent drops to -201 and the mantissa becomes 10.
    EXPECT_EQ(SM.RealToEngStr(1e-200, 2, 0), "10E-201");
    // Infinity prints as "NAN", the same text RealToStr gives for NaN.
    EXPECT_EQ(SM.RealToEngStr(std::numeric_limits<double>::infinity(), 3, 0), "NAN");
    // The X variant writes a lowercase 'e'.
    EXPECT_EQ(SM.RealToXEngStr(12345, 5, 0, 3), "12.345e3");
    EXPECT_EQ(SM.RealToXEngStr(12.5, 5, 0, 3), "12.5");
    EXPECT_EQ(SM.RealToXEngStr(0.0005, 5, 0, 3), "500e-6");
    EXPECT_EQ(SM.RealToStr(0, 5), "0");
    EXPECT_EQ(SM.RealToStr(std::numeric_limits<double>::quiet_NaN(), 5), "NAN");
    // Valdig keeps 2 significant digits: 123456 becomes 120000; zero digits gives the value
    // -1.1E38.
    EXPECT_EQ(SM.Valdig(123456, 2), 120000);
    EXPECT_EQ(SM.Valdig(1.0, 0), -1.1E38);
}

TEST(StrManConvert, TextToValues)
{
    PinnedSettings pin(u'.', u',');
    // ToI keeps only the digits, so "a1b2c" is 12; a leading '-' counts, a later one ends the
    // number, and empty or overflowing text gives 0.
    EXPECT_EQ(SM.ToI("a1b2c"), 12);
    EXPECT_EQ(SM.ToI("-42 units"), -42);
    EXPECT_EQ(SM.ToI("12-3"), 12);
    EXPECT_EQ(SM.ToI(""), 0);
    EXPECT_EQ(SM.ToI("99999999999"), 0);
    // ToL covers the full uint32 range and raises outside it, including for negatives.
    EXPECT_EQ(SM.ToL("4294967295"), 4294967295u);
    EXPECT_THROW(SM.ToL("4294967296"), ERangeError);
    EXPECT_THROW(SM.ToL("-1"), ERangeError);
    // ToI64 skips leading text, but unlike ToI it raises on a misplaced sign, on empty text and on
    // overflow.
    EXPECT_EQ(SM.ToI64("x-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(SM.ToI64("+17"), 17);
    EXPECT_THROW(SM.ToI64("1-2"), EConvertError);
    EXPECT_THROW(SM.ToI64(""), EConvertError);
    EXPECT_THROW(SM.ToI64("99999999999999999999"), EConvertError);
    // ToF takes the number out of the surrounding text, exponent included; empty text or a second
    // decimal point gives 0.
    EXPECT_EQ(SM.ToF("v = 1.5e3 V"), 1500.0);
    EXPECT_EQ(SM.ToF(""), 0.0);
    EXPECT_EQ(SM.ToF("1.2.3"), 0.0);
    EXPECT_EQ(SM.ToC("$12.5"), TCurrency{125000});
    // Unparsable currency text gives a default TCurrency rather than an error.
    EXPECT_EQ(SM.ToC("garbage"), TCurrency{});
    EXPECT_TRUE(SM.ToBool("yes"));
    EXPECT_FALSE(SM.ToBool("no"));
    EXPECT_TRUE(SM.ToBool("J"));
    EXPECT_TRUE(SM.ToBool("1"));
    EXPECT_FALSE(SM.ToBool(""));
    EXPECT_EQ(SM.ToSet("cab", false), (TCharSet{'a', 'b', 'c'}));
    // With the second argument true, "a..c" is read as a range; "cab" without it is read as single
    // characters.
    EXPECT_EQ(SM.ToSet("a..c", true), (TCharSet{'a', 'b', 'c'}));
    // CR LF, a lone CR and a lone LF each end a line; a trailing break adds no empty last item,
    // but an empty line inside is kept.
    EXPECT_EQ(SM.ToSL("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SM.ToSL("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SM.ToSL("").empty());

    std::uint32_t u32 = 0;
    // Each Val overload checks the range of its own target type, so the same text can fit uint32
    // but fail uint16 or int16.
    EXPECT_THROW(SM.Val("-1", u32), ERangeError);
    SM.Val("77", u32);
    EXPECT_EQ(u32, 77u);
    SM.Val("4000000000", u32);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_THROW(SM.Val("4294967296", u32), ERangeError);
    std::int16_t i16 = 0;
    EXPECT_THROW(SM.Val("40000", i16), ERangeError);
    SM.Val("-300", i16);
    EXPECT_EQ(i16, -300);
    std::uint16_t u16 = 0;
    EXPECT_THROW(SM.Val("-1", u16), ERangeError);
    std::uint8_t u8 = 0;
    EXPECT_THROW(SM.Val("256", u8), ERangeError);
    SM.Val("255", u8);
    EXPECT_EQ(u8, 255);
    bool b = false;
    SM.Val("true", b);
    EXPECT_TRUE(b);
    TCharSet set;
    // '#' followed by a number is a character code, so #48..#50 is '0' to '2'.
    SM.Val("#48..#50", set, true);
    EXPECT_EQ(set, TCharSet::Range('0', '2'));
}

TEST(StrManConvert, VisualSets)
{
    const TCharSet abc{'a', 'b', 'c', ','};
    // ',' separates the items, so a comma in the set is written as its code #44; with true, runs
    // are folded into "a..c".
    EXPECT_EQ(SM.CharSetToVisualStr(abc, true), "#44,a..c");
    EXPECT_EQ(SM.CharSetToVisualStr(abc, false), "#44,a,b,c");
    EXPECT_EQ(SM.VisualStrToCharSet("a..c,#44"), abc);
    // Blanks around items, around "..", and after '#' are ignored.
    EXPECT_EQ(SM.VisualStrToCharSet(" a .. c , # 44 "), abc);
    EXPECT_EQ(SM.CharSetToVisualStr(TCharSet{}, true), "");
    EXPECT_EQ(SM.CharSetToVisualStr(TCharSet{'x', 'z'}, true), "x,z");
    EXPECT_EQ(SM.VisualStrToCharSet("a,b.c"), (TCharSet{'a', 'b'}));  // a single '.' ends the notation
    EXPECT_EQ(SM.VisualStrToCharSet("a,c..a,x"), TCharSet{'a'});      // a falling range ends it
    EXPECT_EQ(SM.VisualStrToCharSet("a..,x"), TCharSet{});           // so does an open range
    // A bare '#' with no digits is code 0.
    EXPECT_EQ(SM.VisualStrToCharSet("#"), TCharSet{'\0'});
    EXPECT_THROW(SM.VisualStrToCharSet("#256"), ERangeError);
    // Members come out in ascending order whatever order they were given in.
    EXPECT_EQ(SM.Str(TCharSet{'b', 'a'}, false), "ab");
    EXPECT_EQ(SM.Str(TCharSet{'b', 'a'}, true), "a..b");
    EXPECT_EQ(SM.StrOfFlags(cfDigit), "0123456789");
    EXPECT_EQ(SM.StrOfFlags(cfInt), "+-0123456789");
    // Every set survives the round trip through its visual text.
    std::mt19937 rng(3);
    // The fixed seed makes the 200 random sets the same on every run; k % 2 alternates folded and
    // unfolded text.
    for (int k = 0; k < 200; ++k) {
        TCharSet s;
        for (int m = 0; m < 40; ++m)
            s.Include(rng() % 256);
        EXPECT_EQ(SM.VisualStrToCharSet(SM.CharSetToVisualStr(s, k % 2 == 0)), s);
    }
    EXPECT_EQ(SM.IIF(true, "a", "b"), "a");
    EXPECT_EQ(SM.IIF(false, TCharSet{'a'}, TCharSet{'b'}), TCharSet{'b'});
}

TEST(StrManConvert, NumberBases)
{
    const std::string hex = "0123456789ABCDEF";
    // The key's length is the base and its first character is the fill: 255 in base 16 padded to 4
    // is 00FF; with width 2, 0x12345 keeps only "12".
    EXPECT_EQ(SM.BaseToStr(255u, hex, 4), "00FF");
    EXPECT_EQ(SM.BaseToStr(0x12345u, hex, 2), "12");
    EXPECT_EQ(SM.BaseToStr(0, hex), "0");
    EXPECT_EQ(SM.BaseVal("FF", hex), 255);
    EXPECT_EQ(SM.BaseVal("", hex), 0);
    // BaseStrLen is the digit count needed for that many bytes: 1 byte in binary needs 8, and 7
    // bytes in decimal need 17 because 2^56 is about 7.2e16; 9 bytes gives 0.
    EXPECT_EQ(SM.BaseStrLen("01", 1), 8);
    EXPECT_EQ(SM.BaseStrLen(hex, 4), 8);
    EXPECT_EQ(SM.BaseStrLen(hex, 8), 16);
    EXPECT_EQ(SM.BaseStrLen("0123456789", 7), 17);
    EXPECT_EQ(SM.BaseStrLen(hex, 9), 0);
    // Signed values print as their two's-complement bits at the full width of the type: int8 -1 is
    // FF.
    EXPECT_EQ(SM.BaseStr(std::int8_t{-1}, hex), "FF");
    EXPECT_EQ(SM.BaseStr(std::int16_t{-2}, "01"), "1111111111111110");
    // uint32 in base 10 is padded to 10 digits, the BaseStrLen for 4 bytes.
    EXPECT_EQ(SM.BaseStr(std::uint32_t{10}, "0123456789"), "0000000010");
    // BaseRange is the largest value with that many digits: 8 binary digits give 255; an empty key
    // and 63 binary digits both give int64 max, and 64 digits raise.
    EXPECT_EQ(SM.BaseRange("01", 8), 255);
    EXPECT_EQ(SM.BaseRange(hex, 0), 0);
    EXPECT_EQ(SM.BaseRange("", 3), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SM.BaseRange("01", 63), std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(SM.BaseRange("01", 64), ERangeError);
    EXPECT_EQ(SM.BaseRange(TCharSet::Range('0', '9'), 3), 999);
    EXPECT_EQ(SM.BaseVal("21", TCharSet::Range('0', '9')), 21);
    // 0x8000000000000000 exceeds int64 max by one and raises; the next line shows the limit itself
    // still parses.
    EXPECT_THROW(SM.BaseVal("8000000000000000", hex), ERangeError);
    EXPECT_EQ(SM.BaseVal("7FFFFFFFFFFFFFFF", hex), std::numeric_limits<std::int64_t>::max());

    // Key errors read "Key: <key>", then the reason, the function and the class, each on its own
    // CR LF line.
    EXPECT_EQ(Message([&] { SM.BaseToStr(1u, ""); }),
              "Key: \r\nNo Key\r\nFunc: BaseToStr\r\nClass: TStringManager");
    EXPECT_EQ(Message([&] { SM.BaseToStr(std::int64_t{-1}, hex); }),
              "Key: " + hex + "\r\nValue negative or too large\r\nFunc: BaseToStr\r\nClass: TStringManager");
    // A one-character key can write only 0, as the next line shows, so 5 raises.
    EXPECT_EQ(Message([&] { SM.BaseToStr(5u, "x"); }).substr(0, 7), "Key: x\r");
    EXPECT_EQ(SM.BaseToStr(0u, "x"), "x");
    EXPECT_EQ(Message([&] { SM.BaseStrR(-5, hex); }),
              "Only positive Int64 values supported \r\nValue: -5\r\nFunc: BaseStrR\r\nClass: TStringManager");
    EXPECT_EQ(Message([&] { SM.BaseVal("1G", hex); }),
              "Key: " + hex + "\r\nG missing in \"1G\" - not found in Key\r\nFunc: BaseVal\r\nClass: TStringManager");
    EXPECT_EQ(Message([&] { SM.BaseVal("1", ""); }), "Key: \r\nNo Key\r\nFunc: BaseVal\r\nClass: TStringManager");
}

TEST(StrManConvert, Hashes)
{
    // Empty text hashes to -1, and vector rows expecting 0 are also checked as -1.
    EXPECT_EQ(SM.Hash(""), -1);
    int checked = 0;
    for (const auto& r : strman_test::ReadVectors("elf_hash.tsv")) {
        const auto want = static_cast<std::int64_t>(std::stoll(r[1]));
        EXPECT_EQ(SM.Hash(Unhex(r[0])), want == 0 ? -1 : want) << r[0];
        ++checked;
    }
    // Exactly 400 rows are expected, so a truncated vector file fails.
    EXPECT_EQ(checked, 400);
    // HashUnique reads the text as digits of the key's base: "ba" in base 3 is 1*3 + 0 = 3.
    EXPECT_EQ(SM.HashUnique("ba", "abc"), 3u);
    EXPECT_EQ(SM.HashUnique("", "abc"), 0u);
    EXPECT_EQ(SM.HashUnique("ffffffff", "0123456789abcdef"), 0xFFFFFFFFu);
    // Eight hex digits fill 32 bits, so a ninth is too long.
    EXPECT_EQ(Message([&] { SM.HashUnique("000000000", "0123456789abcdef"); }),
              "AnsiString too long\r\nFunc: HashUnique\r\nClass: TStringManager");
    EXPECT_THROW(SM.HashUnique(std::string(256, 'a'), "a"), ERangeError);
}

TEST(StrManConvert, AgreesWithPython)
{
    PinnedSettings pin(u'.', u',');
    int checked = 0;
    // Every row checked passes both ways where it can: a "base" row is parsed and then printed
    // back.
    for (const auto& r : strman_test::ReadVectors("convert_vectors.tsv")) {
        const std::string& op = r[0];
        SCOPED_TRACE(op + " " + r[1] + " " + r[2]);
        if (op == "base") {
            const std::int64_t value = std::stoll(r[2]);
            EXPECT_EQ(SM.BaseVal(r[3], r[1]), value);
            EXPECT_EQ(SM.BaseToStr(value, r[1]), r[3]);
        } else if (op == "hex") {
            EXPECT_EQ(SM.BaseToStr(std::stoull(r[1]), "0123456789ABCDEF"), r[2]);
        } else if (op == "size") {
            EXPECT_EQ(SM.FormatSize(std::stoll(r[1])), r[2]);
        } else if (op == "sci") {
            EXPECT_EQ(SM.RealToSciStr(ParseDouble(r[1]), std::stoi(r[2]), 0), r[3]);
        } else if (op == "real") {
            EXPECT_EQ(SM.RealToStr(ParseDouble(r[1]), std::stoi(r[2])), r[3]);
        } else {
            // Rows with other ops are skipped and not counted, so the threshold below counts only
            // rows actually compared.
            continue;
        }
        ++checked;
    }
    EXPECT_GT(checked, 1400);
}

TEST(StrManConvert, TypedFormatter)
{
    PinnedSettings pin(u'.', u',', u"$");
    EXPECT_EQ(SM.Str("%d items", {42}), "42 items");
    EXPECT_EQ(SM.Str("%5d|%-5d|%.3d", {7, 7, 7}), "    7|7    |007");
    EXPECT_EQ(SM.Str("%d", {std::int64_t{-9}}), "-9");
    // %u reads -1 as its 32-bit unsigned bit pattern, 4294967295.
    EXPECT_EQ(SM.Str("%u %x %X", {-1, 255, 255}), "4294967295 FF FF");
    EXPECT_EQ(SM.Str("%s=%s", {"a", std::string("b")}), "a=b");
    EXPECT_EQ(SM.Str("%.2s|%c", {"abc", 'z'}), "ab|z");
    // An explicit index moves the argument position: after %0:s, the plain %s takes argument 1,
    // which is "b".
    EXPECT_EQ(SM.Str("%1:s %0:s %s", {"a", "b"}), "b a b");
    // '*' takes the width from the argument list: width 4, value 5.
    EXPECT_EQ(SM.Str("%*d", {4, 5}), "   5");
    // %n groups thousands and shows two decimals; %.1f rounds 2.25 to 2.3 here.
    EXPECT_EQ(SM.Str("%f %.1f %n", {1.25, 2.25, 1234567.0}), "1.25 2.3 1,234,567.00");
    // %e shows 15 significant digits and a signed three-digit exponent.
    EXPECT_EQ(SM.Str("%e", {1234.5}), "1.23450000000000E+003");
    EXPECT_EQ(SM.Str("%g", {0.5}), "0.5");
    EXPECT_EQ(SM.Str("%m", {-12.5}), "-$12.50");
    EXPECT_EQ(SM.Str("100%%", {}), "100%");
    EXPECT_EQ(SM.Str("%p", {static_cast<const void*>(nullptr)}), std::string(2 * sizeof(void*), '0'));
    // Mismatches never reach a C formatter: they raise the class error with the format as message.
    for (const char* bad : {"%d", "%s %s", "%d%", "%q", "%n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Message([&] { SM.Str(bad, {"x"}); }),
                  std::string(bad) + "\r\nFunc: Format\r\nClass: TStringManager");
    }
    EXPECT_THROW(SM.Str("%s%s%s%s%s%n", {"a"}), EStringManagerError);
}

TEST(StrManConvert, RawBuffers)
{
    const std::uint8_t buf[] = {'a', 'b', ';', 'c', 0, 'd'};
    const std::span<const std::uint8_t> src(buf, sizeof buf);
    // StrVar reads at most count bytes and stops before the first byte in the set: ';' stops it
    // after "ab", and a count of 3 with no set keeps the ';'.
    EXPECT_EQ(SM.StrVar(src, 10, TCharSet{';'}), "ab");
    EXPECT_EQ(SM.StrVar(src, 1, TCharSet{';'}), "a");
    EXPECT_EQ(SM.StrVar(src, 3, TCharSet{}), "ab;");
    // Count -1 with an empty set stops at the NUL; with a non-empty set, the NUL and the bytes
    // after it are kept.
    EXPECT_EQ(SM.StrVar(src, -1, TCharSet{}), "ab;c");
    EXPECT_EQ(SM.StrVar(src, -1, TCharSet{'x'}), std::string("ab;c\0d", 6));
    // The buffer bounds every read, whatever the count says.
    EXPECT_EQ(SM.StrVar(src, 1000, TCharSet{}).size(), sizeof buf);
    EXPECT_EQ(SM.StrVar(src.subspan(0, 2), -1, TCharSet{}), "ab");
    EXPECT_EQ(SM.StrVar({}, -1, TCharSet{}), "");

    std::uint8_t target[4] = {9, 9, 9, 9};
    // The span is only 3 bytes: with both flags true, "abc" is cut to "ab" plus a NUL, and the
    // fourth byte keeps its 9.
    SM.ToVar("abc", std::span<std::uint8_t>(target, 3), true, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(target), 4), std::string("ab\0\x09", 4));
    std::uint8_t t2[4] = {9, 9, 9, 9};
    // With both flags false, no NUL is written and the bytes after "ab" stay as they were.
    SM.ToVar("ab", t2, false, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t2), 4), "ab\x09\x09");
    // The text is cut to the 4-byte target.
    SM.ToVar("abcdef", t2, false, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t2), 4), "abcd");
    // An empty target must be accepted without writing or throwing.
    SM.ToVar("abc", std::span<std::uint8_t>(), true, true);

    // NTLen stops at the first NUL, so the copy reports 2; FreePChar also sets the pointer to
    // null.
    char* p = SM.MakePChar(std::string("xy\0z", 4));
    EXPECT_EQ(SM.NTLen(p), 2);
    SM.FreePChar(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(SM.NTLen(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(SM.NTLen(std::string("ab\0c", 4)), 2);
    EXPECT_EQ(SM.NTLen("abc"), 3);
    std::string s("ab\0c", 4);
    // EnsureNTLen cuts the string at its first NUL and returns the new length.
    EXPECT_EQ(SM.EnsureNTLen(s), 2);
    EXPECT_EQ(s, "ab");
    // An empty string has no header, and its RefCount is 0.
    EXPECT_FALSE(SM.StrHeader("").has_value());
    EXPECT_EQ(SM.StrHeader("abc")->Length, 3);
    EXPECT_EQ(SM.RefCount("abc"), 1);
    EXPECT_EQ(SM.RefCount(""), 0);
    EXPECT_EQ(SM.AsUnique("q"), "q");
    const TStrArg vals[] = {TStrArg("s"), TStrArg(1)};
    // The answer depends on the first argument: a string gives true and an int gives false, and an
    // empty list raises.
    EXPECT_TRUE(SM.IsShortAnsiString(vals));
    EXPECT_FALSE(SM.IsShortAnsiString(std::span<const TStrArg>(vals + 1, 1)));
    EXPECT_THROW(SM.IsShortAnsiString({}), ERangeError);
}
