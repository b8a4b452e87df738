// Real workbooks written by LibreOffice and Gnumeric, read through the record model and compared
// with what python3-xlrd (formatting_info=True) read from the same files.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Utf.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/biff_stream_loader.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

using testing::ReadFileBytes;
using testing::ReadTsvRows;

std::string FixturePath(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/records2/" + name; }

std::u16string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return Utf8ToUtf16(bytes);
}

// A workbook loaded the way the reading API loads it.
struct LoadedBook {
  TWorkbook workbook;
  TWorkbookGlobals* globals = nullptr;
  std::vector<TSheet*> sheets;
};

std::unique_ptr<LoadedBook> Load(const std::string& name) {
  auto book = std::make_unique<LoadedBook>();
  testing::LoadXlsStream(ReadFileBytes(FixturePath(name + ".workbook")), book->workbook);
  book->globals = &book->workbook.Globals();
  for (int32_t i = 0; i < book->workbook.SheetCount(); ++i) book->sheets.push_back(&book->workbook.Sheet(i));
  return book;
}

// The plain value a cell shows: a formula shows its cached result.
std::string Describe(const TCellValue& v) {
  auto number = [](double d) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(d)));
    return std::string("n:") + buf;
  };
  if (v.IsFormula()) {
    const TSingleFormulaValue& r = v.FormulaResult;
    if (r.IsNumber()) return number(r.Number);
    if (r.IsString()) return "s:" + Utf16ToUtf8(r.Text);
    if (r.IsBoolean()) return std::string("b:") + (r.Number != 0 ? "1" : "0");
    if (r.IsError()) return "e:" + std::to_string(static_cast<int>(r.Number));
    return "empty";
  }
  if (v.IsNumber()) return number(v.AsNumber());
  if (v.IsString()) return "s:" + Utf16ToUtf8(v.AsString().Value);
  if (v.IsBoolean()) return std::string("b:") + (v.AsBoolean() ? "1" : "0");
  if (v.IsError()) return "e:" + std::to_string(v.AsError());
  return "blank";
}

std::string Expected(const std::string& kind, const std::string& value) {
  if (kind == "n") return "n:" + value;
  if (kind == "s") return "s:" + Utf16ToUtf8(FromHex(value));
  if (kind == "b") return "b:" + value;
  if (kind == "e") return "e:" + value;
  return "blank";
}

class Records2Fixture : public ::testing::TestWithParam<std::string> {};

TEST_P(Records2Fixture, AgreesWithXlrd) {
  const std::string name = GetParam();
  auto book = Load(name);
  const auto table = ReadTsvRows(FixturePath(name + ".expected"));
  ASSERT_FALSE(table.empty());
  size_t expectedCells = 0;
  std::map<int, size_t> cellsPerSheet;
  for (const auto& f : table) {
    if (f[0] == "datemode") {
      EXPECT_EQ(book->globals->Dates1904(), f[1] == "1");
    } else if (f[0] == "sheets") {
      ASSERT_EQ(book->sheets.size(), std::stoul(f[1]));
    } else if (f[0] == "sheet") {
      const TSheet& sheet = *book->sheets.at(std::stoul(f[1]));
      SCOPED_TRACE("sheet " + f[1]);
      EXPECT_EQ(sheet.SheetType(), 0);
      EXPECT_EQ(book->globals->GetSheetName(std::stoi(f[1])), FromHex(f[2]));
      EXPECT_EQ(sheet.Cells().ColCount(), std::stoi(f[3]));
      EXPECT_EQ(sheet.GetHideZeroValues(), f[4] == "1");
      EXPECT_EQ(sheet.GetZoom(), std::stoi(f[5]));
    } else if (f[0] == "merged") {
      TSheet& sheet = *book->sheets.at(std::stoul(f[1]));
      const int r1 = std::stoi(f[2]), r2 = std::stoi(f[3]), c1 = std::stoi(f[4]), c2 = std::stoi(f[5]);
      for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
          const TExcelRange bounds = sheet.CellMergedBounds(r, c);
          EXPECT_EQ(std::tie(bounds.R1, bounds.R2, bounds.C1, bounds.C2), std::tie(r1, r2, c1, c2));
        }
      const TExcelRange outside = sheet.CellMergedBounds(r2 + 1, c2 + 1);
      EXPECT_EQ(outside.R1, r2 + 1);
      EXPECT_EQ(outside.C2, c2 + 1);
    } else if (f[0] == "row") {
      const TSheet& sheet = *book->sheets.at(std::stoul(f[1]));
      const int row = std::stoi(f[2]);
      const int height = std::stoi(f[3]);
      const bool hidden = f[4] == "1";
      const int outline = std::stoi(f[5]);
      SCOPED_TRACE("sheet " + f[1] + " row " + f[2]);
      if (sheet.Cells().HasRowRecord(row)) {
        const TRowData* data = sheet.Cells().GetRow(row).RowRecord();
        EXPECT_EQ(data->Height, height);
        EXPECT_EQ(data->IsHidden(), hidden);
        EXPECT_EQ(data->OutlineLevel(), outline);
        EXPECT_EQ(sheet.GetRowOutlineLevel(row), outline);
      } else {
        // Only a ROW record that says nothing beyond the defaults may be dropped.
        EXPECT_EQ(height, sheet.GetDefaultRowHeight());
        EXPECT_FALSE(hidden);
        EXPECT_EQ(outline, 0);
      }
    } else if (f[0] == "cell") {
      const int s = std::stoi(f[1]), row = std::stoi(f[2]), col = std::stoi(f[3]);
      SCOPED_TRACE("sheet " + f[1] + " cell " + f[2] + "," + f[3]);
      const TSheet& sheet = *book->sheets.at(static_cast<size_t>(s));
      int32_t xf = -2;
      TCellValue value;
      sheet.Cells().GetValue(row, xf, value, -1, col);
      EXPECT_EQ(Describe(value), Expected(f[4], f[5]));
      // The stored XF is a cell-XF index; what it stands for is the file XF's number format.
      EXPECT_GE(xf, 0);
      // xlrd names the built-in format 0 "General"; the model keeps it as the empty string.
      std::string format = Utf16ToUtf8(book->globals->GetCellFormatString(xf));
      if (format.empty()) format = "General";
      EXPECT_EQ(format, Utf16ToUtf8(FromHex(f[7])));
      EXPECT_TRUE(sheet.Cells().HasRowRecord(row));
      ++expectedCells;
      ++cellsPerSheet[s];
    }
  }
  // No cell beyond those xlrd sees.
  for (size_t s = 0; s < book->sheets.size(); ++s) {
    size_t count = 0;
    const TCellList& cells = book->sheets[s]->Cells();
    for (int32_t r = 0; r < cells.Count(); ++r) count += static_cast<size_t>(cells.GetRow(r).Count());
    EXPECT_EQ(count, cellsPerSheet[static_cast<int>(s)]) << "sheet " << s;
  }
  EXPECT_GT(expectedCells, 0u);
}

INSTANTIATE_TEST_SUITE_P(Writers, Records2Fixture,
                         ::testing::Values("values_lo", "values_gnumeric", "dates1904_lo", "dates1904_gnumeric"));

// What the tables above cannot say: print orientation, the last row, and the cells around
// the chart that LibreOffice embeds in the third sheet's section.
TEST(Records2Fixtures, SheetSettingsAndEmbeddedChart) {
  // LibreOffice keeps the active sheet of the input (the second); Gnumeric writes tab 0.
  for (auto [name, active] : {std::pair{"values_lo", 1}, std::pair{"values_gnumeric", 0}}) {
    SCOPED_TRACE(name);
    auto book = Load(name);
    ASSERT_EQ(book->sheets.size(), 3u);
    EXPECT_FALSE(book->sheets[0]->GetPrintLandscape());
    EXPECT_TRUE(book->sheets[1]->GetPrintLandscape());
    EXPECT_FALSE(book->sheets[2]->GetPrintLandscape());
    EXPECT_EQ(book->globals->GetActiveSheetIndex(), active);
    // The hidden row 75 (0-based 74) stays after the last cell; nothing follows it.
    EXPECT_EQ(book->sheets[0]->Cells().Count(), 75);
    EXPECT_TRUE(book->sheets[0]->Cells().GetRow(74).RowRecord()->IsHidden());
    TCellValue value;
    int32_t xf;
    book->sheets[2]->Cells().GetValue(7, xf, value, -1, 0);
    EXPECT_EQ(Describe(value), "s:after chart");
  }
}

}  // namespace
}  // namespace tabulor
