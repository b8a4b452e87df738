/*
 * Tests the byte-level text layer: the Windows-1252 code point mapping in both directions, UTF-8
 * to Windows-1252 conversion with '?' for what cannot be encoded, UTF-8 validation, and the
 * encoding that DecodeText detects and reports through its out-parameter. The last test writes a
 * temporary file with mixed line ends, reads it back through ReadTextFile and splits it with
 * SplitLines. It also checks that reading a missing file throws std::runtime_error. Several
 * expected values come from Python's codecs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace tabulor {
namespace {

TEST(Cp1252, HighControlRangeMatchesPythonCodec)
{
    // Python's cp1252 codec; the five bytes it leaves undefined map to the same code.
    const std::pair<int, char32_t> table[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
        {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
        {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
        {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
        {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
        {0x9E, 0x017E}, {0x9F, 0x0178}};
    // Each entry is checked in both directions, so the decoder and encoder must agree on every
    // byte from 0x80 to 0x9F, the undefined ones included.
    for (auto [b, cp] : table) {
        EXPECT_EQ(Cp1252ToUnicode(static_cast<unsigned char>(b)), cp) << b;
        EXPECT_EQ(UnicodeToCp1252(cp), b) << b;
    }
    // Over all 256 bytes, encoding after decoding must give the byte back, so no two bytes may
    // decode to the same code point.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(b))), b);
}

TEST(Cp1252, RoundTripsAndReplacement)
{
    EXPECT_EQ(Utf8ToCp1252("Grüße €"), "Gr\xfc\xdf" "e \x80");  // Python: 'Grüße €'.encode('cp1252')
    EXPECT_EQ(Cp1252ToUtf8("Gr\xfc\xdf" "e \x80"), "Grüße €");
    // Each character outside Windows-1252 becomes a single '?', whether it takes three UTF-8 bytes
    // or four.
    EXPECT_EQ(Utf8ToCp1252("a\u4e2db\U0001F600c"), "a?b?c");
    // Each bad byte is replaced on its own: the stray 0xFF and the lead 0xC3, which is cut short
    // by 'y', give two '?'.
    EXPECT_EQ(Utf8ToCp1252("x\xff\xc3y"), "x??y");  // invalid UTF-8 bytes too
}

TEST(Utf8, Validation)
{
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain ASCII text longer than eight bytes", true},
        {"é€\U0001F600", true},
        {"\xc3", false},                 // cut sequence
        {"\xc0\xaf", false},             // overlong
        {"\xed\xa0\x80", false},         // surrogate
        {"\xf4\x90\x80\x80", false},     // above U+10FFFF
        {"abcdefgh\x80", false},         // stray continuation after an ASCII run
        {std::string("a\0b", 3), true},
    };
    // The std::string built with length 3 keeps its embedded NUL, which must count as valid UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(TextFile, EncodingDecision)
{
    struct Case {
        const char* name;
        std::string bytes;
        TTextEncoding encoding;
        std::string text;
    } cases[] = {
        {"utf-8 bom", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e", TTextEncoding::Utf8Bom, "Grüße"},
        // Python: 'Grüße €'.encode('utf-16-le') and 'a\U0001F600b'.encode('utf-16-be')
        {"utf-16 le", std::string("\xFF\xFE\x47\x00\x72\x00\xfc\x00\xdf\x00\x65\x00\x20\x00\xac\x20", 16),
         TTextEncoding::Utf16LE, "Grüße €"},
        {"utf-16 be", std::string("\xFE\xFF\x00\x61\xd8\x3d\xde\x00\x00\x62", 10), TTextEncoding::Utf16BE,
         "a\U0001F600b"},
        {"utf-16 lone surrogate and odd byte", std::string("\xFF\xFE\x3d\xd8\x41\x00\x42", 7),
         TTextEncoding::Utf16LE, "\uFFFDA\uFFFD"},
        {"valid utf-8", "Grüße", TTextEncoding::Utf8, "Grüße"},
        {"windows-1252", "Gr\xfc\xdf" "e \x80", TTextEncoding::Cp1252, "Grüße €"},
        {"empty", "", TTextEncoding::Utf8, ""},
    };
    // Without a BOM, valid UTF-8 is reported as Utf8 and anything else falls back to Cp1252; empty
    // input counts as Utf8. In UTF-16, the lone surrogate and the odd last byte each become
    // U+FFFD.
    for (Case& c : cases) {
        // The value-initialised encoding is compared afterwards, so DecodeText must set it in
        // every case, the empty one included.
        TTextEncoding found{};
        EXPECT_EQ(DecodeText(std::string(c.bytes), &found), c.text) << c.name;
        EXPECT_EQ(found, c.encoding) << c.name;
    }
}

TEST(TextFile, ReadsFilesAndSplitsLines)
{
    auto path = std::filesystem::temp_directory_path() / "tabulor_textfile_test.txt";
    {
        // Binary mode writes the line-end bytes exactly as given.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // CRLF, a lone CR, LF and an empty line are all mixed here. The final newline adds no
        // empty last element, so five lines are expected.
        std::fputs("a;b\r\nc\rd\n\ne\n", f);
        std::fclose(f);
    }
    std::string text = ReadTextFile(path.string());
    auto lines = SplitLines(text);
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a;b", "c", "d", "", "e"}));
    std::filesystem::remove(path);
    // The file was just removed, and the ".missing" suffix makes sure the name does not exist.
    EXPECT_THROW(ReadTextFile((path.string() + ".missing")), std::runtime_error);
}

}  // namespace
}  // namespace tabulor
