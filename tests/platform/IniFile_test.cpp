/*
 * Tests TIniFile and the text-line helpers against real files in a fresh temporary folder per
 * test. Reading is checked for case-insensitive section and key names, first-wins duplicates,
 * quote stripping and strict integer parsing; writing for keys replaced where they stand, new keys
 * and sections appended, and no extra file left behind. A missing file must give defaults and an
 * unwritable folder a false return. WriteRaw and ReadRaw move bytes unchanged, so line endings are
 * compared exactly.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace tabulor;

namespace {

struct TempDir {
    std::string path;
    TempDir()
    {
        // The template is a writable local array because mkdtemp rewrites the six X's in place
        // with the created folder's name.
        char tmpl[] = "/tmp/tabulor_ini_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    // remove_all deletes the folder together with every file a test wrote in it.
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return path + "/" + name; }
};

void WriteRaw(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\r\n" and lone "\r" as given; the temporary stream is flushed and closed
    // at the end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(IniFile, ReadsWithWindowsSemantics)
{
    TempDir d;
    WriteRaw(d.File("a.ini"),
             "; comment\r\n"
             "[Form]\r\n"
             "FormTop = 120 \r\n"
             "formtop=999\r\n"          // a later duplicate: the first one wins
             "quoted=\"  spaced  \"\r\n"
             "single='x'\r\n"
             "half=\"open\r\n"
             "hex=0x1F\r\n"
             "neg=-42\r\n"
             "junk=12abc\r\n"
             "big=99999999999\r\n"
             "empty=\r\n"
             "[form]\r\n"               // a second section of the same name is never reached
             "other=1\r\n"
             "[MISC]\r\n"
             "ExecPlotvue=1\r\n"
             "AppTerminate=0\r\n");
    TIniFile ini(d.File("a.ini"));
    // "FORM" and "formtop" match "[Form]" and "FormTop" regardless of case; the spaces around the
    // value are trimmed and the later 999 is ignored, giving 120.
    EXPECT_EQ(ini.ReadInteger("FORM", "formtop", 50), 120);
    EXPECT_EQ(ini.ReadString("form", "QUOTED", ""), "  spaced  ");
    EXPECT_EQ(ini.ReadString("FORM", "single", ""), "x");
    // A value with only an opening quote keeps that quote as text.
    EXPECT_EQ(ini.ReadString("FORM", "half", ""), "\"open");
    // Integers accept a 0x hex prefix and a sign, but trailing letters, a value too large for the
    // result, and an empty value all yield the default, while ReadString of the empty value gives
    // "" rather than its default.
    EXPECT_EQ(ini.ReadInteger("FORM", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("FORM", "neg", 0), -42);
    EXPECT_EQ(ini.ReadInteger("FORM", "junk", 7), 7);
    EXPECT_EQ(ini.ReadInteger("FORM", "big", 7), 7);
    EXPECT_EQ(ini.ReadInteger("FORM", "empty", 7), 7);
    EXPECT_EQ(ini.ReadString("FORM", "empty", "dflt"), "");
    // "other" sits in the second [form] section, so the lookup falls back to "none".
    EXPECT_EQ(ini.ReadString("FORM", "other", "none"), "none");
    EXPECT_EQ(ini.ReadInteger("FORM", "missing", 780), 780);
    EXPECT_EQ(ini.ReadString("NOPE", "x", "d"), "d");
    EXPECT_TRUE(ini.ReadBool("MISC", "execplotvue", false));
    EXPECT_FALSE(ini.ReadBool("MISC", "AppTerminate", true));
    EXPECT_TRUE(ini.ValueExists("misc", "APPTERMINATE"));
    EXPECT_FALSE(ini.ValueExists("misc", "nothing"));
}

TEST(IniFile, WritesReplaceInPlaceAndRoundTrip)
{
    TempDir d;
    WriteRaw(d.File("b.ini"), "[FORM]\nformtop=1\nformleft=2\n\n[MISC]\ntimeformat=x\n");
    {
        TIniFile ini(d.File("b.ini"));
        // The expected text shows the key rewritten in the case given here, FORMTOP, on its old
        // line.
        EXPECT_TRUE(ini.WriteInteger("form", "FORMTOP", 77));  // replaced where it stands
        EXPECT_TRUE(ini.WriteString("FORM", "formwidth", "1000"));  // appended to its section
        EXPECT_TRUE(ini.WriteString("Plotvue", "app", "/opt/plotvue/bin/plotvue"));
        // The line break inside the value is written as a space so the entry stays on one line.
        EXPECT_TRUE(ini.WriteString("MISC", "expand", "line1\nline2"));
        EXPECT_TRUE(ini.WriteBool("MISC", "ExecPlotvue", true));
    }
    // New keys land after their section's last key, before its blank line; the new section follows
    // a blank line at the end.
    EXPECT_EQ(ReadRaw(d.File("b.ini")),
              "[FORM]\nFORMTOP=77\nformleft=2\nformwidth=1000\n\n[MISC]\ntimeformat=x\n"
              "expand=line1 line2\nExecPlotvue=1\n\n[Plotvue]\napp=/opt/plotvue/bin/plotvue\n");
    TIniFile again(d.File("b.ini"));
    EXPECT_EQ(again.ReadInteger("FORM", "formtop", 0), 77);
    EXPECT_EQ(again.ReadString("plotvue", "APP", ""), "/opt/plotvue/bin/plotvue");
    // The erase reaches the file: a fresh TIniFile finds FORM gone and MISC intact.
    EXPECT_TRUE(again.EraseSection("form"));
    TIniFile third(d.File("b.ini"));
    EXPECT_EQ(third.ReadInteger("FORM", "formtop", 50), 50);
    EXPECT_EQ(third.ReadString("MISC", "timeformat", ""), "x");
    // No temporary file is left beside the settings.
    int files = 0;
    // Only b.ini may remain, so any temporary used for the writes has been renamed or removed.
    for (auto& e : std::filesystem::directory_iterator(d.path)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(IniFile, MissingFileReadsDefaultsAndUnwritableFolderFailsCleanly)
{
    TempDir d;
    TIniFile ini(d.File("none.ini"));
    EXPECT_EQ(ini.ReadInteger("FORM", "formheigtht", 780), 780);
    // The folder chain does not exist, so the write cannot create the file and reports false.
    TIniFile bad(d.File("no/such/folder/x.ini"));
    EXPECT_FALSE(bad.WriteString("A", "b", "c"));
    // The value stays readable for the rest of the run.
    EXPECT_EQ(bad.ReadString("A", "b", ""), "c");
}

TEST(TextLines, LineEndingsAndAtomicReplace)
{
    TempDir d;
    // The four lines end in CRLF, a lone CR, LF and nothing; each counts as one break and the
    // unterminated last line is kept.
    WriteRaw(d.File("l.txt"), "a\r\nb\rc\nd");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(d.File("l.txt"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(ReadTextLines(d.File("missing.txt"), lines));
    // Each written line ends in a single "\n", the empty middle line included.
    ASSERT_TRUE(WriteTextLines(d.File("l.txt"), {"x", "", "y"}));
    EXPECT_EQ(ReadRaw(d.File("l.txt")), "x\n\ny\n");
}
