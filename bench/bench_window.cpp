// Times the window's logic on a large text file: Open to a filled grid (preview, separator,
// preparation, reader) and Continue on the settings page to the written ".dcv" file.
//   build/release/bench/bench_window FILE.csv [FORMAT] [COLUMNS] [FIRST_ROW]
// Defaults fit the file of bench_textcore's generator and samples/measurements.csv.
#include "wizard/MainFlow.h"
#include "conversion/TextPreparation.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tabulor;

namespace {

// Answers every question with no and every file dialog with nothing, and leaves the editor dialogs
// untouched, so the flow runs with no one at the keyboard. Messages go to stderr.
struct BenchHost : IWizardHost {
    void ShowError(const std::string& t) override { std::fprintf(stderr, "error: %s\n", t.c_str()); }
    void ShowInformation(const std::string& t) override { std::fprintf(stderr, "info: %s\n", t.c_str()); }
    void ShowWarning(const std::string& t) override { std::fprintf(stderr, "warning: %s\n", t.c_str()); }
    bool AskCancelIgnore(const std::string&) override { return false; }
    bool AskYesNo(const std::string&) override { return false; }
    std::optional<std::string> AskOpenFile(const TFileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFile(const TFileDialogRequest&) override { return std::nullopt; }
    // Picks the semicolon as a person would in the separator dialog and returns the chosen
    // delimiter, which fits the ';'-separated benchmark files.
    int RunSeparatorDialog(TSeparatorDialogState& s, TSeparatorChoice& c, bool) override
    {
        s.itemIndex = siSemicolon;
        std::string error;
        auto choice = SeparatorContinue(s, error);
        c = *choice;
        return c.delimiter;
    }
    void RunFileTypeDialog(TSelectFileTypeDialog&) override {}
    void RunDescEditor(TEditDescDialog&) override {}
    void RunFormatEditor(TFormatSettingDialog&) override {}
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.csv [FORMAT] [COLUMNS] [FIRST_ROW]\n", argv[0]);
        return 2;
    }
    std::string file = std::filesystem::absolute(argv[1]).string();
    std::string format = argc > 2 ? argv[2] : "1DD.MM.YYYY HH:NN:SS.ZZZ";
    std::string columns = argc > 3 ? argv[3] : "2-5";
    int first = argc > 4 ? std::atoi(argv[4]) : 3;

    // mkdtemp replaces XXXXXX with a unique name and creates the folder. The program, settings and
    // help folders under it keep the run apart from the user's own settings.
    char tmpl[] = "/tmp/bench_window_XXXXXX";
    std::string root = ::mkdtemp(tmpl);
    TAppFolders folders;
    folders.program = root + "/";
    folders.settings = root + "/settings/";
    folders.help = root + "/settings/Help/";
    std::filesystem::create_directories(folders.help);

    BenchHost host;
    // Workbook import is not available here, so only text files can be opened.
    TUnavailableWorkbookImport workbooks;
    TMainFlow flow(host, folders, workbooks);
    // The output goes into the temporary root, which is removed at the end.
    flow.params().Parse({file, "-dcv:" + root + "/*"});

    auto t0 = std::chrono::steady_clock::now();
    flow.files().current_file = file;
    flow.OpenFile(file);
    auto t1 = std::chrono::steady_clock::now();
    // The first Continue loads the whole file into the grid and moves to the settings page. Any
    // other page means the flow stopped at a question or an error.
    flow.ContinueClick();
    auto t2 = std::chrono::steady_clock::now();
    if (flow.state().page != pgSettings) {
        std::fprintf(stderr, "the file did not reach the settings page\n");
        return 1;
    }
    auto& s = flow.state();
    // Time format, data columns, description row 1 and first data row are set as on the settings
    // page. LastRowClick then acts as that page's button, and this untimed step falls between t2
    // and t3.
    s.timeformatText = format;
    s.datacolumns = columns;
    s.descRow = 1;
    s.startRow = first;
    flow.LastRowClick();
    auto t3 = std::chrono::steady_clock::now();
    // The second Continue converts the grid and writes the .dcv file.
    flow.ContinueClick();
    auto t4 = std::chrono::steady_clock::now();

    std::printf("rows in grid          %d\n", flow.grid().RowCount() - 1);
    std::printf("open -> preview       %.3f s\n", Seconds(t0, t1));
    std::printf("continue -> grid      %.3f s\n", Seconds(t1, t2));
    std::printf("open -> filled grid   %.3f s\n", Seconds(t0, t2));
    std::printf("continue -> .dcv      %.3f s (%s)\n", Seconds(t3, t4),
                flow.WrittenFiles().empty() ? "not written" : flow.WrittenFiles()[0].c_str());
    // Removing the temporary root also removes the written file. The exit status is 1 when nothing
    // was written.
    std::filesystem::remove_all(root);
    return flow.WrittenFiles().empty() ? 1 : 0;
}
