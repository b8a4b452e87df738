// Start-up, the settings files between runs, recent folders and the help pages.
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "wizard/DefaultTimeFormats.h"

using namespace tabulor;
using namespace tabulor::testing;
namespace fs = std::filesystem;

TEST(StartupSettings, SettingsSurviveARestart)
{
    TSandbox box;
    TScriptHost host;
    TFakeWorkbooks books;
    {
        // The flow lives in a block so that it is gone before the files it saved are read back.
        TMainFlow flow(host, box.folders, books);
        flow.StartupStep({}, box.root + "/data");
        auto& s = flow.state();
        // A first start offers the formats the help pages teach.
        for (const char* taught : {"1DD.MM.YYYY HH:NN:SS", "2DD.MM.YYYY#3HH:NN:SS",
                                   "2DD.MM.YYYY#3HH:NN:SS,ZZZ"})
            EXPECT_NE(std::find(s.timeformats.begin(), s.timeformats.end(), taught),
                      s.timeformats.end()) << taught;
        EXPECT_EQ(s.timeformatText, "");
        // The blank entry is dropped when the list is saved: timeformat.lst later holds only the
        // two real formats.
        s.timeformats = {"1DD.MM.YYYY HH:NN:SS", "  ", "2HH:NN"};
        s.timeformatText = "2HH:NN";
        s.datacolumns = "2-4";
        s.expand = "(2) *";
        s.startRow = 3;
        s.endRow = 0;   // not above 0 on a closing save: not written
        s.descRow = 1;
        s.plotvue = true;  // only a full save keeps the check boxes
        // Read in the order state, top, left, height, width, as the "formheigtht" key and the
        // restored placement afterwards show.
        s.placement = {0, 11, 22, 333, 444};
        // This folder goes to the top of the list, so dir.cfg holds it before the start-up data
        // folder.
        flow.AddDataDirToRecentFolders(box.root + "/other", true);
        flow.CloseQuery();
    }
    // CloseQuery saved these without a conversion: values above zero and the text fields are
    // written, the check boxes are not.
    TIniFile ini(box.folders.settings + "tabulor.ini");
    EXPECT_EQ(ini.ReadString("MISC", "timeformat", ""), "2HH:NN");
    EXPECT_EQ(ini.ReadString("MISC", "datacolumns", ""), "2-4");
    EXPECT_EQ(ini.ReadInteger("MISC", "startrow", -1), 3);
    EXPECT_FALSE(ini.ValueExists("MISC", "endrow"));
    EXPECT_EQ(ini.ReadString("MISC", "datapath", ""), box.root + "/data/");
    EXPECT_FALSE(ini.ValueExists("MISC", "ExecPlotvue"));
    EXPECT_EQ(ini.ReadInteger("FORM", "formheigtht", 0), 333);
    EXPECT_EQ(Slurp(box.folders.settings + "timeformat.lst"), "1DD.MM.YYYY HH:NN:SS\n2HH:NN\n");
    EXPECT_EQ(Slurp(box.folders.settings + "dir.cfg"), box.root + "/other/\n" + box.root + "/data/\n");

    // A second flow on the same sandbox and host reads back what the first one wrote.
    TMainFlow again(host, box.folders, books);
    again.StartupStep({}, box.root + "/data");
    const auto& s = again.state();
    EXPECT_EQ(s.placement.top, 11);
    EXPECT_EQ(s.placement.left, 22);
    EXPECT_EQ(s.placement.width, 444);
    EXPECT_EQ(s.timeformats, (std::vector<std::string>{"1DD.MM.YYYY HH:NN:SS", "2HH:NN"}));
    // The saved timeformat is not put back into the text on start; only "Last setting" restores
    // it.
    EXPECT_EQ(s.timeformatText, "");
    // Start-up adds its data folder again, which puts it back on top of the two loaded entries.
    EXPECT_EQ(again.recentFolders().Items().front(), box.root + "/data/");
    EXPECT_EQ(again.recentFolders().Items().size(), 2u);
    EXPECT_EQ(s.caption.rfind("Tabulor v.", 0), 0u);
    EXPECT_EQ(s.page, pgStart);
    // "Last setting" brings back the previous conversion's settings.
    again.state().timeformats = {"1dd.mm.yyyy hh:nn:ss", "2hh:nn"};
    again.LastSettingClick();
    EXPECT_EQ(again.state().datacolumns, "2-4");
    EXPECT_EQ(again.state().startRow, 3);
    // The end row was never written, so it comes back as 0.
    EXPECT_EQ(again.state().endRow, 0);
    EXPECT_EQ(again.state().descRow, 0);  // capped at the last row of an empty table
    EXPECT_EQ(again.state().timeformatText, "2hh:nn");
    EXPECT_EQ(again.state().expand, "(2) *");
    // A maximised window keeps its last normal placement in the file.
    {
        TIniFile w(box.folders.settings + "tabulor.ini");
        // State 2 with a changed top: the next start takes the state but the test expects top 50,
        // not the stored 999.
        w.WriteInteger("FORM", "formwindowstate", 2);
        w.WriteInteger("FORM", "formtop", 999);
    }
    TMainFlow third(host, box.folders, books);
    third.StartupStep({}, "/");
    EXPECT_EQ(third.state().placement.state, 2);
    EXPECT_EQ(third.state().placement.top, 50);
    // "Clear form" forgets the placement.
    third.ClearFormClick();
    EXPECT_FALSE(TIniFile(box.folders.settings + "tabulor.ini").ValueExists("FORM", "formtop"));
}

TEST(StartupSettings, CheckBoxesFromIniAndOptions)
{
    // The ini ticks both check boxes; each case lists the start-up options and the state of the
    // two boxes they should leave.
    struct Case {
        std::vector<std::string> options;
        bool plotvue, close;
    } cases[] = {
        {{}, true, true},
        {{"-c"}, false, false},
        {{"-c", "-m"}, true, false},
        {{"-c", "-e"}, false, true},
        {{"-f", "-m"}, true, true},  // "-f" clears "-m": the ini's ticks stay
    };
    for (const auto& c : cases) {
        TSandbox box;
        TScriptHost host;
        TFakeWorkbooks books;
        // The [Plotvue] app key gets an existing file with execute permission for the owner.
        std::string viewer = box.Write("viewer", "#!/bin/sh\n");
        std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
        std::ofstream(box.folders.settings + "tabulor.ini")
            << "[MISC]\nExecPlotvue=1\nAppTerminate=1\n[Plotvue]\napp=" << viewer << "\n";
        TMainFlow flow(host, box.folders, books);
        // The first argument is a missing file, so nothing opens and each case must show exactly
        // one error box.
        std::vector<std::string> args = {box.root + "/nothing.csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        flow.StartupStep(args, "/");
        // The option count is streamed only to tell the failing case apart.
        EXPECT_EQ(flow.state().plotvue, c.plotvue) << c.options.size();
        EXPECT_EQ(flow.state().plotvueClose, c.close) << c.options.size();
        EXPECT_EQ(host.boxes, std::vector<std::string>{"error: " + args[0] +
                                                        ": No such file or directory"});
    }
}

TEST(StartupSettings, FirstArgumentDecidesDataFolderAndPendingFile)
{
    TSandbox box;
    TScriptHost host;
    TFakeWorkbooks books;
    books.book = {{"S", {{"a"}}}};
    // The fake workbook reader checks only the extension, so two bytes are enough content.
    std::string book = box.Write("x.xlsx", "PK");
    {
        // A file alone: it opens and waits on its page; no option is parsed.
        TMainFlow flow(host, box.folders, books);
        // With a file as the only argument the flow opens it and stops on the workbook preview,
        // and no option flag is set.
        flow.StartupStep({book}, "/");
        EXPECT_EQ(flow.state().page, pgWorkbookPreview);
        EXPECT_EQ(flow.params().param_flags, 0u);
        EXPECT_EQ(flow.files().data_dir, box.root + "/data/");
        EXPECT_EQ(flow.recentFolders().Items().front(), box.root + "/data/");
    }
    {
        // Relative to the current folder.
        TMainFlow flow(host, box.folders, books);
        // The second argument is the current folder against which a relative first argument is
        // resolved.
        flow.StartupStep({"data/x.xlsx"}, box.root);
        EXPECT_EQ(flow.files().current_file, book);
    }
    {
        // A folder, with or without its trailing separator.
        for (std::string f : {box.root + "/data", box.root + "/data/"}) {
            TMainFlow flow(host, box.folders, books);
            flow.StartupStep({f}, "/");
            EXPECT_EQ(flow.files().data_dir, box.root + "/data/");
            EXPECT_EQ(flow.state().page, pgStart);
        }
    }
    {
        // A missing file: its folder becomes the data folder, nothing opens, and the user is told.
        TMainFlow flow(host, box.folders, books);
        // The folder is taken even though it does not exist, while the error names the whole path.
        flow.StartupStep({box.root + "/gone/y.csv"}, "/");
        EXPECT_EQ(flow.files().data_dir, box.root + "/gone/");
        EXPECT_EQ(flow.state().page, pgStart);
        EXPECT_EQ(host.boxes, std::vector<std::string>{"error: " + box.root +
                                                        "/gone/y.csv: No such file or directory"});
    }
}

TEST(StartupSettings, RecentFolderThatVanished)
{
    TSandbox box;
    TScriptHost host;
    TFakeWorkbooks books;
    TMainFlow flow(host, box.folders, books);
    fs::create_directories(box.root + "/keep");
    flow.StartupStep({}, box.root + "/keep");
    // The added folder is never created; it goes to the top, so display index 0 is the missing
    // folder and 1 is the start-up one.
    flow.AddDataDirToRecentFolders(box.root + "/gone", true);
    ASSERT_EQ(flow.state().recentDisplay.size(), 2u);
    flow.RecentFolderChosen(1);
    EXPECT_EQ(flow.files().data_dir, box.root + "/keep/");
    // Choosing the missing folder is refused with a warning and the data folder stays as it was.
    flow.RecentFolderChosen(0);
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"warning: The selected directory " + box.root +
                                                     "/gone/ does not exist. Return to actual one."}));
    EXPECT_EQ(flow.state().recentIndex, 0);
    EXPECT_EQ(flow.files().data_dir, box.root + "/keep/");
    // Long folders are shown abbreviated, never longer than 95 characters; the list keeps them whole.
    std::string deep = box.root;
    // Ten "/folderN" parts of 8 characters and two of 9 add 98 to the 24-character sandbox root:
    // 122, above 95.
    for (int i = 0; i < 12; ++i)
        deep += "/folder" + std::to_string(i);
    flow.AddDataDirToRecentFolders(deep, true);
    EXPECT_LE(flow.state().recentDisplay[0].size(), 95u);
    EXPECT_NE(flow.state().recentDisplay[0].find("..."), std::string::npos);
    // The stored entry is the full path with its separator; only the display line is shortened.
    EXPECT_EQ(flow.recentFolders().Items()[0], deep + "/");
}

TEST(StartupSettings, HelpPagesFollowThePages)
{
    TSandbox box;
    TScriptHost host;
    TFakeWorkbooks books;
    books.book = {{"S", {{"a"}}}};
    // The help archive is unpacked from the program folder at start-up, and what was in the help
    // folder before is removed.
    fs::copy_file(std::string(TABULOR_FIXTURES) + "/help/good.zip", box.folders.program + "tabulorhelp.zip");
    std::ofstream(box.folders.help + "stale.htm") << "old";
    TMainFlow flow(host, box.folders, books);
    flow.StartupStep({}, "/");
    EXPECT_FALSE(FileExists(box.folders.help + "stale.htm"));
    EXPECT_EQ(flow.state().helpFile, box.folders.help + "en_start.htm");
    // A page without its help file leaves the help panel as it is.
    std::string book = box.Write("b.xlsx", "PK");
    flow.files().current_file = book;
    // Opening the workbook changes page, but no help file for that page exists yet.
    flow.OpenFile(book);
    EXPECT_EQ(flow.state().helpFile, box.folders.help + "en_start.htm");
    std::ofstream(box.folders.help + "en_excelconversion.htm") << "x";
    std::ofstream(box.folders.help + "en_textconversion.htm") << "x";
    // Of the two help files created, the settings page reached from a workbook shows the Excel
    // one.
    flow.ContinueClick();
    EXPECT_EQ(flow.state().helpFile, box.folders.help + "en_excelconversion.htm");
    std::ofstream(box.folders.help + "en_columnsseparator.htm") << "x";
    flow.ShowHelp(12);
    EXPECT_EQ(flow.state().helpFile, box.folders.help + "en_columnsseparator.htm");
    // After this number the panel still shows the file of the previous call.
    flow.ShowHelp(3);
    EXPECT_EQ(flow.state().helpFile, box.folders.help + "en_columnsseparator.htm");
}

// A help archive that is there but cannot be used is said, never passed over in silence.
TEST(StartupSettings, HelpArchiveFaultsAreTold)
{
    {
        TSandbox box;
        TScriptHost host;
        TFakeWorkbooks books;
        // A file by that name that is not a valid archive gives one warning naming the archive and
        // the help folder.
        std::ofstream(box.folders.program + "tabulorhelp.zip") << "not a zip";
        TMainFlow flow(host, box.folders, books);
        flow.StartupStep({}, "/");
        EXPECT_EQ(host.boxes, std::vector<std::string>{"warning: " + box.folders.program +
                                                        "tabulorhelp.zip: the help pages cannot be "
                                                        "unpacked into " + box.folders.help});
    }
    {
        TSandbox box;
        TScriptHost host;
        TFakeWorkbooks books;
        fs::copy_file(std::string(TABULOR_FIXTURES) + "/help/hostile.zip",
                      box.folders.program + "tabulorhelp.zip");
        TMainFlow flow(host, box.folders, books);
        flow.StartupStep({}, "/");
        // One warning per skipped entry; the fixture holds five of them.
        EXPECT_EQ(host.boxes.size(), 5u);  // the five entries that would escape the folder
        for (const auto& b : host.boxes)
            EXPECT_NE(b.find("lies outside the help folder, skipped"), std::string::npos) << b;
    }
}

// A run with options keeps them to itself: what they put on the settings page is never saved, and
// what the user changed by hand in the window is saved as in any run.
TEST(StartupSettings, OptionsAreNotSavedHandEditsAre)
{
    // The ini before each run; keys a case does not change must read back as these values.
    const std::string before = "[MISC]\ntimeformat=1DD.MM.YYYY HH:NN:SS\ndatacolumns=7\nstartrow=5\n"
                               "endrow=9\ndescrow=4\nexpand=keep\n";
    // After the settings page is reached these give the format text "1YYYY-MM-DD HH:NN", data
    // columns "3" and end row 3.
    const std::vector<std::string> options = {"-dtf:1YYYY-MM-DD HH:NN", "-sdc:3", "-rws:1,2,a"};
    struct Case {
        const char* what;
        std::function<void(TMainFlow&)> hands;
        // The conversion would trigger a full save, so even then the values the options set must
        // not reach the ini.
        bool convert;  // Continue on the settings page: the full save of a conversion
        std::map<std::string, std::string> ini;  // "MISC" afterwards
        std::vector<std::string> formats;        // "timeformat.lst" afterwards; empty: none
    };
    const std::map<std::string, std::string> untouched = {
        {"timeformat", "1DD.MM.YYYY HH:NN:SS"}, {"datacolumns", "7"}, {"startrow", "5"},
        {"endrow", "9"}, {"descrow", "4"}, {"expand", "keep"}};
    // Builds the expected MISC section from the untouched one with the given keys replaced.
    auto with = [&](std::map<std::string, std::string> changes) {
        auto m = untouched;
        for (auto& [k, v] : changes)
            m[k] = v;
        return m;
    };
    const std::vector<std::string> defaults = DefaultTimeFormats();
    // The expected list when "2DD.MM.YYYY" was typed: the default formats with it put first.
    std::vector<std::string> typedOnTop = defaults;
    typedOnTop.insert(typedOnTop.begin(), "2DD.MM.YYYY");
    const std::vector<Case> cases = {
        {"nothing by hand", [](TMainFlow&) {}, false, untouched, {}},
        {"a conversion with the options' values", [](TMainFlow&) {}, true, untouched, {}},
        {"edits by hand",
         [](TMainFlow& f) {
             f.state().timeformatText = "2DD.MM.YYYY";
             // Enter puts the typed text on top of the list, so the list and the typed format
             // count as hand edits and are saved.
             f.TimeformatEnter();
             f.state().startRow = 3;
             f.state().expand = "(2) *";
         },
         false, with({{"timeformat", "2DD.MM.YYYY"}, {"startrow", "3"}, {"expand", "(2) *"}}), typedOnTop},
        {"a typed format converted",
         [](TMainFlow& f) {
             f.state().timeformatText = "2DD.MM.YYYY";
             // Typed without Enter, the format still ends up first in the saved list after the
             // conversion, as typedOnTop expects.
             f.state().descRow = 0;
         },
         true, with({{"timeformat", "2DD.MM.YYYY"}, {"descrow", "0"}}), typedOnTop},
        {"the option's format chosen by hand with Enter",
         [](TMainFlow& f) { f.TimeformatEnter(); }, false, with({{"timeformat", "1YYYY-MM-DD HH:NN"}}),
         [&] {
             auto v = defaults;
             v.insert(v.begin(), "1YYYY-MM-DD HH:NN");
             return v;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSandbox box;
        TScriptHost host;
        TFakeWorkbooks books;
        books.book = {{"S", {{"Time", "Day", "A"},
                             {"2020-12-24 10:20", "24.12.2020", "1"},
                             {"2020-12-25 10:20", "25.12.2020", "2"}}}};
        // Each case starts from the same ini and an otherwise empty settings folder.
        std::ofstream(box.folders.settings + "tabulor.ini") << before;
        const std::string book = box.Write("b.xlsx", "PK");
        {
            TMainFlow flow(host, box.folders, books);
            std::vector<std::string> args = {book, "-dcv:" + box.Data("b.dcv")};
            args.insert(args.end(), options.begin(), options.end());
            flow.StartupStep(args, "/");
            // The options apply only once the settings page is reached, which the checks below
            // make sure of.
            flow.ContinueClick();  // to the settings page: the options apply
            ASSERT_EQ(flow.state().page, pgSettings);
            ASSERT_EQ(flow.state().timeformatText, "1YYYY-MM-DD HH:NN");
            ASSERT_EQ(flow.state().datacolumns, "3");
            ASSERT_EQ(flow.state().endRow, 3);
            c.hands(flow);
            if (c.convert) {
                flow.ContinueClick();
                EXPECT_EQ(flow.ConversionsWritten(), 1);
            }
            // The closing save runs in every case; only the hand edits may reach the files.
            flow.CloseQuery();
        }
        TIniFile ini(box.folders.settings + "tabulor.ini");
        for (const auto& [key, value] : c.ini)
            EXPECT_EQ(ini.ReadString("MISC", key, "?"), value) << key;
        std::vector<std::string> formats;
        // With an empty expected list, timeformat.lst must not exist at all; otherwise its lines
        // must match exactly.
        EXPECT_EQ(ReadTextLines(box.folders.settings + "timeformat.lst", formats), !c.formats.empty());
        EXPECT_EQ(formats, c.formats);
    }
}
