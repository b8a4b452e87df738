// Packages the readers refuse say what the file is and where it is broken, through the reading
// API; a part only kept for writing back may be missing without failing the workbook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/ErrorInfo.h"
#include "Core/Exceptions.h"
#include "XlsAdapter/XlsFile.h"

using namespace tabulor;

namespace {

const std::string kDir = std::string(TABULOR_FIXTURES) + "/refusals/";

struct TRefusal {
    int code = -1;  // the reader message number; -1 for a plain exception
    std::string text;
};

TRefusal RefusalOf(const std::string& path) {
    try {
        TXlsFile file;
        file.Open(path);
    } catch (const EVevaRuzXlsAdapterException& e) {
        return {e.ErrorCode, e.what()};
    } catch (const EVevaRuzException& e) {
        return {-1, e.what()};
    }
    return {-2, "opened"};
}

}  // namespace

TEST(XlsxRefusals, PackagesThatAreNoWorkbookSaySo) {
    // Each keeps the number of an unreadable file (4) and says what the file is instead.
    const struct {
        std::string path, text;
    } cases[] = {
        {kDir + "binary.xlsb", "A binary workbook (.xlsb) is not read. Save it as .xlsx or .xls to convert it."},
        {kDir + "document.docx", "The package is a word-processing document, not a workbook."},
        {kDir + "presentation.pptx", "The package is a presentation, not a workbook."},
        {std::string(TABULOR_CORPUS) + "/sheetjs/sheet_visibility_strict.xlsx",
         "Strict Open XML is not read. Save the workbook as .xlsx (not strict) or .xls to convert it."},
    };
    for (const auto& c : cases) {
        const TRefusal r = RefusalOf(c.path);
        EXPECT_EQ(r.code, 4) << c.path;
        EXPECT_EQ(r.text, c.text) << c.path;
    }
}

TEST(XlsxRefusals, BrokenPartsNameThePartAndTheCause) {
    const struct {
        const char* file;
        int code;
        std::string text;
    } cases[] = {
        {"dtd.xlsx", -1, "Part /xl/workbook.xml declares a DTD, which is not read."},
        {"bad_rels.xlsx", -1,
         "Invalid file: part xl/_rels/workbook.xml.rels has an element \"Foo\" where only \"Relationship\" elements "
         "belong."},
        {"dup_content_type.xlsx", -1, "Part [Content_Types].xml gives the extension \"xml\" a content type twice."},
        {"no_content_type.xlsx", -1,
         "File doesn't have a valid content-type: part /xl/workbook.xml has none in [Content_Types].xml."},
        // A part the reader needs still fails the workbook with its number.
        {"missing_sheet.xlsx", 85,
         "The file \"" + kDir + "missing_sheet.xlsx\" doesn't contain the part \"/xl/worksheets/sheet9.xml\"."},
    };
    for (const auto& c : cases) {
        const TRefusal r = RefusalOf(kDir + c.file);
        EXPECT_EQ(r.code, c.code) << c.file;
        EXPECT_EQ(r.text, c.text) << c.file;
    }
}

TEST(XlsxRefusals, AMissingConnectionsPartDoesNotFailTheWorkbook) {
    // The workbook relates to a connections part the package lacks, as POI's picture.xlsx does:
    // the part is absent (reported through the trace), the cells read as in plain.xlsx.
    std::vector<std::u16string> missing;
    VevaRuzTrace::OnError = [&](const TVevaRuzErrorInfo& info) {
        if (const auto* part = dynamic_cast<const TXlsxMissingPartError*>(&info)) missing.push_back(part->PartName);
    };
    TXlsFile file;
    try {
        file.Open(kDir + "missing_connections.xlsx");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    VevaRuzTrace::OnError = nullptr;
    EXPECT_EQ(missing, std::vector<std::u16string>{u"/xl/connections.xml"});
    ASSERT_EQ(file.SheetCount(), 1);
    // openpyxl on plain.xlsx: A1 "Time", B121 150, C121 "row 120".
    EXPECT_EQ(file.GetCellValueNoXF(1, 1).AsString().Value, u"Time");
    EXPECT_EQ(file.GetCellValueNoXF(121, 2).AsNumber(), 150.0);
    EXPECT_EQ(file.GetCellValueNoXF(121, 3).AsString().Value, u"row 120");
}
