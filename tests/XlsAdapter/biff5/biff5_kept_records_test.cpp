// Records that BIFF5/7 shares with BIFF8 reach the model as they do from a BIFF8 file: the sheets'
// layout records, and WRITEACCESS rewritten in its BIFF8 form.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileStream.h"
#include "Core/Utf.h"
#include "XlsAdapter/biff8/XlsWorkbookLoad.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/KeptRecords.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

std::string PathOf(const std::string& name) {
  const std::string fixtures(TABULOR_FIXTURES);
  return name.rfind("gn_", 0) == 0 ? fixtures + "/biff5/" + name : fixtures + "/corpus/sheetjs/biff5/" + name;
}

// The user name of the globals' WRITEACCESS record, without the blanks after it; "(none)" without
// such a record, "(size N)" for a body that is not the 112 bytes of BIFF8.
std::string WriteAccessUser(const TWorkbookGlobals& globals) {
  const TMiscRecordList& list = globals.FileEncryptionRecords();
  for (int i = 0; i < list.Count(); ++i) {
    const auto* record = dynamic_cast<const TWriteAccessRecord*>(list[i]);
    if (!record) continue;
    if (record->Data.size() != 112) return "(size " + std::to_string(record->Data.size()) + ")";
    std::int64_t size = 0;
    std::u16string name;
    ReadBiffString(true, record->Data, 0, size, name);
    while (!name.empty() && name.back() == u' ') name.pop_back();
    return Utf16ToUtf8(name);
  }
  return "(none)";
}

TEST(Biff5KeptRecords, SheetLayoutAndWriteAccessAsXlrdReadsThem) {
  const auto rows = testing::ReadTsvRows(std::string(TABULOR_FIXTURES) + "/biff5/sheet_settings.tsv");
  ASSERT_GE(rows.size(), 5u);
  std::string loadedName;
  TWorkbook workbook;
  for (const auto& r : rows) {
    SCOPED_TRACE(r[0] + " sheet " + r[1]);
    if (r[0] != loadedName) {
      TFileStream file(PathOf(r[0]));
      TOle2File ole(file, false);
      ole.SelectStream(u"Book");
      LoadXlsWorkbook(ole, false, workbook);
      loadedName = r[0];
      EXPECT_EQ(WriteAccessUser(workbook.Globals()), r.size() > 7 ? r[7] : "");
    }
    const TSheet& sheet = workbook.Sheet(std::stoi(r[1]));
    EXPECT_EQ(sheet.GetDefaultRowHeight(), std::stoi(r[2]));
    EXPECT_EQ(sheet.ColumnInfo().DefColWidth, std::stoi(r[3]));
    EXPECT_EQ(sheet.ColumnInfo().StandardWidth, std::stoi(r[4]));
    EXPECT_DOUBLE_EQ(sheet.PageSetup().LeftMargin, std::stod(r[5]));
    EXPECT_DOUBLE_EQ(sheet.PageSetup().TopMargin, std::stod(r[6]));
  }
}

}  // namespace
}  // namespace tabulor
