/*
 * Checks FormatPlaceholders, which fills numbered {n} placeholders in a UTF-16 pattern from a list
 * of mixed-type arguments. Booleans, characters, narrow UTF-8 strings and integers of each width
 * become text. A malformed placeholder loses only its opening brace, and an X or x spec writes hex
 * in the argument's own width. Floats take General or a custom number format, following the locale
 * pinned for the test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Core/Placeholders.h"
#include "PinnedSettings.h"

namespace tabulor {
namespace {

TEST(Placeholders, FillsNumberedArguments) {
    EXPECT_EQ(FormatPlaceholders(u"Row {0} of {1}", {5, 10}), u"Row 5 of 10");
    EXPECT_EQ(FormatPlaceholders(u"{1}{0}{1}", {u"a", u"b"}), u"bab");
    EXPECT_EQ(FormatPlaceholders(u"{0}", {true}), u"TRUE");
    EXPECT_EQ(FormatPlaceholders(u"{0}", {false}), u"FALSE");
    // With one argument, empty braces take it.
    EXPECT_EQ(FormatPlaceholders(u"{}", {u"x"}), u"x");
    // A narrow string argument is read as UTF-8: C3 A9 becomes U+00E9.
    EXPECT_EQ(FormatPlaceholders(u"{0}", {"UTF-8 \xC3\xA9"}), u"UTF-8 \u00E9");
    EXPECT_EQ(FormatPlaceholders(u"{0}", {u'c'}), u"c");
    EXPECT_EQ(FormatPlaceholders(u"{0}", {std::int64_t(-9000000000)}), u"-9000000000");
    EXPECT_EQ(FormatPlaceholders(u"{0}", {std::uint64_t(18446744073709551615ull)}), u"18446744073709551615");
}

TEST(Placeholders, InvalidPlaceholdersDropOnlyTheBrace) {
    // Index 5 is past the two arguments, so only the brace goes and 5} stays.
    EXPECT_EQ(FormatPlaceholders(u"a{5}b", {1, 2}), u"a5}b");
    EXPECT_EQ(FormatPlaceholders(u"{0", {1}), u"0");
    EXPECT_EQ(FormatPlaceholders(u"x{", {1}), u"x");
    EXPECT_EQ(FormatPlaceholders(u"{0 }", {1}), u"0 }");
    // A doubled brace is no escape: the first { is dropped and {0} is filled.
    EXPECT_EQ(FormatPlaceholders(u"}{{0}", {7}), u"}7");
    // An index too large for an integer is refused like one past the arguments.
    EXPECT_EQ(FormatPlaceholders(u"{99999999999999999999}", {1}), u"99999999999999999999}");
    EXPECT_EQ(FormatPlaceholders(u"{0:X2", {255}), u"0:X2");  // spec runs to the end, no "}"
}

TEST(Placeholders, HexadecimalForEveryIntegerWidth) {
    EXPECT_EQ(FormatPlaceholders(u"{0:X4}", {255}), u"00FF");
    EXPECT_EQ(FormatPlaceholders(u"{0:x}", {255}), u"ff");
    // An int of -1 prints as eight hex digits, a 64-bit one as sixteen.
    EXPECT_EQ(FormatPlaceholders(u"{0:X}", {-1}), u"FFFFFFFF");
    EXPECT_EQ(FormatPlaceholders(u"{0:X}", {std::int64_t(-1)}), u"FFFFFFFFFFFFFFFF");
    // The width is a minimum: 0x809 needs three digits, so X2 does not cut it.
    EXPECT_EQ(FormatPlaceholders(u"{0:X2}", {std::uint16_t(0x809)}), u"809");
    EXPECT_EQ(FormatPlaceholders(u"{0:X}", {std::int64_t(0x123456789A)}), u"123456789A");
    EXPECT_EQ(FormatPlaceholders(u"{0:Xz}", {10}), u"A");
    EXPECT_EQ(FormatPlaceholders(u"{0:D5}", {10}), u"10");  // other specs: decimal
}

TEST(Placeholders, FloatsUseGeneralAndCustomFormats) {
    const PinnedProcessSettings us("en_US");
    EXPECT_EQ(FormatPlaceholders(u"{0}", {-657435.0}), u"-657435");
    EXPECT_EQ(FormatPlaceholders(u"{0}", {0.1}), u"0.1");
    // General writes a large float with no plus sign in the exponent.
    EXPECT_EQ(FormatPlaceholders(u"{0}", {1e20}), u"1E20");
    EXPECT_EQ(FormatPlaceholders(u"{0:0.00}", {3.14159}), u"3.14");
    EXPECT_EQ(FormatPlaceholders(u"{0:0.00}", {-2.5}), u"-2.50");
    // One # decimal rounds .25 up to .3.
    EXPECT_EQ(FormatPlaceholders(u"{0:#,##0.#}", {1234567.25}), u"1,234,567.3");
    EXPECT_EQ(FormatPlaceholders(u"{0:000}", {7.0}), u"007");
    EXPECT_EQ(FormatPlaceholders(u"{0:0.0E+00}", {12345.0}), u"1.2E+04");
    EXPECT_EQ(FormatPlaceholders(u"{0:0.##}", {2.0}), u"2");
    EXPECT_EQ(FormatPlaceholders(u"{0:0;(0)}", {-5.0}), u"(5)");
    // Single quotes mark literal text in a custom format.
    EXPECT_EQ(FormatPlaceholders(u"{0:'v='0}", {5.0}), u"v=5");
}

TEST(Placeholders, FloatsFollowTheCurrentSettings) {
    const PinnedProcessSettings german("de_DE");
    EXPECT_EQ(FormatPlaceholders(u"{0}", {2.5}), u"2,5");
    EXPECT_EQ(FormatPlaceholders(u"{0:#,##0.00}", {1234.5}), u"1.234,50");
}

}  // namespace
}  // namespace tabulor
