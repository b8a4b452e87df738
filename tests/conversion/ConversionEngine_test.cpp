#include "conversion/ConversionEngine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "ScriptedHost.h"
#include "platform/DataGrid.h"
#include "conversion/Params.h"

namespace tabulor {
namespace {

using testing::FillGrid;
using testing::ScriptedHost;

// Days since 30 December 1899 (from Python's datetime) plus a time of day.
double Day(double days, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return days + (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}
constexpr double k24Dec2020 = 44189;
constexpr double k5Jan2021 = 44201;

std::vector<int> Members(const t_sob& set)
{
    std::vector<int> out;
    for (int i = 0; i < 256; ++i)
        if (set.test(i))
            out.push_back(i);
    return out;
}

TEST(GetExpar, FormatTextExamples)
{
    TConversionEngine engine;
    std::string error;
    ASSERT_TRUE(engine.Get_expar("1DD.MM.YYYY HH:NN:SS", {}, 10, error));
    const t_expar& e = engine.expar();
    EXPECT_EQ(e.datetimecol, 1);
    EXPECT_EQ(e.dateformat, "DD.MM.YYYY ");
    EXPECT_EQ(e.timeformat, "HH:NN:SS");
    EXPECT_EQ(e.dateseparator, ".");
    EXPECT_EQ(e.timeseparator, ":");
    EXPECT_EQ(e.posmili, 0);

    ASSERT_TRUE(engine.Get_expar("2dd/mm/yyyy#3hh:nn:ss,zzz", {}, 10, error));
    EXPECT_EQ(e.datetimecol, 0);
    EXPECT_EQ(e.datecol, 2);
    EXPECT_EQ(e.timecol, 3);
    EXPECT_EQ(e.decimalseparator, ",");
    EXPECT_EQ(e.posmili, 1);
    EXPECT_EQ(e.dateformat, "DD/MM/YYYY");
    EXPECT_EQ(e.timeformat, "HH:NN:SS,ZZZ");
    EXPECT_EQ(e.dateseparator, "/");
    EXPECT_EQ(Members(e.datecols), (std::vector<int>{2, 3}));

    // Time before date: the milliseconds are in the first part.
    ASSERT_TRUE(engine.Get_expar("4HH:NN:SS.ZZZ YYYY-MM-DD", {}, 10, error));
    EXPECT_EQ(e.posmili, 1);
    EXPECT_EQ(e.decimalseparator, ".");
    EXPECT_EQ(e.timeformat, "HH:NN:SS.ZZZ ");
    EXPECT_EQ(e.dateformat, "YYYY-MM-DD");
    EXPECT_EQ(e.dateseparator, "-");

    // Date and time in one column with milliseconds after the time: the second part.
    ASSERT_TRUE(engine.Get_expar("1DD.MM.YYYY HH:NN:SS.ZZZ", {}, 10, error));
    EXPECT_EQ(e.posmili, 2);

    // Two date words: the later one wins; a word of both kinds gives date and time.
    ASSERT_TRUE(engine.Get_expar("1DD.MM.YYYY#2YYYY-MM-DD HH:NN", {}, 10, error));
    EXPECT_EQ(e.datecol, 2);
    EXPECT_EQ(e.timecol, 2);
    EXPECT_EQ(e.dateformat, "YYYY-MM-DD HH:NN");
    EXPECT_EQ(e.dateseparator, "-");
    EXPECT_EQ(Members(e.datecols), (std::vector<int>{1, 2}));

    // No letters at all: the defaults stay.
    TDateTimeDefaults d = DateTimeDefaultsOf(TVevaRuzFormatSettings::GetInvariant().Settings());
    EXPECT_EQ(d.shortdateformat, "M/d/yyyy");
    EXPECT_EQ(d.shorttimeformat, "h:mm AMPM");
    d.shortdateformat = "dd.MM.yyyy";
    ASSERT_TRUE(engine.Get_expar("3", d, 10, error));
    EXPECT_EQ(e.datetimecol, 3);
    EXPECT_EQ(e.dateformat, "dd.MM.yyyy");
    EXPECT_EQ(e.dateseparator, ".");
    EXPECT_EQ(e.timeseparator, ":");
}

TEST(GetExpar, Failures)
{
    TConversionEngine engine;
    struct Case {
        const char* text;
        int cols;
        const char* message;
    } cases[] = {
        {"", 10, "Wrong date/time columns selection."},
        {"###", 10, "Wrong date/time columns selection."},
        {"1DD#2HH#3SS", 10, "Wrong date/time columns selection."},
        {"DD.MM.YYYY HH:NN", 10, "Unrecognized column number."},
        {"12DD.MM.YYYY", 10, "Unrecognized column number."},  // beyond the last column
        {"0DD.MM.YYYY", 10, "Unrecognized column number."},
        {"256DD.MM.YYYY", 300, "Unrecognized column number."},
        {"DD.MM.YYYY#2HH:NN", 10, "Unrecognized column number."},
        {"1DD.MM.YYYY#HH:NN", 10, "Unrecognized column number."},  // the time word
    };
    for (const Case& c : cases) {
        std::string error = "unset";
        EXPECT_FALSE(engine.Get_expar(c.text, {}, c.cols, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(ParseColumnNumber, Table)
{
    struct Case {
        const char* word;
        bool ok;
        int column;
    } cases[] = {
        {"1DD", true, 1},   {"12HH:NN", true, 12}, {"X#7DD", true, 7}, {"#3", true, 3},
        {"DD", false, 0},   {"0", false, 0},       {"13", false, 0},   {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int col = -1;
        EXPECT_EQ(ParseColumnNumber(c.word, 13, col), c.ok) << c.word;
        if (c.ok) {
            EXPECT_EQ(col, c.column) << c.word;
        }
    }
}

TEST(GetDatacols, Table)
{
    struct Case {
        const char* text;
        int cols;
        bool ok;
        std::vector<int> members;
    } cases[] = {
        {"2,4-6,9-", 12, true, {2, 4, 5, 6, 9, 10, 11}},
        {"-3", 12, true, {}},                 // read as -3 and dropped
        {"0,1", 12, true, {1}},
        {"6-4", 12, true, {}},                // upper end below the lower one
        {"2 3", 12, true, {2, 3}},            // never column 23
        {"2a3;4", 12, true, {2, 3, 4}},
        {"2 - 4", 12, true, {2, 3, 4}},       // blanks around '-' are no separators
        {"1-3, 5", 12, true, {1, 2, 3, 5}},
        {",,5,,", 12, true, {5}},
        {"20", 12, true, {}},                 // beyond the last column
        {"250-", 300, true, {250, 251, 252, 253, 254, 255}},
        {"1-99999999999", 5, false, {}},
        {"3-5-7", 12, false, {}},
        {"--3", 12, false, {}},
        {"", 12, true, {}},
    };
    for (const Case& c : cases) {
        t_sob set;
        EXPECT_EQ(Get_datacols(c.text, c.cols, set), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(Members(set), c.members) << c.text;
        }
    }
}

class Conversion : public testing::ConversionFixture {
protected:
    float Value(std::size_t row, int j) const { return engine_.row_list().Value(row, j); }
    static bool IsMissing(float v) { return std::bit_cast<std::uint32_t>(v) == kMissingValueBits; }
};

TEST_F(Conversion, CombinedCellWithMilliseconds)
{
    FillGrid(grid_, {{"24.12.2020 10:20:30.5", "1,5"},
                     {"24.12.2020 10:20:30", "2"},
                     {"24.12.2020 10:20:30.0123", "-3e2"},
                     {"  ", "9"},  // blank date-time: row skipped
                     {"5.1.2021 00:00:00.999", "1.234,5"},
                     {"6.1.2021", "4"}});  // no time part: midnight, nothing made up for it
    settings_.timeformat = "1DD.MM.YYYY HH:NN:SS.ZZZ";
    settings_.datacolumns = "2";
    settings_.start_row = 1;
    settings_.end_row = 99;  // capped silently
    ASSERT_EQ(Run(), 1) << (host_.errors.empty() ? "" : host_.errors[0]);
    const TRowList& rows = engine_.row_list();
    ASSERT_EQ(rows.Count(), 5u);
    EXPECT_DOUBLE_EQ(rows.TimeStamp(4), 44202);  // 6 January 2021
    EXPECT_DOUBLE_EQ(rows.TimeStamp(0), Day(k24Dec2020, 10, 20, 30, 500));
    EXPECT_DOUBLE_EQ(rows.TimeStamp(1), Day(k24Dec2020, 10, 20, 30, 0));
    EXPECT_DOUBLE_EQ(rows.TimeStamp(2), Day(k24Dec2020, 10, 20, 30, 12));  // never 123 ms
    EXPECT_DOUBLE_EQ(rows.TimeStamp(3), Day(k5Jan2021, 0, 0, 0, 999));
    EXPECT_EQ(Value(0, 0), 1.5f);
    EXPECT_EQ(Value(1, 0), 2.0f);
    EXPECT_EQ(Value(2, 0), -300.0f);
    EXPECT_TRUE(IsMissing(Value(3, 0)));
    EXPECT_EQ(engine_.expar().end_row, 6);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "out.dcv"));
    EXPECT_EQ(files_.current_file, (dir_ / "out.dcv").string());
    EXPECT_EQ(host_.saveRequests.at(0), dir_.string() + "/|data.dcv");
    EXPECT_EQ(host_.recent.at(0), dir_.string() + "/");
    EXPECT_TRUE(host_.progressHidden);
}

TEST_F(Conversion, SeparateDateAndTimeColumns)
{
    FillGrid(grid_, {{"x", "24/12/2020", "10:20:30,5", "7"},
                     {"x", "24/12/2020 23:00", "01/01/2000 01:02:03", "8"},
                     {"x", "24/12/20", "", "9"}});
    settings_.timeformat = "2DD/MM/YYYY#3HH:NN:SS,ZZZ";
    settings_.datacolumns = "4";
    settings_.start_row = 1;
    settings_.end_row = 2;
    ASSERT_EQ(Run(), 1) << (host_.errors.empty() ? "" : host_.errors[0]);
    const TRowList& rows = engine_.row_list();
    ASSERT_EQ(rows.Count(), 2u);
    EXPECT_DOUBLE_EQ(rows.TimeStamp(0), Day(k24Dec2020, 10, 20, 30, 500));
    // The date cell gives whole days only; the time cell only its time of day.
    EXPECT_DOUBLE_EQ(rows.TimeStamp(1), Day(k24Dec2020, 1, 2, 3, 0));

    // A date without time column: midnight; a two-digit year falls in the window around 2026.
    settings_.timeformat = "2DD/MM/YY";
    settings_.end_row = 3;
    settings_.start_row = 3;
    ASSERT_EQ(Run(), 1);
    EXPECT_DOUBLE_EQ(engine_.row_list().TimeStamp(0), k24Dec2020);
}

TEST_F(Conversion, EveryCheckMessage)
{
    FillGrid(grid_, {{"24.12.2020 10:00", "1", "2"}, {"24.12.2020 11:00", "3", "4"}});
    struct Case {
        const char* format;
        const char* columns;
        int start, end;
        const char* message;
    } cases[] = {
        {"1DD.MM.YYYY HH:NN#2#3", "2", 1, 2, "Wrong date/time columns selection."},
        {"DD.MM.YYYY HH:NN", "2", 1, 2, "Unrecognized column number."},
        {"1DD.MM.YYYY HH:NN", "2", 0, 2, "First line is out of range"},
        {"1DD.MM.YYYY HH:NN", "2", 3, 2, "First line is out of range"},
        {"1DD.MM.YYYY HH:NN", "2", 1, 0, "Last line is out of range"},
        {"1DD.MM.YYYY HH:NN", "2", 2, 1, "Boundary lines mismatch"},
        {"1DD.MM.YYYY HH:NN", "9", 1, 2, "Undefined data columns"},
        {"1DD.MM.YYYY HH:NN", "1-2", 1, 2, "Time and data columns mismatch"},
        {"2DD.MM.YYYY#1HH:NN", "2", 1, 2, "Time and data columns mismatch"},
        {"1HH:NN#2HH:NN", "3", 1, 2, "Incorrect DateTime format"},  // time column alone
    };
    for (const Case& c : cases) {
        host_ = ScriptedHost{};
        settings_.timeformat = c.format;
        settings_.datacolumns = c.columns;
        settings_.start_row = c.start;
        settings_.end_row = c.end;
        params_.Set(pfContinue);
        EXPECT_EQ(Run(), -1) << c.format;
        ASSERT_EQ(host_.errors.size(), 1u) << c.format;
        EXPECT_EQ(host_.errors[0], c.message) << c.format;  // never a line prefix
        EXPECT_FALSE(params_.Has(pfContinue));
        EXPECT_TRUE(host_.saveRequests.empty());
    }
}

// Failures that once stopped without a word now say why.
TEST_F(Conversion, EveryFailureSaysWhy)
{
    FillGrid(grid_, {{"24.12.2020 10:00", "1"}, {"", "2"}});
    settings_.start_row = 1;
    settings_.end_row = 2;
    struct Case {
        const char* format;
        const char* columns;
        int start, end;
        const char* message;
    } cases[] = {
        {"1DD.MM.YYYY HH:NN", "3-5-7", 1, 2,
         "The data columns \"3-5-7\" are not a list of column numbers such as 2,4-6,9-."},
        {"2DD.MM.YYYY#HH:NN", "1", 1, 2, "Unrecognized column number."},
        {"1DD.MM.YYYY HH:NN", "2", 2, 2,
         "No row to convert: the date and time cells of the selected rows are all empty."},
    };
    for (const Case& c : cases) {
        host_ = ScriptedHost{};
        host_.saveAnswer = (dir_ / "silent.dcv").string();
        settings_.timeformat = c.format;
        settings_.datacolumns = c.columns;
        settings_.start_row = c.start;
        settings_.end_row = c.end;
        EXPECT_EQ(Run(), -1) << c.format;
        EXPECT_EQ(host_.errors, std::vector<std::string>{c.message}) << c.format;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "silent.dcv"));
    }
    // In a folder run the message makes a line of the Info log.
    params_.Set(pfFolder);
    host_ = ScriptedHost{};
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "x-";
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(host_.log, std::vector<std::string>{
        "The data columns \"x-\" are not a list of column numbers such as 2,4-6,9-."});
}

// A .dcv file holds 255 data columns: a selection reaching past them is refused rather than cut.
TEST_F(Conversion, ColumnsPast255AreRefused)
{
    std::vector<std::string> row{"24.12.2020 10:00"};
    for (int c = 2; c <= 300; ++c)
        row.push_back(std::to_string(c));
    FillGrid(grid_, {row});
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.start_row = settings_.end_row = 1;
    host_.saveAnswer = (dir_ / "wide.dcv").string();
    for (const char* columns : {"2-", "2-300", "2,280", "256"}) {
        host_ = ScriptedHost{};
        host_.saveAnswer = (dir_ / "wide.dcv").string();
        settings_.datacolumns = columns;
        EXPECT_EQ(Run(), -1) << columns;
        ASSERT_EQ(host_.errors.size(), 1u) << columns;
        EXPECT_NE(host_.errors[0].find("holds data columns 1 to 255 only"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "wide.dcv"));
    }
    EXPECT_EQ(host_.errors[0], TooManyColumnsMessage(256));
    // Past the table's last column nothing is selected, as before.
    host_ = ScriptedHost{};
    host_.saveAnswer = (dir_ / "wide.dcv").string();
    settings_.datacolumns = "2-255,400";
    EXPECT_EQ(Run(), 1) << (host_.errors.empty() ? "" : host_.errors[0]);
}

TEST_F(Conversion, RowErrorsCarryTheLinePrefix)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= 20; ++r)
        rows.push_back({"24.12.2020 10:00", std::to_string(r)});
    rows[6][0] = "24.13.2020 10:00";  // row 7
    FillGrid(grid_, rows);
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2";
    settings_.start_row = 1;
    settings_.end_row = 20;
    host_.previewLines = 23;  // three description lines above the table
    EXPECT_EQ(Run(), -1);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], "Line: 7  '24.13.2020 10:00' is not a valid date and time");
    EXPECT_EQ(host_.previewLine, 23 - 13);  // line 10 of the preview holds table row 7

    // The table's last row gets its prefix too.
    grid_.SetCell(1, 7, "24.12.2020 10:00");
    grid_.SetCell(2, 20, "1e39");
    host_ = ScriptedHost{};
    EXPECT_EQ(Run(), -1);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], "Line: 20  Floating point overflow");

    // Folder runs log instead of showing a box.
    params_.Set(pfFolder);
    host_ = ScriptedHost{};
    EXPECT_EQ(Run(), -1);
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(host_.log, std::vector<std::string>{"Line: 20  Floating point overflow"});
}

TEST_F(Conversion, DateColumnHoldingOnlyATimeIsAnIncorrectFormat)
{
    FillGrid(grid_, {{"10:00", "10:00", "1"}});
    settings_.timeformat = "1DD.MM.YYYY#2HH:NN";
    settings_.datacolumns = "3";
    settings_.start_row = 1;
    settings_.end_row = 1;
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(host_.errors.at(0), "Line: 1  Incorrect DateTime format");
}

TEST_F(Conversion, CancelledSaveDialogWritesNothing)
{
    FillGrid(grid_, {{"24.12.2020 10:00", "1"}});
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2";
    settings_.start_row = settings_.end_row = 1;
    host_.saveAnswer.reset();
    std::string before = files_.current_file;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(files_.current_file, before);
    EXPECT_EQ(files_.data_dir, dir_.string() + "/");
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(engine_.row_list().Count(), 1u);  // the records stay until the next conversion
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(Conversion, OutputOptionWritesWithoutDialog)
{
    FillGrid(grid_, {{"24.12.2020 10:00", "1"}});
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2";
    settings_.start_row = settings_.end_row = 1;
    params_.Parse({files_.current_file, "-dcv:" + (dir_ / "sub/deeper/*").string()});
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(host_.saveRequests.empty());
    EXPECT_EQ(files_.current_file, (dir_ / "sub/deeper/data.dcv").string());
    EXPECT_TRUE(std::filesystem::exists(dir_ / "sub/deeper/data.dcv"));

    // A folder that cannot be made: a plain file stands in the way.
    std::filesystem::create_directories(dir_ / "blocked");
    { std::FILE* f = std::fopen((dir_ / "blocked/file").c_str(), "w"); std::fclose(f); }
    TParams p2;
    p2.Parse({"x", "-dcv:" + (dir_ / "blocked/file/out.dcv").string()});
    params_ = p2;
    EXPECT_EQ(Run(), -1);
    // The message names the folder and the system's reason.
    EXPECT_EQ(host_.errors.at(0), "The output directory \"" + (dir_ / "blocked/file").string() +
                                      "\" cannot be created: Not a directory");
}

// Cells that are no number are written as missing and counted per data column; the first of
// them (in row order, whatever the threads) is quoted as it stands in the table.
TEST_F(Conversion, NonNumbersAreCountedPerColumn)
{
    std::vector<std::vector<std::string>> table;
    for (int r = 1; r <= 3000; ++r) {
        std::string second = r % 3 == 0 ? "1.013,25" : "7";  // rows 3, 6, ...: 1,000 of them
        std::string third = r == 2999 ? "abc" : r % 2 ? "" : " 2,5 ";
        table.push_back({"24.12.2020 10:00", second, third, "x"});
    }
    FillGrid(grid_, table);
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2-3";  // column 4 is not converted and not counted
    settings_.start_row = 1;
    settings_.end_row = 3000;
    settings_.threads = 4;
    settings_.chunkRows = 7;
    ASSERT_EQ(Run(), 1) << (host_.errors.empty() ? "" : host_.errors[0]);
    EXPECT_TRUE(IsMissing(Value(2, 0)));
    EXPECT_EQ(Value(1, 1), 2.5f);
    const std::vector<TNonNumbers>& misses = engine_.nonNumbers();
    ASSERT_EQ(misses.size(), 2u);
    EXPECT_EQ(NonNumbersMessage(misses[0]),
              "column 2: 1,000 values are not numbers and were written as missing "
              "(first at line 3: '1.013,25')");
    EXPECT_EQ(NonNumbersMessage(misses[1]),
              "column 3: 1 value is not a number and was written as missing "
              "(first at line 2999: 'abc')");

    // Every cell reads: nothing to say, also after a conversion that had something.
    settings_.datacolumns = "3";
    grid_.SetCell(3, 2999, "");
    ASSERT_EQ(Run(), 1);
    EXPECT_TRUE(engine_.nonNumbers().empty());
}

// The count is grouped by thousands with a comma, the rest of the message being English.
TEST(NonNumbersMessage, GroupsTheCount)
{
    struct Case {
        std::size_t count;
        const char* text;
    } cases[] = {{2, "2 values are"}, {999, "999 values are"}, {1200, "1,200 values are"},
                 {1234567, "1,234,567 values are"}};
    for (const Case& c : cases) {
        TNonNumbers m{4, c.count, 7, "1.013,25"};
        EXPECT_EQ(NonNumbersMessage(m), std::string("column 4: ") + c.text +
                                            " not numbers and were written as missing (first at "
                                            "line 7: '1.013,25')");
    }
}

// A folder that "-dcv" names is made only for a file that is written: neither a conversion that
// fails on a row nor one that fails on writing leaves a new folder behind.
TEST_F(Conversion, FailedRunLeavesNoOutputFolder)
{
    FillGrid(grid_, {{"24.12.2020 10:00", "1"}, {"24.13.2020 10:00", "2"}});
    settings_.timeformat = "1DD.MM.YYYY HH:NN";
    settings_.datacolumns = "2";
    settings_.start_row = 1;
    settings_.end_row = 2;
    params_.Parse({files_.current_file, "-dcv:" + (dir_ / "new/deeper/*").string()});
    EXPECT_EQ(Run(), -1);
    EXPECT_NE(host_.errors.at(0).find("Line: 2"), std::string::npos) << host_.errors.at(0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "new"));

    // No row has a date: the writer refuses an empty file after the folders were made.
    FillGrid(grid_, {{" ", "1"}, {"", "2"}});
    host_.errors.clear();
    EXPECT_EQ(Run(), -1);
    EXPECT_FALSE(host_.errors.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "new"));

    // A folder that was there stays, with what it holds.
    std::filesystem::create_directories(dir_ / "new");
    EXPECT_EQ(Run(), -1);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "new"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "new/deeper"));
}

}  // namespace
}  // namespace tabulor

namespace tabulor {
namespace {

// Hostile cell texts: whatever they hold, the row either converts or stops with a clear message.
TEST(ConversionHostileCells, NulBytesInvalidUtf8AndHugeTexts)
{
    TDataGrid grid;
    std::string nul("24.12.2020\0 10:00", 17);
    std::string big(3u << 20, '9');
    testing::FillGrid(grid, {{"24.12.2020 10:00", std::string("1\0", 2)},
                             {"24.12.2020 10:00", "\xff\xfe"},
                             {"24.12.2020 10:00", "-" + big + "e-999999999999"}});
    TConversionEngine engine;
    TConversionSettings settings;
    settings.timeformat = "1DD.MM.YYYY HH:NN";
    settings.datacolumns = "2";
    settings.start_row = 1;
    settings.end_row = 3;
    TWizardFiles files{"/nonexistent/in.csv", "/nonexistent/"};
    TParams params;
    testing::ScriptedHost host;  // cancels the save dialog
    EXPECT_EQ(engine.data_to_file(grid, settings, files, params, host), 0);
    const TRowList& rows = engine.row_list();
    ASSERT_EQ(rows.Count(), 3u);
    EXPECT_EQ(rows.Value(0, 0), 1.0f);  // control characters at the ends are trimmed
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rows.Value(1, 0)), kMissingValueBits);
    EXPECT_EQ(rows.Value(2, 0), 0.0f);  // a tiny magnitude is zero

    // Three million digits are a number beyond a double, far too big for the file.
    grid.SetCell(2, 3, big);
    EXPECT_EQ(engine.data_to_file(grid, settings, files, params, host), -1);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Line: 3  Floating point overflow");

    grid.SetCell(1, 2, nul);
    EXPECT_EQ(engine.data_to_file(grid, settings, files, params, host), -1);
    ASSERT_EQ(host.errors.size(), 2u);
    // The NUL byte is shown escaped: written raw it would cut the message on standard error.
    EXPECT_EQ(host.errors[1], "Line: 2  '24.12.2020\\0 10:00' is not a valid date and time");
}

// The records of a conversion that asks where to save are kept until the answer: a table whose
// records do not fit in the memory fails saying so in words.
TEST(ConversionMemory, ATableTooBigForTheMemorySaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the cap this test sets";
#else
    // 200,000 rows of 254 channels: 1,024-byte records, some 200 MB.
    TDataGrid grid;
    grid.SetColCount(256);
    grid.SetRowCount(200001);
    grid.SetCell(1, 1, "24.12.2020 10:00");
    TConversionEngine engine;
    TConversionSettings settings;
    settings.timeformat = "1DD.MM.YYYY HH:NN";
    settings.datacolumns = "2-255";
    settings.start_row = 1;
    settings.end_row = 200000;
    TWizardFiles files{"/nonexistent/in.csv", "/nonexistent/"};
    TParams params;
    testing::ScriptedHost host;
    rlimit saved{};
    ::getrlimit(RLIMIT_AS, &saved);
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit cap = saved;
    cap.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + (std::size_t{64} << 20);
    ::setrlimit(RLIMIT_AS, &cap);
    const int result = engine.data_to_file(grid, settings, files, params, host);
    ::setrlimit(RLIMIT_AS, &saved);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Not enough memory to convert the table."}));
#endif
}

}  // namespace
}  // namespace tabulor
