// The settings page and its dialogs driven through their widgets, as a user types and clicks.
#include "UiApp.h"
#include "wizard/DefaultTimeFormats.h"
#include "wizard/ScriptHost.h"
#include "wizard/ui/MainWindow.h"
#include "wizard/ui/SeparatorDialogUi.h"
#include "wizard/ui/SmallDialogsUi.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "conversion/TextPreparation.h"

using namespace tabulor;
using namespace tabulor::testing;

namespace {

// Shows the window on the settings page with the keyboard focus in the DateTime format box.
QLineEdit* FocusFormatBox(TMainWindow& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, kWindowWaitMs));
    w.flow().state().page = pgSettings;
    w.StateChanged();
    QLineEdit* edit = w.timeformatBox()->lineEdit();
    edit->setFocus();
    return edit;
}

std::vector<std::string> SavedFormats(const TSandbox& box)
{
    std::vector<std::string> lines;
    ReadTextLines(box.folders.settings + "timeformat.lst", lines);
    return lines;
}

QPushButton* ButtonOf(QWidget& dialog, const char* text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

}  // namespace

// Each typed text is a prefix of a longer format of the default list (ignoring case); the box
// keeps what was typed, whether Enter takes it or the focus leaves.
TEST(TimeFormatBox, KeepsExactlyWhatWasTyped)
{
    App();
    const char* typed[] = {"2DD.MM.YYYY", "1DD.MM.YYYY HH:NN:SS", "1dd.mm.yyyy hh:nn"};
    for (bool enter : {true, false}) {
        for (const char* text : typed) {
            SCOPED_TRACE(std::string(text) + (enter ? " Enter" : " focus leaves"));
            TSandbox box;  // a fresh configuration: the default formats
            TFakeWorkbooks books;
            {
                TMainWindow w(box.folders, books, true);
                w.Startup({}, box.root + "/data");
                ASSERT_EQ(w.flow().state().timeformats, DefaultTimeFormats());
                QLineEdit* edit = FocusFormatBox(w);
                // Keys go where a user's would: to an open popup, if there were one.
                QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
                // The longer formats are neither put into the box nor offered over the fields
                // below it while the user types.
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                EXPECT_EQ(edit->text().toStdString(), text);
                if (enter)
                    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
                else
                    w.datacolumnsEdit()->setFocus();
                EXPECT_FALSE(edit->hasFocus() && !enter);
                EXPECT_EQ(edit->text().toStdString(), text);
                EXPECT_EQ(w.flow().state().timeformatText, text);
                if (enter) {
                    EXPECT_EQ(w.flow().state().timeformats.front(), text);
                    EXPECT_EQ(w.timeformatBox()->itemText(0).toStdString(), text);
                }
                w.close();  // closing saves the settings
            }
            EXPECT_EQ(TIniFile(box.folders.settings + "tabulor.ini").ReadString("MISC", "timeformat", "?"),
                      text);
            std::vector<std::string> expected = DefaultTimeFormats();
            if (enter) {
                std::erase(expected, text);
                expected.insert(expected.begin(), text);
            }
            EXPECT_EQ(SavedFormats(box), expected);
        }
    }
}

// A date-only format typed into the box converts a table whose time stamps are dates.
TEST(TimeFormatBox, TypedDateOnlyFormatConverts)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    books.book = {{"Days", {{"Name", "Day", "Value"}, {"a", "24.12.2020", "1,5"}, {"b", "25.12.2020", "2"}}}};
    const std::string file = box.Write("days.xlsx", "PK");
    const std::string out = box.root + "/days.dcv";
    TMainWindow w(box.folders, books, true);
    w.Startup({}, box.root + "/data");
    w.flow().params().Parse({file, "-dcv:" + out});
    w.flow().files().current_file = file;
    w.flow().OpenFile(file);
    w.continueButton()->click();
    ASSERT_EQ(w.flow().state().page, pgSettings);
    FocusFormatBox(w);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "2DD.MM.YYYY");
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    w.datacolumnsEdit()->setFocus();
    QTest::keyClicks(w.datacolumnsEdit(), "3");
    auto& s = w.flow().state();
    s.descRow = 1;
    s.startRow = 2;
    s.endRow = 3;
    w.StateChanged();
    w.continueButton()->click();
    EXPECT_EQ(w.flow().ConversionsFailed(), 0);
    ASSERT_EQ(w.flow().ConversionsWritten(), 1);
    // Two rows of one channel: 12-byte records after four header records.
    std::string f = Slurp(out);
    ASSERT_EQ(f.size(), 4u * 12 + 2 * 12 + 2048 + 4);
    EXPECT_EQ(At<double>(f, 48), 44189.0);  // python3: date(2020,12,24) - date(1899,12,30)
    EXPECT_EQ(At<float>(f, 56), 1.5f);
    EXPECT_EQ(At<double>(f, 60), 44190.0);
    EXPECT_EQ(At<float>(f, 68), 2.0f);
    w.close();
}

// A format typed into the box, then a click on "Selected data columns" and `2-4` typed: the box
// holds the format as typed, the field `2-4`, and Continue converts with the typed format (the
// list holds longer formats that the typed one is the start of, which a list offered while
// typing would cover the field with).
TEST(TimeFormatBox, ClickOnTheNextFieldReachesIt)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    books.book = {{"Log",
                   {{"Time", "A", "B", "C"},
                    {"24.12.2020 10:20", "1,5", "2", "3"},
                    {"24.12.2020 10:21", "4", "5", "6"}}}};
    const std::string file = box.Write("log.xlsx", "PK");
    const std::string out = box.root + "/log.dcv";
    const std::string typed = "1DD.MM.YYYY HH:NN";
    TMainWindow w(box.folders, books, true);
    w.Startup({}, box.root + "/data");
    ASSERT_EQ(w.flow().state().timeformats, DefaultTimeFormats());
    w.flow().params().Parse({file, "-dcv:" + out});
    w.flow().files().current_file = file;
    w.flow().OpenFile(file);
    w.continueButton()->click();
    ASSERT_EQ(w.flow().state().page, pgSettings);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kWindowWaitMs));
    QLineEdit* format = w.timeformatBox()->lineEdit();
    ClickInWindow(format);
    ASSERT_TRUE(format->hasFocus());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromStdString(typed));
    ClickInWindow(w.datacolumnsEdit());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "2-4");
    EXPECT_EQ(format->text().toStdString(), typed);
    EXPECT_EQ(w.datacolumnsEdit()->text().toStdString(), "2-4");
    EXPECT_TRUE(w.datacolumnsEdit()->hasFocus());
    auto& s = w.flow().state();
    EXPECT_EQ(s.timeformatText, typed);
    EXPECT_EQ(s.datacolumns, "2-4");
    s.descRow = 1;
    s.startRow = 2;
    s.endRow = 3;
    w.StateChanged();
    w.continueButton()->click();
    EXPECT_EQ(w.flow().ConversionsFailed(), 0);
    EXPECT_EQ(w.flow().ConversionsWritten(), 1);
    EXPECT_EQ(SavedFormats(box).front(), typed);
    // Two rows of three channels: 20-byte records after four header records.
    std::string f = Slurp(out);
    ASSERT_EQ(f.size(), 4u * 20 + 2 * 20 + 1024 * (3 + 1) + 4);
    // python3: (datetime(2020,12,24,10,20) - datetime(1899,12,30)) / timedelta(days=1)
    EXPECT_NEAR(At<double>(f, 80), 44189.430555555555, 1e-9);
    EXPECT_EQ(At<float>(f, 88), 1.5f);
    w.close();
}

// A wheel turn over the box, the mouse resting there on its way to the table, leaves the typed
// format alone, even while the box has the focus: the list's formats go into the box only when
// the user opens the list.
TEST(TimeFormatBox, WheelOverTheBoxKeepsTheTypedFormat)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    TMainWindow w(box.folders, books, true);
    w.Startup({}, box.root + "/data");
    QLineEdit* edit = FocusFormatBox(w);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "1DD.MM.YYYY HH:NN");
    for (int delta : {-120, -120, 120})
        ASSERT_TRUE(WheelInWindow(w.timeformatBox(), delta));
    EXPECT_EQ(edit->text().toStdString(), "1DD.MM.YYYY HH:NN");
    EXPECT_EQ(w.flow().state().timeformatText, "1DD.MM.YYYY HH:NN");
    EXPECT_TRUE(edit->hasFocus());
    w.close();
}

// Enter in the separator dialog is its main action, Continue, not Back.
TEST(SeparatorDialog, EnterPressesContinue)
{
    App();
    TScriptHost host;
    TSeparatorDialogUi dlg(nullptr, host);
    TSeparatorDialogState state;
    state.itemIndex = siComma;
    TSeparatorChoice choice;
    QTimer::singleShot(0, &dlg, [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && dlg.isAncestorOf(focus) ? focus : &dlg, Qt::Key_Return);
        // Still open (Enter did nothing): leave with Back so that the test ends.
        if (dlg.isVisible())
            dlg.done(-2);
    });
    EXPECT_EQ(dlg.Run(state, choice, false), 44);
    EXPECT_EQ(choice.delimiter, 44);
    EXPECT_TRUE(host.boxes.empty());
}

// "Save" writes the memo's lines to the chosen ".fmt" file; "Read" replaces the memo with one;
// both dialogs open in the settings folder with the ".fmt" filter.
TEST(FormatEditor, SaveAndReadFmtFiles)
{
    App();
    TSandbox box;
    TScriptHost host;
    TFormatSettingUi ui(nullptr, host);
    TFormatSettingDialog state;
    state.Show({"1DD.MM.YYYY HH:NN", "2HH:NN:SS", "1dd.mm.yyyy hh:nn"});
    state.folder = box.folders.settings;
    const std::string saved = box.Data("mine.fmt");
    const std::string other = box.Write("other.fmt", "1YYYY-MM-DD HH:NN\r\n  3HH:NN  \r\n");
    host.saveFiles = {saved, box.root + "/missing/folder/x.fmt"};
    host.openFiles = {other, box.Data("gone.fmt")};
    QString memoAfterRead;
    QTimer::singleShot(0, &ui, [&] {
        auto* memo = ui.findChild<QPlainTextEdit*>();
        ASSERT_TRUE(memo);
        // The user adds a line before saving.
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "3HH:NN");
        ButtonOf(ui, "Save")->click();
        ButtonOf(ui, "Save")->click();  // a folder that does not exist
        ButtonOf(ui, "Read")->click();
        memoAfterRead = memo->toPlainText();
        ButtonOf(ui, "Read")->click();  // a file that does not exist: the memo stays
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Up);  // the caret on the first line
        ButtonOf(ui, "Apply")->click();
    });
    ui.Run(state);
    // The earlier duplicate was dropped when the editor opened; the typed line is there.
    EXPECT_EQ(Slurp(saved), "1DD.MM.YYYY HH:NN\n2HH:NN:SS\n3HH:NN\n");
    EXPECT_EQ(memoAfterRead.toStdString(), "1YYYY-MM-DD HH:NN\n  3HH:NN  ");
    ASSERT_EQ(host.saveRequests.size(), 2u);
    ASSERT_EQ(host.openRequests.size(), 2u);
    for (const TFileDialogRequest& r : {host.saveRequests[0], host.openRequests[0]}) {
        EXPECT_EQ(r.folder, box.folders.settings);
        EXPECT_EQ(r.filter, "fmt files|*.fmt|all files|*.*");
        EXPECT_EQ(r.defaultExt, "fmt");
    }
    EXPECT_EQ(host.boxes, (std::vector<std::string>{
                              "error: The file " + box.root + "/missing/folder/x.fmt cannot be written.",
                              "error: The file " + box.Data("gone.fmt") + " cannot be read."}));
    // Apply takes the read list, trimmed, with the caret's line chosen.
    EXPECT_EQ(state.memo, (std::vector<std::string>{"1YYYY-MM-DD HH:NN", "3HH:NN"}));
    EXPECT_EQ(state.line, 0);
}
