// Every kind of record a real .xls holds, cut to every shorter length (the record's header says
// the shorter length, the rest of the stream stays whole): the workbook either converts with the
// cells of the whole file, or is refused with the cut record named. A cut never converts other
// cells without a word. What may differ from the whole file are the settings the conversion
// never reads, which a record too short for them leaves at their defaults, the trace noting the
// record (counted as "a setting defaulted"): the print orientation and the active tab, which the
// test compares; a window's scroll place and zoom (the WINDOW2 options stay: they say whether
// zeros show); column widths and a column's options (the COLINFO columns and XF stay); fonts
// (a BIFF5 font's character set stays: it says how the texts of its cells read), styles and their
// extensions, the XFEXT colours and the XFCRC check sum that ties them to the XFs; who saved the
// file last; print settings. And the cells of a cut that leaves a form real writers write
// (IsWriterForm) may differ, which are counted apart. A string table cut between its strings is
// whole as far as it goes (its counts only size it): the first text cell that names a string it
// lost is refused, naming that cell's record, the string and how many the table holds.
//
// The sheets' stream offsets in the BOUNDSHEET records are moved back by the bytes cut where they
// point past the cut, so each sheet is still found where it starts.
//
// By default each kind of record is cut once (its first instance) and every third length is
// tried (every twelfth in the sanitizer build); TABULOR_CUT_SWEEP=full cuts every instance to
// every length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/CellValue.h"
#include "Core/Exceptions.h"
#include "Core/NumFmtCompiled.h"
#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/ContainerTestUtil.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/converted_cells.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/trace_notes.h"
#include "XlsAdapter/xls_test_util.h"

namespace tabulor {
namespace {

struct TRecordAt {
    std::size_t Offset;  // of the header
    std::uint16_t Id;
    std::uint16_t Size;
};

std::vector<TRecordAt> RecordsOf(const std::vector<std::uint8_t>& stream) {
    std::vector<TRecordAt> records;
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        const std::uint16_t id = static_cast<std::uint16_t>(stream[at] | stream[at + 1] << 8);
        const std::uint16_t size = static_cast<std::uint16_t>(stream[at + 2] | stream[at + 3] << 8);
        if (at + 4 + size > stream.size()) break;
        records.push_back({at, id, size});
        at += 4 + size;
    }
    return records;
}

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The stream with record `cut` shortened to `length` bytes of body.
std::vector<std::uint8_t> CutStream(const std::vector<std::uint8_t>& stream, const std::vector<TRecordAt>& records,
                                    std::size_t cut, std::uint16_t length) {
    const TRecordAt& r = records[cut];
    const std::size_t removed = r.Size - length;
    std::vector<std::uint8_t> out(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(r.Offset + 4 + length));
    out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(r.Offset + 4 + r.Size), stream.end());
    xlstest::PutU16(out, r.Offset + 2, length);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TRecordAt& b = records[i];
        if (b.Id != biff_id::kBoundSheet || b.Size < 4 || (i == cut && length < 4)) continue;
        const std::size_t at = b.Offset + 4 - (i > cut ? removed : 0);
        const std::uint32_t offset = U32At(out, at);
        if (offset > r.Offset) xlstest::PutU32(out, at, static_cast<std::uint32_t>(offset - removed));
    }
    return out;
}

// The stream with a record inserted in front of record `before`.
std::vector<std::uint8_t> InsertRecord(const std::vector<std::uint8_t>& stream, const std::vector<TRecordAt>& records,
                                       std::size_t before, std::uint16_t id, const std::vector<std::uint8_t>& body) {
    const std::size_t at = records[before].Offset;
    std::vector<std::uint8_t> record;
    xlstest::AddRecord(record, id, body);
    std::vector<std::uint8_t> out(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), record.begin(), record.end());
    out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TRecordAt& b = records[i];
        if (b.Id != biff_id::kBoundSheet || b.Size < 4) continue;
        const std::size_t field = b.Offset + 4 + (i >= before ? record.size() : 0);
        const std::uint32_t offset = U32At(out, field);
        if (offset >= at) xlstest::PutU32(out, field, static_cast<std::uint32_t>(offset + record.size()));
    }
    return out;
}

// The workbook stream of a compound file, and the name it has there.
std::vector<std::uint8_t> WorkbookStream(const std::string& path, std::u16string& streamName) {
    const std::vector<std::uint8_t> fileBytes = testutil::FileBytes(path);
    TMemoryStream fileStream(fileBytes);
    TOle2File ole(fileStream);
    streamName = u"Workbook";
    if (!ole.TrySelectStream(streamName, true)) {
        streamName = u"Book";
        ole.SelectStream(streamName);
    }
    return ole.ReadWholeStream();
}

using testing::Convert;
using testing::TConverted;

std::string Hex4(std::uint16_t id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", id);
    return buf;
}

// Whether a record cut to `length` bytes reads as a form that writers in the wild produce, and
// that the readers therefore take as it stands: a FORMAT whose count is one past the characters it
// holds (Apache POI), and a BIFF5 LABEL whose count is the number of bytes that end it (writers
// that count bytes in a double-byte code page). Such a cut cannot be told from the real thing.
bool IsWriterForm(const std::vector<std::uint8_t>& stream, const TRecordAt& r, int length, bool biff5) {
    const std::uint8_t* body = stream.data() + r.Offset + 4;
    if (r.Id == biff_id::kFormat && !biff5 && length >= 5) {
        const int count = body[2] | body[3] << 8, options = body[4], held = length - 5;
        return (options == 0 && count == held + 1) || (options == 1 && held % 2 == 0 && count == held / 2 + 1);
    }
    if (r.Id == biff_id::kLabel && biff5 && length >= 8) return (body[6] | body[7] << 8) == length - 8;
    return false;
}

struct TSweepCounts {
    int Cuts = 0;
    int RefusedNamingIt = 0;    // the refusal names the cut record (id and byte offset)
    int RefusedAtCell = 0;      // a string table cut: the refusal names the first cell whose string it lost
    int RefusedNamingOther = 0; // the refusal names another record or a section
    int RefusedUnplaced = 0;    // the refusal says neither
    int Same = 0;               // the same cells as the whole file
    int SettingsOnly = 0;       // the same cells; a setting took its default (it differs, or the trace noted it)
    int Different = 0;          // other cells: a value converted wrong without a word
    int WriterForm = 0;         // other cells, from a cut that leaves a form real writers write
    std::map<std::string, int> PerKind;  // "ID:outcome" -> count
    std::vector<std::string> Faults;
};

// The lengths tried by default: every kStride-th, and one byte short of the whole record.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kStride = 12;
#else
constexpr int kStride = 3;
#endif

// Cuts the records of one workbook stream; `streamName` is the stream the file keeps it in.
TSweepCounts Sweep(const std::string& path, bool full) {
    std::u16string streamName;
    const std::vector<std::uint8_t> stream = WorkbookStream(path, streamName);
    const std::vector<TRecordAt> records = RecordsOf(stream);
    const TConverted whole = Convert(xlstest::MakeCompoundFile(streamName, stream));

    TSweepCounts counts;
    std::set<std::uint16_t> kindsCut;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TRecordAt& r = records[i];
        if (r.Size == 0) continue;
        if (!full && !kindsCut.insert(r.Id).second) continue;
        for (int length = r.Size - 1; length >= 0; --length) {
            if (!full && length % kStride != 0 && length != r.Size - 1) continue;
            ++counts.Cuts;
            const std::string what = Hex4(r.Id) + " at " + std::to_string(r.Offset) + " cut from " +
                                     std::to_string(r.Size) + " to " + std::to_string(length);
            std::string outcome;
            try {
                TConverted cut;
                {
                    testing::TIgnoredSettingNotes trace;
                    cut = Convert(
                        xlstest::MakeCompoundFile(streamName, CutStream(stream, records, i, static_cast<std::uint16_t>(length))));
                    for (const std::string& setting : trace.Settings) cut.Settings += "defaulted:" + setting + "\n";
                }
                if (cut.Cells != whole.Cells && IsWriterForm(stream, r, length, streamName == u"Book")) {
                    ++counts.WriterForm;
                    outcome = "writer form";
                } else if (cut.Cells != whole.Cells) {
                    ++counts.Different;
                    outcome = "different";
                    if (counts.Faults.size() < 40) counts.Faults.push_back(what + ": converts other cells");
                } else if (cut.Settings != whole.Settings) {
                    ++counts.SettingsOnly;
                    outcome = "settings";
                } else {
                    ++counts.Same;
                    outcome = "same";
                }
            } catch (const EVevaRuzException& e) {
                const std::string message = e.what();
                if (message.find(Hex4(r.Id) + " at byte " + std::to_string(r.Offset) + " ") != std::string::npos) {
                    ++counts.RefusedNamingIt;
                    outcome = "named";
                } else if (r.Id == biff_id::kSst && message.find("record LABELSST 0x00FD at byte ") != std::string::npos &&
                           message.find(", and the string table holds ") != std::string::npos) {
                    ++counts.RefusedAtCell;
                    outcome = "cell";
                } else if (message.find(" 0x") != std::string::npos || message.find(" at bytes ") != std::string::npos) {
                    ++counts.RefusedNamingOther;
                    outcome = "other";
                    if (counts.Faults.size() < 40) counts.Faults.push_back(what + ": refused naming another place: " + message);
                } else {
                    ++counts.RefusedUnplaced;
                    outcome = "unplaced";
                    if (counts.Faults.size() < 40) counts.Faults.push_back(what + ": refused with no place: " + message);
                }
            }
            ++counts.PerKind[Hex4(r.Id) + " " + outcome];
        }
    }
    return counts;
}

void Report(const std::string& name, const TSweepCounts& c) {
    std::printf("%s: %d cuts: %d refused naming the record, %d refused naming the cell whose string was cut, "
                "%d refused naming another place, %d refused with no place, "
                "%d the same cells, %d the same cells with a setting defaulted, %d other cells, "
                "%d other cells from a cut that leaves a form writers write\n",
                name.c_str(), c.Cuts, c.RefusedNamingIt, c.RefusedAtCell, c.RefusedNamingOther, c.RefusedUnplaced, c.Same,
                c.SettingsOnly, c.Different, c.WriterForm);
    if (std::getenv("TABULOR_CUT_SWEEP_KINDS"))
        for (const auto& [kind, n] : c.PerKind) std::printf("  %s: %d\n", kind.c_str(), n);
}

TEST(XlsFileCutRecords, EveryCutRecordIsRefusedByNameOrConvertsTheSameCells) {
    const bool full = std::getenv("TABULOR_CUT_SWEEP") && std::string(std::getenv("TABULOR_CUT_SWEEP")) == "full";
    const std::string fixtures = TABULOR_FIXTURES;
    for (const std::string name : {"containers/ole2/lo_basic.xls", "corpus/sheetjs/1904/1904.xls", "biff5/phonetic_text_932.xls",
                                   "corpus/sheetjs/biff5/text_and_numbers.xls"}) {
        SCOPED_TRACE(name);
        const TSweepCounts c = Sweep(fixtures + "/" + name, full);
        Report(name, c);
        for (const std::string& fault : c.Faults) ADD_FAILURE() << fault;
        EXPECT_EQ(c.Different, 0);
        EXPECT_EQ(c.RefusedUnplaced, 0);
        EXPECT_GT(c.Same, 0);
        EXPECT_GT(c.RefusedNamingIt, 0);
    }
}

// The refusal a workbook gets, or "" when it opens.
std::string RefusalOf(const std::vector<std::uint8_t>& file) {
    try {
        Convert(file);
    } catch (const EVevaRuzException& e) {
        return e.what();
    }
    return "";
}

// The first record of that id (and of that size, unless 0).
std::size_t FirstRecord(const std::vector<TRecordAt>& records, std::uint16_t id, std::uint16_t size = 0) {
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].Id == id && (size == 0 || records[i].Size == size)) return i;
    ADD_FAILURE() << "no record " << Hex4(id);
    return 0;
}

// One record of a fixture, cut to each of a few lengths.
struct TRecordCutCase {
    const char* file;
    std::uint16_t id;
    std::uint16_t size;        // of the record cut, 0 for the first of its kind
    std::vector<int> lengths;  // the lengths cut to
};

// Calls check(the whole file, the file with the record cut, the record's offset in the workbook
// stream) for each length of the case.
template <class Check>
void ForEachCut(const TRecordCutCase& c, Check check) {
    std::u16string streamName;
    const std::vector<std::uint8_t> stream = WorkbookStream(std::string(TABULOR_FIXTURES) + "/" + c.file, streamName);
    const std::vector<TRecordAt> records = RecordsOf(stream);
    const std::size_t index = FirstRecord(records, c.id, c.size);
    const std::vector<std::uint8_t> whole = xlstest::MakeCompoundFile(streamName, stream);
    for (int length : c.lengths) {
        SCOPED_TRACE(std::string(c.file) + " " + Hex4(c.id) + " cut to " + std::to_string(length));
        ASSERT_LT(length, records[index].Size);
        check(whole, xlstest::MakeCompoundFile(streamName, CutStream(stream, records, index, static_cast<std::uint16_t>(length))),
              records[index].Offset);
    }
}

// Records whose own fields say more than their body holds, or that are too short to say what the
// conversion takes from them: each refuses the workbook and names itself, where the whole record
// converts. The cells and lengths are those of the files as python3-olefile lists their records.
TEST(XlsFileCutRecords, ARecordTooShortForWhatItSaysIsRefusedByName) {
    const TRecordCutCase cases[] = {
        // A MULRK of three cells (24 bytes) whose last-column field says three; cut to two cells
        // and a field, the record would convert its row as "7, missing, missing".
        {"containers/ole2/lo_basic.xls", biff_id::kMulRk, 24, {16, 22, 18, 12, 6, 4}},
        // The 1904 date system of the spreadsheet application's file: no body, or its 01 alone,
        // cannot say which date system it is.
        {"corpus/sheetjs/1904/1904.xls", biff_id::kDateMode, 0, {0, 1}},
        {"corpus/sheetjs/1904/1900.xls", biff_id::kDateMode, 0, {0}},
        {"gridimport/outlines.xls", biff_id::kDefaultRowHeight, 0, {0, 2, 3}},
        // A number format whose count runs two or more characters past its body.
        {"containers/ole2/lo_basic.xls", biff_id::kFormat, 26, {24, 20, 6}},
        // A cell without its column.
        {"gridimport/outlines.xls", biff_id::kBlank, 0, {3, 0}},
        {"corpus/sheetjs/biff5/text_and_numbers.xls", biff_id::kBlank, 0, {3, 0}},
        // The Japanese workbook's code page: without it no text of the workbook can be read.
        {"biff5/phonetic_text_932.xls", biff_id::kCodePage, 0, {0, 1}},
        // "漢字", 2 characters in 4 bytes, cut to 3 bytes: neither 2 characters nor 2 bytes end the record.
        {"biff5/phonetic_text_932.xls", biff_id::kLabel, 0, {11}},
    };
    for (const auto& c : cases)
        ForEachCut(c, [&](const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& cut, std::size_t offset) {
            ASSERT_EQ(RefusalOf(whole), "");
            const std::string refusal = RefusalOf(cut);
            EXPECT_NE(refusal.find(Utf16ToUtf8(BiffRecordText(c.id)) + " at byte " + std::to_string(offset) +
                                   " of the workbook stream"),
                      std::string::npos)
                << refusal;
        });
}

// What a refusal of a record too short for what it says tells: what the record names and holds
// (the bytes as python3-olefile lists them: the MULRK at 4699, of the sheet "Second", runs from
// column A to C; a cut to 18 bytes leaves two cells and the first XF word of the third, 15, as
// its last column; one to 22 leaves the third cell's last four bytes, 0 0 2 0, and a last
// column of 0).
TEST(XlsFileCutRecords, ARefusalSaysWhatTheRecordNamesAndHolds) {
    const struct {
        TRecordCutCase cut;
        std::string says;
    } cases[] = {
        {{"containers/ole2/lo_basic.xls", biff_id::kMulRk, 24, {18}},
         "Error reading record (sheet Second, record MULRK 0x00BD at byte 4699 of the workbook stream: it names "
         "columns A to P (16 cells) and holds 2)."},
        {{"containers/ole2/lo_basic.xls", biff_id::kMulRk, 24, {22}},
         "Error reading record (sheet Second, record MULRK 0x00BD at byte 4699 of the workbook stream: it names "
         "columns A to A (1 cell) and holds 2 and 4 bytes of one more)."},
        {{"corpus/sheetjs/1904/1904.xls", biff_id::kDateMode, 0, {1}},
         "Error reading record (record DATEMODE 0x0022 at byte 244 of the workbook stream: it holds 1 of its 2 bytes, "
         "so whether its dates count from 1900 or from 1904 cannot be told)."},
        {{"biff5/phonetic_text_932.xls", biff_id::kCodePage, 0, {1}},
         "Error reading record (record CODEPAGE 0x0042 at byte 150 of the workbook stream: it holds 1 of its 2 bytes, "
         "so the code page of the workbook's texts cannot be told)."},
    };
    for (const auto& c : cases)
        ForEachCut(c.cut, [&](const std::vector<std::uint8_t>&, const std::vector<std::uint8_t>& cut, std::size_t) {
            EXPECT_EQ(RefusalOf(cut), c.says);
        });
}

// The FONT records the workbook holds.
std::int32_t FontCount(const std::vector<std::uint8_t>& file) {
    TMemoryStream stream(file);
    TXlsFile xls;
    xls.OpenStream(stream, 0);
    return xls.Globals().Fonts().Count();
}

// Records that hold only settings the conversion never reads (a window's zoom and scroll place,
// column widths, fonts, styles and their extensions, the colours of the XFEXT records and the
// check sum that ties them to the XFs, who saved the file last), or that still say all the
// conversion takes from them (a blank cell's place, a date system of 1900 that no missing byte
// could make 1904): cut short, each keeps the fields
// it holds whole and takes defaults for the rest, the trace notes it by the record's name, and
// every cell of the workbook converts. A cut FONT still counts as one font: the XFs after it name
// their fonts by position, and in a BIFF5 workbook a font's character set says how the cells of
// its XFs read. Lengths past the fields the conversion reads (the WINDOW2 options, which say
// whether zeros show; the columns and XF of a COLINFO; the character set of a BIFF5 FONT).
TEST(XlsFileCutRecords, ARecordOfSettingsAloneCutShortTakesItsDefaults) {
    const TRecordCutCase cases[] = {
        {"containers/ole2/lo_basic.xls", biff_id::kWindow2, 0, {2, 9, 11, 17}},
        {"containers/ole2/lo_basic.xls", 0x0055, 0, {0, 1}},  // DEFCOLWIDTH
        {"containers/ole2/lo_basic.xls", biff_id::kFont, 0, {0, 5, 14, 15, 29}},
        {"containers/ole2/lo_basic.xls", biff_id::kStyle, 0, {0, 1, 3}},  // a built-in style
        {"containers/ole2/lo_basic.xls", biff_id::kColInfo, 0, {8, 9}},
        {"corpus/sheetjs/1904/1904.xls", biff_id::kXFCrc, 0, {0, 14, 19}},
        {"corpus/sheetjs/1904/1904.xls", biff_id::kXFExt, 0, {0, 19, 24, 30, 44}},
        {"corpus/sheetjs/1904/1904.xls", biff_id::kStyle, 18, {3, 10, 17}},  // "20% - Accent1"
        {"corpus/sheetjs/1904/1904.xls", biff_id::kStyleEx, 0, {0, 12, 17, 40}},
        // The Japanese workbook: its fonts' character sets choose the code page of its cells.
        {"biff5/phonetic_text_932.xls", biff_id::kFont, 0, {13, 14, 20}},
        {"biff5/phonetic_text_932.xls", biff_id::kStyle, 16, {1, 2, 10}},
        {"biff5/phonetic_text_932.xls", biff_id::kWindow2, 0, {2, 5}},
        {"biff5/phonetic_text_932.xls", 0x0099, 0, {0, 1}},  // STANDARDWIDTH
        {"biff5/phonetic_text_932.xls", biff_id::kColInfo, 0, {8, 9}},
        {"corpus/sheetjs/biff5/text_and_numbers.xls", biff_id::kWriteAccess, 0, {0, 2}},
        {"corpus/sheetjs/biff5/text_and_numbers.xls", biff_id::kStyleEx, 0, {12}},
        // Blank cells: their format, or cells the body lost, are all a cut takes; no value hangs
        // on them, and no blank reaches the table the conversion takes.
        {"gridimport/outlines.xls", biff_id::kMulBlank, 0, {6, 8, 3}},
        {"gridimport/outlines.xls", biff_id::kBlank, 0, {4, 5}},
        {"corpus/sheetjs/biff5/text_and_numbers.xls", biff_id::kBlank, 0, {4, 5}},
        // The 1900 date system's 00 alone: no second byte makes the word 1, the 1904 system.
        {"corpus/sheetjs/1904/1900.xls", biff_id::kDateMode, 0, {1}},
    };
    for (const auto& c : cases) {
        const std::string name = Utf16ToUtf8(std::u16string(BiffRecordName(c.id)));
        ForEachCut(c, [&](const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& cut, std::size_t) {
            const std::string wholeCells = Convert(whole).Cells;
            testing::TIgnoredSettingNotes trace;
            try {
                EXPECT_EQ(Convert(cut).Cells, wholeCells);
            } catch (const EVevaRuzException& e) {
                ADD_FAILURE() << "refused: " << e.what();
                return;
            }
            EXPECT_EQ(trace.Settings, std::vector<std::string>{name});
            if (c.id == biff_id::kFont) {
                EXPECT_EQ(FontCount(cut), FontCount(whole));
            }
        });
    }
}

// An XFEXT record whose sizes contradict each other holds colours alone, as a cut one does: the
// properties it holds whole and readable refine their XF, the rest take their defaults, and the
// trace notes it. The 1904 workbook's first XFEXT lists two properties, the first 20 bytes long.
TEST(XlsFileCutRecords, AnXFExtRecordWhoseSizesContradictEachOtherTakesItsDefaults) {
    std::u16string streamName;
    const std::vector<std::uint8_t> stream =
        WorkbookStream(std::string(TABULOR_FIXTURES) + "/corpus/sheetjs/1904/1904.xls", streamName);
    const std::vector<TRecordAt> records = RecordsOf(stream);
    const std::size_t body = records[FirstRecord(records, biff_id::kXFExt)].Offset + 4;
    ASSERT_EQ(stream[body + 18], 2);
    ASSERT_EQ(stream[body + 22], 20);
    const TConverted whole = Convert(xlstest::MakeCompoundFile(streamName, stream));
    const struct {
        const char* what;
        std::size_t at;  // in the body
        std::uint8_t value;
    } cases[] = {
        {"nine properties listed", 18, 9},
        {"a property of 2 bytes, shorter than its own header", 22, 2},
        {"a property running past the record", 22, 200},
        {"a font colour of 2 bytes", 22, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> patched = stream;
        patched[body + c.at] = c.value;
        testing::TIgnoredSettingNotes trace;
        try {
            EXPECT_EQ(Convert(xlstest::MakeCompoundFile(streamName, patched)).Cells, whole.Cells);
        } catch (const EVevaRuzException& e) {
            ADD_FAILURE() << "refused: " << e.what();
            continue;
        }
        EXPECT_EQ(trace.Settings, std::vector<std::string>{"XFEXT"});
    }
}

// A PRINTSIZE record serves printing only: one too short for its value leaves the setting unset,
// the trace notes it, and every cell converts.
TEST(XlsFileCutRecords, AShortPrintSizeRecordLeavesTheSettingUnset) {
    std::u16string streamName;
    const std::vector<std::uint8_t> stream = WorkbookStream(std::string(TABULOR_FIXTURES) + "/gridimport/outlines.xls", streamName);
    const std::vector<TRecordAt> records = RecordsOf(stream);
    // In front of the first sheet's SETUP record, where the spreadsheet application writes it.
    const std::size_t setup = FirstRecord(records, 0x00A1);
    const TConverted whole = Convert(xlstest::MakeCompoundFile(streamName, stream));
    const struct {
        std::vector<std::uint8_t> body;
        std::int32_t printSize;
        std::vector<std::string> notes;
    } cases[] = {
        {{3, 0}, 3, {}},
        {{2, 0, 7}, 2, {}},
        {{3}, -1, {"PRINTSIZE"}},
        {{}, -1, {"PRINTSIZE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.size());
        const std::vector<std::uint8_t> file =
            xlstest::MakeCompoundFile(streamName, InsertRecord(stream, records, setup, 0x0033, c.body));
        testing::TIgnoredSettingNotes trace;
        TMemoryStream input(file);
        TXlsFile xls;
        xls.OpenStream(input, 0);
        EXPECT_EQ(trace.Settings, c.notes);
        EXPECT_EQ(xls.Workbook().Sheet(0).PageSetup().PrintSize, c.printSize);
        EXPECT_EQ(xls.Workbook().Sheet(1).PageSetup().PrintSize, -1);
        EXPECT_EQ(Convert(file).Cells, whole.Cells);
    }
}

}  // namespace
}  // namespace tabulor
