/*
 * Checks the 256-entry case tables and the CharTypeTable class bits, first against
 * cp1252_tables.tsv, one row per byte value, then against classes written out by hand.
 * StdWordDelims must hold exactly the bytes that carry cfDelim.
 */
#include "strings/StrManTables.h"

#include "strman_vectors.h"

#include <gtest/gtest.h>

using namespace tabulor;

TEST(StrManTables, CaseAndClassesMatchCp1252Codec)
{
    const auto rows = strman_test::ReadVectors("cp1252_tables.tsv");
    // Exactly one row per byte value.
    ASSERT_EQ(rows.size(), 256u);
    for (const auto& r : rows) {
        const int c = std::stoi(r[0]);
        SCOPED_TRACE("code " + std::to_string(c));
        EXPECT_EQ(UpCaseTable[c], std::stoi(r[1]));
        EXPECT_EQ(LoCaseTable[c], std::stoi(r[2]));
        // Columns 3 to 5 are flags, "1" when set.
        EXPECT_EQ((CharTypeTable[c] & cfUpper) != 0, r[3] == "1");
        EXPECT_EQ((CharTypeTable[c] & cfLower) != 0, r[4] == "1");
        EXPECT_EQ((CharTypeTable[c] & cfPunct) != 0, r[5] == "1");
    }
}

// The fixed classes, written out from their definitions rather than from the ranges in the code.
TEST(StrManTables, FixedClasses)
{
    // Members of the cfFile class: besides letters and digits, the space and a few punctuation
    // marks.
    const std::string file = " !#$%&'()+,-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE("code " + std::to_string(c));
        const auto m = CharTypeTable[c];
        const bool digit = c >= '0' && c <= '9';
        EXPECT_EQ((m & cfAZUpper) != 0, c >= 'A' && c <= 'Z');
        EXPECT_EQ((m & cfAZLower) != 0, c >= 'a' && c <= 'z');
        EXPECT_EQ((m & cfDigit) != 0, digit);
        EXPECT_EQ((m & cfInt) != 0, digit || c == '+' || c == '-');
        EXPECT_EQ((m & cfNumeric) != 0, digit || c == '+' || c == '-' || c == ',' || c == '.');
        EXPECT_EQ((m & cfFloat) != 0, digit || c == '+' || c == '-' || c == ',' || c == '.' || c == 'E' || c == 'e');
        // cfDelim covers codes 1 to 126 that are neither letters nor digits, with 96 excluded, so
        // '_' is a delimiter, as checked below.
        const bool delim = c >= 1 && c < 127 && c != 96 && alnum.find(static_cast<char>(c)) == std::string::npos;
        EXPECT_EQ((m & cfDelim) != 0, delim);
        EXPECT_EQ((m & cfDelim) != 0, StdWordDelims.Has(static_cast<unsigned char>(c)));
        // No byte carries cfWhite.
        EXPECT_EQ(m & cfWhite, 0);
        EXPECT_EQ((m & cfFile) != 0, c != 0 && file.find(static_cast<char>(c)) != std::string::npos);
        EXPECT_EQ((m & cfControl) != 0, c < 32);
    }
    EXPECT_EQ(UpCaseTable['a'], 'A');
    EXPECT_EQ(LoCaseTable['A'], 'a');
    EXPECT_EQ(UpCaseTable[233], 201);
    EXPECT_TRUE(CharTypeTable['_'] & cfDelim);
    // '_' is a delimiter but not a file-name character.
    EXPECT_FALSE(CharTypeTable['_'] & cfFile);
}
