// Records the workbook keeps as their bytes reach it as the classes the file format names them by,
// through the reading API's own load: defined names, the file-protection records and the
// interface-header pair.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/model/KeptRecords.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

// How many records of each kept class the globals hold, by record id.
std::map<int, int> KeptClassCounts(const TWorkbookGlobals& globals) {
  std::map<int, int> counts;
  const auto count = [&](const TMiscRecordList& list) {
    for (int i = 0; i < list.Count(); ++i) {
      const TBaseRecord* r = list[i];
      const bool kept = dynamic_cast<const TNameRecord*>(r) || dynamic_cast<const TFileSharingRecord*>(r) ||
                        dynamic_cast<const TWriteAccessRecord*>(r) || dynamic_cast<const TWriteProtRecord*>(r) ||
                        dynamic_cast<const TInterfaceHdrRecord*>(r) || dynamic_cast<const TInterfaceEndRecord*>(r);
      if (kept) ++counts[r->GetId()];
    }
  };
  count(globals.OtherRecords());
  count(globals.FileEncryptionRecords());
  count(globals.WorkbookProtection());
  return counts;
}

TEST(XlsKeptRecords, EveryRecordOfTheFileArrivesAsItsOwnClass) {
  const std::map<std::string, std::string> where = {
      {"file_protection_lo.xls", "/keptrecords/"},
      {"defined_names_unicode.xls", "/corpus/sheetjs/"},
      {"formula_stress_test.xls", "/corpus/sheetjs/"},
  };
  std::map<std::string, std::map<int, int>> expected;
  for (const auto& r : testing::ReadTsvRows(std::string(TABULOR_FIXTURES) + "/keptrecords/counts.tsv"))
    expected[r[0]][std::stoi(r[1], nullptr, 16)] = std::stoi(r[2]);
  ASSERT_EQ(expected.size(), where.size());
  for (const auto& [name, ids] : expected) {
    SCOPED_TRACE(name);
    TXlsFile file;
    file.Open(std::string(TABULOR_FIXTURES) + where.at(name) + name);
    const std::map<int, int> found = KeptClassCounts(file.Globals());
    for (const auto& [id, count] : ids) EXPECT_EQ(found.count(id) ? found.at(id) : 0, count) << "record " << id;
  }
}

}  // namespace
}  // namespace tabulor
