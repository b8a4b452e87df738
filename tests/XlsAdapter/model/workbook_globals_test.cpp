/*
 * Checks AddStyleFormat. It appends an XF for a new style name, and when the name comes back it
 * replaces that XF at the same index. Cell XFs linked to the style then show the new format. A
 * cell XF with a font of its own keeps that font but follows the style in the parts it links.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/WorkbookGlobals.h"

namespace tabulor {
namespace {

TEST(WorkbookGlobals, AddStyleFormatBindsTheStyleAndItsCellFormatsFollowAReplacement) {
  TWorkbookGlobals globals;
  globals.FixMissingRecords();  // one cell XF and the "Normal" style XF 0 it inherits from
  ASSERT_EQ(globals.StyleXFs().Count(), 1);

  TVrzFormat large = TVrzFormat::CreateStandard();
  large.Font.Size = 300;
  EXPECT_EQ(globals.AddStyleFormat(large, u"Mine"), 1) << "a new style's XF is appended";
  EXPECT_FALSE(large.IsStyle) << "the caller's format is left as it was";
  EXPECT_EQ(globals.Styles().GetStyleXF(u"Mine"), 1);
  EXPECT_TRUE(globals.StyleXFs()[1]->IsStyle);

  // A cell format of that style that links every part to it, and one that keeps its own font.
  TVrzFormat cell = large;
  cell.Parent = u"Mine";
  globals.CellXFs().Add(TXFRecord::CreateFromFormat(cell, false, globals, false));
  // Cell XFs made from a format whose Parent names the style link their parts to it. A different
  // font size leaves the font unlinked.
  const int32_t linked = globals.CellXFs().Count() - 1;
  cell.Font.Size = 160;
  globals.CellXFs().Add(TXFRecord::CreateFromFormat(cell, false, globals, false));
  const int32_t ownFont = globals.CellXFs().Count() - 1;
  ASSERT_TRUE(globals.CellXFs()[linked]->LinkedStyle.LinkedFont);
  ASSERT_FALSE(globals.CellXFs()[ownFont]->LinkedStyle.LinkedFont);

  TVrzFormat larger = large;
  larger.Font.Size = 400;
  larger.HAlignment = THVrzAlignment::Center;
  EXPECT_EQ(globals.AddStyleFormat(larger, u"Mine"), 1) << "the style's XF is replaced";
  EXPECT_EQ(globals.StyleXFs().Count(), 2);
  TVrzFormat shown;
  // GetCellFormat resolves linked parts through the style's current XF, so the linked cell shows
  // size 400 and centring.
  globals.GetCellFormat(linked, shown);
  EXPECT_EQ(shown.Font.Size, 400);
  EXPECT_EQ(shown.HAlignment, THVrzAlignment::Center);
  globals.GetCellFormat(ownFont, shown);
  EXPECT_EQ(shown.Font.Size, 160) << "a part the cell format has of its own stays";
  EXPECT_EQ(shown.HAlignment, THVrzAlignment::Center);
}

}  // namespace
}  // namespace tabulor
