// The window keeps one object of each dialog and shows it again and again: what a user clicked on
// one showing must not change what Enter does on the next.
#include "UiApp.h"
#include "conversion/TextPreparation.h"
#include "wizard/ScriptHost.h"
#include "wizard/SmallDialogs.h"
#include "wizard/ui/MainWindow.h"
#include "wizard/ui/SeparatorDialogUi.h"
#include "wizard/ui/SmallDialogsUi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace tabulor;
using namespace tabulor::testing;

namespace {

template <typename T>
T* ChildWithText(QWidget& dialog, const char* text)
{
    for (T* b : dialog.findChildren<T*>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << "no control " << text;
    return nullptr;
}

// Runs `show` (a blocking showing of `dialog`) with `act` done once the dialog is up; a dialog
// that `act` leaves open is closed, as a failure.
void WhileShown(QDialog& dialog, const std::function<void()>& show, const std::function<void()>& act)
{
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, kWindowWaitMs));
        act();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog.reject();
        }
    });
    show();
}

}  // namespace

// Each dialog is left once with a button other than its main one (a click, which moves the focus
// there), then shown again: the focus is where the user works, the main button is the only
// default, and Enter presses it (in a memo Enter starts a new line, and the main button, pressed,
// takes the memo).
TEST(ReusedDialogs, EnterTakesTheMainActionOnTheNextShowing)
{
    App();
    TScriptHost host;

    TSeparatorDialogUi separator(nullptr, host);
    TSeparatorDialogState separatorState;
    separatorState.itemIndex = siComma;
    TSeparatorChoice choice;
    std::vector<int> separatorResults;

    TFileTypeDialogUi fileType(nullptr);
    TSelectFileTypeDialog fileTypeState;

    TDescEditorUi descEditor(nullptr, host);
    TEditDescDialog descState;
    descState.mode = TEditDescDialog::kModeList;
    descState.sl_desc = {"Time", "Level"};

    TFormatSettingUi formatEditor(nullptr, host);
    TFormatSettingDialog formatState;

    struct Case {
        const char* name;
        QDialog& dialog;
        std::function<void()> show;
        std::function<void()> leave;  // the first showing
        const char* mainButton;
        std::function<QWidget*()> working;  // where the keys go on the next showing
        std::function<bool()> mainTaken;
    } cases[] = {
        {"separator", separator,
         [&] { separatorResults.push_back(separator.Run(separatorState, choice, false)); },
         [&] { ClickInWindow(ChildWithText<QPushButton>(separator, "Back")); }, "Continue",
         [&] { return ChildWithText<QRadioButton>(separator, "Comma (,)"); },
         [&] { return separatorResults == std::vector<int>{-2, 44} && choice.delimiter == 44; }},
        {"file type", fileType,
         [&] {
             fileTypeState.Show();
             fileType.Run(fileTypeState);
         },
         [&] {
             ClickInWindow(ChildWithText<QRadioButton>(fileType, "Excel file"));
             QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
         },
         "Continue", [&] { return ChildWithText<QRadioButton>(fileType, "Excel file"); },
         [&] { return fileTypeState.Answer() == TSelectFileTypeDialog::kExcel; }},
        {"description editor", descEditor,
         [&] {
             descState.Show();
             descEditor.Run(descState);
         },
         [&] { ClickInWindow(ChildWithText<QPushButton>(descEditor, "Back")); }, "Continue",
         [&] { return descEditor.findChild<QPlainTextEdit*>(); },
         [&] {
             return descState.result() == TEditDescDialog::Result::Yes &&
                    descState.sl_desc == std::vector<std::string>{"", "Time", "Level"};
         }},
        {"format editor", formatEditor,
         [&] {
             formatState.Show({"1DD.MM.YYYY HH:NN", "2HH:NN:SS"});
             formatEditor.Run(formatState);
         },
         [&] { ClickInWindow(ChildWithText<QPushButton>(formatEditor, "Cancel")); }, "Apply",
         [&] { return formatEditor.findChild<QPlainTextEdit*>(); },
         // The new line is dropped; the caret's line, the first format, is chosen.
         [&] {
             return formatState.applied && formatState.line == 0 &&
                    formatState.memo == std::vector<std::string>{"1DD.MM.YYYY HH:NN", "2HH:NN:SS"};
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhileShown(c.dialog, c.show, c.leave);
        WhileShown(c.dialog, c.show, [&] {
            EXPECT_EQ(QApplication::focusWidget(), c.working());
            for (QPushButton* b : c.dialog.findChildren<QPushButton*>())
                EXPECT_EQ(b->isDefault(), b->text() == c.mainButton) << b->text().toStdString();
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
            if (c.dialog.isVisible() && qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()))
                ClickInWindow(ChildWithText<QPushButton>(c.dialog, c.mainButton));
        });
        EXPECT_TRUE(c.mainTaken());
    }
    EXPECT_TRUE(host.boxes.empty());
}

// The window's own separator dialog, on the road a user takes: Continue on the text preview, a
// separator picked, Back; Continue again and Enter: the table is split with that separator.
TEST(ReusedDialogs, SeparatorDialogOfTheWindowAfterBack)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    TMainWindow w(box.folders, books, false);  // with its dialogs, as on a desktop
    const std::string csv = box.Write("a.csv", "Time;A;B\n24.12.2020 10:20;1;2\n");
    w.flow().files().current_file = csv;
    w.flow().OpenFile(csv);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kWindowWaitMs));
    ASSERT_EQ(w.pages()->currentIndex(), pgTextPreview);
    auto whileOpen = [&](const std::function<void(QDialog&)>& act) {
        QTimer::singleShot(0, &w, [&w, act] {
            QDialog* dialog = w.separatorDialog();
            ASSERT_TRUE(dialog && dialog->isVisible());
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, kWindowWaitMs));
            act(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->done(-2);
            }
        });
        ClickInWindow(w.continueButton());
    };
    whileOpen([](QDialog& d) {
        ClickInWindow(ChildWithText<QRadioButton>(d, "Semicolon (;)"));
        ClickInWindow(ChildWithText<QPushButton>(d, "Back"));
    });
    EXPECT_EQ(w.pages()->currentIndex(), pgTextPreview);
    whileOpen([](QDialog&) { QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return); });
    ASSERT_EQ(w.pages()->currentIndex(), pgSettings);
    QAbstractItemModel* m = w.gridView()->model();
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), "24.12.2020 10:20");
    w.close();
}

// Enter on a button the user tabbed to presses that button: Cancel of the format editor, reached
// by Tab, must not apply the edited list. Back of the separator dialog is the one exception: there
// Enter is Continue wherever the focus rests.
TEST(ReusedDialogs, EnterOnATabbedToButtonPressesIt)
{
    App();
    TScriptHost host;
    TFormatSettingUi formatEditor(nullptr, host);
    TFormatSettingDialog formatState;
    WhileShown(
        formatEditor, [&] {
            formatState.Show({"1DD.MM.YYYY HH:NN"});
            formatEditor.Run(formatState);
        },
        [&] {
            QPushButton* cancel = ChildWithText<QPushButton>(formatEditor, "Cancel");
            cancel->setFocus(Qt::TabFocusReason);
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        });
    EXPECT_FALSE(formatState.applied);

    TSeparatorDialogUi separator(nullptr, host);
    TSeparatorDialogState separatorState;
    separatorState.itemIndex = siComma;
    TSeparatorChoice choice;
    int result = 0;
    WhileShown(
        separator, [&] { result = separator.Run(separatorState, choice, false); },
        [&] {
            ChildWithText<QPushButton>(separator, "Back")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        });
    EXPECT_EQ(result, 44);
}
