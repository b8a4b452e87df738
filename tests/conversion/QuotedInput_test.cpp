#include "conversion/QuotedInput.h"

#include <gtest/gtest.h>

#include <string>

namespace tabulor {
namespace {

TEST(QuoteInput, EscapesControlCharactersAndCutsLongText)
{
    using namespace std::string_literals;
    struct Case {
        std::string text, quoted;
    } cases[] = {
        {"24.12.2020 10:00", "'24.12.2020 10:00'"},
        {"", "''"},
        // A UTF-16 LE file read without its byte order mark: every other byte is NUL.
        {"2\0" "4\0.\0"s, "'2\\04\\0.\\0'"},
        {"a\tb\r\n", "'a\\tb\\r\\n'"},
        {"\x01\x1b[31m\x7f"s, "'\\x01\\x1B[31m\\x7F'"},
        {"d\xc3\xa9j\xc3\xa0 \xe2\x82\xac", "'d\xc3\xa9j\xc3\xa0 \xe2\x82\xac'"},  // UTF-8 stays
        {"\xff\xfe" "1", "'\\xFF\\xFE1'"},          // bytes that are no UTF-8
        {"\xc2\x85x", "'\\xC2\\x85x'"},             // U+0085, a C1 control character
        {"\xe2\x82", "'\\xE2\\x82'"},               // a sequence cut short
        {"\xed\xa0\x80", "'\\xED\\xA0\\x80'"},      // a surrogate
        {"\xc0\xaf\xe0\x80\xaf", "'\\xC0\\xAF\\xE0\\x80\\xAF'"},  // overlong forms of '/'
        {"\xf4\x90\x80\x80", "'\\xF4\\x90\\x80\\x80'"},  // above U+10FFFF
        {"\xf0\x9f\x98\x80!", "'\xf0\x9f\x98\x80!'"},     // U+1F600 stays
        {std::string(60, 'z'), "'" + std::string(60, 'z') + "'"},
        {std::string(61, 'z'), "'" + std::string(60, 'z') + "...'"},
        // Characters are counted, not bytes.
        {std::string(30, '\0') + std::string(40, 'y'),
         "'" + [] { std::string s; for (int i = 0; i < 30; ++i) s += "\\0"; return s; }() +
             std::string(30, 'y') + "...'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteInput(c.text), c.quoted) << c.quoted;
    EXPECT_EQ(QuoteInput("abcdef", 3), "'abc...'");
}

}  // namespace
}  // namespace tabulor
