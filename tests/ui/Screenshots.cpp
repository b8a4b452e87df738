// A program of its own, not part of the suite: run by hand under a real X server to look at
// every page and dialog:
//   TABULOR_SHOTS=/tmp/shots xvfb-run -a -s "-screen 0 1024x600x24" env QT_QPA_PLATFORM=xcb
//     build/release/tests/ui_screenshots
// Each picture is taken of the whole screen with ImageMagick's `import`.
#include "wizard/ScriptHost.h"
#include "conversion/TextPreparation.h"
#include "wizard/ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tabulor;
using namespace tabulor::testing;

namespace {

// Folder for the pictures. The test sets it once from TABULOR_SHOTS, and Shoot reads it, also when
// called from the timer in ShootModal.
std::string g_dir;

// Lets layout and painting finish before a picture. Each of twenty rounds handles pending events,
// then waits 25 ms in a local event loop, so deferred repaints and short timers also run; that is
// about half a second in all.
void Settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTimer t;
        t.setSingleShot(true);
        QEventLoop loop;
        QObject::connect(&t, &QTimer::timeout, &loop, &QEventLoop::quit);
        t.start(25);
        loop.exec();
    }
}

// A nonzero exit status from `import` fails the test and shows the command, but the run goes on to
// the next picture.
void Shoot(const std::string& name)
{
    Settle();
    std::string cmd = "import -window root '" + g_dir + "/" + name + ".png'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Takes the picture while a modal dialog runs, then closes it.
void ShootModal(const std::string& name)
{
    // Armed before the blocking Run or box call that follows. The 400 ms fire inside that call's
    // own event loop, so the picture shows the dialog, and closing the active modal widget lets
    // the call return. If no modal widget is up, nothing is closed.
    QTimer::singleShot(400, [name] {
        Shoot(name);
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
}

}  // namespace

TEST(Screenshots, EveryPageAndDialog)
{
    const char* dir = std::getenv("TABULOR_SHOTS");
    // The assertion ends the test here when the variable is unset, so no picture path is built
    // from a null pointer.
    ASSERT_NE(dir, nullptr) << "set TABULOR_SHOTS to the folder for the pictures";
    g_dir = dir;
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals.
    static int argc = 1;
    static char name[] = "tabulor";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    TSandbox box;
    TFakeWorkbooks books;
    std::vector<std::vector<std::string>> sheet = {{"Timestamp", "Temperature", "Humidity", "Pressure"},
                                                   {"", "degC", "%", "hPa"}};
    // Forty data rows with seconds 10 to 49. Row i == 3 has an empty pressure cell, so the grid
    // shows a gap.
    for (int i = 0; i < 40; ++i)
        sheet.push_back({"24.12.2020 10:20:" + std::to_string(10 + i) + ".125", "21,5", "45,2",
                         i == 3 ? "" : "1013,25"});
    books.book = {{"Measurements", sheet}, {"Notes", {{"checked by", "A. N. Other"}}}};
    // The help archive the build made, beside the tests' folder.
    std::filesystem::copy_file(QCoreApplication::applicationDirPath().toStdString() + "/../tabulorhelp.zip",
                               box.folders.program + "tabulorhelp.zip");
    // The placement of a first start (1000x780), fitted to whatever screen the server has.
    TMainWindow w(box.folders, books, false);
    w.show();
    w.Startup({}, box.root + "/data");
    Shoot("01_start");

    std::ifstream sample(std::string(TABULOR_FIXTURES) + "/../../samples/measurements.csv");
    std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    std::string csv = box.Write("measurements.csv", text);
    w.flow().files().current_file = csv;
    w.flow().OpenFile(csv);
    Shoot("02_text_preview");

    // The file holds only the two bytes "PK"; the rows shown come from `books`, filled above.
    std::string book = box.Write("measurements.xlsx", "PK");
    w.flow().files().current_file = book;
    w.flow().OpenFile(book);
    Shoot("03_workbook_preview");
    w.flow().ContinueClick();
    auto& s = w.flow().state();
    // The settings are written straight into the state, and StateChanged() then copies them into
    // the page's widgets before the picture.
    s.timeformats = {"1DD.MM.YYYY HH:NN:SS.ZZZ", "2DD.MM.YYYY#3HH:NN:SS"};
    s.timeformatText = s.timeformats[0];
    s.datacolumns = "2-4";
    s.descRow = 1;
    s.startRow = 3;
    s.endRow = 42;
    s.expand = "(2) *";
    w.StateChanged();
    Shoot("04_settings");

    w.flow().OpenClick(true);
    Shoot("05_maintenance");
    // Back from the maintenance page to settings, so the dialogs below open over the settings
    // page.
    s.page = pgSettings;
    w.StateChanged();

    TSeparatorDialogState separator;
    separator.itemIndex = siSpace;
    separator.removeMultiple = true;
    TSeparatorChoice choice;
    // ShootModal comes before each Run or box call, because those calls block until the timer
    // closes the dialog.
    ShootModal("06_dialog_separator");
    w.RunSeparatorDialog(separator, choice, false);

    TSelectFileTypeDialog fileType;
    fileType.Show();
    ShootModal("06_dialog_filetype");
    w.RunFileTypeDialog(fileType);

    TEditDescDialog desc;
    desc.mode = TEditDescDialog::kModeList;
    desc.sl_desc = {"Timestamp", "Temperature", "Humidity", "Pressure"};
    desc.Show();
    ShootModal("07_dialog_description");
    w.RunDescEditor(desc);

    TFormatSettingDialog formats;
    formats.Show(s.timeformats);
    ShootModal("08_dialog_formats");
    w.RunFormatEditor(formats);

    ShootModal("09_box_error");
    w.ShowError("Check the excel file version.");
    ShootModal("10_box_question");
    w.AskCancelIgnore("Description items doesn't match number of columns");
    ShootModal("11_box_yesno");
    w.AskYesNo("Plotvue hasn't been found.");
    ShootModal("12_box_information");
    w.ShowInformation("File measurements.dcv saved.");

    TFileDialogRequest save;
    save.title = "Save as";
    save.folder = box.root + "/data";
    save.proposedName = "measurements.dcv";
    save.filter = "dcv files|*.dcv|all files|*.*";
    save.defaultExt = "dcv";
    ShootModal("13_dialog_save");
    w.AskSaveFile(save);

    s.lowerTab = 1;
    // The empty last line stays in the log as it would after a run.
    s.infoLog = {"1/2 /data/run/a.csv OK", "2/2 /data/run/b.csv",
                 "Line: 3  '24.12.2020 25:00:00' is not a valid date and time", "Conversion error.", ""};
    w.StateChanged();
    Shoot("14_info_log");
    // The bar stands at 40 of 100 for the picture, then is hidden.
    w.ProgressStart(100);
    w.ProgressPosition(40);
    Shoot("15_progress");
    w.ProgressHide();
}
