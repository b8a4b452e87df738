#include <gtest/gtest.h>

#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/XFCrc.h"
#include "XlsAdapter/biff_walk.h"

namespace tabulor {
namespace {

TEST(XFCrc, CatalogueCheckValue) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  std::uint32_t crc = 0;
  UpdateXFCrc(abc, crc);
  EXPECT_EQ(crc, 0x3EB041D1u);
  EXPECT_EQ(crc, 1051738577u);
}

// Files written by the spreadsheet application itself: the XF bodies of the globals fold into the
// check sum and count their XFCRC record states; one changed byte breaks it.
TEST(XFCrc, MatchesTheXfcrcRecordsOfRealFiles) {
  for (const char* name : {"formula_test_sjmachin", "invalid_formula", "xf_class"}) {
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    std::uint32_t crc = 0;
    std::uint32_t altered = 0;
    std::int64_t count = 0;
    std::int64_t statedCount = -1;
    std::int64_t statedCrc = -1;
    for (const auto& rec : records) {
      if (rec->Id == 0x000A) break;  // end of the globals
      if (rec->Id == 0x00E0) {
        UpdateXFCrc(rec->Data, crc);
        TRecordBytes changed = rec->Data;
        if (count == 3) changed[2] ^= 1;
        UpdateXFCrc(changed, altered);
        ++count;
      } else if (rec->Id == 0x087C) {
        statedCount = GetWordChecked(rec->Data, 14);
        statedCrc = GetCardinalChecked(rec->Data, 16);
      }
    }
    EXPECT_EQ(statedCount, count) << name;
    EXPECT_EQ(statedCrc, static_cast<std::int64_t>(crc)) << name;
    EXPECT_NE(statedCrc, static_cast<std::int64_t>(altered)) << name;
  }
}

}  // namespace
}  // namespace tabulor
