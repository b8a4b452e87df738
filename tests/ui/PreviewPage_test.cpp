// The text preview's own tools driven through the window: the caret's line label and the popup's
// "Save file".
#include "UiApp.h"
#include "wizard/ScriptHost.h"
#include "wizard/ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace tabulor;
using namespace tabulor::testing;

// "Line n" follows the caret, counted from 1, in the read-only list and in the editor.
TEST(PreviewPage, LineLabelFollowsTheCaret)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    TMainWindow w(box.folders, books, true);
    w.show();
    const std::string csv = box.Write("a.csv", "one\ntwo\nthree\nfour\n");
    w.flow().files().current_file = csv;
    w.flow().OpenFile(csv);
    QListView* list = w.previewList();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    EXPECT_EQ(w.lineLabel()->text(), "Line 1");
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(w.lineLabel()->text(), "Line 3");
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(w.lineLabel()->text(), "Line 4");

    // Editing keeps the caret on its line.
    w.flow().EditCheckClick(true);
    QPlainTextEdit* editor = w.previewEditor();
    EXPECT_EQ(editor->textCursor().blockNumber(), 3);
    EXPECT_EQ(w.lineLabel()->text(), "Line 4");
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.lineLabel()->text(), "Line 1");
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(w.lineLabel()->text(), "Line 2");
    // A new line typed in the middle moves the lines below it.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(w.lineLabel()->text(), "Line 3");
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.lineLabel()->text(), "Line 5");
    EXPECT_EQ(w.flow().state().lineLabel, "Line 5");
    QTest::keyClick(editor, Qt::Key_Up);
    w.flow().EditCheckClick(false);
    EXPECT_EQ(list->currentIndex().row(), 3);
    EXPECT_EQ(w.lineLabel()->text(), "Line 4");
}

// "Save file" in the preview's popup writes the lines as shown, the user's edits included, to the
// file chosen in a save dialog that starts beside the input and proposes its name.
TEST(PreviewPage, SaveFileWritesTheEditedLines)
{
    App();
    TSandbox box;
    TFakeWorkbooks books;
    TMainWindow w(box.folders, books, false);
    w.show();
    const std::string csv = box.Write("in.csv", "a;b\r\n1;2\r\n3;4\r\n");
    w.flow().files().current_file = csv;
    w.flow().OpenFile(csv);
    w.flow().EditCheckClick(true);
    QPlainTextEdit* editor = w.previewEditor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, ";x");

    const std::string out = box.Data("edited.csv");
    QString dialogFolder, proposed;
    bool confirmsOverwrite = false;
    // The popup opens; its "Save file" opens the save dialog, which is answered like a user would.
    QTimer::singleShot(0, &w, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Save file");
        QTimer::singleShot(0, &w, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            dialogFolder = dlg->directory().absolutePath();
            proposed = dlg->selectedFiles().value(0);
            confirmsOverwrite = !dlg->testOption(QFileDialog::DontConfirmOverwrite);
            dlg->selectFile(QString::fromStdString(out));
            QMetaObject::invokeMethod(dlg, "accept");
        });
        menu->actions()[0]->trigger();
        menu->close();
    });
    emit editor->customContextMenuRequested(QPoint(5, 5));

    EXPECT_EQ(dialogFolder.toStdString(), box.root + "/data");
    EXPECT_EQ(proposed.toStdString(), csv);
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_EQ(Slurp(out), "a;b\n1;2;x\n3;4\n");
    EXPECT_EQ(Slurp(csv), "a;b\r\n1;2\r\n3;4\r\n");  // the input stays as it was
    w.hide();
}
