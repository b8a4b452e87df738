// Workbooks cut to every shorter length, opened as the program opens them: each cut either says
// that the file is damaged or cut short, or (when every stream it reads is whole) gives exactly
// the cells of the whole file. No cut may give other cells, or refuse in other words.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"

using namespace tabulor;

namespace {

const std::string kFixtures = std::string(TABULOR_FIXTURES) + "/";

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text with each run of digits as one '#': refusals of one kind at different places.
std::string Shape(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c < '0' || c > '9') out += c;
        else if (out.empty() || out.back() != '#') out += '#';
    return out;
}

// Every sheet's name and every stored cell with the text its format shows: what a conversion
// can take from the workbook.
std::string Cells(const TXlsFile& constFile) {
    TXlsFile& file = const_cast<TXlsFile&>(constFile);
    std::string out;
    const std::int32_t active = file.GetActiveSheet();
    for (std::int32_t sheet = 1; sheet <= file.SheetCount(); ++sheet) {
        file.SetActiveSheet(sheet);
        out += "[" + Utf16ToUtf8(file.GetActiveSheetName()) + "]\n";
        for (std::int32_t row = 1; row <= file.GetRowCount(); ++row)
            file.ForEachCellOfRow(row, [&](std::int32_t col, const TCellValue& value, std::int32_t xf) {
                out += std::to_string(row) + "," + std::to_string(col) + "\t" +
                       Utf16ToUtf8(file.FormatCell(value, xf).Text.Value) + "\n";
            });
    }
    file.SetActiveSheet(active);
    return out + "active " + std::to_string(active) + "\n";
}

// "cells:" and the cells when the bytes open as a workbook, else "refused: " and the text.
std::string Outcome(const std::vector<std::uint8_t>& bytes) {
    TXlsFile file;
    try {
        TMemoryStream stream(bytes);
        file.OpenStream(stream, TXlsFile::kDetect);
    } catch (const EVevaRuzException& e) {
        return std::string("refused: ") + e.what();
    }
    return "cells:" + Cells(file);
}

// "it ends at byte L, its ... go(es) on to byte X": L and X, or {0, 0} for any other cause.
std::pair<std::size_t, std::size_t> Figures(const std::string& cause) {
    std::size_t l = 0, x = 0;
    int used = 0;
    if (std::sscanf(cause.c_str(), "it ends at byte %zu, its header goes on to byte %zu).%n", &l, &x, &used) == 2 &&
        used == int(cause.size()))
        return {l, x};
    if (std::sscanf(cause.c_str(), "it ends at byte %zu, its sector tables go on to byte %zu).%n", &l, &x, &used) == 2 &&
        used == int(cause.size()))
        return {l, x};
    return {0, 0};
}

struct TSweep {
    const char* fixture;
    // From this length on, every stream the conversion reads is whole in the cut (worked out from
    // python3-olefile's layout of the file); below it, some byte the open needs is missing.
    std::size_t wholeFrom;
    // Every length inside these byte ranges (the header, the sector tables, the directory, and
    // the lengths around wholeFrom); every `stride`-th length elsewhere.
    std::vector<std::pair<std::size_t, std::size_t>> dense;
    std::size_t stride;
};

// Cuts below wholeFrom refuse with the file's size and how far its header or tables go on (both
// true: the cut's length, and no further than the whole file); cuts from wholeFrom on convert the
// whole file's cells.
TEST(XlsFileCutSweep, EveryCutRefusesAsCutOrGivesTheWholeFilesCells) {
    // A cut that converts costs a whole load (some milliseconds under the sanitizers), so away
    // from the tables and from wholeFrom the larger files are cut at a stride.
    const TSweep sweeps[] = {
        // LibreOffice, BIFF8 in the mini stream, cut to every length: the directory is last, and
        // the "Workbook" entry (entry 1 of the sector at 6656) ends at 6912.
        {"corpus/xlrd/formula_test_names.xls", 6912, {{0, 7680}}, 1},
        // The spreadsheet application, BIFF8 in sectors 2 to 27: the stream ends at 1536 + 13198;
        // the mini FAT, the mini stream and the second directory sector after it are not read.
        {"corpus/xlrd/formula_test_sjmachin.xls", 14734, {{0, 1536}, {14720, 14750}}, 97},
        // The spreadsheet application (Mac), BIFF5 "Book": with no "Workbook" entry the whole
        // directory is needed to know there is none, and its second sector is the file's last.
        {"corpus/sheetjs/biff5/write.xls", 10752, {{0, 1536}, {9216, 9728}, {10240, 10752}}, 31},
        // Gnumeric, BIFF5, the FAT in the last sector (7680): its entries for sectors 0 to 13 end
        // at 7680 + 14 * 4.
        {"biff5/gn_measurements.xls", 7736, {{0, 1024}, {6656, 7760}}, 13},
    };
    const std::string cutShort = "refused: The file is damaged or cut short (";
    for (const TSweep& s : sweeps) {
        const std::vector<std::uint8_t> whole = FileBytes(kFixtures + s.fixture);
        ASSERT_FALSE(whole.empty()) << s.fixture;
        const std::string wholeCells = Outcome(whole);
        ASSERT_EQ(wholeCells.rfind("cells:", 0), 0u) << s.fixture << ": " << wholeCells;
        std::size_t tried = 0, refused = 0, same = 0, toTheEnd = 0;
        // Outcomes that break the rule, each with the first and last length that gave it and how often.
        std::map<std::string, std::tuple<std::size_t, std::size_t, std::size_t>> wrong;
        // From one byte on: an empty file says that it has zero bytes.
        for (std::size_t length = 1; length < whole.size(); ++length) {
            bool dense = false;
            for (const auto& [from, to] : s.dense) dense = dense || (length >= from && length < to);
            if (!dense && length % s.stride != 0) continue;
            ++tried;
            const std::string outcome = Outcome(std::vector<std::uint8_t>(whole.begin(), whole.begin() + length));
            std::string fault;
            if (length >= s.wholeFrom) {
                if (outcome == wholeCells) ++same;
                else fault = "not the whole file's cells: " + outcome.substr(0, 200);
            } else if (outcome.rfind(cutShort, 0) != 0) {
                fault = "not refused as cut short: " + outcome.substr(0, 200);
            } else {
                const auto [l, x] = Figures(outcome.substr(cutShort.size()));
                if (l != length || x <= l || x > whole.size()) fault = "figures not true: " + outcome.substr(0, 200);
                else ++refused, toTheEnd += x == whole.size();
            }
            if (fault.empty()) continue;
            auto& [first, last, count] = wrong[Shape(fault)];
            if (count++ == 0) first = length;
            last = length;
        }
        std::printf("%s (%zu bytes): %zu cuts, %zu refused as cut short (%zu naming the whole file's end), %zu give "
                    "the whole file's cells\n",
                    s.fixture, whole.size(), tried, refused, toTheEnd, same);
        for (const auto& [text, where] : wrong)
            ADD_FAILURE() << s.fixture << ": " << std::get<2>(where) << " cuts from " << std::get<0>(where) << " to "
                          << std::get<1>(where) << " bytes: " << text;
        EXPECT_EQ(refused + same, tried) << s.fixture;
    }
}

}  // namespace
