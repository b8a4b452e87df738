// The window's page flow without a display: workbook road (through a fake grid import), the
// settings page's conversion and its reports, command-line chains and the settings files.
#include "ScriptHost.h"
#include "platform/PrivateDesktop.h"

#include "Core/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace tabulor;
using namespace tabulor::testing;

namespace {

const std::vector<std::vector<std::string>> kSheet = {
    {"Time", "A", "B"},
    {"24.12.2020 10:20:30", "1,5", "2"},
    {"24.12.2020 10:20:31", "abc", ""},
};
// The saved message of kSheet's conversion names the text that is no number.
const std::string kAbcNote =
    "\n\ncolumn 2: 1 value is not a number and was written as missing (first at line 3: 'abc')";

struct Flow {
    TSandbox box;
    TScriptHost host;
    TFakeWorkbooks books;
    std::unique_ptr<TMainFlow> flow;
    Flow()
    {
        books.book = {{"Empty", {{"x"}}}, {"Data", kSheet}};
        flow = std::make_unique<TMainFlow>(host, box.folders, books);
    }
    void Restart()
    {
        flow = std::make_unique<TMainFlow>(host, box.folders, books);
    }
    void Settings()
    {
        auto& s = flow->state();
        s.timeformatText = "1DD.MM.YYYY HH:NN:SS";
        s.datacolumns = "2-3";
        s.startRow = 2;
        s.endRow = 3;
        s.descRow = 1;
    }
};

// The file of the settings above, checked against a hand calculation: chc 2, 2 rows, R = 16,
// X = 6 * 16 = 96, size = 96 + 3 * 1024 + 4.
void ExpectSampleDcv(const std::string& path)
{
    std::string f = Slurp(path);
    ASSERT_EQ(f.size(), 3172u);
    EXPECT_EQ(At<int32_t>(f, 0), 16);
    EXPECT_EQ(At<int32_t>(f, 4), 2);
    EXPECT_EQ(At<int32_t>(f, 8), 2);
    EXPECT_EQ(At<int32_t>(f, 16), 96);
    EXPECT_NEAR(At<double>(f, 64), 44189.43090277778, 1e-9);  // python3 datetime
    EXPECT_EQ(At<float>(f, 72), 1.5f);
    EXPECT_EQ(At<float>(f, 76), 2.0f);
    EXPECT_NEAR(At<double>(f, 80), 44189.43090277778 + 1.0 / 86400, 1e-9);
    EXPECT_EQ(At<uint32_t>(f, 88), 0xFEA58275u);
    EXPECT_EQ(At<uint32_t>(f, 92), 0xFEA58275u);
    std::string name = ExtractFileName(path);
    EXPECT_EQ(uint8_t(f[96]), name.size());
    EXPECT_EQ(f.substr(97, name.size()), name);
    EXPECT_EQ(f.substr(96 + 249, 2), std::string("\x01" "A", 2));
    EXPECT_EQ(f.substr(96 + 1024 + 249, 2), std::string("\x01" "B", 2));
}

}  // namespace

TEST(MainFlow, OpenClassifiesByExtensionAndAsksOtherwise)
{
    Flow t;
    std::string dat = t.box.Write("data.dat", "a;b\n");
    // Closing the file-type question without an answer.
    t.host.openFiles.push_back(dat);
    t.flow->OpenClick();
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"error: Unrecognized file type."}));
    EXPECT_EQ(t.host.openRequests.back().filter,
              "excel or csv files|*.csv;*.txt;*.xls;*.xlsx;*.xlsm;*.pxl|excel files|*.xls;*.xlsx;*.xlsm;*.pxl|"
              "csv files|*.csv;*.txt|all files|*.*");
    // "Text file" reads it as text.
    t.host.boxes.clear();
    t.host.openFiles.push_back(dat);
    t.host.fileTypeClicks.push_back(0);
    t.flow->OpenClick();
    EXPECT_TRUE(t.host.boxes.empty());
    EXPECT_EQ(t.flow->inputKind(), ikText);
    EXPECT_EQ(t.flow->state().page, pgTextPreview);
    EXPECT_EQ(t.flow->previewLines().ToVector(), (std::vector<std::string>{"a;b"}));
    EXPECT_EQ(t.flow->files().data_dir, t.box.root + "/data/");
    EXPECT_EQ(t.flow->state().statusText, " Filename: " + dat);
    EXPECT_TRUE(t.flow->state().continueVisible);
    // Upper-case extensions are recognised; "Excel file" takes the workbook road.
    std::string upper = t.box.Write("DATA.CSV", "1;2\n");
    t.host.openFiles.push_back(upper);
    t.flow->OpenClick();
    EXPECT_EQ(t.flow->inputKind(), ikText);
    t.host.openFiles.push_back(dat);
    t.host.fileTypeClicks.push_back(1);
    t.flow->OpenClick();
    EXPECT_EQ(t.flow->inputKind(), ikWorkbook);
    EXPECT_EQ(t.flow->state().page, pgWorkbookPreview);
    // Cancelling the open dialog changes nothing.
    t.flow->OpenClick();
    EXPECT_EQ(t.flow->state().page, pgWorkbookPreview);
    // Ctrl+Shift+Alt leads to the maintenance page only.
    t.flow->OpenClick(true);
    EXPECT_EQ(t.flow->state().page, pgMaintenance);
}

// An open that fails for want of a file type leaves nothing of the previous file on any page.
TEST(MainFlow, UnansweredFileTypeClearsThePreviousFile)
{
    Flow t;
    t.host.openFiles.push_back(t.box.Write("book.xlsx", "PK"));
    t.flow->OpenClick();
    t.flow->ContinueClick();
    ASSERT_GT(t.flow->grid().RowCount(), 0);
    t.host.openFiles.push_back(t.box.Write("old.csv", "1;2\n"));
    t.flow->OpenClick();
    ASSERT_FALSE(t.flow->previewLines().empty());
    t.host.boxes.clear();
    t.host.openFiles.push_back(t.box.Write("data.dat", "a;b\n"));
    t.flow->OpenClick();
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"error: Unrecognized file type."}));
    EXPECT_TRUE(t.flow->previewLines().empty());
    EXPECT_TRUE(t.flow->sheets().empty());
    EXPECT_EQ(t.flow->grid().RowCount(), 0);
    EXPECT_FALSE(t.flow->state().continueVisible);
    EXPECT_EQ(t.flow->state().page, pgStart);
}

TEST(MainFlow, FailedWorkbookClearsEverythingAndHidesContinue)
{
    Flow t;
    std::string csv = t.box.Write("old.csv", "24.12.2020 10:20:30;1\n");
    t.host.openFiles.push_back(csv);
    t.flow->OpenClick();
    ASSERT_FALSE(t.flow->previewLines().empty());
    // A workbook read first, then one that fails.
    std::string good = t.box.Write("good.xlsx", "PK");
    t.host.openFiles.push_back(good);
    t.flow->OpenClick();
    t.flow->ContinueClick();
    ASSERT_GT(t.flow->grid().RowCount(), 0);
    t.books.fail = true;
    std::string bad = t.box.Write("bad.xls", "junk");
    t.host.openFiles.push_back(bad);
    t.flow->params().Set(pfContinue);
    t.flow->OpenClick();
    // The reader's own reason beside the advice.
    EXPECT_EQ(t.host.boxes,
              (std::vector<std::string>{"error: Check the excel file version. not a workbook"}));
    EXPECT_EQ(t.flow->state().page, pgTextPreview);
    EXPECT_EQ(t.flow->inputKind(), ikWorkbook);
    EXPECT_FALSE(t.flow->state().continueVisible);
    EXPECT_TRUE(t.flow->previewLines().empty());
    EXPECT_TRUE(t.flow->sheets().empty());
    EXPECT_EQ(t.flow->grid().RowCount(), 0);
    // "-c" did not press Continue on the stale page, so nothing was written anywhere.
    EXPECT_FALSE(FileExists(t.box.Data("bad.dcv")));
    EXPECT_TRUE(t.host.saveRequests.empty());
}

// A reader fault is worded alike whether the open meets it or the data grid's import at Continue
// (which reads the sheet anew), in the window and without a display.
TEST(MainFlow, AWorkbookFaultReadsAlikeAtTheOpenAndAtContinue)
{
    const struct {
        std::function<void()> raise;
        std::string says;
    } faults[] = {
        {[] { throw ERangeError(u"Byte range outside the array"); },
         "Check the excel file version. The file is damaged or cut short (Byte range outside the array)."},
        {[] { throw EReadError(u"Stream read error"); },
         "Check the excel file version. The file is damaged or cut short (Stream read error)."},
        {[] { throw EVevaRuzXlsAdapterException(u"Error reading Excel records. File invalid (part /xl/x.xml: y).", 4); },
         "Check the excel file version. Error reading Excel records. File invalid (part /xl/x.xml: y)."},
    };
    for (bool interactive : {true, false}) {
        for (const auto& fault : faults) {
            for (bool atContinue : {false, true}) {
                Flow t;
                t.host.interactive = interactive;
                std::string book = t.box.Write("book.xlsx", "PK");
                (atContinue ? t.books.sheetFailure : t.books.openFailure) = fault.raise;
                t.host.openFiles.push_back(book);
                t.flow->OpenClick();
                if (atContinue) {
                    ASSERT_EQ(t.flow->state().page, pgWorkbookPreview);
                    t.flow->state().activeSheet = 1;
                    t.flow->ContinueClick();
                    EXPECT_EQ(t.flow->state().page, pgWorkbookPreview) << "the step stops where it failed";
                }
                const std::string shown = interactive ? fault.says : book + ": " + fault.says;
                EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"error: " + shown}))
                    << (atContinue ? "at Continue" : "at the open") << (interactive ? ", window" : ", headless");
            }
        }
    }
}

TEST(MainFlow, WorkbookRoadContinueBackAndConversion)
{
    Flow t;
    std::string book = t.box.Write("book.xlsx", "PK");
    t.host.openFiles.push_back(book);
    t.flow->OpenClick();
    ASSERT_EQ(t.flow->state().page, pgWorkbookPreview);
    ASSERT_EQ(t.flow->sheets().size(), 2u);
    EXPECT_FALSE(t.flow->state().backVisible);
    EXPECT_FALSE(t.flow->state().showDescEditorVisible);
    t.flow->state().activeSheet = 1;
    t.flow->ContinueClick();
    ASSERT_EQ(t.flow->state().page, pgSettings);
    EXPECT_TRUE(t.flow->state().backVisible);
    const TDataGrid& g = t.flow->grid();
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.CellText(0, 3), "3");
    EXPECT_EQ(g.CellText(3, 0), "3");
    EXPECT_EQ(g.CellText(1, 1), "Time");
    t.flow->BackClick();
    EXPECT_EQ(t.flow->state().page, pgWorkbookPreview);
    EXPECT_FALSE(t.flow->state().backVisible);
    t.flow->ContinueClick();
    EXPECT_EQ(t.flow->state().page, pgSettings);

    // Cancelling the save dialog: no message, no file, window stays even with "Close after import".
    t.Settings();
    t.flow->state().plotvueClose = true;
    t.flow->ContinueClick();
    EXPECT_TRUE(t.host.boxes.empty());
    EXPECT_EQ(t.host.closeCalls, 0);
    ASSERT_EQ(t.host.saveRequests.size(), 1u);
    EXPECT_EQ(t.host.saveRequests[0].proposedName, "book.dcv");
    EXPECT_EQ(t.host.saveRequests[0].folder, t.box.root + "/data/");
    EXPECT_EQ(t.flow->state().timeformats.front(), "1DD.MM.YYYY HH:NN:SS");

    // Saving: the file, the message, the close.
    std::string out = t.box.root + "/out.dcv";
    t.host.saveFiles.push_back(out);
    t.flow->ContinueClick();
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"information: File out.dcv saved." + kAbcNote}));
    EXPECT_EQ(t.host.closeCalls, 1);
    ExpectSampleDcv(out);
    EXPECT_EQ(t.flow->recentFolders().Items().front(), t.box.root + "/");

    // A failed conversion reports its own error in one box.
    t.host.boxes.clear();
    t.flow->state().startRow = 9;
    t.flow->ContinueClick();
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"error: First line is out of range"}));
    EXPECT_EQ(t.flow->state().page, pgSettings);
}

// Recent folders lists the folders the user worked in: where the program started (the current
// folder, the folder of a file given at start-up) and where a ".dcv" file was saved through the
// save dialog. A folder whose save failed, the folder of a start-up file that is not there, a
// folder given at start-up, the folder of a file opened through Open file and the folder that -dcv
// names do not join, neither the list nor dir.cfg.
TEST(MainFlow, OnlyFoldersWorkedInJoinRecentFolders)
{
    Flow t;
    const std::string root = t.box.root;
    for (const char* f : {"/given", "/started", "/opened", "/saved/taken.dcv"})
        std::filesystem::create_directories(root + f);
    const std::string started = root + "/started/book.xlsx", opened = root + "/opened/book.xlsx";
    std::ofstream(started) << "PK";
    std::ofstream(opened) << "PK";
    auto items = [&] { return t.flow->recentFolders().Items(); };
    auto convert = [&](const std::string& out) {
        t.host.boxes.clear();
        if (!out.empty())
            t.host.saveFiles.push_back(out);
        t.Settings();
        t.flow->ContinueClick();
    };

    t.flow->StartupStep({root + "/gone/y.csv"}, root + "/data");
    EXPECT_EQ(items(), std::vector<std::string>{root + "/data/"});
    t.Restart();
    t.flow->StartupStep({root + "/given"}, root + "/data");
    EXPECT_EQ(items(), std::vector<std::string>{root + "/data/"});

    // -dcv writes without the dialog: its folder does not join.
    t.Restart();
    t.flow->StartupStep({started, "-dcv:" + root + "/byoption/out.dcv"}, root + "/data");
    const std::vector<std::string> startedThere = {root + "/started/", root + "/data/"};
    EXPECT_EQ(items(), startedThere);
    t.flow->state().activeSheet = 1;
    t.flow->ContinueClick();
    ASSERT_EQ(t.flow->state().page, pgSettings);
    convert("");
    ExpectSampleDcv(root + "/byoption/out.dcv");
    EXPECT_EQ(items(), startedThere);

    t.Restart();
    t.flow->StartupStep({started}, root + "/data");
    EXPECT_EQ(items(), startedThere);
    t.host.openFiles.push_back(opened);
    t.flow->OpenClick();
    EXPECT_EQ(t.flow->files().data_dir, root + "/opened/");
    EXPECT_EQ(items(), startedThere);
    t.flow->state().activeSheet = 1;
    t.flow->ContinueClick();
    ASSERT_EQ(t.flow->state().page, pgSettings);

    // A folder that is not there, and one where the name is taken by a folder: each save fails
    // with its reason, and the next save dialog opens where the last one did.
    for (const std::string& out : {root + "/missing/out.dcv", root + "/saved/taken.dcv"}) {
        SCOPED_TRACE(out);
        const size_t asked = t.host.saveRequests.size();
        convert(out);
        ASSERT_EQ(t.host.saveRequests.size(), asked + 1);
        EXPECT_EQ(t.host.saveRequests.back().folder, root + "/opened/");
        ASSERT_EQ(t.host.boxes.size(), 1u);
        EXPECT_EQ(t.host.boxes[0].rfind("error: ", 0), 0u) << t.host.boxes[0];
        EXPECT_NE(t.host.boxes[0].find(out), std::string::npos) << t.host.boxes[0];
        EXPECT_EQ(items(), startedThere);
        EXPECT_EQ(t.flow->files().data_dir, root + "/opened/");
    }
    convert(root + "/saved/out.dcv");
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"information: File out.dcv saved." + kAbcNote}));
    EXPECT_EQ(t.host.saveRequests.back().folder, root + "/opened/");
    ExpectSampleDcv(root + "/saved/out.dcv");
    EXPECT_EQ(items(), (std::vector<std::string>{root + "/saved/", root + "/started/", root + "/data/"}));
    EXPECT_EQ(t.flow->files().data_dir, root + "/saved/");
    t.flow->CloseQuery();
    EXPECT_EQ(Slurp(t.box.folders.settings + "dir.cfg"),
              root + "/saved/\n" + root + "/started/\n" + root + "/data/\n");
}

// After each Open the data columns and rows start empty, while the DateTime format and the expand
// mask keep what they held; "Last setting" brings back the last conversion's settings, also after
// the window was closed on a page left empty and started again.
TEST(MainFlow, LastSettingBringsBackTheLastConversion)
{
    Flow t;
    const std::string book = t.box.Write("book.xlsx", "PK");
    auto toSettings = [&] {
        t.host.openFiles.push_back(book);
        t.flow->OpenClick();
        t.flow->state().activeSheet = 1;
        t.flow->ContinueClick();
        ASSERT_EQ(t.flow->state().page, pgSettings);
    };
    t.flow->StartupStep({}, t.box.root + "/data");
    toSettings();
    t.Settings();
    t.flow->state().expand = "(2) *";
    t.host.saveFiles.push_back(t.box.Data("out.dcv"));
    t.flow->ContinueClick();
    ExpectSampleDcv(t.box.Data("out.dcv"));

    toSettings();
    const TMainState* s = &t.flow->state();
    EXPECT_EQ(s->datacolumns, "");
    EXPECT_EQ(s->startRow + s->endRow + s->descRow, 0);
    EXPECT_EQ(s->timeformatText, "1DD.MM.YYYY HH:NN:SS");
    EXPECT_EQ(s->expand, "(2) *");
    t.flow->CloseQuery();
    // Started and closed again without a file: the page was empty all along.
    t.Restart();
    t.flow->StartupStep({}, t.box.root + "/data");
    EXPECT_EQ(t.flow->state().timeformatText, "");
    t.flow->CloseQuery();

    t.Restart();
    t.flow->StartupStep({}, t.box.root + "/data");
    toSettings();
    t.flow->LastSettingClick();
    s = &t.flow->state();
    EXPECT_EQ(s->timeformatText, "1DD.MM.YYYY HH:NN:SS");
    EXPECT_EQ(s->datacolumns, "2-3");
    EXPECT_EQ(s->startRow, 2);
    EXPECT_EQ(s->endRow, 3);
    EXPECT_EQ(s->descRow, 1);
    EXPECT_EQ(s->expand, "(2) *");
}

// After a conversion Back, any sheet and Continue work again, as often as the user likes: the
// sheet comes from the opened workbook, not from the file just written.
TEST(MainFlow, BackAndContinueAfterAWorkbookConversion)
{
    Flow t;
    t.books.book = {{"Data", kSheet}, {"Other", {{"x", "y"}, {"1", "2"}}}, {"Again", kSheet}};
    std::string book = t.box.Write("book.xlsx", "PK");
    t.host.openFiles.push_back(book);
    t.flow->OpenClick();
    for (int round = 0; round < 3; ++round) {
        for (int sheet : {2, 1, 0}) {
            t.flow->BackClick();
            ASSERT_EQ(t.flow->state().page, pgWorkbookPreview);
            t.flow->state().activeSheet = sheet;
            t.flow->ContinueClick();
            ASSERT_EQ(t.flow->state().page, pgSettings) << round << " " << sheet;
            EXPECT_EQ(t.flow->grid().CellText(1, 1), sheet == 1 ? "x" : "Time");
            if (sheet == 1)
                continue;
            t.Settings();
            std::string out = t.box.root + "/out" + std::to_string(round) + std::to_string(sheet) + ".dcv";
            t.host.saveFiles.push_back(out);
            t.flow->ContinueClick();
            ExpectSampleDcv(out);
            EXPECT_EQ(t.flow->files().current_file, out);
            // The save dialog proposes the workbook's name every time.
            EXPECT_EQ(t.host.saveRequests.back().proposedName, "book.dcv");
        }
    }
    EXPECT_EQ(t.flow->inputFile(), book);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back("information: File out" + std::to_string(i / 2) +
                           (i % 2 ? "0" : "2") + ".dcv saved." + kAbcNote);
    EXPECT_EQ(t.host.boxes, expected);
}

TEST(MainFlow, CommandLineChains)
{
    struct Case {
        std::vector<std::string> options;
        bool written;
        int page;
        std::vector<std::string> boxes;
        int closes;
        int launches;
    };
    const std::string viewerIni = "[Plotvue]\napp=%VIEWER%\n";
    std::vector<Case> cases = {
        // "-c" without "-rws" stops on the settings page.
        {{"-c", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-3", "-dcv:*"}, false, pgSettings, {}, 0, 0},
        // With "-rws" the conversion runs; the result message is shown.
        {{"-c", "-dtf:1dd.mm.yyyy hh:nn:ss", "-sdc:2-3", "-rws:1,2,a", "-dcv:*"}, true, pgSettings,
         {"information: File book.dcv saved." + kAbcNote}, 0, 0},
        // "-e": no message, the window closes.
        {{"-c", "-e", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-3", "-rws:1,2,3", "-dcv:*"}, true,
         pgSettings, {}, 1, 0},
        // "-m": the viewer starts on the written file instead of the message.
        {{"-c", "-m", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-3", "-rws:1,2,a", "-dcv:*"}, true,
         pgSettings, {}, 0, 1},
        // "-rws" with two items stops the run with its reason (a later, well-formed "-rws" is
        // never consulted: the first one counts).
        {{"-c", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-3", "-rws:2,a", "-rws:1,2,a", "-dcv:*"},
         false, pgSettings,
         {"error: The option -rws:2,a needs three whole numbers: description row, first row and "
          "last row (or a for the table's last row)."}, 0, 0},
    };
    for (const auto& c : cases) {
        Flow t;
        std::string viewer = t.box.Write("fakeviewer", "#!/bin/sh\n");
        std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
        std::string ini = viewerIni;
        ini.replace(ini.find("%VIEWER%"), 8, viewer);
        std::ofstream(t.box.folders.settings + "tabulor.ini") << ini;
        t.Restart();
        std::string book = t.box.Write("book.xlsx", "PK");
        // The sheet the command line takes is the first one.
        t.books.book = {{"Data", kSheet}};
        std::vector<std::string> args = {book};
        args.insert(args.end(), c.options.begin(), c.options.end());
        t.flow->StartupStep(args, "/");
        std::string joined;
        for (const auto& o : c.options)
            joined += o + " ";
        // The workbook preview needs its own Continue on the command line too: "-c" presses it.
        EXPECT_EQ(FileExists(t.box.Data("book.dcv")), c.written) << joined;
        EXPECT_EQ(t.flow->state().page, c.page) << joined;
        EXPECT_EQ(t.host.boxes, c.boxes) << joined;
        EXPECT_EQ(t.host.closeCalls, c.closes) << joined;
        ASSERT_EQ(t.host.launched.size(), size_t(c.launches)) << joined;
        if (c.launches) {
            EXPECT_EQ(t.host.launched[0].first, viewer);
            EXPECT_EQ(t.host.launched[0].second, t.box.Data("book.dcv"));
        }
        if (c.written)
            ExpectSampleDcv(t.box.Data("book.dcv"));
        EXPECT_FALSE(t.flow->params().Has(pfContinue) && c.written) << joined;
        EXPECT_EQ(t.flow->ExitStatus(), c.written ? 0 : 1) << joined;
        EXPECT_TRUE(t.host.saveRequests.empty()) << joined;
    }
}

TEST(MainFlow, DcvOptionNeverOverwritesTheInput)
{
    Flow t;
    std::string book = t.box.Write("book.xlsx", "PK-original");
    t.books.book = {{"Data", kSheet}};
    t.flow->StartupStep({book, "-c", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-3", "-rws:1,2,a",
                         "-dcv:" + book},
                        "/");
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"error: The output file cannot be the input file."}));
    EXPECT_EQ(Slurp(book), "PK-original");
    EXPECT_EQ(t.flow->ExitStatus(), 1);
    EXPECT_FALSE(t.flow->params().Has(pfContinue));
}

TEST(MainFlow, SaveDialogCannotPickTheInput)
{
    Flow t;
    std::string book = t.box.Write("book.xlsx", "PK-original");
    t.host.openFiles.push_back(book);
    t.flow->OpenClick();
    t.flow->state().activeSheet = 1;
    t.flow->ContinueClick();
    t.Settings();
    t.host.saveFiles.push_back(book);
    t.flow->ContinueClick();
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"error: The output file cannot be the input file."}));
    EXPECT_EQ(Slurp(book), "PK-original");
    EXPECT_EQ(t.flow->files().current_file, book);
}

TEST(MainFlow, MissingViewerIsAskedForAndKept)
{
    Flow t;
    std::string viewer = t.box.Write("plotvue", "#!/bin/sh\n");
    // Ticking the box without a known viewer asks; Yes and a chosen file keep it in the ini file.
    t.host.yesNo.push_back(true);
    t.host.openFiles.push_back(viewer);
    t.flow->PlotvueClick(true);
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"yes/no: Plotvue hasn't been found."}));
    EXPECT_EQ(t.flow->viewerPath(), viewer);
    EXPECT_EQ(TIniFile(t.box.folders.settings + "tabulor.ini").ReadString("Plotvue", "app", ""), viewer);
    // No: the path stays empty and nothing is written.
    Flow u;
    u.flow->PlotvueClick(true);
    EXPECT_EQ(u.flow->viewerPath(), "");
    EXPECT_TRUE(u.host.openRequests.empty());
}

TEST(MainFlow, ViewerThatCannotStartIsReported)
{
    Flow t;
    std::string viewer = t.box.Write("plotvue", "#!/bin/sh\n");
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    std::ofstream(t.box.folders.settings + "tabulor.ini") << "[Plotvue]\napp=\"" << viewer << "\"\n";
    t.Restart();
    t.host.launchSucceeds = false;
    std::string book = t.box.Write("book.xlsx", "PK");
    t.books.book = {{"Data", kSheet}};
    t.flow->StartupStep({book, "-c", "-m", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-3", "-rws:1,2,a",
                         "-dcv:*"},
                        "/");
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"error: Plotvue could not be started. " +
                                                      viewer + ": Exec format error"}));
    EXPECT_EQ(t.flow->ExitStatus(), 0);
}

// Which viewer "-m" starts: the desktop's (an entry that names it by command, found through
// PATH), else the path kept in the settings; without a display and without either, one warning
// that says what was looked for and why it gave nothing (or, when nothing is set, how to set
// it), and the file still counts as written.
TEST(MainFlow, ViewerOfTheDesktopElseTheKeptPath)
{
    struct Case {
        const char* exec;  // the registered entry's Exec line; nullptr: nothing registered
        const char* kept;  // "app" of section "Plotvue": "viewer", "gone" (a missing file) or none
        bool interactive;
        const char* launched;  // "desktop", "kept" or nothing
    } cases[] = {
        {"plotvue %f", "viewer", true, "desktop"},
        {"plotvue %f", "gone", false, "desktop"},
        {"plotvue-gone %f", "viewer", true, "kept"},
        {nullptr, "viewer", false, "kept"},
        {"plotvue-gone %f", "gone", false, nullptr},
        {"plotvue-gone %f", "", false, nullptr},
        {nullptr, "gone", false, nullptr},
        {nullptr, "", false, nullptr},
    };
    for (const auto& c : cases) {
        Flow t;
        TPrivateDesktop desk(t.box.root + "/desktop");
        const std::string desktopViewer = desk.AddViewer("bin/plotvue");
        const std::string keptViewer = desk.AddViewer("kept/plotvue");
        if (c.exec)
            desk.Register("plotvue.desktop", "plotvue.desktop", c.exec);
        TScopedEnvironment env(desk.Environment());
        const std::string kept = std::string(c.kept) == "viewer" ? keptViewer
                                 : std::string(c.kept) == "gone" ? t.box.root + "/nothing"
                                                                 : "";
        std::ofstream(t.box.folders.settings + "tabulor.ini") << "[Plotvue]\napp=" << kept << "\n";
        t.Restart();
        t.host.interactive = c.interactive;
        std::string book = t.box.Write("book.xlsx", "PK");
        t.books.book = {{"Data", kSheet}};
        t.flow->StartupStep({book, "-c", "-m", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-3",
                             "-rws:1,2,a", "-dcv:*"},
                            "/");
        const std::string label = std::string(c.exec ? c.exec : "-") + " kept:" + c.kept +
                                  (c.interactive ? " window" : " headless");
        EXPECT_EQ(t.flow->ExitStatus(), 0) << label;
        // Without a display the cell that is no number is told as a warning line of its own.
        std::vector<std::string> boxes;
        if (!c.interactive)
            boxes.push_back("warning: " + book + ": column 2: 1 value is not a number and was "
                            "written as missing (first at line 3: 'abc')");
        const std::string ini = "\"app\" of section \"Plotvue\" in " + t.box.folders.settings + "tabulor.ini";
        if (c.launched) {
            ASSERT_EQ(t.host.launched.size(), 1u) << label;
            EXPECT_EQ(t.host.launched[0].first,
                      std::string(c.launched) == "desktop" ? desktopViewer : keptViewer) << label;
            EXPECT_EQ(t.host.launched[0].second, t.box.Data("book.dcv")) << label;
        } else if (!c.exec && kept.empty()) {
            EXPECT_TRUE(t.host.launched.empty()) << label;
            boxes.push_back("warning: " + t.box.Data("book.dcv") +
                            ": Plotvue hasn't been found. To have results opened in it, make it "
                            "the desktop's default application for .dcv files (xdg-mime default "
                            "NAME.desktop application/x-veltrin-dcv) or write its path as " + ini + ".");
        } else {
            EXPECT_TRUE(t.host.launched.empty()) << label;
            const std::string registered =
                c.exec ? "The desktop's application for .dcv files, plotvue.desktop (" + desk.root().string() +
                             "/share/applications/plotvue.desktop), starts plotvue-gone, which is not found "
                             "on PATH (" + desk.root().string() + "/bin:/usr/bin:/bin)."
                       : "No application is registered for .dcv files on this desktop "
                         "(application/x-veltrin-dcv).";
            const std::string keptWhy = kept.empty() ? "No path is kept as " + ini + "."
                                                     : ini + " names " + kept + ": No such file or directory.";
            boxes.push_back("warning: " + t.box.Data("book.dcv") + ": Plotvue hasn't been found. " +
                            registered + " " + keptWhy);
        }
        EXPECT_EQ(t.host.boxes, boxes) << label;
    }
}
