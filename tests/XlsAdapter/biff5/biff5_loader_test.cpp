#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Core/Utf.h"
#include "XlsAdapter/model/ExternSheets.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/tsv_rows.h"
#include "XlsAdapter/xls_test_util.h"

using namespace tabulor;
using namespace tabulor::xlstest;

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kBiff5Fixtures = std::string(TABULOR_FIXTURES) + "/biff5/";


std::string PathOf(const std::string& file) {
    return file.rfind("gn_", 0) == 0 ? kBiff5Fixtures + file : std::string(TABULOR_CORPUS) + "/" + file;
}

// The cached result of a formula, or the value itself.
TCellValue Plain(const TCellValue& value) {
    if (!value.IsFormula()) return value;
    const TSingleFormulaValue r = value.AsFormula().Result;
    switch (r.Kind) {
        case TFormulaValueKind::Number:
        case TFormulaValueKind::DateTime: return TCellValue::CreateNumber(r.Number);
        case TFormulaValueKind::StringValue: return TCellValue::CreateString(r.Text);
        case TFormulaValueKind::Boolean: return TCellValue::CreateBoolean(r.AsBoolean());
        case TFormulaValueKind::Error: return TCellValue::CreateError(r.AsError());
        default: return TCellValue();
    }
}

// A BIFF5 BOF: version 0x0500 and the section type.
Bytes Bof5(std::uint16_t type) {
    Bytes b(8, 0);
    PutU16(b, 0, 0x0500);
    PutU16(b, 2, type);
    return b;
}

Bytes Font5(std::uint8_t charset, const std::string& name) {
    Bytes b(14, 0);
    PutU16(b, 0, 200);
    PutU16(b, 4, 0x7FFF);
    PutU16(b, 6, 400);
    b[12] = charset;
    b.push_back(std::uint8_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// A BIFF5 XF of 16 bytes: font, format, and a style XF or a cell XF of parent style 0.
Bytes Xf5(std::uint16_t font, bool style) {
    Bytes b(16, 0);
    PutU16(b, 0, font);
    PutU16(b, 4, style ? 0xFFF5 : 0x0001);
    return b;
}

Bytes Label5(std::uint16_t row, std::uint16_t col, std::uint16_t xf, const Bytes& text) {
    Bytes b(8, 0);
    PutU16(b, 0, row);
    PutU16(b, 2, col);
    PutU16(b, 4, xf);
    PutU16(b, 6, std::uint32_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

struct TBiff5Book {
    std::vector<std::pair<std::uint16_t, Bytes>> globals, cells;
    // The sheet's name in the BOUNDSHEET record, and the count stored before it.
    Bytes sheetName = {'S', '1'};
    std::uint8_t sheetNameCount = 2;
};

// A one-sheet BIFF5 workbook in a "Book" stream: fonts 0 to 3 (the fourth skipped number), a
// style XF 0, then cell XFs 1.. given by the fonts of `fonts` (numbers 5, 6, ...).
Bytes MakeBook(const TBiff5Book& book) {
    Bytes s;
    AddRecord(s, 0x0809, Bof5(0x0005));
    for (const auto& [id, body] : book.globals) AddRecord(s, id, body);
    AddRecord(s, 0x0085, [&] {
        Bytes b = {0, 0, 0, 0, 0, 0, book.sheetNameCount};
        b.insert(b.end(), book.sheetName.begin(), book.sheetName.end());
        return b;
    }());
    AddRecord(s, 0x000A, {});
    AddRecord(s, 0x0809, Bof5(0x0010));
    for (const auto& [id, body] : book.cells) AddRecord(s, id, body);
    AddRecord(s, 0x000A, {});
    return MakeCompoundFile(u"Book", s);
}

std::vector<std::pair<std::uint16_t, Bytes>> StandardFormatting(std::uint8_t cellCharset) {
    std::vector<std::pair<std::uint16_t, Bytes>> r;
    for (int i = 0; i < 4; ++i) r.push_back({0x0031, Font5(0, "Arial")});
    r.push_back({0x0031, Font5(cellCharset, "Cell")});  // font number 5
    r.push_back({0x00E0, Xf5(0, true)});
    r.push_back({0x00E0, Xf5(5, false)});  // XF 1
    return r;
}

std::u16string FirstCellText(const Bytes& fileBytes) {
    TMemoryStream stream(fileBytes);
    TXlsFile file;
    file.OpenStream(stream, 0);
    return file.GetStringFromCellNoXF(1, 1).Value;
}

}  // namespace

// Sheet names, values, cached formula results and number format strings against python3-xlrd.
TEST(Biff5Loader, ValuesAndFormatsReadAsXlrdReadsThem) {
    const auto rows = tabulor::testing::ReadTsvRows(kBiff5Fixtures + "expected.tsv");
    ASSERT_GT(rows.size(), 5000u);
    std::map<std::string, std::unique_ptr<TXlsFile>> files;
    std::map<std::string, int> sheetsSeen;
    int cells = 0, formats = 0;
    for (const auto& row : rows) {
        const std::string& name = row.at(1);
        auto& file = files[name];
        if (!file) {
            file = std::make_unique<TXlsFile>();
            ASSERT_NO_THROW(file->Open(PathOf(name))) << name;
        }
        const int sheet = std::stoi(row.at(2));
        if (row[0] == "sheet") {
            EXPECT_EQ(Utf16ToUtf8(file->GetSheetName(sheet)), tabulor::testing::UnescapeTsvField(row.at(3))) << name;
            ++sheetsSeen[name];
            continue;
        }
        const int r = std::stoi(row.at(3));
        const int c = std::stoi(row.at(4));
        const int type = std::stoi(row.at(5));
        const std::string where = name + " sheet " + row[2] + " R" + row[3] + "C" + row[4];
        if (file->GetActiveSheet() != sheet) file->SetActiveSheet(sheet);
        TCellValue raw;
        std::int32_t xf = -1;
        file->GetCellValue(r, c, raw, xf);
        const TCellValue value = Plain(raw);
        const std::string expected = row.size() > 6 ? tabulor::testing::UnescapeTsvField(row[6]) : "";
        switch (type) {
            case 1:
                ASSERT_TRUE(value.IsString()) << where;
                EXPECT_EQ(Utf16ToUtf8(value.AsString().Value), expected) << where;
                break;
            case 2:
            case 3: {
                ASSERT_TRUE(value.IsNumber() || value.IsDateTime()) << where;
                double number = 0;
                std::from_chars(expected.data(), expected.data() + expected.size(), number);
                EXPECT_EQ(value.AsNumber(), number) << where;
                break;
            }
            case 4:
                ASSERT_TRUE(value.IsBoolean()) << where;
                EXPECT_EQ(value.AsBoolean(), expected == "1") << where;
                break;
            case 5:
                ASSERT_TRUE(value.IsError()) << where;
                EXPECT_EQ(value.AsError(), std::stoi(expected)) << where;
                break;
            default:
                ADD_FAILURE() << where << ": cell type " << type;
        }
        // Built-in formats (below 164) follow the regional settings here and xlrd's own table
        // there: only the workbook's own format strings are compared.
        if (row.size() > 8 && std::stoi(row[8]) >= 164) {
            EXPECT_EQ(Utf16ToUtf8(file->GetFormatString(xf)), tabulor::testing::UnescapeTsvField(row[7])) << where;
            ++formats;
        }
        ++cells;
    }
    for (const auto& [name, count] : sheetsSeen) EXPECT_EQ(files[name]->SheetCount(), count) << name;
    EXPECT_GT(cells, 5000);
    EXPECT_GT(formats, 1000);
}

TEST(Biff5Loader, DisplayTextsAreWhatLibreOfficeShows) {
    TXlsFile file;
    file.Open(kBiff5Fixtures + "gn_formats.xls");
    ASSERT_EQ(file.SheetCount(), 3);
    EXPECT_EQ(file.GetActiveSheet(), 1) << "python3-xlrd: the first sheet is the selected one";
    int compared = 0;
    for (int s = 1; s <= 3; ++s) {
        file.SetActiveSheet(s);
        const std::string sheet = Utf16ToUtf8(file.GetActiveSheetName());
        const auto csv = ReadCsv(kBiff5Fixtures + "gn_formats-" + sheet + ".csv");
        ASSERT_FALSE(csv.empty()) << sheet;
        for (int r = 1; r <= int(csv.size()); ++r)
            for (int c = 1; c <= int(csv[r - 1].size()); ++c) {
                // LibreOffice exports booleans as 1 and 0.
                if (sheet == "Numbers" && r == 15 && (c == 1 || c == 3)) continue;
                EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(r, c).Value), csv[r - 1][c - 1])
                    << sheet << " R" << r << "C" << c;
                ++compared;
            }
    }
    EXPECT_GT(compared, 50);
    file.SetActiveSheet(1);
    EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(15, 1).Value), "TRUE");
    EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(15, 3).Value), "FALSE");
}

// The CODEPAGE numbers of old writers, an unknown one, and cell fonts whose charset names a code
// page of its own or none. Expected texts from Python's codecs.
TEST(Biff5Loader, TextsDecodeThroughTheirCodePage) {
    const Bytes e9 = {'c', 'a', 'f', 0xE9};  // "café" in Windows-1252
    const struct {
        const char* what;
        int codePage;  // -1: no CODEPAGE record
        std::uint8_t cellCharset;
        Bytes text;
        std::u16string expected;
    } cases[] = {
        {"no CODEPAGE: Windows-1252", -1, 0, e9, u"caf\u00e9"},
        {"32768 is Mac Roman", 32768, 0, {'c', 'a', 'f', 0x8E}, u"caf\u00e9"},
        {"32769 is Windows-1252", 32769, 0, {0x80, 0x8A}, u"\u20ac\u0160"},
        {"367 is ASCII; other bytes keep their number", 367, 0, {'a', 0xE9}, u"a\u00e9"},
        {"1200 is UTF-16LE", 1200, 0, {'O', 0, 'K', 0}, u"OK"},
        {"a code page iconv does not know reads as Windows-1252", 12345, 0, e9, u"caf\u00e9"},
        {"1251 decodes Cyrillic", 1251, 0, {0xCF, 0xF0, 0xE8}, u"\u041f\u0440\u0438"},
        {"charset 204 in a 1252 workbook: 1251", 1252, 204, {0xCF, 0xF0, 0xE8}, u"\u041f\u0440\u0438"},
        {"charset 238 in a 1252 workbook: 1250", 1252, 238, {0x8A, 0xB9}, u"\u0160\u0105"},
        {"charset 161 in a 1251 workbook: 1253", 1251, 161, {0xC1, 0xE2}, u"\u0391\u03b2"},
        {"unlisted charset 77 uses the workbook's 1251", 1251, 77, {0xCF, 0xF0}, u"\u041f\u0440"},
        {"charset 0 uses the workbook's 1250", 1250, 0, {0x8A, 0xB9}, u"\u0160\u0105"},
    };
    for (const auto& c : cases) {
        TBiff5Book book;
        if (c.codePage >= 0) {
            Bytes cp(2, 0);
            PutU16(cp, 0, std::uint32_t(c.codePage));
            book.globals.push_back({0x0042, cp});
        }
        for (auto& rec : StandardFormatting(c.cellCharset)) book.globals.push_back(rec);
        book.cells.push_back({0x0204, Label5(0, 0, 1, c.text)});
        EXPECT_EQ(FirstCellText(MakeBook(book)), c.expected) << c.what;
    }
}

// In the double-byte code pages a string's count is of characters, as the spreadsheet
// application writes it: a lead byte takes its trail byte. Single-byte code pages count bytes as
// before. A count of bytes is read as such where its bytes end the record; a count that ends the
// record neither way is refused. Expected texts from Python's codecs.
TEST(Biff5Loader, DoubleByteCodePagesCountCharacters) {
    const struct {
        const char* what;
        int codePage;
        std::uint8_t cellCharset;
        std::uint16_t chars;
        Bytes text;
        std::u16string expected;  // empty: refused with reader error 14
    } cases[] = {
        {"932: two kanji and a letter", 932, 0, 3, {0x8A, 0xBF, 0x8E, 0x9A, 'a'}, u"\u6f22\u5b57a"},
        {"932: lead bytes of both ranges", 932, 0, 2, {0x93, 0xFA, 0xE0, 0x40}, u"\u65e5\u6f3e"},
        {"936", 936, 0, 2, {0xD6, 0xD0, 0xCE, 0xC4}, u"\u4e2d\u6587"},
        {"949", 949, 0, 1, {0xC7, 0xD1}, u"\ud55c"},
        {"950", 950, 0, 1, {0xA4, 0xA4}, u"\u4e2d"},
        {"charset 128 in a 1252 workbook counts as 932", 1252, 128, 2, {0x82, 0xA0, 'x'}, u"\u3042x"},
        {"1252 counts bytes", 1252, 0, 3, {0x8A, 0xBF, 'a'}, u"\u0160\u00bfa"},
        {"932: characters past the record but as many bytes ending it: a count of bytes", 932, 0, 2,
         {0x8A, 0xBF}, u"\u6f22"},
        {"932: characters past the record, as many bytes and one more: cut short", 932, 0, 2,
         {0x8A, 0xBF, 0x8E}, u""},
        {"932: a count beyond the record's bytes", 932, 0, 3, {0x8A, 0xBF}, u""},
    };
    for (const auto& c : cases) {
        TBiff5Book book;
        Bytes cp(2, 0);
        PutU16(cp, 0, std::uint32_t(c.codePage));
        book.globals.push_back({0x0042, cp});
        for (auto& rec : StandardFormatting(c.cellCharset)) book.globals.push_back(rec);
        Bytes label = Label5(0, 0, 1, c.text);
        PutU16(label, 6, c.chars);
        book.cells.push_back({0x0204, label});
        const Bytes bytes = MakeBook(book);
        if (!c.expected.empty()) {
            EXPECT_EQ(FirstCellText(bytes), c.expected) << c.what;
            continue;
        }
        TMemoryStream stream(bytes);
        TXlsFile file;
        EXPECT_EQ(ErrorNumber([&] { file.OpenStream(stream, 0); }), 14) << c.what;
    }
}

// A sheet name of two kanji in 932 reads whole whether its count is of characters or of bytes.
TEST(Biff5Loader, DoubleByteSheetNamesReadWhole) {
    for (std::uint8_t count : {2, 4}) {
        TBiff5Book book;
        book.globals.push_back({0x0042, {0xA4, 0x03}});
        for (auto& rec : StandardFormatting(0)) book.globals.push_back(rec);
        book.sheetName = {0x93, 0xFA, 0x96, 0x7B};
        book.sheetNameCount = count;
        const Bytes bytes = MakeBook(book);
        TMemoryStream stream(bytes);
        TXlsFile file;
        file.OpenStream(stream, 0);
        EXPECT_EQ(file.GetSheetName(1), u"\u65e5\u672c") << int(count);
    }
}

// A Japanese workbook of the spreadsheet application (its CODEPAGE set to 932): "漢字" is a LABEL
// of 2 characters in 4 bytes, "漢字withColor" an RSTRING of 11 characters in 13 bytes whose runs
// follow. Expected texts decoded by biff5/make_phonetic_expected.py.
TEST(Biff5Loader, JapaneseTextsReadWhole) {
    const auto rows = tabulor::testing::ReadTsvRows(kBiff5Fixtures + "phonetic_text_932.tsv");
    ASSERT_EQ(rows.size(), 2u);
    TXlsFile file;
    file.Open(kBiff5Fixtures + "phonetic_text_932.xls");
    for (const auto& row : rows) {
        const TCellValue value = file.GetCellValueNoXF(std::stoi(row.at(0)), std::stoi(row.at(1)));
        ASSERT_TRUE(value.IsString()) << row[0] << "," << row[1];
        EXPECT_EQ(Utf16ToUtf8(value.AsString().Value), row.at(2));
    }
}

// The same workbook with its RSTRING counting the text in bytes (13), as some writers count: the
// runs that follow the text fill the record only when the count is read as bytes, so it is;
// python3-xlrd reads "漢字withColor" too. The LABEL still counts characters.
TEST(Biff5Loader, JapaneseRichTextCountedInBytesReadsWhole) {
    const auto rows = tabulor::testing::ReadTsvRows(kBiff5Fixtures + "phonetic_text_932.tsv");
    ASSERT_EQ(rows.size(), 2u);
    TXlsFile counted, bytes;
    counted.Open(kBiff5Fixtures + "phonetic_text_932.xls");
    bytes.Open(kBiff5Fixtures + "rstring_932_byte_count.xls");
    for (const auto& row : rows) {
        const TCellValue value = bytes.GetCellValueNoXF(std::stoi(row.at(0)), std::stoi(row.at(1)));
        ASSERT_TRUE(value.IsString()) << row[0] << "," << row[1];
        EXPECT_EQ(Utf16ToUtf8(value.AsString().Value), row.at(2));
        // The formatting runs are those of the file that counts characters.
        const TCellValue same = counted.GetCellValueNoXF(std::stoi(row.at(0)), std::stoi(row.at(1)));
        EXPECT_TRUE(value.AsString() == same.AsString()) << row[0];
    }
    EXPECT_GT(bytes.GetCellValueNoXF(2, 1).AsString().RTFRunCount(), 0);
}

TEST(Biff5Loader, CentralEuropeanFontsDecideOverTheWorkbookCodePage) {
    // gn_charset238.xls claims Windows-1252, but its cell fonts carry charset 238.
    TXlsFile central, patched;
    central.Open(kBiff5Fixtures + "gn_central.xls");
    patched.Open(kBiff5Fixtures + "gn_charset238.xls");
    EXPECT_EQ(Utf16ToUtf8(patched.GetStringFromCellNoXF(1, 1).Value), "Zażółć gęślą jaźń");
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(patched.GetStringFromCellNoXF(r, c).Value, central.GetStringFromCellNoXF(r, c).Value);
}

TEST(Biff5Loader, BrokenAndProtectedStreamsFailWithTheirNumber) {
    const auto base = StandardFormatting(0);
    const struct {
        const char* what;
        std::vector<std::pair<std::uint16_t, Bytes>> globals, cells;
        int error;
    } cases[] = {
        {"FILEPASS: encrypted BIFF5 files do not open", {{0x002F, Bytes(4, 0)}}, {}, 54},
        {"a LABEL whose text runs past its record", base, {{0x0204, [] {
             Bytes b = Label5(0, 0, 1, {'a', 'b'});
             PutU16(b, 6, 40);
             return b;
         }()}}, 14},
        {"a LABEL cut before its count", base, {{0x0204, Bytes(5, 0)}}, 14},
        // Its character set says how the texts of its cells read (a name longer than its record
        // takes the default name instead).
        {"a FONT cut before its character set", {{0x0031, [] {
             Bytes b = Font5(0, "Arial");
             b.resize(12);
             return b;
         }()}}, {}, 14},
        {"a STRING after a NUMBER", base, {{0x0203, Bytes(14, 0)}, {0x0207, {1, 0, 'x'}}}, 4},
        {"an XF of 10 bytes", {{0x00E0, Bytes(10, 0)}}, {}, 14},
    };
    for (const auto& c : cases) {
        TBiff5Book book{c.globals, c.cells};
        const Bytes bytes = MakeBook(book);
        TMemoryStream stream(bytes);
        TXlsFile file;
        EXPECT_EQ(ErrorNumber([&] { file.OpenStream(stream, 0); }), c.error) << c.what;
    }
}

// Refusals say where they stand: a stream that ends after its globals, and a record with its
// offset (the LABEL follows the 12-byte BOF and 4-byte EOF of empty globals and the sheet's 12-byte
// BOF; no BOUNDSHEET names the sheet).
TEST(Biff5Loader, RefusalsSayWhereTheyStand) {
    auto outcome = [](const Bytes& stream) {
        const Bytes bytes = MakeCompoundFile(u"Book", stream);
        TMemoryStream file(bytes);
        TXlsFile xls;
        try {
            xls.OpenStream(file, 0);
        } catch (const EVevaRuzXlsAdapterException& e) {
            return std::to_string(e.ErrorCode) + ": " + e.what();
        }
        return std::string("opened");
    };
    Bytes globalsOnly;
    AddRecord(globalsOnly, 0x0809, Bof5(0x0005));
    AddRecord(globalsOnly, 0x000A, {});
    EXPECT_EQ(outcome(globalsOnly),
              "4: Error reading Excel records. File invalid (no sheet follows the workbook globals).");
    Bytes cutLabel = globalsOnly;
    AddRecord(cutLabel, 0x0809, Bof5(0x0010));
    Bytes label = Label5(0, 0, 0, {'a', 'b'});
    PutU16(label, 6, 40);
    AddRecord(cutLabel, 0x0204, label);
    AddRecord(cutLabel, 0x000A, {});
    EXPECT_EQ(outcome(cutLabel),
              "14: Error reading record (record LABEL 0x0204 at byte 28 of the workbook stream: its contents run "
              "past its end).");
}

TEST(Biff5Loader, RecordsTheModelDoesNotKeepAreLeftOutAndLoadingGoesOn) {
    auto globals = StandardFormatting(0);
    globals.push_back({0x0017, Bytes(6, 0)});          // EXTERNSHEET
    globals.push_back({0x0018, Bytes(20, 0)});         // NAME
    TBiff5Book book{globals, {}};
    book.cells.push_back({0x1001, Bytes(4, 0)});       // a chart record, kept raw
    book.cells.push_back({0x005D, Bytes(30, 0)});      // OBJ
    book.cells.push_back({0x0204, Label5(2, 1, 1, {'o', 'k'})});
    book.cells.push_back({0x0006, [] {                 // FORMULA with a cached 2.5 and 3 token bytes
         Bytes f(20 + 2 + 3, 0);
         PutU16(f, 0, 0);
         PutU16(f, 2, 0);
         PutU16(f, 4, 1);
         const double v = 2.5;
         std::memcpy(f.data() + 6, &v, 8);
         PutU16(f, 20, 3);
         return f;
     }()});
    const Bytes bytes = MakeBook(book);
    TMemoryStream stream(bytes);
    TXlsFile file;
    file.OpenStream(stream, 0);
    EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(3, 2).Value), "ok");
    EXPECT_EQ(Utf16ToUtf8(file.GetStringFromCellNoXF(1, 1).Value), "2.5");
    EXPECT_EQ(Utf16ToUtf8(file.GetSheetName(1)), "S1");
}

TEST(Biff5Loader, ExternalSheetsMustLandAtTheirOwnIndex) {
    TExternSheetList collected, references;
    collected.AddExternSheet({0, 1, 1});
    collected.AddExternSheet({0, 2, 3});
    EXPECT_EQ(collected.AddExternSheet({0, 1, 1}), 0) << "an equal entry is not added twice";
    references.AddAllAtTheirIndexes(collected);
    EXPECT_EQ(references.Count(), 2);
    references.AddAllAtTheirIndexes(collected);  // the same entries again land where they are
    EXPECT_EQ(references.Count(), 2);

    TExternSheetList shifted;
    shifted.AddExternSheet({0, 2, 3});
    EXPECT_EQ(ErrorNumber([&] { shifted.AddAllAtTheirIndexes(collected); }), 4)
        << "entry 0 would land at index 1: a reader error, not an abort";
}
