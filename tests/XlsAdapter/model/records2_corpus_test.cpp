// Every BIFF8 workbook of the corpus loads into the cell model or fails with a numbered
// error; nothing crashes, hangs or reads out of bounds (the suite also runs under the sanitizers).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Core/FileStream.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/Workbook.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/biff8/XlsWorkbookLoad.h"

namespace tabulor {
namespace {

namespace fs = std::filesystem;

// The "Workbook" stream of a BIFF8 file; empty for anything else.
std::vector<uint8_t> Biff8Stream(const fs::path& path) {
  try {
    TFileStream file(path.string());
    TOle2File ole(file, true);
    if (ole.NotOle2() || !ole.TrySelectStream(u"Workbook", true)) return {};
    std::vector<uint8_t> stream = ole.ReadWholeStream();
    // A globals BOF of version 0x0600 first.
    if (stream.size() < 8 || stream[0] != 0x09 || stream[1] != 0x08 || stream[4] != 0x00 || stream[5] != 0x06)
      return {};
    return stream;
  } catch (const EVevaRuzException&) {
    return {};  // a damaged container is the compound-file reader's concern
  } catch (const std::exception&) {
    return {};
  }
}

// Encrypted files are the decryption tests' and the reading API's corpus test's concern.
bool IsEncrypted(const std::vector<uint8_t>& stream) {
  size_t pos = 0;
  while (pos + 4 <= stream.size()) {
    const int id = stream[pos] | stream[pos + 1] << 8;
    const size_t size = stream[pos + 2] | stream[pos + 3] << 8;
    if (id == 0x002F) return true;
    if (id == 0x000A) return false;
    pos += 4 + size;
  }
  return false;
}

// Loads the file as the reading API does and reads what the API asks for: every cell, its
// resolved format and the sheet settings.
void LoadAndRead(const fs::path& path) {
  TFileStream file(path.string());
  TOle2File ole(file, false);
  ole.SelectStream(u"Workbook");
  TWorkbook workbook;
  LoadXlsWorkbook(ole, true, workbook);
  const TWorkbookGlobals& globals = workbook.Globals();
  TVrzFormat format;
  for (int32_t xf = 0; xf < globals.CellXFs().Count(); ++xf) globals.GetCellFormat(xf, format);
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    TSheet& sheet = workbook.Sheet(s);
    sheet.GetZoom();
    sheet.GetPrintLandscape();
    sheet.GetHideZeroValues();
    const TCellList& cells = sheet.Cells();
    const int32_t cols = cells.ColCount();
    for (int32_t r = 0; r < cells.Count(); ++r) {
      const TCellAndRowRecordList& row = cells.GetRow(r);
      for (int32_t i = 0; i < row.Count(); ++i) {
        int32_t xf;
        TCellValue value;
        cells.GetValue(r, xf, value, -1, row.GetItem(i).GetCol());
        globals.GetCellFormatString(xf);
        EXPECT_LT(row.GetItem(i).GetCol(), cols);
      }
      sheet.GetRowOutlineLevel(r);
    }
  }
}

// Refused files of the corpus with their error numbers; every other BIFF8 workbook loads. A file
// that starts or stops being refused changes this list on purpose.
const std::map<std::string, int> kRefused = {};
constexpr int kBiff8Workbooks = 58;  // unencrypted BIFF8 workbooks in the corpus

TEST(Records2Corpus, EveryBiff8WorkbookLoadsOrFailsWithANumberedError) {
  const fs::path root(TABULOR_CORPUS);
  ASSERT_TRUE(fs::exists(root)) << "no corpus at " << root;
  int loaded = 0;
  std::map<std::string, int> refused;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xls") continue;
    std::vector<uint8_t> stream = Biff8Stream(entry.path());
    if (stream.empty() || IsEncrypted(stream)) continue;
    const std::string name = fs::relative(entry.path(), root).generic_string();
    SCOPED_TRACE(name);
    try {
      LoadAndRead(entry.path());
      ++loaded;
    } catch (const EVevaRuzXlsAdapterException& e) {
      refused[name] = e.ErrorCode;
    } catch (const EVevaRuzCoreException& e) {
      refused[name] = 1000 + e.ErrorCode;  // core errors apart from reader errors
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a numbered error: " << e.what();
    }
  }
  EXPECT_EQ(refused, kRefused);
  EXPECT_EQ(loaded + int(refused.size()), kBiff8Workbooks);
  RecordProperty("loaded", loaded);
}

}  // namespace
}  // namespace tabulor
