// Packages whose zip container, or whose way from the package to the workbook, is damaged or of a
// form the readers refuse (tests/fixtures/messages/make_zip_package_fixtures.py made each from
// xlsxcrypto/plain.xlsx and checked what Python's zipfile says of it): each refusal says what is
// wrong and names the part. Bytes after the end record are passed over as far as zipfile passes
// over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/ContainerTestUtil.h"
#include "XlsAdapter/XlsFile.h"

namespace tabulor {
namespace {

const std::string kMessages = std::string(TABULOR_FIXTURES) + "/messages/";
const std::string kPlain = std::string(TABULOR_FIXTURES) + "/xlsxcrypto/plain.xlsx";

std::string RefusalOf(const std::string& file) {
    try {
        TXlsFile xlsx;
        xlsx.Open(file);
    } catch (const EVevaRuzException& e) {
        return e.what();
    }
    return "opened";
}

TEST(XlsxDamagedContainer, EachRefusalSaysWhatIsMissingOrWrong) {
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        // zipfile: "File name in directory 'xl/worksheets/sheet1.xml' and header b'xl/styles.xml' differ."
        {"crossed_names.xlsx",
         "Invalid local header in the zip file. The directory's entry \"xl/worksheets/sheet1.xml\" leads to the header "
         "of \"xl/styles.xml\"."},
        {"zip64_directory.xlsx", "A ZIP64 package is not read. Save it as .xlsx or .xls to convert it."},
        {"zip64_entry.xlsx", "A ZIP64 package is not read. Save it as .xlsx or .xls to convert it."},
        {"empty_directory.xlsx", "The package holds no part: its zip directory is empty."},
        {"no_package_rels.xlsx", "The package has no part _rels/.rels, which names its main part."},
        {"no_workbook_rels.xlsx",
         "Part /xl/workbook.xml has no relationship with the id \"rId1\": the package has no part "
         "xl/_rels/workbook.xml.rels (part /xl/workbook.xml, element <sheet>, attribute r:id)"},
        {"no_content_types.xlsx", "The package has no part [Content_Types].xml, which every package has."},
    };
    for (const auto& c : cases) EXPECT_EQ(RefusalOf(kMessages + c.file), c.says) << c.file;
}

// zipfile looks for the end record in the last 65,536 + 22 bytes: it reads the package with a tail
// of 65,535 or 65,536 zero bytes and refuses it with 65,537 ("File is not a zip file").
TEST(XlsxDamagedContainer, ATailIsPassedOverWhereZipfilePassesOverIt) {
    const std::vector<std::uint8_t> plain = testutil::FileBytes(kPlain);
    TXlsFile expected;
    expected.Open(kPlain);
    for (const std::size_t tail : {std::size_t{65535}, std::size_t{65536}, std::size_t{65537}}) {
        SCOPED_TRACE(tail);
        std::vector<std::uint8_t> bytes = plain;
        bytes.resize(bytes.size() + tail, 0);
        TMemoryStream stream(bytes);
        TXlsFile xlsx;
        if (tail == 65537) {
            try {
                xlsx.OpenStream(stream, 0);
                ADD_FAILURE() << "opened";
            } catch (const EVevaRuzException& e) {
                EXPECT_STREQ(e.what(), "The file is damaged or cut short (the zip directory at its end is missing).");
            }
            continue;
        }
        xlsx.OpenStream(stream, 0);
        ASSERT_EQ(xlsx.GetRowCount(), expected.GetRowCount());
        std::size_t cells = 0;
        for (std::int32_t row = 1; row <= expected.GetRowCount(); ++row)
            for (std::int32_t col = 1; col <= 3; ++col, ++cells)
                EXPECT_EQ(Utf16ToUtf8(xlsx.GetStringFromCellNoXF(row, col).Value),
                          Utf16ToUtf8(expected.GetStringFromCellNoXF(row, col).Value))
                    << row << "," << col;
        EXPECT_GT(cells, 300u);
    }
}

}  // namespace
}  // namespace tabulor
