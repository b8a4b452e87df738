/*
 * Runs every BIFF8 workbook stream of the corpus through the record classes directly and counts
 * how many decode without a workbook-code exception. ReadIntoModel walks the records in stream
 * order, feeding globals records into one shared set of format tables, collecting merged ranges
 * per sheet and strings from SST and LABEL, then finishes the tables and resolves every cell XF's
 * format. The test needs more than 40 BIFF8 streams and at most 3 failures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "Core/Exceptions.h"
#include "XlsAdapter/model/BoundSheets.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/MergedCells.h"
#include "XlsAdapter/model/Palette.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/XFCrc.h"
#include "XlsAdapter/model/XFExt.h"
#include "XlsAdapter/model/XFRecords.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/format_tables.h"

namespace tabulor {
namespace {

// Adds to the shared format tables the bound sheets, the last palette seen, one merged-range list
// per sheet section and the SST strings.
struct TModel : testing::TFormatTables {
  TBoundSheetList sheets;
  std::unique_ptr<TPaletteRecord> palette;
  std::vector<TRangeList<TMergedCells>> merged;
  std::vector<TExcelString> strings;
};

// Puts every record the record model decodes into a model, the way the loader will.
void ReadIntoModel(std::vector<std::unique_ptr<TxBaseRecord>>& records, TModel& m) {
  // -1 until the globals BOF, 0 inside the globals, then one more per sheet section.
  int section = -1;
  std::uint32_t crc = 0;
  // crcCount starts at -1 so the XFExt step below cannot run unless an XFCRC record supplied a
  // count.
  std::int64_t xfCount = 0, crcCount = -1;
  std::uint32_t crcValue = 0;
  TMiscRecordList xfExt;
  for (auto& rec : records) {
    const auto& d = rec->Data;
    switch (rec->Id) {
      case 0x002F: return;  // encrypted from here on
      case 0x0809:
        ++section;
        if (section > 0) m.merged.emplace_back();
        break;
      case kFormatRecordId: m.formats.Add(std::make_unique<TFormatRecord>(*rec)); break;
      case kFontRecordId: m.fonts.AddFontRecord(std::make_unique<TFontRecord>(rec->Id, 0, d)); break;
      case kXFRecordId:
        // Only globals XFs count; each one adds to the running count and CRC that the XFCRC values
        // are compared with.
        if (section == 0) {
          m.map.AddXF(TXFRecord::Create(rec->Id, &m.map, m.fills, m.borders, d));
          UpdateXFCrc(d, crc);
          ++xfCount;
        }
        break;
      case kStyleRecordId: m.styles.Add(std::make_unique<TStyleRecord>(0, &m.map, d)); break;
      case kStyleExRecordId: m.styles.ApplyStyleEx(TStyleExRecord(rec->Id, d)); break;
      case kBoundSheetRecordId: m.sheets.Add(std::make_unique<TBoundSheetRecord>(rec->Id, d)); break;
      case kPaletteRecordId: m.palette = std::make_unique<TPaletteRecord>(rec->Id, d); break;
      case kXFCrcRecordId: {
        TXFCRCRecord r(d);
        crcCount = r.Count;
        crcValue = r.Crc;
        break;
      }
      case kXFExtRecordId: xfExt.Add(std::make_unique<TXFExtRecord>(rec->Id, d)); break;
      case kMergedCellsRecordId:
        if (!m.merged.empty()) m.merged.back().Add(TCellMergingRecord(rec->Id, d).ToMergedCells());
        break;
      case 0x00FC: {  // SST: total and unique counts, then the strings across CONTINUE records
        // The reader starts after the two 4-byte counts, and the unique count is read from offset
        // 4.
        TRecordReader reader(*rec, 8);
        std::int64_t unique = GetCardinalChecked(d, 4);
        // Stops at the unique count or when the record and its CONTINUE pieces run out, whichever
        // comes first.
        for (std::int64_t i = 0; i < unique && reader.BytesLeft() > 0; ++i) {
          TExcelString s;
          s.ReadFromRecords(2, reader);
          m.strings.push_back(std::move(s));
        }
        break;
      }
      case 0x0204: {  // LABEL
        // The string follows row, column and XF, six bytes in all; it is decoded and thrown away.
        TRecordReader reader(*rec, 6);
        TExcelString s;
        s.ReadFromRecords(2, reader);
        break;
      }
      default: break;
    }
    // XFExt records are applied at the globals EOF only when the XFCRC count and CRC both match
    // the XFs actually read.
    if (rec->Id == 0x000A && section == 0 && crcCount == xfCount && crcValue == crc && xfExt.Count() > 0) {
      m.map.ApplyXFExt(xfExt, m);
      xfExt.Clear();
    }
  }
  // After the walk, the default XF, Normal style and outline styles are put in place, then every
  // cell XF is resolved into one reused format and every sheet name is read.
  m.cellXFs.EnsureDefaultXF(m);
  m.cellXFs.EnsureNormalStyle(m.styles);
  m.styles.AddOutlineStyles();
  TVrzFormat format;
  for (int i = 0; i < m.cellXFs.Count(); ++i)
    m.cellXFs[i]->FillFormat(&m.styles, m.fonts, format, m.fills, m.borders, m.formats);
  for (int i = 0; i < m.sheets.Count(); ++i) m.sheets.Records.GetSheetName(i);
}

// Every BIFF8 workbook stream of the corpus goes through the record model: it reads, or fails
// with an error of the workbook code; it never crashes (the suite runs under the sanitizers).
TEST(RecordCorpus, EveryBiff8StreamReadsRecordByRecord) {
  namespace fs = std::filesystem;
  int files = 0, biff8 = 0, read = 0;
  std::vector<std::string> failures;
  for (const auto& entry : fs::recursive_directory_iterator(TABULOR_CORPUS)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xls") continue;
    ++files;
    std::vector<std::uint8_t> stream;
    try {
      TMemoryStream file(testing::ReadFileBytes(entry.path().string()));
      TOle2File ole(file, true);
      if (ole.NotOle2()) continue;
      if (!ole.TrySelectStream(u"Workbook", true) && !ole.TrySelectStream(u"Book", true)) continue;
      stream = ole.ReadWholeStream();
    } catch (const std::exception&) {
      continue;  // the container reader's own tests cover damaged containers
    }
    // Keeps only streams that open with a BOF record (id 0x0809) whose version word is 0x0600.
    if (stream.size() < 6 || stream[0] != 0x09 || stream[1] != 0x08 || stream[4] != 0x00 || stream[5] != 0x06) continue;
    ++biff8;
    try {
      auto records = testing::WalkRecords(stream);
      TModel model;
      ReadIntoModel(records, model);
      ++read;
    } catch (const EVevaRuzException& e) {
      failures.push_back(entry.path().filename().string() + ": " + e.what());
    }
  }
  for (const auto& f : failures) std::cout << "  not read: " << f << "\n";
  std::cout << "  " << files << " .xls files, " << biff8 << " BIFF8 streams, " << read << " read\n";
  EXPECT_GT(biff8, 40);
  EXPECT_GE(read, biff8 - 3);
}

}  // namespace
}  // namespace tabulor
