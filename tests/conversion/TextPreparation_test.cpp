/*
 * These tests check the separator dialog and the loading of preview text into a grid.
 * SeparatorContinue turns a dialog state into a separator choice or an error text.
 * LoadPreviewIntoGrid then splits the text with that choice, drops the description lines, and adds
 * a numbered header row and header column. Choose and Load chain these two steps, and TableOf
 * strips the header row and column so that the expected tables stay short.
 */
#include "conversion/TextPreparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DataGrid.h"
#include "conversion/WizardError.h"

namespace tabulor {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The table part of the grid (from (1, 1)), each row cut after its last non-empty cell.
Table TableOf(const TDataGrid& g)
{
    Table t;
    for (int r = 1; r < g.RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c < g.ColCount(); ++c)
            row.emplace_back(g.CellText(c, r));
        // Every row is read up to ColCount, so shorter rows end in empty cells. For example, "1;2"
        // next to "3;4;5" comes back as {"1", "2"} once those cells are cut.
        while (!row.empty() && row.back().empty())
            row.pop_back();
        t.push_back(row);
    }
    return t;
}

TSeparatorChoice Choose(TSeparatorDialogState state)
{
    std::string error;
    auto choice = SeparatorContinue(state, error);
    // A refused state fails the test with the dialog's error text. A default choice is still
    // returned, so the caller goes on and reports its own mismatch.
    EXPECT_TRUE(choice.has_value()) << error;
    return choice.value_or(TSeparatorChoice{});
}

Table Load(std::string text, TSeparatorDialogState state, int descriptionLines = 0)
{
    TDataGrid g;
    TTextLoadOptions o;
    o.separator = Choose(state);
    o.descriptionLines = descriptionLines;
    LoadPreviewIntoGrid(g, std::move(text), o);
    return TableOf(g);
}

TEST(SeparatorDialog, ChoicesAndChecks)
{
    struct Case {
        int item;
        std::string custom;
        int width;
        bool tick;
        int delimiter;  // 0: refused
        bool remmult;
        const char* error;
    } cases[] = {
        {siSemicolon, "", 0, false, ';', false, ""},
        {siComma, "", 0, false, ',', false, ""},
        {siSpace, "", 0, true, ' ', true, ""},
        {siTabulator, "", 0, false, '\t', false, ""},
        {siCustom, "|", 0, false, '|', false, ""},
        {siCustom, "§", 0, false, 0xA7, false, ""},
        {siFixWidth, "", 3, false, 999, false, ""},
        {siFixWidth, "", 3, true, 999, false, ""},  // an old tick never stops the cut
        {siComma, "", 0, true, ',', false, ""},
        {siNone, "", 0, false, 0, false, "wrong delimiter selected"},
        {siCustom, "", 0, false, 0, false, "wrong delimiter selected"},
        {siFixWidth, "", 0, false, 0, false, "The fixed column width must be 1 or more."},
        {siFixWidth, "", -2, false, 0, false, "The fixed column width must be 1 or more."},
    };
    for (const Case& c : cases) {
        TSeparatorDialogState s;
        s.itemIndex = c.item;
        s.customText = c.custom;
        s.fixedWidth = c.width;
        s.removeMultiple = c.tick;
        std::string error;
        auto choice = SeparatorContinue(s, error);
        EXPECT_EQ(error, c.error) << c.item;
        // Whether a choice comes back is tied to delimiter != 0. A refused case is checked only by
        // its error text, and an accepted case must leave the error empty.
        ASSERT_EQ(choice.has_value(), c.delimiter != 0) << c.item;
        if (choice) {
            EXPECT_EQ(choice->delimiter, c.delimiter) << c.item;
            EXPECT_EQ(choice->remmult, c.remmult) << c.item;
        }
    }
}

TEST(SeparatorDialog, SeparatorOption)
{
    struct Case {
        const char* value;
        int item;
        bool tick;
    } cases[] = {{"sc", siSemicolon, false}, {"cm", siComma, false}, {"sp", siSpace, false},
                 {"spms", siSpace, true},    {"tb", siTabulator, false}, {"SC", siNone, false},
                 {"", siNone, false}};
    for (const Case& c : cases) {
        TSeparatorDialogState s;
        s.ApplySeparatorOption(c.value);
        // Option values are matched by case: "SC" and "" both leave itemIndex at siNone, and only
        // the space item enables the remove-multiple tick.
        EXPECT_EQ(s.itemIndex, c.item) << c.value;
        EXPECT_EQ(s.removeMultiple, c.tick) << c.value;
        EXPECT_EQ(s.RemoveMultipleEnabled(), c.item == siSpace) << c.value;
    }
}

TEST(TextPreparation, SpacesCollapsedOnlyWhenTicked)
{
    TSeparatorDialogState space;
    space.itemIndex = siSpace;
    // Without the tick, each extra space is a delimiter of its own, which gives the empty cells.
    // With the tick, runs of blanks and tabs collapse, and leading and trailing blanks are
    // dropped.
    EXPECT_EQ(Load("a   b  c", space), (Table{{"a", "", "b", "", "c"}}));
    space.removeMultiple = true;
    EXPECT_EQ(Load("  a   b \t c  \r\nd", space), (Table{{"a", "b", "c"}, {"d"}}));
}

TEST(TextPreparation, FixedWidthColumns)
{
    TSeparatorDialogState fix;
    fix.itemIndex = siFixWidth;
    fix.fixedWidth = 3;
    // Width 3 cuts "ABCDEFG" into ABC, DEF and the short rest G. Each line is cut on its own, so
    // "X" becomes a row by itself.
    EXPECT_EQ(Load("ABCDEFG\nX", fix), (Table{{"ABC", "DEF", "G"}, {"X"}}));
    // Pieces holding ';' or '"' stay whole; widths count characters, not bytes.
    EXPECT_EQ(Load("a;b\"c\"déf", fix), (Table{{"a;b", "\"c\"", "déf"}}));
    // Leading blanks of a piece go as the reader drops them after a ';'.
    EXPECT_EQ(Load("  1  2   ", fix), (Table{{"1", "2", " "}}));
    // A tick left from "Space" does not turn the cut off.
    fix.removeMultiple = true;
    EXPECT_EQ(Load("ABCDEF", fix), (Table{{"ABC", "DEF"}}));
}

TEST(TextPreparation, DescriptionLinesAndHeaders)
{
    TSeparatorDialogState sc;
    sc.itemIndex = siSemicolon;
    TDataGrid g;
    TTextLoadOptions o;
    o.separator = Choose(sc);
    o.descriptionLines = 3;
    // Three description lines drop d1, d2 and the name line. The header row then numbers the
    // columns, and column 0 numbers the rows 1 and 2, with (0, 0) left empty. ColCount is 4: the
    // widest row's three cells plus the number column.
    LoadPreviewIntoGrid(g, "d1\nd2\nname;x\n1;2\n3;4;5", o);
    EXPECT_EQ(TableOf(g), (Table{{"1", "2"}, {"3", "4", "5"}}));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.CellText(0, 0), "");
    EXPECT_EQ(g.CellText(0, 2), "2");
    EXPECT_EQ(g.CellText(3, 0), "3");
    EXPECT_EQ(g.CellText(1, 0), "1");

    // A one-column table still gets the two columns the reader starts from.
    LoadPreviewIntoGrid(g, "x\ny", o = TTextLoadOptions{Choose(sc), 0, {}});
    EXPECT_EQ(g.ColCount(), 3);
}

TEST(TextPreparation, NothingLeftIsAnEmptyFile)
{
    TSeparatorDialogState sc;
    sc.itemIndex = siSemicolon;
    TDataGrid g;
    TTextLoadOptions o;
    o.separator = Choose(sc);
    o.descriptionLines = 2;
    // Dropping both lines of a two-line text leaves nothing, so the load throws and the grid has
    // no rows; an empty text throws the same way.
    EXPECT_THROW(LoadPreviewIntoGrid(g, "a\nb", o), EWizardError);
    EXPECT_EQ(g.RowCount(), 0);
    o.descriptionLines = 0;
    EXPECT_THROW(LoadPreviewIntoGrid(g, "", o), EWizardError);
}

}  // namespace
}  // namespace tabulor
