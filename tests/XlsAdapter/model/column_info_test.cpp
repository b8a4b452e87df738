/*
 * Tests that TColumnInfoList keeps its column ranges in order and without overlap. A later Add
 * replaces every column it covers, trimming or splitting earlier ranges. Each case is rendered as
 * one text so it can be compared with a single string. The tests also check lookup by column,
 * LastCol, and a sheet that lists all 16384 columns one by one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XlsAdapter/model/Sheet.h"

namespace tabulor {
namespace {

// Each item is written as "first-last:width " with a trailing space, so an empty list renders as
// the empty string that the reversed-range case expects.
std::string Ranges(const TColumnInfoList& list) {
  std::string out;
  for (const TColInfo& item : list.Items())
    out += std::to_string(item.FirstCol) + "-" + std::to_string(item.LastCol) + ":" + std::to_string(item.Width) + " ";
  return out;
}

// Each case adds (first, last, width) ranges in order; a later range replaces what it covers.
TEST(ColumnInfoList, LaterRangesReplaceWhatTheyCover) {
  struct Case {
    const char* what;
    std::vector<TColInfo> adds;
    const char* expected;
  } cases[] = {
      {"in order", {{0, 0, 1}, {1, 3, 2}, {5, 5, 3}}, "0-0:1 1-3:2 5-5:3 "},
      {"out of order", {{5, 6, 1}, {0, 1, 2}, {3, 3, 3}}, "0-1:2 3-3:3 5-6:1 "},
      {"inside one range", {{0, 9, 1}, {3, 4, 2}}, "0-2:1 3-4:2 5-9:1 "},
      {"over several ranges", {{0, 1, 1}, {2, 3, 2}, {4, 5, 3}, {1, 4, 4}}, "0-0:1 1-4:4 5-5:3 "},
      {"the same range", {{2, 3, 1}, {2, 3, 2}}, "2-3:2 "},
      {"sharing one column", {{0, 4, 1}, {4, 8, 2}}, "0-3:1 4-8:2 "},
      {"covering everything", {{1, 1, 1}, {3, 3, 2}, {0, 9, 3}}, "0-9:3 "},
      {"reversed range", {{3, 2, 1}}, ""},
  };
  for (const Case& c : cases) {
    TColumnInfoList list;
    for (const TColInfo& info : c.adds) list.Add(info);
    EXPECT_EQ(Ranges(list), c.expected) << c.what;
  }
  // Adding 3-4 inside 0-9 leaves 0-2, 3-4 and 5-9, so column 4 finds width 2, column 5 finds the
  // 5-9 remainder with width 1, and column 10 lies past every range.
  TColumnInfoList list;
  list.Add({0, 9, 1});
  list.Add({3, 4, 2});
  ASSERT_NE(list.Find(4), nullptr);
  EXPECT_EQ(list.Find(4)->Width, 2);
  EXPECT_EQ(list.Find(5)->Width, 1);
  EXPECT_EQ(list.Find(10), nullptr);
  EXPECT_EQ(list.LastCol(), 9);
}

// A sheet of every column, each listed on its own as files list them.
TEST(ColumnInfoList, EveryColumnOnItsOwn) {
  TColumnInfoList list;
  // Columns 0 through 16383 make 16384 single-column ranges; for column 12345 the width is 256 +
  // 12345 % 7 = 256 + 4 = 260.
  for (int32_t c = 0; c <= 16383; ++c) list.Add({c, c, 256 + c % 7});
  ASSERT_EQ(list.Items().size(), 16384u);
  EXPECT_EQ(list.Find(12345)->Width, 256 + 12345 % 7);
}

}  // namespace
}  // namespace tabulor
