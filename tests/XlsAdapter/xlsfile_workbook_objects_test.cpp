// What the workbook object holds beside its cells, read through TXlsFile from real and hand-made
// files: the sheet list, the fonts a file leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Stream.h"
#include "XlsAdapter/XlsFile.h"
#include "xls_test_util.h"

using namespace tabulor;
using namespace tabulor::xlstest;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Bof(std::uint16_t type) {
    Bytes b(16, 0);
    PutU16(b, 0, 0x0600);
    PutU16(b, 2, type);
    return b;
}

Bytes BoundSheet(const std::string& name) {
    Bytes b = {0, 0, 0, 0, 0, 0, std::uint8_t(name.size()), 0};
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// A workbook stream of one empty sheet whose globals hold `globalsRecords` after the BOF.
Bytes OneSheetWorkbook(const std::vector<std::pair<std::uint16_t, Bytes>>& globalsRecords) {
    Bytes s;
    AddRecord(s, 0x0809, Bof(0x0005));
    for (const auto& [id, body] : globalsRecords) AddRecord(s, id, body);
    AddRecord(s, 0x0085, BoundSheet("S"));
    AddRecord(s, 0x000A, {});
    AddRecord(s, 0x0809, Bof(0x0010));
    AddRecord(s, 0x000A, {});
    return s;
}

void OpenBytes(TXlsFile& xls, const Bytes& workbookStream) {
    TMemoryStream memory(MakeCompoundFile(u"Workbook", workbookStream));
    xls.OpenStream(memory, TXlsFile::kDetect);
}

}  // namespace

TEST(XlsFileWorkbookObjects, AWorkbookWithoutFontsGetsADefaultFontThatIsNotShared) {
    // One cell XF (all fields 0: font 0, General) and no FONT record.
    TXlsFile xls;
    OpenBytes(xls, OneSheetWorkbook({{0x00E0, Bytes(20, 0)}}));
    const TFontRecordList& fonts = xls.Globals().Fonts();
    ASSERT_EQ(fonts.Count(), 1);
    EXPECT_EQ(fonts[0]->Name, u"Arial");
    EXPECT_EQ(fonts[0]->Size, 200);
    // A font the workbook adds later must not be folded into the one the file never named.
    EXPECT_FALSE(fonts[0]->Shareable);
    EXPECT_EQ(xls.GetFormat(0).Font.Name, u"Arial");
}

TEST(XlsFileWorkbookObjects, TheLoadedSheetsAreTheWorkbooksSheetList) {
    TXlsFile xls;
    xls.Open(XlsFixture("formats_lo.xls"));
    const TSheetList& sheets = xls.Workbook().Sheets();
    ASSERT_EQ(sheets.Count(), xls.GetSheetListCount());
    for (std::int32_t i = 0; i < sheets.Count(); ++i) EXPECT_EQ(&sheets[i], &xls.Workbook().Sheet(i));
}
