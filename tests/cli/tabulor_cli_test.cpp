// The built tabulor executable run without a display, as a script would run it: the good runs
// with their files read back, and every failure with its exit status and the reason it prints.
#include <gtest/gtest.h>

#include "cli/RunTabulor.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tabulor::testing;

const std::string kFixtures = TABULOR_FIXTURES;
const std::string kRepo = fs::path(kFixtures).parent_path().parent_path().string();

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a run may be limited by: the size of the files it writes, and a signal after a while.
struct TLimits {
    rlim_t fileSize = RLIM_INFINITY;
    int killAfterMs = 0;  // > 0: this signal is sent that long after the start
    int killSignal = 0;
};

// A sandbox with its own settings folder, so no run reads or changes the user's settings.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = tabulor::testing::MakeSandbox("tabulor_cli");
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "out");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Data(const std::string& name) const { return (root_ / "data" / name).string(); }
    std::string Out(const std::string& name) const { return (root_ / "out" / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(Data(name), std::ios::binary) << text;
        return Data(name);
    }

    TRun Run(const std::vector<std::string>& args, const TLimits& limits = {}) const
    {
        TRunOptions options;
        options.root = root_;
        options.workDir = root_ / "data";
        options.extraEnv = extraEnv_;
        options.fileSize = limits.fileSize;
        options.killAfterMs = limits.killAfterMs;
        options.killSignal = limits.killSignal;
        return RunTabulor(args, options);
    }

    // The sample of the main job, converted with the options of the README's example.
    std::vector<std::string> SampleArgs(const std::string& input, const std::string& dcv) const
    {
        return {input, "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ", "-sdc:2-5", "-rws:1,3,a",
                "-dcv:" + dcv};
    }
    std::string Sample() const { return kRepo + "/samples/measurements.csv"; }

    fs::path root_;
    std::vector<std::string> extraEnv_;  // added to the environment of each run
};

// A ".dcv" file read back by its layout: R at 0, the row count at 4, the channels at 8, records
// from 4 * R (a float64 time stamp, then float32 values).
struct TDcv {
    std::string b;
    std::int32_t I32(std::size_t at) const
    {
        std::int32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    int Rows() const { return I32(4); }
    int Channels() const { return I32(8); }
    double Stamp(int row) const
    {
        double v;
        std::memcpy(&v, b.data() + (4 + row) * std::size_t(I32(0)), 8);
        return v;
    }
    float Value(int row, int channel) const
    {
        float v;
        std::memcpy(&v, b.data() + (4 + row) * std::size_t(I32(0)) + 8 + 4 * channel, 4);
        return v;
    }
};

// Days since 30 December 1899, by hand: 24 December 2020 is day 44189 (python3 datetime).
constexpr double kDec24 = 44189.0;
// 1 March 2024 is day 45352.
constexpr double kMar1 = 45352.0;

TEST_F(Cli, GoodRunsWriteFilesThatReadBack)
{
    // A text file: eight rows from row 3, four channels.
    TRun r = Run(SampleArgs(Sample(), Out("*")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "tabulor: wrote " + Out("measurements.dcv") + "\n");
    EXPECT_EQ(r.err, "tabulor: information: File measurements.dcv saved.\n");
    TDcv text{Slurp(Out("measurements.dcv"))};
    ASSERT_GT(text.b.size(), 1000u);
    EXPECT_EQ(text.Rows(), 8);
    EXPECT_EQ(text.Channels(), 4);
    EXPECT_NEAR(text.Stamp(0), kDec24 + (10 * 3600 + 20 * 60 + 30.125) / 86400, 1e-9);
    EXPECT_EQ(text.Value(0, 0), 21.5f);
    EXPECT_EQ(text.Value(7, 3), 3.2f);

    // A workbook converts its first sheet; its dates as the sheet displays them.
    r = Run({kFixtures + "/xls/measurements.xls", "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2-4",
             "-rws:1,2,a", "-dcv:" + Out("book.dcv")});
    EXPECT_EQ(r.status, 0) << r.err;
    TDcv book{Slurp(Out("book.dcv"))};
    ASSERT_GT(book.b.size(), 1000u);
    EXPECT_EQ(book.Rows(), 40);  // python3-xlrd: 41 rows, a header and 40 readings
    EXPECT_EQ(book.Channels(), 3);
    EXPECT_NEAR(book.Stamp(1), kMar1 + 15.0 / 1440, 1e-9);
    EXPECT_EQ(book.Value(1, 0), 20.37f);
    EXPECT_EQ(book.Value(1, 1), 1012.0f);

    // A file that exists is replaced and keeps its permissions; an unknown option is named and
    // ignored.
    std::string target = Out("kept.dcv");
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0604);
    std::vector<std::string> args = SampleArgs(Sample(), target);
    args.push_back("-sdx:3");
    r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("unknown option -sdx ignored"), std::string::npos) << r.err;
    EXPECT_EQ(TDcv{Slurp(target)}.Rows(), 8);
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), fs::directory_iterator()), 3);
}

TEST_F(Cli, FolderRunNamesEveryFile)
{
    fs::copy_file(Sample(), Data("a.csv"));
    Write("b.csv", "x;y\n1;2\n");                        // too short for -rws:1,3,a
    ::mkfifo(Data("c.csv").c_str(), 0600);                // would block a read for ever
    fs::create_symlink("/dev/zero", Data("d.csv"));       // would never end a read
    fs::create_directory(Data("e.csv"));                  // a folder is no file: refused
    fs::copy_file(Sample(), Data("f.csv"));
    TRun r = Run({root_.string() + "/data", "-f", "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
                  "-sdc:2-5", "-rws:1,3,a", "-dcv:*"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "tabulor: wrote " + Data("a.dcv") + "\ntabulor: wrote " + Data("f.dcv") + "\n");
    for (const std::string& line :
         {Data("b.csv") + ": First line is out of range",
          Data("c.csv") + ": Cannot open file \"" + Data("c.csv") + "\": not a regular file",
          Data("d.csv") + ": Cannot open file \"" + Data("d.csv") + "\": not a regular file",
          Data("e.csv") + ": Cannot open file \"" + Data("e.csv") + "\": it is a folder"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(TDcv{Slurp(Data("f.dcv"))}.Rows(), 8);

    // Every file good: exit 0.
    fs::remove(Data("b.csv"));
    fs::remove(Data("c.csv"));
    fs::remove(Data("d.csv"));
    fs::remove(Data("e.csv"));
    r = Run({root_.string() + "/data", "-f", "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
             "-sdc:2-5", "-rws:1,3,a", "-dcv:" + Out("*")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "tabulor: wrote " + Out("a.dcv") + "\ntabulor: wrote " + Out("f.dcv") + "\n");

    // One output name for every file: the second would replace the first's result, and fails.
    r = Run({root_.string() + "/data", "-f", "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
             "-sdc:2-5", "-rws:1,3,a", "-dcv:" + Out("one.dcv")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "tabulor: wrote " + Out("one.dcv") + "\n");
    EXPECT_NE(r.err.find(Data("f.csv") + ": The output file \"" + Out("one.dcv") +
                         "\" was written from another file of this folder: give -dcv:* or "
                         "-dcv:FOLDER/* to write one file for each."),
              std::string::npos) << r.err;
    EXPECT_EQ(TDcv{Slurp(Out("one.dcv"))}.Rows(), 8);
}

TEST_F(Cli, FailuresSayWhyAndExitNonZero)
{
    const std::string sample = Sample();
    const std::string folder = root_.string() + "/data";
    fs::create_directories(root_ / "empty");
    std::string noDates = Write("nodates.csv", "t;v\n;1\n;2\n");
    std::string wide = "24.12.2020 10:00";
    for (int c = 2; c <= 300; ++c)
        wide += ";" + std::to_string(c);
    std::string wideCsv = Write("wide.csv", wide + "\n");
    ::mkfifo(Data("pipe.csv").c_str(), 0600);
    // One line of 300,000 fields: it must fail at once with its reason, not size a table.
    std::string line;
    for (int c = 0; c < 300000; ++c)
        line += (c ? ";" : "") + std::to_string(c % 1000);
    std::string oneLine = Write("oneline.csv", line);
    std::string junkXls = Write("junk.xls", "not a workbook at all");
    // UTF-16 LE without its byte order mark: read as text whose every other byte is NUL.
    std::string utf16;
    for (char c : std::string("24.12.2020 10:00:00;1;2;3;4\r\n"))
        utf16 += std::string{c, '\0'};
    utf16 = Write("utf16.csv", utf16);
    const std::string binary = Write("binary.csv", std::string("\x7f" "ELF\x02\x01\0\0\x1b[2J;1\n", 15));
    const std::string rc4 = kFixtures + "/crypto/rc4_other.xls";
    fs::create_directory(Out("taken.dcv"));

    auto with = [&](std::vector<std::string> args, const std::string& key, const std::string& value) {
        for (auto& a : args)
            if (a.rfind(key, 0) == 0)
                a = key + value;
        return args;
    };
    auto without = [&](std::vector<std::string> args, const std::string& key) {
        std::erase_if(args, [&](const std::string& a) { return a.rfind(key, 0) == 0; });
        return args;
    };
    auto replaced = [](std::vector<std::string> args, const std::string& from, const std::string& to) {
        std::replace(args.begin(), args.end(), from, to);
        return args;
    };
    auto input = [](std::vector<std::string> args, const std::string& file) {
        args[0] = file;
        return args;
    };
    const auto good = SampleArgs(sample, Out("x.dcv"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> says;  // each on standard error
    };
    const std::vector<Case> cases = {
        {"no arguments", {}, 2, {"usage: tabulor [FILE | FOLDER] [OPTION...]"}},
        {"help", {"--help"}, 2, {"usage: tabulor"}},
        {"-h among options", with(good, "-c", "-h"), 2, {"usage: tabulor"}},
        {"a file without -c", {sample}, 2, {"usage: tabulor"}},
        {"missing input", input(good, Data("nope.csv")), 1,
         {Data("nope.csv") + ": No such file or directory"}},
        {"-f on a missing folder", {Data("gone"), "-f", "-c"}, 1,
         {Data("gone") + ": No such file or directory"}},
        // Nothing to do, as the usage text says of status 2.
        {"-f on a folder without .csv files", {root_.string() + "/empty", "-f", "-c"}, 2,
         {"tabulor: error: " + root_.string() +
          "/empty/: no .csv file in this folder, so there is nothing to convert.\n"}},
        {"-f on a file", {sample, "-f", "-c"}, 1,
         {sample + ": -f converts the .csv files of a folder"}},
        {"a folder without -f", {folder, "-c", "-sep:sc"}, 1, {folder + "/: this is a folder: add -f"}},
        {"no -dcv", without(good, "-dcv"), 1, {sample + ": No output file: give -dcv:PATH"}},
        {"no -rws", without(good, "-rws"), 1, {sample + ": No rows to convert: give -rws:D,F,L"}},
        {"-rws of two items", with(good, "-rws:", "1,3"), 1, {"The option -rws:1,3 needs three"}},
        {"no -sep", without(good, "-sep"), 1, {sample + ": No column separator: give -sep:"}},
        {"unknown -sep", with(good, "-sep:", "xx"), 1, {"Unknown separator -sep:xx"}},
        {"-sdc:3-5-7", with(good, "-sdc:", "3-5-7"), 1, {sample + ": The data columns \"3-5-7\""}},
        {"-dtf time word without column", with(good, "-dtf:", "1DD.MM.YYYY#HH:NN"), 1,
         {sample + ": Unrecognized column number."}},
        {"no row with a date", input(with(good, "-rws:", "1,2,a"), noDates), 1,
         {noDates + ": No row to convert"}},
        {"a bad date", with(good, "-dtf:", "1YYYY-MM-DD HH:NN"), 1,
         {sample + ": Line: 3  '24.12.2020 10:20:30.125' is not a valid date and time"}},
        {"300 columns",
         input(with(with(with(good, "-sdc:", "2-"), "-rws:", "0,1,a"), "-dtf:", "1DD.MM.YYYY HH:NN"),
               wideCsv),
         1, {wideCsv + ": Data column 256 is selected, but a .dcv file holds data columns 1 to 255 only."}},
        {"output is a folder", with(good, "-dcv:", Out("taken.dcv")), 1,
         {"Cannot write \"" + Out("taken.dcv") + "\": Is a directory"}},
        {"output name too long", with(good, "-dcv:", Out(std::string(300, 'n') + ".dcv")), 1,
         {"\": File name too long"}},
        {"output folder cannot be made", with(good, "-dcv:", Data("nodates.csv/sub/x.dcv")), 1,
         {"The output directory \"" + Data("nodates.csv") + "\" cannot be created: Not a directory"}},
        {"a failed run makes no output folder",
         with(with(good, "-dtf:", "1YYYY-MM-DD HH:NN"), "-dcv:", Out("new/deeper/x.dcv")), 1,
         {"is not a valid date and time"}},
        {"-C for -c", replaced(good, "-c", "-C"), 2,
         {"tabulor: error: unknown option -C (did you mean -c?)\nusage: tabulor"}},
        {"--c for -c", replaced(good, "-c", "--c"), 2, {"unknown option --c (did you mean -c?)"}},
        {"no -dtf", without(good, "-dtf"), 1,
         {sample + ": No date-time format: give -dtf:FORMAT (e.g. \"-dtf:1DD.MM.YYYY HH:NN:SS\")"}},
        {"no -sdc", without(good, "-sdc"), 1, {sample + ": No data columns: give -sdc:COLUMNS"}},
        {"-dtf: without its value", with(good, "-dtf:", ""), 1, {sample + ": No date-time format: give -dtf:"}},
        {"-sdc: without its value", with(good, "-sdc:", ""), 1, {sample + ": No data columns: give -sdc:"}},
        {"-dcv: without its value", with(good, "-dcv:", ""), 1, {sample + ": No output file: give -dcv:PATH"}},
        {"a UTF-16 file without byte order mark", input(with(good, "-rws:", "0,1,a"), utf16), 1,
         {utf16 + ": Line: 1  '2\\04\\0.\\01\\02\\0.\\02\\00\\02\\00\\0 \\01\\00\\0:\\0",
          "\\0.000' is not a valid date and time"}},
        {"a binary file", input(with(good, "-rws:", "0,1,a"), binary), 1,
         {binary + ": Line: 1  '\\x7FELF\\x02\\x01\\0\\0\\x1B[2J ' is not a valid date and time"}},
        {"output is the input", with(good, "-dcv:", sample), 1,
         {"The output file cannot be the input file."}},
        {"one very long line", input(with(good, "-rws:", "0,1,a"), oneLine), 1,
         {oneLine + ": Line: 1  '0", "is not a valid date and time"}},
        {"a pipe as input", input(good, Data("pipe.csv")), 1,
         {Data("pipe.csv") + ": not a regular file"}},
        {"a workbook that is none", {junkXls, "-c", "-dcv:x.dcv"}, 1,
         {junkXls + ": Check the excel file version. The file is not a workbook of a supported kind "
                    "(.xls of Excel 5 or newer, .xlsx, .xlsm or Pocket Excel .pxl)."}},
        {"a workbook with another password", {rc4, "-c", "-dcv:" + Out("x.dcv")}, 1,
         {rc4 + ": Check the excel file version. Invalid password to open or create a file."}},
    };
    for (const Case& c : cases) {
        TRun r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        for (const std::string& s : c.says)
            EXPECT_NE(r.err.find(s), std::string::npos) << c.what << ": wants " << s << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_FALSE(fs::exists(Out("x.dcv"))) << c.what;
    }
    // Nothing but what the cases made beforehand is left in the output folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), fs::directory_iterator()), 1);
}

// A run without a display that cannot convert says first, in one line, what it lacks, every
// missing option at once; the usage text follows when it has no work at all.
TEST_F(Cli, ARunThatCannotStartSaysFirstEverythingItLacks)
{
    const std::string sample = Sample();
    const std::string book = kFixtures + "/xlsx/measurements.xlsx";
    const std::string folder = root_.string() + "/data";
    const std::string dtf = "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ";
    const std::string noDisplay = "tabulor: error: there is no display for the window, so ";
    const std::string usage = "usage: tabulor [FILE | FOLDER] [OPTION...]\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;  // how standard error begins
    } cases[] = {
        {"every option but -c", {sample, "-sep:sc", dtf, "-sdc:2-5", "-rws:1,3,a", "-dcv:x.dcv"}, 2,
         noDisplay + "-c is needed to convert without it.\n" + usage},
        {"the file alone", {sample}, 2,
         noDisplay + "-c is needed to convert without it; missing too: -sep, -dtf, -sdc, -rws and -dcv.\n" + usage},
        {"a workbook needs no -sep", {book, "-m", "-dcv:x.dcv"}, 2,
         noDisplay + "-c is needed to convert without it; missing too: -dtf, -sdc and -rws.\n" + usage},
        {"a folder", {folder, "-sep:sc", "-dcv:*"}, 2,
         noDisplay + "-f is needed to convert the folder's .csv files without it; missing too: -dtf, -sdc "
                     "and -rws.\n" + usage},
        {"a mistyped -c", {sample, "-C", "-sep:sc", dtf, "-sdc:2-5", "-rws:1,3,a", "-dcv:x.dcv"}, 2,
         noDisplay + "-c is needed to convert without it.\n"
                     "tabulor: error: unknown option -C (did you mean -c?)\n" + usage},
        {"nothing", {}, 2,
         "tabulor: error: there is no display for the window and no file to convert: give the file (or a "
         "folder, with -f) first, then -c and the options that the window would ask for.\n" + usage},
        {"an option first", {"-c"}, 2, "tabulor: error: there is no display for the window and no file"},
        {"help", {sample, "-h"}, 2, usage},
        // With -c the run starts, and its one failure names every option still missing.
        {"-c alone", {sample, "-c"}, 1,
         "tabulor: error: " + sample + ": Missing options: give -sep:SEP (column separator: sc, cm, sp, spms "
         "or tb), -dtf:FORMAT (date-time format), -sdc:COLUMNS (data columns), -rws:D,F,L (description row, "
         "first row, last row) and -dcv:PATH (output file), as the window cannot ask for them without a "
         "display.\n"},
        {"-c and the separator", {sample, "-c", "-sep:sc", "-sdc:2-5", "-dcv:" + Out("x.dcv")}, 1,
         "tabulor: error: " + sample + ": Missing options: give -dtf:FORMAT (date-time format) and -rws:D,F,L "
         "(description row, first row, last row), as the window cannot ask for them without a display.\n"},
        {"-c on a workbook", {book, "-c", "-sdc:2-4"}, 1,
         "tabulor: error: " + book + ": Missing options: give -dtf:FORMAT (date-time format), -rws:D,F,L "
         "(description row, first row, last row) and -dcv:PATH (output file), as the window cannot ask for "
         "them without a display.\n"},
    };
    for (const auto& c : cases) {
        TRun r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.what;
        // Nothing more than the one line where the run started.
        if (c.status == 1) {
            EXPECT_EQ(r.err, c.err) << c.what;
        }
        EXPECT_EQ(r.out, "") << c.what;
    }
    EXPECT_FALSE(fs::exists(Out("x.dcv")));
    EXPECT_FALSE(fs::exists(Data("x.dcv")));
}

// Values with digit-group separators are written as missing, and the run says so once per
// column; the file is written and the status stays 0.
TEST_F(Cli, NonNumbersAreNamedOncePerColumn)
{
    std::string text = "t;p;q\n";
    for (int i = 0; i < 1200; ++i)
        text += "24.12.2020 10:" + std::to_string(10 + i % 50) + ":00;" +
                (i % 2 ? "1.013,25" : "1013,25") + ";" + (i == 5 ? "n/a" : "1") + "\n";
    const std::string file = Write("grouped.csv", text);
    TRun r = Run({file, "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-3", "-rws:1,2,a",
                  "-dcv:" + Out("grouped.dcv")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "tabulor: wrote " + Out("grouped.dcv") + "\n");
    EXPECT_NE(r.err.find("tabulor: warning: " + file + ": column 2: 600 values are not numbers and "
                         "were written as missing (first at line 3: '1.013,25')\n"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tabulor: warning: " + file + ": column 3: 1 value is not a number and "
                         "was written as missing (first at line 7: 'n/a')\n"),
              std::string::npos) << r.err;
    TDcv dcv{Slurp(Out("grouped.dcv"))};
    ASSERT_EQ(dcv.Rows(), 1200);
    EXPECT_EQ(dcv.Value(0, 0), 1013.25f);
    std::uint32_t bits;
    float v = dcv.Value(1, 0);
    std::memcpy(&bits, &v, 4);
    EXPECT_EQ(bits, 0xFEA58275u);
}

// A number too big for the file's 32-bit floats stops the run, whether a double holds it or
// not; text that is no number stays a missing value with its warning.
TEST_F(Cli, NumbersTooBigForTheFileStopTheRun)
{
    struct Case {
        std::string text;  // the value of the second row (file line 3)
        bool overflow;     // else written: `value`, or a missing value when it is no number
        bool missing;
        float value;
    } cases[] = {
        {"1e39", true, false, 0},
        {"1e400", true, false, 0},
        {"-1e400", true, false, 0},
        {"1E+400", true, false, 0},
        {"1,5e400", true, false, 0},  // a comma is a decimal point
        {"-" + std::string(400, '9'), true, false, 0},
        {"3.4e38", false, false, 3.4e38f},
        {"1e-400", false, false, 0.0f},
        {"inf", false, true, 0},
        {"-inf", false, true, 0},
        {"nan", false, true, 0},
        {"1e", false, true, 0},
        {"abc", false, true, 0},
    };
    for (const Case& c : cases) {
        const std::string file = Write("big.csv", "t;v\n24.12.2020 10:00;1\n24.12.2020 10:01;" + c.text + "\n");
        TRun r = Run({file, "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN", "-sdc:2", "-rws:1,2,a",
                      "-e", "-dcv:" + Out("big.dcv")});
        if (c.overflow) {
            EXPECT_EQ(r.status, 1) << c.text;
            EXPECT_EQ(r.err, "tabulor: error: " + file + ": Line: 3  Floating point overflow\n") << c.text;
            EXPECT_FALSE(fs::exists(Out("big.dcv"))) << c.text;
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.text << "\n" << r.err;
        EXPECT_EQ(r.err, c.missing ? "tabulor: warning: " + file + ": column 2: 1 value is not a number "
                                     "and was written as missing (first at line 3: '" + c.text + "')\n"
                                   : std::string())
            << c.text;
        TDcv dcv{Slurp(Out("big.dcv"))};
        ASSERT_EQ(dcv.Rows(), 2) << c.text;
        const float v = dcv.Value(1, 0);
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        if (c.missing)
            EXPECT_EQ(bits, 0xFEA58275u) << c.text;
        else
            EXPECT_EQ(v, c.value) << c.text;
        fs::remove(Out("big.dcv"));
    }
}

// Two files of a folder whose names differ only in letter case give one output name: the first
// keeps it, and the second is refused for what happened, not with advice already followed.
TEST_F(Cli, FolderRunInputsWithOneOutputName)
{
    fs::copy_file(Sample(), Data("x.CSV"));  // 8 rows; sorted before x.csv
    std::ifstream in(Sample());
    std::string text, line;
    for (int i = 0; i < 5 && std::getline(in, line); ++i)
        text += line + "\n";
    Write("x.csv", text);  // 3 rows
    for (const std::string& dcv : {std::string("*"), Out("*")}) {
        const std::string out = dcv == "*" ? Data("x.dcv") : Out("x.dcv");
        TRun r = Run({root_.string() + "/data", "-f", "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
                      "-sdc:2-5", "-rws:1,3,a", "-dcv:" + dcv});
        EXPECT_EQ(r.status, 1) << dcv;
        EXPECT_EQ(r.out, "tabulor: wrote " + out + "\n") << dcv;
        EXPECT_NE(r.err.find("tabulor: error: " + Data("x.csv") +
                             ": Two input files map to the same output file \"" + out +
                             "\": the one written from \"" + Data("x.CSV") +
                             "\" is kept; rename one of the two to convert both.\n"),
                  std::string::npos) << r.err;
        EXPECT_EQ(TDcv{Slurp(out)}.Rows(), 8) << dcv;
    }
}

// Paths are printed without "." and ".." steps, as long as they name the same file: ".." after
// a link goes back from where the link points, so there it stays.
TEST_F(Cli, PrintedPathsHaveNoDotSteps)
{
    const std::string data = root_.string() + "/data";
    fs::copy_file(Sample(), Data("m.csv"));
    fs::create_directories(root_ / "data/sub");
    fs::create_directories(root_ / "out/sub");
    fs::create_directories(root_ / "far/deep");
    fs::copy_file(Sample(), root_ / "far/m.csv");
    fs::create_directory_symlink(root_ / "far/deep", Data("lnk"));
    fs::create_directories(root_ / "data/run");
    fs::copy_file(Sample(), Data("run/a.csv"));
    Write("run/b.csv", "x;y\n");
    const std::string bad = Write("bad.csv", "t;a;b;c;d\nunits\n24.13.2020 10:00:00.000;1;2;3;4\n");
    struct Case {
        std::string input, dcv;
        int status;
        std::string out, err;  // err: a line standard error holds
        std::vector<std::string> more = {};  // more arguments
    } cases[] = {
        {"./m.csv", "*", 0, "tabulor: wrote " + Data("m.dcv") + "\n", ""},
        {"../data/./m.csv", "*", 0, "tabulor: wrote " + Data("m.dcv") + "\n", ""},
        {data + "/sub/../m.csv", root_.string() + "/out/./sub/../*", 0,
         "tabulor: wrote " + Out("m.dcv") + "\n", ""},
        {root_.string() + "//data/m.csv", root_.string() + "/out//m2.dcv", 0,
         "tabulor: wrote " + Out("m2.dcv") + "\n", ""},
        {"sub/../gone.csv", "*", 1, "", "tabulor: error: " + Data("gone.csv") + ": No such file or directory"},
        {"./sub/../bad.csv", "*", 1, "",
         "tabulor: error: " + bad + ": Line: 3  '24.13.2020 10:00:00.000' is not a valid date and time"},
        // lnk/.. is far/, where m.csv is the far one; its output goes beside it.
        {"lnk/../m.csv", "*", 0, "tabulor: wrote " + Data("lnk/../m.dcv") + "\n", ""},
        {"./run/.", "*", 1, "tabulor: wrote " + Data("run/a.dcv") + "\n",
         "tabulor: error: " + Data("run/b.csv") + ": First line is out of range", {"-f"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {c.input, "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ",
                                         "-sdc:2-5", "-rws:1,3,a", "-e", "-dcv:" + c.dcv};
        args.insert(args.end(), c.more.begin(), c.more.end());
        TRun r = Run(args);
        EXPECT_EQ(r.status, c.status) << c.input << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.input;
        if (!c.err.empty())
            EXPECT_NE(r.err.find(c.err + "\n"), std::string::npos) << c.input << "\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << c.input;
    }
    EXPECT_TRUE(fs::exists(root_ / "far/m.dcv"));
    EXPECT_FALSE(fs::exists(Data("m2.dcv")));
}

// The file-size limit and kills while writing leave no partial file and no temporary.
TEST_F(Cli, LimitsAndKillsLeaveNothingBehind)
{
    std::string big = "t;a;b;c\n";
    for (int i = 0; i < 20000; ++i)
        big += "24.12.2020 10:" + std::to_string(10 + i % 50) + ":00;1,5;2,5;" + std::to_string(i) + "\n";
    std::string input = Write("big.csv", big);
    std::vector<std::string> args = {input, "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS", "-sdc:2-4",
                                     "-rws:1,2,a", "-dcv:" + Out("big.dcv")};
    TLimits small;
    small.fileSize = 64 * 1024;
    TRun r = Run(args, small);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Cannot write \"" + Out("big.dcv") + "\": File too large"), std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_empty(root_ / "out"));

    for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
        for (int ms : {50, 150, 300, 900}) {
            TLimits kill;
            kill.killAfterMs = ms;
            kill.killSignal = signal;
            Run(args, kill);
            // Killed before the end nothing is there; after it, the whole file.
            for (const auto& e : fs::directory_iterator(root_ / "out")) {
                EXPECT_EQ(e.path().filename(), "big.dcv") << signal << " " << ms;
                EXPECT_EQ(TDcv{Slurp(e.path())}.Rows(), 20000) << signal << " " << ms;
            }
            fs::remove(Out("big.dcv"));
        }
    }
}

// A run without a display builds no widget: not one Qt library is loaded (the dynamic loader
// names each library it opens).
TEST_F(Cli, ARunWithoutADisplayLoadsNoQtLibrary)
{
    extraEnv_ = {"LD_DEBUG=libs"};
    TRun r = Run(SampleArgs(Sample(), Out("*")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("calling init: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("libstdc++"), std::string::npos);
    for (const char* library : {"libQt6", "libxcb", "libX11", "libwayland", "libGL"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library;
}

// Help is printed with a display as well, and no window opens for it (here no X server answers
// at that display: a window would fail instead of printing the text).
TEST_F(Cli, HelpWithADisplayPrintsTheUsageText)
{
    extraEnv_ = {"QT_QPA_PLATFORM=", "DISPLAY=:99"};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, std::vector<std::string>{Sample(), "--help"}}) {
        TRun r = Run(args);
        EXPECT_EQ(r.status, 2) << args.back() << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("usage: tabulor [FILE | FOLDER] [OPTION...]\n", 0), 0u) << r.err;
    }
}

// Options of a run apply to it alone: the window's next start keeps its own settings.
TEST_F(Cli, OptionsAreNotSavedAsSettings)
{
    std::vector<std::string> args = SampleArgs(Sample(), Out("*"));
    args.push_back("-e");
    args.push_back("-m");
    TRun r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string ini = Slurp(root_ / "config/Veltrinsoft/Tabulor/tabulor.ini");
    EXPECT_EQ(ini.find("AppTerminate=1"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("ExecPlotvue=1"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("datacolumns"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("HH:NN:SS.ZZZ"), std::string::npos) << ini;
}

// The README's option table is the usage text the program prints.
TEST_F(Cli, ReadmeShowsTheUsageText)
{
    TRun r = Run({"-h"});
    ASSERT_EQ(r.status, 2);
    std::string readme = Slurp(kRepo + "/README.md");
    std::string usage = r.err.substr(r.err.find("usage: tabulor"));
    std::string indented;
    std::size_t start = 0;
    while (start < usage.size()) {
        std::size_t end = usage.find('\n', start);
        std::string line = usage.substr(start, end - start);
        indented += line.empty() ? "\n" : "    " + line + "\n";
        start = end + 1;
    }
    EXPECT_NE(readme.find(indented), std::string::npos) << indented;
}

}  // namespace

TEST_F(Cli, Excel95AndPocketExcelFilesConvertLikeXls)
{
    // Both hold the table of measurements.xls: the same .dcv rows come out.
    for (const std::string& file : {kFixtures + "/biff5/gn_measurements.xls", kFixtures + "/pxl/measurements.pxl"}) {
        TRun r = Run({file, "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2-4", "-rws:1,2,a", "-dcv:" + Out("older.dcv")});
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        TDcv book{Slurp(Out("older.dcv"))};
        ASSERT_GT(book.b.size(), 1000u) << file;
        EXPECT_EQ(book.Rows(), 40) << file;
        EXPECT_EQ(book.Channels(), 3) << file;
        EXPECT_EQ(book.Value(1, 0), 20.37f) << file;
        EXPECT_EQ(book.Value(1, 1), 1012.0f) << file;
    }
    // A protected Pocket Excel file fails, says so and writes nothing.
    TRun r = Run({kFixtures + "/pxl/h_filepass.pxl", "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2-4", "-rws:1,2,a",
                  "-dcv:" + Out("never.dcv")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("h_filepass.pxl"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Out("never.dcv")));
}

// A formula's cached result reaches the ".dcv" file as it was saved: the stored numbers, nothing
// for a result never stored or stored in a form no formula holds (the workbook still converts),
// and a text result named as text. No 0 stands in for any of them.
TEST_F(Cli, XlsxFormulaResultsReachTheDcvAsSaved)
{
    const std::string file = kFixtures + "/xlsx_sheets/formula_results_column.xlsx";
    TRun r = Run({file, "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2", "-rws:1,2,a", "-dcv:" + Out("results.dcv")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tabulor: warning: " + file + ": column 2: 1 value is not a number and was written as "
                         "missing (first at line 5: 'String1')\n"),
              std::string::npos) << r.err;
    TDcv dcv{Slurp(Out("results.dcv"))};
    ASSERT_EQ(dcv.Rows(), 9);
    EXPECT_EQ(dcv.Value(0, 0), 2.5f);
    for (int row = 1; row <= 7; ++row) {
        const float v = dcv.Value(row, 0);
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        EXPECT_EQ(bits, 0xFEA58275u) << "row " << row + 2;
    }
    EXPECT_EQ(dcv.Value(8, 0), 7.0f);
}

TEST_F(Cli, XlsxAndXlsmFilesConvertLikeXls)
{
    // measurements.xlsx is LibreOffice's conversion of the table of measurements.xls; as .xlsm
    // it is the same package under the macro workbook's extension.
    const std::string xlsm = Data("measurements.xlsm");
    fs::copy_file(kFixtures + "/xlsx/measurements.xlsx", xlsm);
    for (const std::string& file : {kFixtures + "/xlsx/measurements.xlsx", xlsm}) {
        TRun r = Run({file, "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2-4", "-rws:1,2,a", "-dcv:" + Out("new.dcv")});
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        TDcv book{Slurp(Out("new.dcv"))};
        ASSERT_GT(book.b.size(), 1000u) << file;
        EXPECT_EQ(book.Rows(), 40) << file;
        EXPECT_EQ(book.Channels(), 3) << file;
        EXPECT_NEAR(book.Stamp(1), kMar1 + 15.0 / 1440, 1e-9) << file;
        EXPECT_EQ(book.Value(1, 0), 20.37f) << file;
        EXPECT_EQ(book.Value(1, 1), 1012.0f) << file;
    }
    // A package cut short fails, names the file and writes nothing.
    const std::string whole = Slurp(kFixtures + "/xlsx/measurements.xlsx");
    const std::string cut = Write("cut.xlsx", whole.substr(0, whole.size() / 2));
    TRun r = Run({cut, "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2-4", "-rws:1,2,a", "-dcv:" + Out("never.dcv")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cut.xlsx"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Out("never.dcv")));
}
