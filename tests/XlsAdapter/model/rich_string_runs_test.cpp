/*
 * Checks that CreateExcelString sorts rich-text runs by first character, reuses a matching
 * workbook font or appends a new one, and refuses out-of-range input.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/RichStringRuns.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

TEST(RichStringRuns, SortedRunsWithWorkbookFontNumbers) {
  TFontRecordList fonts;
  for (int i = 0; i < 5; ++i) {
    TVrzFont f = TVrzFont::Default();
    f.Size = 100 + i;
    fonts.AddFont(f);
  }
  TVrzFont existing = TVrzFont::Default();
  existing.Size = 104;  // the fifth font: number 5
  TVrzFont fresh = TVrzFont::Default();
  fresh.Name = u"New";
  TExcelString s = CreateExcelString(fonts, 2, u"abcdef", false, {TRTFRun::Create(4, fresh), TRTFRun::Create(1, existing)});
  EXPECT_TRUE(s.IsRich());
  // Each run is two little-endian words, position then font number: (1, 5) and (4, 6).
  EXPECT_EQ(s.Runs, testing::Bytes({1, 0, 5, 0, 4, 0, 6, 0})) << "sorted by first character; the new font is number 6";
  EXPECT_FALSE(CreateExcelString(fonts, 2, u"x", false, {}).IsRich());
  EXPECT_TRUE(testing::RaisesRangeError([&] { CreateExcelString(fonts, 2, u"x", false, {TRTFRun::Create(70000, fresh)}); }));
  // With 1 as the second argument, a 256-character text gives reader error 15, where 2 was
  // accepted above.
  EXPECT_EQ(testing::ReaderErrorOf([&] { CreateExcelString(fonts, 1, std::u16string(256, u'x'), false, {}); }), 15);
}

}  // namespace
}  // namespace tabulor
