// The settings page's table tools and small dialogs, driven through the window's logic.
#include "ScriptHost.h"

#include <gtest/gtest.h>

using namespace tabulor;
using namespace tabulor::testing;

namespace {

// A settings page holding `rows` (table rows from 1), numbered as the wizard numbers it.
struct Page {
    TSandbox box;
    TScriptHost host;
    TFakeWorkbooks books;
    std::unique_ptr<TMainFlow> flow;
    explicit Page(const std::vector<std::vector<std::string>>& rows)
    {
        books.book = {{"S", rows}};
        flow = std::make_unique<TMainFlow>(host, box.folders, books);
        std::string f = box.Write("t.xlsx", "PK");
        flow->files().current_file = f;
        flow->OpenFile(f);
        flow->ContinueClick();
    }
    std::string Cell(int c, int r) { return flow->grid().CellText(c, r); }
    std::vector<std::string> Column(int c)
    {
        std::vector<std::string> out;
        for (int r = 1; r < flow->grid().RowCount(); ++r)
            out.push_back(Cell(c, r));
        return out;
    }
};

}  // namespace

TEST(ExpandMask, ChecksInOrder)
{
    struct Case {
        int first, last;
        const char* mask;
        const char* message;
    } cases[] = {
        {0, 5, "*", "Undefined row range"},
        {1, 0, "*", "Undefined row range"},
        {1, 5, "  ", "Empty expand mask"},
        {1, 5, "(2) x", "Missing asterisk or question marks"},
        {1, 5, "*?", "Illegal combinations of characters"},
        {1, 5, "(2)**", "Too many asterisks"},
        {1, 5, "(2) *", ""},
        {1, 5, "??.??.20??", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckExpandMask(c.first, c.last, c.mask), c.message) << c.mask;
}

TEST(ExpandMask, ExamplesAndReferences)
{
    auto cells = [](int n) -> std::string {
        switch (n) {
        case 2: return "24.12.2020";
        case 4: return "(4)";  // a cell that refers to itself
        default: return "c" + std::to_string(n);
        }
    };
    EXPECT_EQ(ApplyExpandMask("(2) *", "10:20", cells), "24.12.2020 10:20");
    EXPECT_EQ(ApplyExpandMask("??.??.20??", "241220", cells), "24.12.2020");
    EXPECT_EQ(ApplyExpandMask("??.??.20??", "2412", cells), "24.12.20??");
    EXPECT_EQ(ApplyExpandMask("??", "24122020", cells), "24");
    EXPECT_EQ(ApplyExpandMask("(2) (2) *", "x", cells), "24.12.2020 24.12.2020 x");
    EXPECT_EQ(ApplyExpandMask("(4)*", "x", cells), "(4)x");  // finishes, no endless expansion
    EXPECT_EQ(ApplyExpandMask("?-?", "\xc3\xa9z", cells), "\xc3\xa9-z");  // whole characters
    for (const char* bad : {"() *", "(x) *", ")(2 *", "(2 *", "(99999999999) *"})
        EXPECT_THROW(ApplyExpandMask(bad, "x", cells), std::runtime_error) << bad;
}

TEST(SettingsTools, ExpandAndUndoStayInsideTheTable)
{
    Page p({{"24.12.2020", "10:20"}, {"25.12.2020", "11:30"}, {"26.12.2020", "12:40"}});
    auto& s = p.flow->state();
    s.expand = "(1) *";
    s.startRow = 2;
    s.endRow = 99;  // beyond the table: only rows up to 3 are touched
    p.flow->GridContextPopup(2, 1);
    p.flow->ExpandClick();
    EXPECT_TRUE(p.host.boxes.empty());
    EXPECT_EQ(p.Column(2), (std::vector<std::string>{"10:20", "25.12.2020 11:30", "26.12.2020 12:40"}));
    EXPECT_EQ(p.flow->grid().RowCount(), 4);
    // Undo is offered on this column while the range stays, not on another column.
    EXPECT_TRUE(p.flow->ExpandUndoOffered());
    p.flow->GridContextPopup(1, 1);
    EXPECT_FALSE(p.flow->ExpandUndoOffered());
    p.flow->ExpandUndoClick();
    EXPECT_EQ(p.Cell(2, 2), "25.12.2020 11:30");
    p.flow->GridContextPopup(2, 3);
    s.endRow = 2;
    EXPECT_FALSE(p.flow->ExpandUndoOffered());
    s.endRow = 3;
    EXPECT_TRUE(p.flow->ExpandUndoOffered());
    p.flow->ExpandUndoClick();
    EXPECT_EQ(p.Column(2), (std::vector<std::string>{"10:20", "11:30", "12:40"}));
    // The header column and negative rows are never written.
    s.startRow = -5;
    s.endRow = 1;
    p.flow->GridContextPopup(0, 1);
    p.flow->ExpandClick();
    EXPECT_EQ(p.host.boxes, (std::vector<std::string>{"error: Error"}));
    EXPECT_EQ(p.Cell(0, 1), "1");
    p.host.boxes.clear();
    p.flow->GridContextPopup(1, 1);
    p.flow->ExpandClick();
    EXPECT_EQ(p.Cell(1, 1), "24.12.2020 24.12.2020");
    EXPECT_EQ(p.Cell(1, 0), "1");
    // A reference to a column outside the table stops with "Error"; done rows stay changed.
    s.expand = "(7) *";
    s.startRow = 1;
    s.endRow = 3;
    p.flow->ExpandClick();
    EXPECT_EQ(p.host.boxes, (std::vector<std::string>{"error: Error"}));
    // Every check's message reaches the user.
    p.host.boxes.clear();
    s.expand = "";
    p.flow->ExpandClick();
    s.startRow = 0;
    p.flow->ExpandClick();
    EXPECT_EQ(p.host.boxes, (std::vector<std::string>{"error: Empty expand mask",
                                                      "error: Undefined row range"}));
}

TEST(SettingsTools, RowsDragAndDrop)
{
    Page p({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    auto& s = p.flow->state();
    // Dragging row 3 onto the row boxes, column 2 onto the data columns.
    p.flow->GridMouseDown(2, 3);
    ASSERT_TRUE(p.flow->DragAccepted());
    p.flow->DropOn(TMainFlow::DropTarget::StartRow);
    p.flow->DropOn(TMainFlow::DropTarget::EndRow);
    p.flow->DropOn(TMainFlow::DropTarget::DescRow);
    EXPECT_EQ(s.startRow, 3);
    EXPECT_EQ(s.endRow, 3);
    EXPECT_EQ(s.descRow, 3);
    s.datacolumns = "  ";
    p.flow->DropOn(TMainFlow::DropTarget::DataColumns);
    EXPECT_EQ(s.datacolumns, "2");
    s.datacolumns = "2,3";
    p.flow->GridMouseDown(4, 1);
    p.flow->DropOn(TMainFlow::DropTarget::DataColumns);
    EXPECT_EQ(s.datacolumns, "2,3,4");
    // The header row cannot be dragged.
    p.flow->GridMouseDown(1, 0);
    EXPECT_FALSE(p.flow->DragAccepted());
    p.flow->DropOn(TMainFlow::DropTarget::StartRow);
    EXPECT_EQ(s.startRow, 3);

    // Add row: an empty row 1, numbers follow.
    p.flow->InsertRowClick();
    EXPECT_EQ(p.flow->grid().RowCount(), 5);
    EXPECT_EQ(p.Column(1), (std::vector<std::string>{"", "a", "c", "e"}));
    EXPECT_EQ(p.Cell(0, 4), "4");
    // Delete row: the current one; the header row and rows past the end are refused.
    p.flow->GridMouseDown(1, 3);
    p.flow->DeleteRowClick();
    EXPECT_EQ(p.Column(1), (std::vector<std::string>{"", "a", "e"}));
    EXPECT_EQ(p.Cell(0, 3), "3");
    for (int row : {0, 4, -1}) {
        s.currentRow = row;
        p.flow->DeleteRowClick();
        EXPECT_EQ(p.flow->grid().RowCount(), 4) << row;
    }
    p.flow->LastRowClick();
    EXPECT_EQ(s.endRow, 3);
}

TEST(SettingsTools, InsertDescriptions)
{
    Page p({{"t", "1", "2", "3", "4", "5"}});  // five data columns beside the time: ColCount 7
    p.flow->InsertDescriptionClick();
    EXPECT_EQ(p.host.boxes, (std::vector<std::string>{"error: Data description unavailable"}));
    p.host.boxes.clear();
    p.host.descEditor = [](TEditDescDialog& d) {
        d.memo = {"Time", "A", "B", "C", "", "  "};
        d.Continue();
    };
    p.flow->ShowDescEditorClick();
    EXPECT_EQ(p.flow->descEditor().sl_desc, (std::vector<std::string>{"Time", "A", "B", "C"}));
    EXPECT_TRUE(p.flow->state().insertDescEnabled);
    // Four descriptions for six columns: Cancel changes nothing, Ignore inserts them.
    p.flow->InsertDescriptionClick();
    EXPECT_EQ(p.host.boxes,
              (std::vector<std::string>{"cancel/ignore: Description items doesn't match number of columns"}));
    EXPECT_EQ(p.flow->grid().RowCount(), 2);
    p.host.ignore.push_back(true);
    p.flow->InsertDescriptionClick();
    ASSERT_EQ(p.flow->grid().RowCount(), 3);
    EXPECT_EQ(p.Cell(1, 1), "Time");
    EXPECT_EQ(p.Cell(4, 1), "C");
    EXPECT_EQ(p.Cell(5, 1), "");
    EXPECT_EQ(p.Cell(1, 2), "t");
    EXPECT_EQ(p.Cell(0, 2), "2");
    // More descriptions than columns: the extra ones are dropped, the table does not grow.
    p.host.descEditor = [](TEditDescDialog& d) {
        d.memo = std::vector<std::string>(9, "x");
        d.Continue();
    };
    p.flow->ShowDescEditorClick();
    p.host.ignore.push_back(true);
    p.flow->InsertDescriptionClick();
    EXPECT_EQ(p.flow->grid().ColCount(), 7);
}

TEST(SmallDialogs, DescriptionEditor)
{
    TEditDescDialog d;
    d.mode = TEditDescDialog::kModeExportedLine;
    d.line = "Time;A;B";
    d.sl_desc = {"old"};
    d.Show();
    EXPECT_EQ(d.memo, (std::vector<std::string>{"Time;A;B"}));
    d.Back();
    EXPECT_EQ(d.result(), TEditDescDialog::Result::Abort);
    EXPECT_TRUE(d.sl_desc.empty());
    EXPECT_TRUE(d.line.empty());
    // Mode 2: Back keeps the list; Continue with nothing but blank lines keeps it too.
    d.mode = TEditDescDialog::kModeList;
    d.sl_desc = {"x", "y"};
    d.Show();
    EXPECT_EQ(d.memo, d.sl_desc);
    d.Back();
    EXPECT_EQ(d.sl_desc, (std::vector<std::string>{"x", "y"}));
    d.Show();
    d.memo = {" ", ""};
    d.Continue();
    EXPECT_EQ(d.sl_desc, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(d.result(), TEditDescDialog::Result::Yes);
    d.memo = {"  a ", "\tb"};
    d.TrimLines();
    EXPECT_EQ(d.memo, (std::vector<std::string>{"a", "b"}));
    d.filename = "/data/run 1.csv";
    EXPECT_EQ(d.DdeFolder(), "/data/");
    EXPECT_EQ(d.DdeProposedName(), "run 1.dde");
    TSandbox box;
    ASSERT_TRUE(d.SaveToFile(box.Data("x.dde")));
    EXPECT_EQ(Slurp(box.Data("x.dde")), "a\nb\n");
    d.memo.clear();
    ASSERT_TRUE(d.LoadFromFile(box.Data("x.dde")));
    EXPECT_EQ(d.memo, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(d.LoadFromFile(box.Data("missing.dde")));
}

TEST(SmallDialogs, FormatListEditor)
{
    TFormatSettingDialog f;
    f.Show({"DD.MM.YYYY", "dd.mm.yyyy", "1HH:NN"});
    EXPECT_EQ(f.memo, (std::vector<std::string>{"DD.MM.YYYY", "1HH:NN"}));
    EXPECT_EQ(f.line, -1);
    EXPECT_FALSE(f.applied);
    f.memo = {"  2DD.MM.YYYY#3HH:NN ", "", "1HH:NN", "1hh:nn", "x"};
    auto items = f.Apply(2);
    EXPECT_EQ(items, (std::vector<std::string>{"2DD.MM.YYYY#3HH:NN", "1HH:NN", "x"}));
    EXPECT_EQ(f.line, 1);
    EXPECT_TRUE(f.applied);
    // The caret's line changed by trimming is no longer found.
    f.memo = {" a", "b"};
    f.Apply(0);
    EXPECT_EQ(f.line, -1);
    f.memo = {};
    EXPECT_TRUE(f.Apply(0).empty());
    EXPECT_EQ(f.line, -1);
}

TEST(SmallDialogs, FormatEditorThroughTheSettingsPage)
{
    Page p({{"a"}});
    auto& s = p.flow->state();
    s.timeformats = {"1DD.MM.YYYY", "1dd.mm.yyyy"};
    p.host.formatEditor = [](TFormatSettingDialog& f) {
        EXPECT_EQ(f.memo, (std::vector<std::string>{"1DD.MM.YYYY"}));
        f.memo.push_back("2HH:NN");
        f.Apply(1);
    };
    p.flow->DatetimeEditClick();
    EXPECT_EQ(s.timeformats, (std::vector<std::string>{"1DD.MM.YYYY", "2HH:NN"}));
    EXPECT_EQ(s.timeformatText, "2HH:NN");
    // Cancel leaves the list alone.
    p.host.formatEditor = [](TFormatSettingDialog& f) { f.memo = {"z"}; };
    p.flow->DatetimeEditClick();
    EXPECT_EQ(s.timeformats, (std::vector<std::string>{"1DD.MM.YYYY", "2HH:NN"}));
    // Enter in the combo moves its text to the top.
    s.timeformatText = "2HH:NN";
    p.flow->TimeformatEnter();
    EXPECT_EQ(s.timeformats, (std::vector<std::string>{"2HH:NN", "1DD.MM.YYYY"}));
}

TEST(SmallDialogs, FileTypeQuestion)
{
    TSelectFileTypeDialog d;
    d.Show();
    d.Continue();
    EXPECT_EQ(d.Answer(), -1);
    d.Click(1);
    d.Continue();
    EXPECT_EQ(d.Answer(), 1);
    d.Show();  // the selection stays, the answer is asked again
    EXPECT_EQ(d.Answer(), -1);
    d.Continue();
    EXPECT_EQ(d.Answer(), 1);
}
