// What a script reads when the program refuses a workbook: the file, the advice and the reader's
// own reason in words (never a library's name, an exception class or a dictionary error), a
// non-zero status and no output file.
#include <gtest/gtest.h>

#include "cli/DcvRows.h"
#include "cli/RunTabulor.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tabulor::testing::TRun;
using tabulor::testing::TRunOptions;

const std::string kFixtures = TABULOR_FIXTURES;

// Runs the program headless in the sandbox; addressSpace > 0 caps its memory (bytes).
TRun RunTabulor(const fs::path& root, const std::vector<std::string>& args, rlim_t addressSpace = 0)
{
    TRunOptions options;
    options.root = root;
    options.addressSpace = addressSpace;
    return tabulor::testing::RunTabulor(args, options);
}

class WorkbookRefusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = tabulor::testing::MakeSandbox("tabulor_refusals");
    }
    void TearDown() override { fs::remove_all(root_); }

    // A fixture under another name, as a user might have saved it.
    std::string CopyAs(const std::string& fixture, const std::string& name) const
    {
        fs::copy_file(kFixtures + "/" + fixture, root_ / name);
        return (root_ / name).string();
    }
    std::string Out() const { return (root_ / "out.dcv").string(); }

    fs::path root_;
};

TEST_F(WorkbookRefusals, EachSaysWhatTheFileIsAndWhere)
{
    const std::string advice = "Check the excel file version. ";
    const struct {
        std::string file, says;
    } cases[] = {
        {CopyAs("refusals/binary.xlsb", "book.xlsb"),
         "A binary workbook (.xlsb) is not read. Save it as .xlsx or .xls to convert it."},
        {CopyAs("refusals/document.docx", "report.xlsx"), "The package is a word-processing document, not a workbook."},
        {CopyAs("refusals/presentation.pptx", "slides.xlsx"), "The package is a presentation, not a workbook."},
        {CopyAs("corpus/sheetjs/sheet_visibility_strict.xlsx", "strict.xlsx"),
         "Strict Open XML is not read. Save the workbook as .xlsx (not strict) or .xls to convert it."},
        {CopyAs("refusals/dtd.xlsx", "dtd.xlsx"), "Part /xl/workbook.xml declares a DTD, which is not read."},
        {CopyAs("refusals/bad_rels.xlsx", "rels.xlsx"),
         "Invalid file: part xl/_rels/workbook.xml.rels has an element \"Foo\" where only \"Relationship\" elements "
         "belong."},
        {CopyAs("refusals/dup_content_type.xlsx", "types.xlsx"),
         "Part [Content_Types].xml gives the extension \"xml\" a content type twice."},
        {CopyAs("refusals/no_content_type.xlsx", "untyped.xlsx"),
         "File doesn't have a valid content-type: part /xl/workbook.xml has none in [Content_Types].xml."},
        {CopyAs("refusals/missing_sheet.xlsx", "sheet.xlsx"),
         "doesn't contain the part \"/xl/worksheets/sheet9.xml\"."},
    };
    for (const auto& c : cases) {
        const TRun r = RunTabulor(root_, {c.file, "-c", "-dcv:" + Out()});
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.err;
        EXPECT_NE(r.err.find(c.file + ": " + advice), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": wants " << c.says << "\n" << r.err;
        for (const char* never : {"VevaRuz", "uDictionary", "File invalid", "Invalid XML file."})
            EXPECT_EQ(r.err.find(never), std::string::npos) << never << " in\n" << r.err;
        EXPECT_FALSE(fs::exists(Out())) << c.file;
    }
}

// A reader that runs past the end of a record or of the stream says that the file is damaged,
// then where and what it met; nothing is written.
TEST_F(WorkbookRefusals, ADamagedWorkbookSaysSo)
{
    auto damaged = [&](const std::string& fixture, const std::string& name, std::size_t at, char byte) {
        const std::string path = CopyAs(fixture, name);
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        f.put(byte);
        return path;
    };
    const std::string cutPxl = CopyAs("pxl/measurements.pxl", "cut.pxl");
    fs::resize_file(cutPxl, fs::file_size(cutPxl) / 2);
    const struct {
        std::string file, says;
    } cases[] = {
        // The size in the header of a record the conversion reads from set to 0 (found by mutating
        // the corpus files): the FORMAT of "$"#,##0_);("$"#,##0) and the date system. The records
        // stand at bytes 1077 and 271 of the stream, which starts at byte 1536 of the file
        // (python3-olefile).
        {damaged("corpus/sheetjs/number_format.xls", "format.xls", 1536 + 1077 + 2, 0),
         "The file is damaged or cut short (record FORMAT 0x041E at byte 1077 of the workbook stream: Byte range "
         "outside the array)."},
        {damaged("corpus/sheetjs/number_format.xls", "datemode.xls", 1536 + 271 + 2, 0),
         "Error reading record (record DATEMODE 0x0022 at byte 271 of the workbook stream: it holds 0 of its 2 bytes, "
         "so whether its dates count from 1900 or from 1904 cannot be told)."},
        {cutPxl,
         "The file is damaged or cut short (sheet measurements, record NUMBER at byte 2003 of the file: Stream read "
         "error)."},
    };
    for (const auto& c : cases) {
        const TRun r = RunTabulor(root_, {c.file, "-c", "-dtf:1YYYY-MM-DD", "-sdc:2", "-rws:0,1,a", "-dcv:" + Out()});
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.err;
        EXPECT_NE(r.err.find(c.file + ": Check the excel file version. " + c.says), std::string::npos)
            << c.file << ": wants " << c.says << "\n" << r.err;
        EXPECT_FALSE(fs::exists(Out())) << c.file;
    }
}

// The counts at the head of a string table only size it: the spreadsheet's own file whose table
// counts 1,761 strings and holds none converts as with true counts. A cell that names a string
// the table lacks is refused, saying which string and how many the table holds.
TEST_F(WorkbookRefusals, AStringTableThatCountsMoreThanItHoldsConverts)
{
    auto convert = [&](const std::string& fixture) {
        const std::string input = CopyAs(fixture, fs::path(fixture).filename().string());
        const fs::path out = root_ / (fs::path(fixture).stem().string() + ".dcv");
        const TRun r = RunTabulor(root_, {input, "-c", "-dtf:3YYYY-MM-DD", "-sdc:1", "-rws:0,1,a", "-e", "-dcv:" + out.string()});
        EXPECT_EQ(r.status, 0) << fixture << "\n" << r.err;
        EXPECT_EQ(r.out, "tabulor: wrote " + out.string() + "\n");
        std::ifstream in(out, std::ios::binary);
        return tabulor::testing::TDcvRows{std::string(std::istreambuf_iterator<char>(in), {})};
    };
    const auto original = convert("corpus/sheetjs/1904/1904.xls");
    const auto altered = convert("messages/sst_counts_none.xls");
    ASSERT_EQ(original.Rows(), 5u);
    EXPECT_EQ(altered.Records(), original.Records());
    EXPECT_EQ(altered.Description(0), original.Description(0));

    const std::string missing = CopyAs("messages/labelsst_missing.xls", "missing.xls");
    const TRun r = RunTabulor(root_, {missing, "-c", "-dtf:1YYYY-MM-DD", "-sdc:2", "-rws:0,1,a", "-dcv:" + Out()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "tabulor: error: " + missing +
                         ": Check the excel file version. Error reading Excel records. File invalid (sheet Sheet1, record "
                         "LABELSST 0x00FD at byte 11859 of the workbook stream: it names string 10 (counted from 0), and "
                         "the string table holds 10 strings).\n");
    EXPECT_FALSE(fs::exists(Out()));
}

// Files cut short, damaged parts, and spreadsheets of other kinds: each refusal says what is wrong
// and where, after the file and the advice; nothing is written.
TEST_F(WorkbookRefusals, EachDamagedOrForeignFileSaysWhatIsWrong)
{
    const std::string text = (root_ / "text.xlsx").string();
    std::ofstream(text) << "Time;Value\n1;2\n";
    const struct {
        std::string file, says;
    } cases[] = {
        {CopyAs("messages/cut.xlsx", "cut.xlsx"),
         "The file is damaged or cut short (the zip directory at its end is missing)."},
        {CopyAs("messages/cut.xls", "cut.xls"),
         "The file is damaged or cut short (it ends at byte 5000, its sector tables go on to byte 9216)."},
        {CopyAs("messages/unclosed.xlsx", "unclosed.xlsx"),
         "The file is damaged or cut short (part /xl/worksheets/sheet1.xml ends before its elements are closed)."},
        // Records refused where they stand (offsets from python3-olefile); an Excel 5/95 file that
        // says Mac Roman but holds Shift-JIS texts, whose RSTRING then cannot hold its runs.
        {CopyAs("messages/stray_string.xls", "stray.xls"),
         "Error reading Excel records. File invalid (sheet measurements, record STRING 0x0207 at byte 3251 of the "
         "workbook stream)."},
        {CopyAs("corpus/sheetjs/biff5/phonetic_text.xls", "phonetic.xls"),
         "Error reading record (sheet Sheet1, record RSTRING 0x00D6 at byte 7368 of the workbook stream: its "
         "contents run past its end)."},
        {CopyAs("messages/theme.thmx", "theme.xlsx"), "The package is a theme (.thmx), not a workbook."},
        // Under its own extension too: the reader says what it is, where a question could not help.
        {CopyAs("messages/theme.thmx", "theme.thmx"), "The package is a theme (.thmx), not a workbook."},
        {CopyAs("messages/prerelease.xlsx", "beta.xlsx"),
         "Part /xl/workbook.xml is a workbook in the namespace "
         "\"http://schemas.openxmlformats.org/spreadsheetml/2006/5/main\", which is not read: only the final form of "
         "the format is. Save it as .xlsx or .xls to convert it."},
        {CopyAs("messages/big_index.xlsx", "index.xlsx"),
         "Error reading Excel records. File invalid (part /xl/worksheets/sheet1.xml, cell Data!A2: no shared string "
         "9223372036854775808: the shared string table holds 3 strings)."},
        {CopyAs("messages/spreadsheet.ods", "sheet.ods"),
         "An OpenDocument spreadsheet (.ods) is not read. Save it as .xlsx or .xls to convert it."},
        {CopyAs("messages/spreadsheet.numbers", "sheet.numbers"),
         "A Numbers spreadsheet (.numbers) is not read. Export it as .xlsx to convert it."},
        {text, "The file is not a workbook of a supported kind (.xls of Excel 5 or newer, .xlsx, .xlsm or Pocket "
               "Excel .pxl)."},
    };
    for (const auto& c : cases) {
        const TRun r = RunTabulor(root_, {c.file, "-c", "-dtf:1YYYY-MM-DD", "-sdc:2", "-rws:0,1,a", "-dcv:" + Out()});
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.err;
        EXPECT_EQ(r.err, "tabulor: error: " + c.file + ": Check the excel file version. " + c.says + "\n") << c.file;
        EXPECT_FALSE(fs::exists(Out())) << c.file;
    }
}

// A package with bytes after its end record converts to the same file as the package alone.
TEST_F(WorkbookRefusals, APackageWithATailConvertsAsWithout)
{
    const std::vector<std::string> options = {"-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2", "-rws:1,2,a"};
    auto convert = [&](const std::string& fixture, const std::string& name) {
        std::vector<std::string> args = {CopyAs(fixture, name)};
        args.insert(args.end(), options.begin(), options.end());
        const std::string out = (root_ / (name + ".dcv")).string();
        args.push_back("-dcv:" + out);
        const TRun r = RunTabulor(root_, args);
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        std::ifstream in(out, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // The 120 rows of 8 + 4 bytes after the 4 header records; the header and the summary block
    // hold the time of writing and the output's name.
    auto rows = [](const std::string& dcv) { return dcv.substr(4 * 12, 120 * 12); };
    const std::string plain = convert("xlsxcrypto/plain.xlsx", "plain.xlsx");
    ASSERT_EQ(plain.size(), (4u + 120u) * 12u + 1024u + 1024u + 4u);
    for (const auto& [fixture, name] : {std::pair{"messages/tail_nul.xlsx", "nul.xlsx"},
                                        std::pair{"messages/tail_bytes.xlsx", "bytes.xlsx"}}) {
        const std::string dcv = convert(fixture, name);
        EXPECT_EQ(dcv.size(), plain.size()) << name;
        EXPECT_TRUE(rows(dcv) == rows(plain)) << name;
    }
}

// An .xls that LibreOffice wrote (9,216 bytes), cut: in its header, in its FAT (sector 0, whose 17
// entries end at byte 580), in its "Workbook" stream (sectors 2 to 12) and in that stream's
// directory entry (bytes 8320 to 8447, python3-olefile's layout): each says how far the file should
// go on. Cut after that entry, every stream the conversion reads is whole: it converts as the
// whole file does.
TEST_F(WorkbookRefusals, ACutXlsSaysSoOrConvertsWhenWhatItReadsIsWhole)
{
    const fs::path whole = kFixtures + "/xls/measurements.xls";
    const std::vector<std::string> options = {"-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2", "-rws:1,2,a"};
    auto cut = [&](std::uintmax_t size) {
        const fs::path path = root_ / ("cut" + std::to_string(size) + ".xls");
        fs::copy_file(whole, path);
        fs::resize_file(path, size);
        return path.string();
    };
    const struct {
        std::uintmax_t size;
        std::string says;
    } cases[] = {
        {40, "it ends at byte 40, its header goes on to byte 512"},
        // Only the FAT's first 12 entries are present: the last links sector 11 to 12, which ends at 7168.
        {560, "it ends at byte 560, its sector tables go on to byte 7168"},
        {700, "it ends at byte 700, its sector tables go on to byte 9216"},
        {4000, "it ends at byte 4000, its sector tables go on to byte 9216"},
        {8400, "it ends at byte 8400, its sector tables go on to byte 9216"},
    };
    for (const auto& c : cases) {
        const std::string file = cut(c.size);
        std::vector<std::string> args = {file};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("-dcv:" + Out());
        const TRun r = RunTabulor(root_, args);
        EXPECT_EQ(r.status, 1) << file << "\n" << r.err;
        EXPECT_EQ(r.err, "tabulor: error: " + file + ": Check the excel file version. The file is damaged or cut short (" +
                             c.says + ").\n");
        EXPECT_FALSE(fs::exists(Out())) << file;
    }
    auto convert = [&](const std::string& file) {
        std::vector<std::string> args = {file};
        args.insert(args.end(), options.begin(), options.end());
        const std::string out = file + ".dcv";
        args.push_back("-dcv:" + out);
        const TRun r = RunTabulor(root_, args);
        EXPECT_EQ(r.status, 0) << file << "\n" << r.err;
        std::ifstream in(out, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // The 40 rows of 8 + 4 bytes after the 4 header records (python3-xlrd: 41 rows, a header and
    // 40 readings).
    const std::string plain = convert(CopyAs("xls/measurements.xls", "whole.xls"));
    ASSERT_GE(plain.size(), (4u + 40u) * 12u);
    const std::string cutDcv = convert(cut(8448));
    EXPECT_EQ(cutDcv.size(), plain.size());
    EXPECT_TRUE(cutDcv.substr(4 * 12, 40 * 12) == plain.substr(4 * 12, 40 * 12));
}

TEST_F(WorkbookRefusals, AWorkbookTooBigForTheMemorySaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit this case sets";
#else
    // 16 million numbers; with 300 MB of address space the reader runs out of memory where
    // plain.xlsx still opens.
    const std::string big = CopyAs("refusals/big.xlsx", "big.xlsx");
    const TRun r = RunTabulor(root_, {big, "-c", "-dcv:" + Out()}, rlim_t{300} << 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(big + ": Not enough memory to read " + big), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Check the excel file version"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Out()));

    // With less memory still, whichever part of the reader runs out first (an allocation, or a
    // thread that finds no room for its stack) says the same; a cap that leaves no room for the
    // program's own libraries (the loader's status 127) proves nothing.
    for (rlim_t mb = 56; mb <= 96; mb += 4) {
        const TRun t = RunTabulor(root_, {big, "-c", "-dcv:" + Out()}, mb << 20);
        if (t.status == 127)
            continue;
        EXPECT_EQ(t.status, 1) << mb << " MB\n" << t.err;
        EXPECT_NE(t.err.find(big + ": Not enough memory to read " + big), std::string::npos)
            << mb << " MB\n" << t.err;
        EXPECT_FALSE(fs::exists(Out())) << mb << " MB";
    }

    const std::string small = CopyAs("xlsxcrypto/plain.xlsx", "small.xlsx");
    const TRun s = RunTabulor(root_, {small, "-c", "-dcv:" + Out()}, rlim_t{300} << 20);
    // Opened: headless it stops only for want of the options of the settings page.
    EXPECT_NE(s.err.find(small + ": Missing options: give -dtf:FORMAT"), std::string::npos) << s.err;
#endif
}

TEST_F(WorkbookRefusals, AMissingConnectionsPartDoesNotStopTheConversion)
{
    const std::string book = CopyAs("refusals/missing_connections.xlsx", "connections.xlsx");
    const TRun r =
        RunTabulor(root_, {book, "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2", "-rws:1,2,a", "-dcv:" + Out()});
    EXPECT_EQ(r.status, 0) << r.err;
    // plain.xlsx holds 120 data rows: 4 header records and 120 rows of 8 + 4 bytes, one channel
    // block, the summary block and 4 zero bytes.
    ASSERT_TRUE(fs::exists(Out())) << r.err;
    EXPECT_EQ(fs::file_size(Out()), (4u + 120u) * 12u + 1024u + 1024u + 4u);
}

}  // namespace
