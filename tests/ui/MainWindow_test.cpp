// The widgets mirror the logic: pages, buttons, the grid model, the workbook tabs, status text.
#include "UiApp.h"
#include "wizard/ScriptHost.h"
#include "wizard/ui/GridModel.h"
#include "wizard/ui/MainWindow.h"
#include "wizard/ui/SmallDialogsUi.h"
#include "wizard/XlsWorkbookImport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

using namespace tabulor;
using namespace tabulor::testing;

TEST(GridModel, ShowsTheStorageWithItsHeaderCells)
{
    App();
    TDataGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCell(0, 0, "");
    g.SetCell(1, 0, "1");
    g.SetCell(2, 0, "2");
    g.SetCell(0, 1, "1");
    g.SetCell(0, 2, "2");
    g.SetCell(1, 1, "a");
    g.SetCell(2, 2, "line\r\nbreak");
    TGridModel fixed(&g, true);
    EXPECT_EQ(fixed.rowCount(), 2);
    EXPECT_EQ(fixed.columnCount(), 2);
    EXPECT_EQ(fixed.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "2");
    EXPECT_EQ(fixed.data(fixed.index(0, 0), Qt::DisplayRole).toString(), "a");
    EXPECT_EQ(fixed.data(fixed.index(1, 1), Qt::DisplayRole).toString(), "line\nbreak");
    EXPECT_TRUE(fixed.setData(fixed.index(1, 0), QString::fromUtf8("\u00e9t\u00e9"), Qt::EditRole));
    EXPECT_EQ(g.CellText(1, 2), "\xc3\xa9t\xc3\xa9");
    // The workbook preview: the same cells, its sections counted from 1 like the wizard's numbers.
    TGridModel plain(&g, false);
    EXPECT_EQ(plain.rowCount(), 2);
    EXPECT_EQ(plain.data(plain.index(0, 0), Qt::DisplayRole).toString(), "a");
    EXPECT_EQ(plain.headerData(0, Qt::Horizontal, Qt::DisplayRole).toInt(), 1);
    EXPECT_EQ(plain.headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 2);
    EXPECT_FALSE(plain.flags(plain.index(0, 0)) & Qt::ItemIsEditable);
}

// The window must fit a 1024x600 screen with its title bar and a panel.
TEST(MainWindow, FitsASmallScreen)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    TMainWindow w(box.folders, books, true);
    QSize least = w.minimumSizeHint();
    EXPECT_LE(least.width(), 1024) << least.width();
    EXPECT_LE(least.height(), 540) << least.height();
}

// A saved placement is pulled onto the screen and cut to its size.
TEST(MainWindow, PlacementClampedToTheScreen)
{
    const QRect screen(0, 0, 1024, 600);
    const QMargins frame(2, 30, 2, 2);
    struct Case {
        QRect wanted, expected;
    } cases[] = {
        {QRect(50, 50, 1000, 780), QRect(22, 30, 1000, 568)},   // the default: too tall
        {QRect(-400, 900, 800, 400), QRect(2, 198, 800, 400)},  // off the screen
        {QRect(100, 80, 600, 400), QRect(100, 80, 600, 400)},   // fits: unchanged
        {QRect(0, 0, 3000, 2000), QRect(2, 30, 1020, 568)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampToScreen(c.wanted, screen, frame), c.expected) << c.wanted.x();
}

TEST(MainWindow, MirrorsTheWorkbookRoad)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    books.book = {{"First", {{"x", "y"}}}, {"Second", {{"Time", "A"}, {"24.12.2020 10:20:30", "1,5"}}}};
    TMainWindow w(box.folders, books, true);
    EXPECT_EQ(w.pages()->currentIndex(), pgStart);
    EXPECT_TRUE(w.continueButton()->isHidden());
    std::string file = box.Write("book.xlsx", "PK");
    w.flow().files().current_file = file;
    w.flow().OpenFile(file);
    EXPECT_EQ(w.pages()->currentIndex(), pgWorkbookPreview);
    EXPECT_EQ(w.workbookTabs()->count(), 2);
    EXPECT_EQ(w.workbookTabs()->tabText(1), "Second");
    EXPECT_FALSE(w.continueButton()->isHidden());
    EXPECT_TRUE(w.backButton()->isHidden());
    EXPECT_EQ(w.statusLabel()->text().toStdString(), " Filename: " + file);
    w.workbookTabs()->setCurrentIndex(1);
    EXPECT_EQ(w.flow().state().activeSheet, 1);
    w.continueButton()->click();
    EXPECT_EQ(w.pages()->currentIndex(), pgSettings);
    EXPECT_FALSE(w.backButton()->isHidden());
    QAbstractItemModel* m = w.gridView()->model();
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), "24.12.2020 10:20:30");
    EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), "2");
    w.backButton()->click();
    EXPECT_EQ(w.pages()->currentIndex(), pgWorkbookPreview);
    // A workbook that fails: the preview and grid empty, Continue hidden.
    books.fail = true;
    w.flow().OpenFile(box.Write("bad.xlsx", "x"));
    EXPECT_EQ(w.pages()->currentIndex(), pgTextPreview);
    EXPECT_EQ(w.workbookTabs()->count(), 0);
    EXPECT_EQ(w.gridView()->model()->rowCount(), 0);
    EXPECT_TRUE(w.continueButton()->isHidden());
}

TEST(MainWindow, PreviewListAndEditor)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    TMainWindow w(box.folders, books, true);
    std::string csv = box.Write("a.csv", "one\ntwo\nthree\n");
    w.flow().files().current_file = csv;
    w.flow().OpenFile(csv);
    EXPECT_EQ(w.previewList()->model()->rowCount(), 3);
    EXPECT_EQ(w.previewList()->model()->data(w.previewList()->model()->index(1, 0)).toString(), "two");
    // Going to a line moves the list's current row; the label follows.
    w.flow().state().gotoLine = 3;
    w.flow().GotoLineClick();
    EXPECT_EQ(w.previewList()->currentIndex().row(), 2);
    EXPECT_EQ(w.flow().state().lineLabel, "Line 3");
    // Editing enabled: the editor holds the lines; an edit reaches the logic when editing ends.
    w.flow().EditCheckClick(true);
    ASSERT_TRUE(w.previewEditor()->isVisibleTo(&w));
    EXPECT_FALSE(w.previewList()->isVisibleTo(&w));
    EXPECT_EQ(w.previewEditor()->toPlainText(), "one\ntwo\nthree");
    QTextCursor c(w.previewEditor()->document()->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText("TWO");  // as typed: the document is modified
    w.flow().EditCheckClick(false);
    EXPECT_TRUE(w.previewList()->isVisibleTo(&w));
    EXPECT_FALSE(w.previewEditor()->isVisibleTo(&w));
    EXPECT_EQ(w.flow().previewLines().ToVector(), (std::vector<std::string>{"one", "TWO", "three"}));
    EXPECT_EQ(w.previewList()->model()->data(w.previewList()->model()->index(1, 0)).toString(), "TWO");
    // A new file replaces what the editor shows.
    w.flow().EditCheckClick(true);
    w.flow().OpenFile(box.Write("b.csv", "x\n"));
    EXPECT_EQ(w.previewEditor()->toPlainText(), "x");
    EXPECT_EQ(w.previewList()->model()->rowCount(), 1);
}

TEST(MainWindow, QtFileFilters)
{
    EXPECT_EQ(QtFileFilter("excel or csv files|*.csv;*.txt|all files|*.*").toStdString(),
              "excel or csv files (*.csv *.txt);;all files (*.*)");
}

// The workbook road with the real reader and the window's own controls: after a conversion, Back,
// any sheet and Continue work again, as often as the user likes.
TEST(MainWindow, BackAndContinueAfterConversionsWithTheRealReader)
{
    App();
    TSandbox box;
    TXlsWorkbookImport books;
    TMainWindow w(box.folders, books, true);
    const std::string book = std::string(TABULOR_FIXTURES) + "/xls/formats_lo.xls";
    const std::string out = box.root + "/dates.dcv";
    // Without a display the output comes from the option, as on the command line.
    w.flow().params().Parse({book, "-dcv:" + out});
    w.flow().files().current_file = book;
    w.flow().OpenFile(book);
    ASSERT_EQ(w.pages()->currentIndex(), pgWorkbookPreview);
    ASSERT_EQ(w.workbookTabs()->count(), 3);
    for (int round = 0; round < 3; ++round) {
        for (int tab : {0, 2, 1}) {  // Numbers, Merged, then Dates, which converts
            if (w.pages()->currentIndex() == pgSettings)
                w.backButton()->click();
            ASSERT_EQ(w.pages()->currentIndex(), pgWorkbookPreview) << round;
            w.workbookTabs()->setCurrentIndex(tab);
            w.continueButton()->click();
            ASSERT_EQ(w.pages()->currentIndex(), pgSettings) << round << " " << tab;
            QAbstractItemModel* m = w.gridView()->model();
            // python3-xlrd: each sheet's first cell.
            const char* first[] = {"value", "when", "top"};
            EXPECT_EQ(m->data(m->index(0, 0)).toString().toStdString(), first[tab]) << tab;
        }
        std::filesystem::remove(out);
        auto& s = w.flow().state();
        s.timeformatText = "1YYYY-MM-DD HH:NN:SS";
        s.datacolumns = "2";
        s.startRow = s.endRow = 2;
        s.descRow = 1;
        w.StateChanged();
        w.continueButton()->click();
        ASSERT_TRUE(std::filesystem::exists(out)) << round;
        EXPECT_EQ(Slurp(out).size(), 4u * 12 + 12 + 2048 + 4);  // one row, one channel
        EXPECT_EQ(w.flow().ConversionsFailed(), 0);
    }
    EXPECT_EQ(w.flow().ConversionsWritten(), 3);
}
