// Encrypted packages through the reading API: they open like the package they hold, and every
// cell reads as it does from the package that python3-msoffcrypto-tool decrypted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XlsAdapter/ContainerTestUtil.h"
#include "Core/Exceptions.h"
#include "Core/Stream.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/xlsx_crypto_test_util.h"

using namespace tabulor;

namespace {

const std::string kDir = std::string(TABULOR_FIXTURES) + "/xlsxcrypto/";

// Every cell of every sheet as display text, sheet by sheet.
std::vector<std::u16string> AllTexts(TXlsFile& file) {
    std::vector<std::u16string> texts;
    for (std::int32_t sheet = 1; sheet <= file.SheetCount(); ++sheet) {
        file.SetActiveSheet(sheet);
        texts.push_back(u"sheet " + file.GetSheetName(sheet));
        for (std::int32_t row = 1; row <= file.GetRowCount(); ++row)
            for (std::int32_t col = 1; col <= file.GetColCountOfSheet(sheet); ++col)
                texts.push_back(file.GetStringFromCellNoXF(row, col).Value);
    }
    return texts;
}

int OpenError(const std::string& path) {
    try {
        TXlsFile file;
        file.Open(path);
    } catch (const EVevaRuzXlsAdapterException& e) {
        return e.ErrorCode;
    }
    return -1;
}

}  // namespace

TEST(EncryptedXlsxOpen, OpensLikeTheDecryptedPackage) {
    for (const std::string name : {"oct_agile_default", "oct_standard_default", "lo_standard_default"}) {
        TXlsFile encrypted;
        encrypted.Open(kDir + name + ".xlsx");
        EXPECT_TRUE(encrypted.WasDecrypted()) << name;
        EXPECT_EQ(encrypted.GetFileFormat(), TXlsFile::kXlsx) << name;

        TMemoryStream decrypted(testutil::FileBytes(kDir + name + ".decrypted.zip"));
        TXlsFile plain;
        plain.OpenStream(decrypted, TXlsFile::kDetect);
        EXPECT_FALSE(plain.WasDecrypted());
        const std::vector<std::u16string> expected = AllTexts(plain);
        EXPECT_GT(expected.size(), 300u) << name;
        EXPECT_EQ(AllTexts(encrypted), expected) << name;
    }
}

TEST(EncryptedXlsxOpen, ValuesAsOpenpyxlReadsThem) {
    // openpyxl on plain.xlsx: sheet "Data"; A1 "Time", B2 1.25, C121 "row 120", B121 150.
    TXlsFile file;
    file.Open(kDir + "oct_agile_default.xlsx");
    EXPECT_EQ(file.GetSheetName(1), u"Data");
    EXPECT_EQ(file.GetCellValueNoXF(1, 1).AsString().Value, u"Time");
    EXPECT_EQ(file.GetCellValueNoXF(2, 2).AsNumber(), 1.25);
    EXPECT_EQ(file.GetCellValueNoXF(121, 2).AsNumber(), 150.0);
    EXPECT_EQ(file.GetCellValueNoXF(121, 3).AsString().Value, u"row 120");
    // LibreOffice's workbook: B150 holds 149 * 1.25.
    TXlsFile lo;
    lo.Open(kDir + "lo_standard_default.xlsx");
    EXPECT_EQ(lo.GetCellValueNoXF(1, 2).AsString().Value, u"Value");
    EXPECT_EQ(lo.GetCellValueNoXF(150, 2).AsNumber(), 186.25);
}

TEST(EncryptedXlsxOpen, OtherPasswordsAreRefusedWithTheirNumber) {
    for (const std::string name : {"oct_agile_other", "oct_standard_other", "lo_standard_other"})
        EXPECT_EQ(OpenError(kDir + name + ".xlsx"), 52) << name;
}

TEST(EncryptedXlsxOpen, AgileKeysOfDifferentSizesOpen) {
    // The package key (keyData) and the password key each have their own size and hash; writers
    // such as the one of the "60320-protected" workbook make them differ.
    const std::vector<std::uint8_t> plainPackage = testutil::FileBytes(kDir + "plain.xlsx");
    struct Case {
        int packageBits;
        const char* packageHash;
        int passwordBits;
        const char* passwordHash;
    };
    const Case cases[] = {{256, "SHA512", 128, "SHA512"}, {128, "SHA1", 256, "SHA512"}, {192, "SHA256", 128, "SHA1"}};
    for (const Case& c : cases) {
        cryptotest::TAgileSettings settings;
        settings.KeyBits = c.packageBits;
        settings.Hash = c.packageHash;
        settings.PasswordKeyBits = c.passwordBits;
        settings.PasswordHash = c.passwordHash;
        settings.SpinCount = 1000;
        TMemoryStream stream(cryptotest::MakeAgileFile(cryptotest::MakeAgilePackage(plainPackage, settings)));
        TXlsFile file;
        file.OpenStream(stream, TXlsFile::kDetect);
        EXPECT_TRUE(file.WasDecrypted()) << c.packageBits << " " << c.passwordBits;
        // openpyxl on plain.xlsx: B121 is 150, C121 "row 120".
        EXPECT_EQ(file.GetCellValueNoXF(121, 2).AsNumber(), 150.0) << c.packageBits << " " << c.passwordBits;
        EXPECT_EQ(file.GetCellValueNoXF(121, 3).AsString().Value, u"row 120");
    }
}
