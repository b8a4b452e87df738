// The text road through the window's logic: preview, separator dialog, grid, settings, the
// unattended command line and the folder batch with its Info log.
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace tabulor;
using namespace tabulor::testing;
namespace fs = std::filesystem;

namespace {

// Semicolon-separated sample with CRLF endings: a name line, a unit line, then two data rows with
// decimal commas. The second data row has an empty Temperature cell and only one fractional digit
// in its seconds.
const char* kSample =
    "Timestamp;Temperature;Humidity\r\n"
    ";degC;%\r\n"
    "24.12.2020 10:20:30.125;21,5;45,2\r\n"
    "24.12.2020 10:20:31.5;;44,9\r\n";

// Fixture for one window session. The flow is built in the constructor body, after the sandbox,
// host and workbooks exist. Being declared last, it is destroyed before them.
struct Text {
    TSandbox box;
    TScriptHost host;
    TFakeWorkbooks books;
    std::unique_ptr<TMainFlow> flow;
    Text() { flow = std::make_unique<TMainFlow>(host, box.folders, books); }
    // Queues the path as the scripted host's answer to the open dialog, then clicks Open just as
    // the user would.
    void Open(const std::string& path)
    {
        host.openFiles.push_back(path);
        flow->OpenClick();
    }
    // Fills the settings page: columns 2 to 3 as data, row 1 as the names, and rows 3 to 4 as the
    // records.
    void Settings(const std::string& format = "1DD.MM.YYYY HH:NN:SS.ZZZ")
    {
        auto& s = flow->state();
        s.timeformatText = format;
        s.datacolumns = "2-3";
        s.descRow = 1;
        s.startRow = 3;
        s.endRow = 4;
    }
};

// Hand calculation: 24.12.2020 is day 44189 after 30.12.1899 (python3 datetime); 10:20:30.125 is
// 37230.125 s of 86400.
void ExpectSample(const std::string& path)
{
    // The output is 96 bytes of header and two 16-byte records, then three 1024-byte blocks and 4
    // bytes. Each record is a double timestamp and two floats, starting at offsets 64 and 80.
    std::string f = Slurp(path);
    ASSERT_EQ(f.size(), 96u + 3 * 1024 + 4);
    EXPECT_EQ(At<int32_t>(f, 4), 2);
    // 37230.125 / 86400 is about 0.4309, so the first timestamp is about 44189.4309.
    EXPECT_NEAR(At<double>(f, 64), 44189 + 37230.125 / 86400, 1e-9);
    EXPECT_EQ(At<float>(f, 72), 21.5f);
    EXPECT_EQ(At<float>(f, 76), 45.2f);
    EXPECT_NEAR(At<double>(f, 80), 44189 + 37231.5 / 86400, 1e-9);
    // The empty Temperature cell of the second row is checked by its exact bit pattern.
    EXPECT_EQ(At<uint32_t>(f, 88), 0xFEA58275u);
    EXPECT_EQ(At<float>(f, 92), 44.9f);
    // A length byte of 11, followed by the 11 characters of the channel name.
    EXPECT_EQ(f.substr(96 + 249, 12), std::string("\x0bTemperature", 12));
}

}  // namespace

TEST(TextRoad, PreviewSeparatorSettingsAndBack)
{
    Text t;
    std::string csv = t.box.Write("m.csv", kSample);
    t.Open(csv);
    ASSERT_EQ(t.flow->state().page, pgTextPreview);
    // The preview holds all four sample lines, and the go-to-line range ends at the last one.
    EXPECT_EQ(t.flow->previewLines().size(), 4u);
    EXPECT_EQ(t.flow->state().gotoLineMax, 4);
    // Back in the separator dialog keeps the preview page.
    t.flow->ContinueClick();
    EXPECT_EQ(t.flow->state().page, pgTextPreview);
    // Nothing chosen, then Semicolon.
    t.host.separatorItems = {siNone, siSemicolon};
    t.flow->ContinueClick();
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"error: wrong delimiter selected"}));
    ASSERT_EQ(t.flow->state().page, pgSettings);
    EXPECT_TRUE(t.flow->state().backVisible);
    EXPECT_TRUE(t.flow->state().showDescEditorVisible);
    const TDataGrid& g = t.flow->grid();
    // Grid row 0 and column 0 are headings: four lines and three fields give 5 by 4. Column 0
    // numbers the lines, and cells are addressed as (column, row).
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.CellText(2, 2), "degC");
    EXPECT_EQ(g.CellText(0, 4), "4");
    t.flow->BackClick();
    EXPECT_EQ(t.flow->state().page, pgTextPreview);
    t.host.separatorItems = {siSemicolon};
    t.flow->ContinueClick();
    t.Settings();
    std::string out = t.box.Data("m.dcv");
    t.host.saveFiles.push_back(out);
    // The boxes are cleared so that only the save message is compared.
    t.host.boxes.clear();
    t.flow->ContinueClick();
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"information: File m.dcv saved."}));
    ExpectSample(out);
}

TEST(TextRoad, EditedPreviewDescriptionsAndErrorLine)
{
    Text t;
    t.Open(t.box.Write("m.csv", kSample));
    // An edit in the preview reaches the conversion.
    std::vector<std::string> lines = t.flow->previewLines().ToVector();
    // The second data row's empty Temperature becomes 7. It shows up as the float at offset 88,
    // the first channel of the second record.
    lines[3] = "24.12.2020 10:20:31.5;7;44,9";
    t.flow->SetPreviewLines(lines);
    // The name line exported for editing: lines 1 and above never reach the grid.
    t.flow->state().descLine = 1;
    t.host.descEditor = [](TEditDescDialog& d) {
        EXPECT_EQ(d.memo, (std::vector<std::string>{"Timestamp;Temperature;Humidity"}));
        d.memo = {"Time", "T", "H"};
        d.Continue();
    };
    t.flow->ExportDescriptionLineClick();
    EXPECT_TRUE(t.flow->state().removeDescVisible);
    t.host.separatorItems = {siSemicolon};
    t.flow->ContinueClick();
    ASSERT_EQ(t.flow->state().page, pgSettings);
    EXPECT_EQ(t.flow->grid().RowCount(), 4);
    EXPECT_EQ(t.flow->grid().CellText(2, 1), "degC");
    t.flow->InsertDescriptionClick();
    EXPECT_EQ(t.flow->grid().CellText(2, 1), "T");
    auto& s = t.flow->state();
    s.timeformatText = "1DD.MM.YYYY HH:NN:SS.ZZZ";
    s.datacolumns = "2-3";
    s.descRow = 1;
    s.startRow = 3;
    s.endRow = 4;
    t.host.saveFiles.push_back(t.box.Data("e.dcv"));
    t.flow->ContinueClick();
    std::string f = Slurp(t.box.Data("e.dcv"));
    ASSERT_GE(f.size(), 96u);
    EXPECT_EQ(At<float>(f, 88), 7.0f);
    // A date that does not read: the message names the table line, the preview line follows.
    lines[2] = "24.13.2020 10:20:30;1;2";
    t.flow->SetPreviewLines(lines);
    // Putting the description line back and rebuilding the grid brings all four lines into the
    // table again.
    t.flow->RemoveDescriptionClick();
    t.flow->BackClick();
    t.host.separatorItems = {siSemicolon};
    t.flow->ContinueClick();
    s.startRow = 3;
    s.endRow = 4;
    t.host.boxes.clear();
    t.flow->ContinueClick();
    ASSERT_EQ(t.host.boxes.size(), 1u);  // the specific message alone
    EXPECT_EQ(t.host.boxes[0].rfind("error: Line: 3  ", 0), 0u) << t.host.boxes[0];
    EXPECT_EQ(s.gotoLine, 3);
}

TEST(TextRoad, EmptyTextStaysOnThePreviewAndSaysWhy)
{
    Text t;
    // An empty file produces an error box and keeps the window on the preview instead of the
    // settings page.
    t.Open(t.box.Write("e.csv", ""));
    t.host.separatorItems = {siSemicolon};
    t.flow->ContinueClick();
    EXPECT_EQ(t.flow->state().page, pgTextPreview);
    EXPECT_EQ(t.host.boxes, std::vector<std::string>{"error: File is empty"});
}

TEST(TextRoad, UnattendedCommandLine)
{
    Text t;
    std::string csv = t.box.Write("m.csv", kSample);
    t.flow->StartupStep({csv, "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ", "-sdc:2-3",
                         "-rws:1,3,a", "-dcv:" + t.box.root + "/out/*"},
                        "/");
    // The output name comes from the input name, and "*" puts it in the folder given.
    ExpectSample(t.box.root + "/out/m.dcv");
    EXPECT_EQ(t.flow->ExitStatus(), 0);
    EXPECT_EQ(t.flow->WrittenFiles(), (std::vector<std::string>{t.box.root + "/out/m.dcv"}));
    EXPECT_EQ(t.host.boxes, (std::vector<std::string>{"information: File m.dcv saved."}));
    // Without "-sep" the dialog waits for the user (here: closes it); nothing is written.
    Text u;
    std::string csv2 = u.box.Write("m.csv", kSample);
    u.flow->StartupStep({csv2, "-c", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ", "-sdc:2-3", "-rws:1,3,a",
                         "-dcv:*"},
                        "/");
    EXPECT_FALSE(FileExists(u.box.Data("m.dcv")));
    EXPECT_EQ(u.flow->state().page, pgTextPreview);
    // An exit status of 1 reports the run that wrote nothing.
    EXPECT_EQ(u.flow->ExitStatus(), 1);
}

TEST(TextRoad, FolderBatchLogsEveryFile)
{
    // The run is done twice, with and without a trailing slash on the folder. Both must log the
    // same single-slash paths.
    for (bool trailing : {true, false}) {
        Text t;
        t.box.Write("a.csv", kSample);
        // The upper-case extension still counts as a CSV file. Its hour of 25 fails the
        // conversion, while notes.txt is never counted, which leaves four entries.
        t.box.Write("b.CSV", "x;1\ny;2\n24.12.2020 25:00:00;2\n");
        t.box.Write("c.csv", kSample);
        t.box.Write("notes.txt", kSample);
        fs::create_directories(t.box.Data("sub.csv"));
        std::string folder = t.box.root + "/data" + (trailing ? "/" : "");
        t.flow->StartupStep({folder, "-f", "-c", "-m", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
                             "-sdc:2-3", "-rws:1,3,a", "-dcv:*"},
                            "/");
        const auto& log = t.flow->state().infoLog;
        std::string d = t.box.root + "/data/";
        // A good file logs one line. The failing file logs its name, the line error, the
        // conversion error and an empty line. The folder logs its name and the refusal.
        ASSERT_EQ(log.size(), 8u) << trailing;
        EXPECT_EQ(log[0], "1/4 " + d + "a.csv OK");
        EXPECT_EQ(log[1], "2/4 " + d + "b.CSV");
        EXPECT_EQ(log[2].rfind("Line: 3  ", 0), 0u) << log[2];
        EXPECT_EQ(log[3], "Conversion error.");
        EXPECT_EQ(log[4], "");
        EXPECT_EQ(log[5], "3/4 " + d + "c.csv OK");
        // A folder named like the files is no file: refused, not passed over.
        EXPECT_EQ(log[6], "4/4 " + d + "sub.csv");
        EXPECT_EQ(log[7], "Cannot open file \"" + d + "sub.csv\": it is a folder");
        EXPECT_EQ(t.flow->state().lowerTab, 1);
        ExpectSample(d + "a.dcv");
        ExpectSample(d + "c.dcv");
        EXPECT_FALSE(FileExists(d + "b.dcv"));
        EXPECT_TRUE(t.host.boxes.empty());     // a folder run shows no box
        EXPECT_TRUE(t.host.launched.empty());  // "-f" clears "-m"
        // A single failed or refused entry is enough to make the folder run exit with 1.
        EXPECT_EQ(t.flow->ExitStatus(), 1);
    }
}
