#pragma once
// BIFF8 "Workbook" streams that tests write record by record, read by the product's own loader:
// each stream is wrapped in a compound file as a file on disk holds it, so that every record goes
// through the product's dispatch and a record the product ignores fails the test that needs it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Stream.h"
#include "XlsAdapter/biff8/XlsRecordLoader.h"
#include "XlsAdapter/biff8/XlsWorkbookLoad.h"
#include "XlsAdapter/model/Workbook.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/xls_test_util.h"

namespace tabulor::testing {

// Appends one record (id, body) to a stream.
inline void PutRecord(std::vector<uint8_t>& stream, int id, const std::vector<uint8_t>& body) {
  xlstest::AddRecord(stream, static_cast<uint16_t>(id), body);
}

// The product's BIFF8 loader over a stream in memory, loading into the given globals (their XF
// map, when they have one, maps the XF numbers).
class TXlsStreamLoader {
 public:
  TXlsStreamLoader(const std::vector<uint8_t>& stream, TWorkbookGlobals& globals)
      : file_(xlstest::MakeCompoundFile(u"Workbook", stream)),
        ole_(file_, false),
        loader_((ole_.SelectStream(u"Workbook"), ole_), encryption_, &globals.SST(), globals.XFMap(), &globals.Fills(), &globals.Borders()) {}

  TXlsRecordLoader& operator*() { return loader_; }
  TXlsRecordLoader* operator->() { return &loader_; }

 private:
  TMemoryStream file_;
  TOle2File ole_;
  TEncryptionData encryption_;
  TXlsRecordLoader loader_;
};

// Loads a whole BIFF8 workbook stream the way the reading API does.
inline void LoadXlsStream(const std::vector<uint8_t>& stream, TWorkbook& workbook) {
  TMemoryStream file(xlstest::MakeCompoundFile(u"Workbook", stream));
  TOle2File ole(file, false);
  ole.SelectStream(u"Workbook");
  LoadXlsWorkbook(ole, true, workbook);
}

}  // namespace tabulor::testing
