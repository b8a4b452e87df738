// A wheel turned while the mouse passes over a field on its way elsewhere: the field the user types
// in keeps the keyboard, and nothing the mouse passed over changes. The wheel is delivered as the
// window system delivers it (WheelInWindow), the road on which Qt gives the focus to a widget.
#include "UiApp.h"
#include "wizard/ScriptHost.h"
#include "wizard/ui/MainWindow.h"
#include "wizard/ui/SeparatorDialogUi.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "conversion/TextPreparation.h"

using namespace tabulor;
using namespace tabulor::testing;

namespace {

void ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kWindowWaitMs));
}

// What a field shows and what the logic holds for it, as one text, to compare before and after.
struct TField {
    const char* name;
    QWidget* widget;
    std::function<std::string()> value;
};

std::string FocusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->metaObject()->className() + std::string(" ") + f->objectName().toStdString()
             : std::string("none");
}

// Two sheets of a few rows in a window on its settings page, with two recent folders, the rows
// set to 5 and the focus nowhere yet.
struct TSettingsPage {
    TSandbox box;
    TFakeWorkbooks books;
    std::unique_ptr<TMainWindow> w;

    TSettingsPage()
    {
        books.book = {{"Log",
                       {{"Time", "A", "B"},
                        {"24.12.2020 10:20", "1,5", "2"},
                        {"24.12.2020 10:21", "4", "5"},
                        {"24.12.2020 10:22", "7", "8"}}},
                      {"Other", {{"x"}}}};
        std::filesystem::create_directories(box.root + "/second");
        std::ofstream(box.folders.settings + "dir.cfg") << box.root << "/second/\n";
        // With its widgets as on a desktop: a window without a display leaves its table empty.
        w = std::make_unique<TMainWindow>(box.folders, books, false);
        w->Startup({}, box.root + "/data");
        const std::string file = box.Write("log.xlsx", "PK");
        w->flow().files().current_file = file;
        w->flow().OpenFile(file);
        w->continueButton()->click();
        EXPECT_EQ(w->flow().state().page, pgSettings);
        auto& s = w->flow().state();
        s.descRow = s.startRow = s.endRow = 5;
        w->StateChanged();
    }
    ~TSettingsPage() { w->close(); }
};

}  // namespace

// Click into "Selected data columns", type 2, turn the wheel one notch over a field without
// clicking, type -4: the typed text is 2-4, the focus never left, and the field the wheel passed
// over holds what it held. Each notch both ways, over each field of the settings page and the
// Recent folders box above it, and over the table.
TEST(PassingWheel, TypingGoesOnInTheFieldTheUserClicked)
{
    App();
    TSettingsPage page;
    TMainWindow& w = *page.w;
    ShowActive(w);
    auto& s = w.flow().state();
    auto spin = [](QSpinBox* b, const int& held) {
        return [b, &held] { return std::to_string(b->value()) + "/" + std::to_string(held); };
    };
    const TField fields[] = {
        {"DateTime format", w.timeformatBox(),
         [&] { return w.timeformatBox()->currentText().toStdString() + "/" + s.timeformatText; }},
        {"Description", w.descRowBox(), spin(w.descRowBox(), s.descRow)},
        {"First row", w.startRowBox(), spin(w.startRowBox(), s.startRow)},
        {"Last row", w.endRowBox(), spin(w.endRowBox(), s.endRow)},
        {"Recent folders", w.recentFoldersBox(),
         [&] {
             return std::to_string(w.recentFoldersBox()->currentIndex()) + "/" + w.flow().files().data_dir;
         }},
        {"table", w.gridView(),
         [&] {
             QAbstractItemModel* m = w.gridView()->model();
             std::string cells;
             for (int r = 0; r < m->rowCount(); ++r)
                 for (int c = 0; c < m->columnCount(); ++c)
                     cells += m->data(m->index(r, c)).toString().toStdString() + "|";
             return cells;
         }},
    };
    ASSERT_GE(w.recentFoldersBox()->count(), 2);
    ASSERT_GE(w.timeformatBox()->count(), 2);
    for (const TField& f : fields) {
        for (int delta : {-120, 120}) {
            SCOPED_TRACE(std::string(f.name) + (delta < 0 ? " down" : " up"));
            w.datacolumnsEdit()->clear();
            ClickInWindow(w.datacolumnsEdit());
            ASSERT_TRUE(w.datacolumnsEdit()->hasFocus());
            QTest::keyClicks(static_cast<QWidget*>(nullptr), "2");
            const std::string before = f.value();
            ASSERT_TRUE(WheelInWindow(f.widget, delta));
            EXPECT_TRUE(w.datacolumnsEdit()->hasFocus()) << "focus on " << FocusName();
            QTest::keyClicks(static_cast<QWidget*>(nullptr), "-4");
            EXPECT_EQ(w.datacolumnsEdit()->text().toStdString(), "2-4");
            EXPECT_EQ(s.datacolumns, "2-4");
            EXPECT_EQ(f.value(), before);
        }
    }
}

// A field the user clicked into keeps the wheel a desktop gives it: a spin box steps its number.
// (The DateTime format box never takes one: TimeFormatBox.WheelOverTheBoxKeepsTheTypedFormat.)
TEST(PassingWheel, TheFieldWithTheFocusKeepsItsWheel)
{
    App();
    TSettingsPage page;
    TMainWindow& w = *page.w;
    ShowActive(w);
    ClickInWindow(w.startRowBox());
    ASSERT_TRUE(w.startRowBox()->hasFocus());
    ASSERT_TRUE(WheelInWindow(w.startRowBox(), 120));
    EXPECT_EQ(w.startRowBox()->value(), 6);
    EXPECT_EQ(w.flow().state().startRow, 6);
    ASSERT_TRUE(WheelInWindow(w.startRowBox(), -120));
    ASSERT_TRUE(WheelInWindow(w.startRowBox(), -120));
    EXPECT_EQ(w.flow().state().startRow, 4);
    EXPECT_TRUE(w.startRowBox()->hasFocus());
}

// The same on the other pages: the text preview's line numbers and the workbook's sheet tabs.
TEST(PassingWheel, PreviewPagesKeepTheirNumbersAndSheet)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    books.book = {{"First", {{"x", "y"}}}, {"Second", {{"Time", "A"}}}, {"Third", {{"z"}}}};
    TMainWindow w(box.folders, books, true);
    w.Startup({}, box.root + "/data");
    const std::string csv = box.Write("a.csv", "one\ntwo\nthree\nfour\n");
    w.flow().files().current_file = csv;
    w.flow().OpenFile(csv);
    w.flow().state().gotoLine = 2;
    w.flow().state().descLine = 2;
    w.StateChanged();
    ShowActive(w);
    ClickInWindow(w.previewList());
    ASSERT_TRUE(w.previewList()->hasFocus());
    for (QSpinBox* b : {w.gotoLineBox(), w.descLineBox()}) {
        for (int delta : {-120, 120}) {
            ASSERT_TRUE(WheelInWindow(b, delta));
            EXPECT_EQ(b->value(), 2);
            EXPECT_TRUE(w.previewList()->hasFocus()) << "focus on " << FocusName();
        }
    }
    EXPECT_EQ(w.flow().state().gotoLine, 2);
    EXPECT_EQ(w.flow().state().descLine, 2);

    const std::string book = box.Write("book.xlsx", "PK");
    w.flow().files().current_file = book;
    w.flow().OpenFile(book);
    ASSERT_EQ(w.pages()->currentIndex(), pgWorkbookPreview);
    w.workbookTabs()->setCurrentIndex(1);
    QWidget* sheet = w.workbookTabs()->currentWidget();
    ClickInWindow(sheet);
    ASSERT_TRUE(sheet->hasFocus() || sheet->isAncestorOf(QApplication::focusWidget()));
    QTabBar* tabs = w.workbookTabs()->tabBar();
    for (int delta : {-120, 120}) {
        ASSERT_TRUE(WheelInWindow(tabs, delta));
        EXPECT_EQ(w.workbookTabs()->currentIndex(), 1);
        EXPECT_EQ(w.flow().state().activeSheet, 1);
    }
    w.close();
}

// The separator dialog: a wheel over the column width, the focus on the chosen separator.
TEST(PassingWheel, SeparatorDialogKeepsItsWidth)
{
    App();
    TScriptHost host;
    TSeparatorDialogUi dialog(nullptr, host);
    TSeparatorDialogState state;
    state.itemIndex = siFixWidth;
    state.fixedWidth = 8;
    TSeparatorChoice choice;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, kWindowWaitMs));
        QWidget* focus = QApplication::focusWidget();
        auto* width = dialog.findChild<QSpinBox*>();
        ASSERT_TRUE(width && focus);
        EXPECT_FALSE(width->isAncestorOf(focus) || width == focus);
        for (int delta : {-120, 120}) {
            EXPECT_TRUE(WheelInWindow(width, delta));
            EXPECT_EQ(width->value(), 8);
            EXPECT_EQ(QApplication::focusWidget(), focus) << "focus on " << FocusName();
        }
        dialog.done(-2);
    });
    dialog.Run(state, choice, false);
    EXPECT_EQ(state.fixedWidth, 8);
}

// Qt gives the focus for a wheel before any event filter sees it: no widget of the window or of
// its dialogs may ask for it.
TEST(PassingWheel, NoWidgetTakesTheFocusFromAWheel)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    books.book = {{"First", {{"x", "y"}}}};
    TMainWindow w(box.folders, books, false);
    w.Startup({}, box.root + "/data");
    TScriptHost host;
    TSeparatorDialogUi separator(&w, host);
    const std::string book = box.Write("book.xlsx", "PK");
    w.flow().files().current_file = book;
    w.flow().OpenFile(book);
    ShowActive(w);
    separator.show();
    std::vector<std::string> wheelFocus;
    for (QWidget* x : QApplication::allWidgets())
        if (x->focusPolicy() == Qt::WheelFocus && (x == &w || w.isAncestorOf(x) || x == &separator ||
                                                   separator.isAncestorOf(x)))
            wheelFocus.push_back(x->metaObject()->className());
    EXPECT_EQ(wheelFocus, std::vector<std::string>{});
    separator.close();
    w.close();
}
