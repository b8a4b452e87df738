/*
 * Checks that a sheet list owns the sheets added to it, gives them indices in the order they are
 * added, and raises a range error for an index outside 0..Count-1. It also replaces, takes over
 * and deletes entries.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/SheetList.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

TEST(SheetList, OwnsSheetsInOrder) {
  TWorkbookGlobals globals;
  TSheetList list;
  auto first = std::make_unique<TWorkSheet>(&globals);
  TSheet* firstRaw = first.get();
  EXPECT_EQ(list.Add(std::move(first)), 0);
  EXPECT_EQ(list.Add(std::make_unique<TWorkSheet>(&globals)), 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(&list[0], firstRaw);
  EXPECT_TRUE(testing::RaisesRangeError([&] { list[2]; }));
  EXPECT_TRUE(testing::RaisesRangeError([&] { list[-1]; }));
  list.Set(0, std::make_unique<TWorkSheet>(&globals));
  EXPECT_NE(&list[0], firstRaw);
  TSheetList other;
  other.Add(std::make_unique<TWorkSheet>(&globals));
  // TakeContentsFrom needs the other list to hold at least as many sheets as this one, so one
  // sheet against two is refused.
  EXPECT_TRUE(testing::RaisesRangeError([&] { list.TakeContentsFrom(other); })) << "the other list is shorter";
  other.Add(std::make_unique<TWorkSheet>(&globals));
  list.TakeContentsFrom(other);
  list.Delete(1);
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace tabulor
