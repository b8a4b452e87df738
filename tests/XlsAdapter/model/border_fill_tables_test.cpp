/*
 * Tests the border and fill tables, which store each distinct set once and count its uses.
 * AddOrGet returns the index of an equal entry or appends a new one. Replace changes an entry in
 * place when it has a single use; otherwise it drops one use and returns the index of the new
 * value. Fills 0 and 1 come from EnsureDefaultFills, which adds them only once, and they are never
 * changed in place.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/BorderFillTables.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

// Builds a solid fill with the given ARGB foreground colour.
TVrzFillPattern Solid(std::uint32_t argb) {
  TVrzFillPattern f = TVrzFillPattern::Create();
  f.Pattern = kPatternSolid;
  f.FgColor = TExcelColor::FromArgb(argb);
  return f;
}

TEST(BorderFillTables, EqualBorderSetsAreStoredOnce) {
  TBorderList borders;
  TVrzBorders thin = TVrzBorders::Create();
  thin.Left.Style = 1;
  // A hundred equal adds all return index 0, and the entry's use count reaches 100.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(borders.AddOrGet(thin), 0);
  EXPECT_EQ(borders.Count(), 1);
  EXPECT_EQ(borders.UseCount(0), 100u);
  TVrzBorders redNone = TVrzBorders::Create();
  redNone.Left.Color = TExcelColor::FromArgb(0xFFFF0000);  // no line: the colour does not count
  EXPECT_EQ(borders.AddOrGet(redNone), 1);
  // A set that has only a colour and no line style equals the default set, so both map to entry 1.
  EXPECT_EQ(borders.AddOrGet(TVrzBorders::Create()), 1);
  EXPECT_TRUE(testing::RaisesRangeError([&] { borders.Get_Item(2); }));
}

TEST(BorderFillTables, ReplaceSharedOrInPlace) {
  TBorderList borders;
  TVrzBorders a = TVrzBorders::Create();
  a.Top.Style = 2;
  TVrzBorders b = TVrzBorders::Create();
  b.Top.Style = 5;
  borders.AddOrGet(a);
  borders.AddOrGet(a);  // two XFs share entry 0
  // Entry 0 has two uses, so b is appended as entry 1 and entry 0 loses one use but keeps a.
  EXPECT_EQ(borders.Replace(0, b), 1);
  EXPECT_EQ(borders.UseCount(0), 1u);
  EXPECT_EQ(borders.Get_Item(0).Top.Style, 2) << "the other XF keeps its borders";
  EXPECT_EQ(borders.Replace(0, a), 0) << "an equal set stays where it is";
  EXPECT_EQ(borders.UseCount(0), 1u);
  TVrzBorders c = TVrzBorders::Create();
  c.Bottom.Style = 6;
  EXPECT_EQ(borders.Replace(0, c), 0) << "used once: changed in place";
  EXPECT_EQ(borders.Get_Item(0).Bottom.Style, 6);
  EXPECT_EQ(borders.AddOrGet(a), 2) << "the replaced value is no longer found at 0";
}

TEST(BorderFillTables, DefaultFillsAndReservedEntries) {
  TPatternList fills;
  fills.EnsureDefaultFills();
  ASSERT_EQ(fills.Count(), 2);
  EXPECT_EQ(fills.Get_Item(0).Pattern, kPatternNone);
  EXPECT_EQ(fills.Get_Item(1).Pattern, 18);
  fills.EnsureDefaultFills();
  EXPECT_EQ(fills.Count(), 2);
  EXPECT_EQ(fills.AddOrGet(Solid(0xFFFFFF00)), 2);
  // Fill 1 is used once but reserved: replacing it never changes it.
  EXPECT_EQ(fills.Replace(1, Solid(0xFF00FF00)), 3);
  EXPECT_EQ(fills.Get_Item(1).Pattern, 18);
  // Fill 2 has one use and is not reserved, so it is changed in place.
  EXPECT_EQ(fills.Replace(2, Solid(0xFF0000FF)), 2);
  EXPECT_EQ(fills.AddOrGet(Solid(0xFFFFFF00)), 4) << "the old value of a fill replaced in place is not found";
  TVrzFillPattern gradient = TVrzFillPattern::Create();
  gradient.Pattern = kPatternGradient;
  // A gradient fill is refused with error 83.
  EXPECT_EQ(testing::ReaderErrorOf([&] { fills.AddOrGet(gradient); }), 83);
}

}  // namespace
}  // namespace tabulor
