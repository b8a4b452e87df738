#pragma once
// A small record walker over a BIFF8 "Workbook" stream held in memory, standing in for the
// compound-file reader and the BIFF8 loader in tests of the record model. It frames records,
// attaches CONTINUE pieces, yields an EOF when the stream runs out, and creates the record
// classes of the cell model; every other record becomes a raw record.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/model/BoundSheets.h"
#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/MergedCells.h"
#include "XlsAdapter/model/Palette.h"
#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/model/SST.h"
#include "XlsAdapter/model/Sections.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/model/XFCrc.h"
#include "XlsAdapter/model/XFExt.h"
#include "XlsAdapter/model/XFRecords.h"

namespace tabulor::testing {

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends one record (id, body) to a stream.
inline void PutRecord(std::vector<uint8_t>& stream, int id, const std::vector<uint8_t>& body) {
  stream.push_back(static_cast<uint8_t>(id));
  stream.push_back(static_cast<uint8_t>(id >> 8));
  stream.push_back(static_cast<uint8_t>(body.size()));
  stream.push_back(static_cast<uint8_t>(body.size() >> 8));
  stream.insert(stream.end(), body.begin(), body.end());
}

class TBiffStreamLoader : public TBaseRecordLoader {
 public:
  TBiffStreamLoader(std::vector<uint8_t> stream, TSST* sst)
      : TBaseRecordLoader(sst, nullptr), FStream(std::move(stream)) {}
  // Loads into these globals: XF records go through their map, which must exist.
  TBiffStreamLoader(std::vector<uint8_t> stream, TWorkbookGlobals& globals)
      : TBaseRecordLoader(&globals.SST(), globals.XFMap()), FStream(std::move(stream)), FGlobals(&globals) {}

  bool IsBiff8() const override { return true; }
  bool Eof() const override { return FStream.size() - FPos < 4; }

  void ReadHeader() override {
    if (Eof()) RaiseAdapterError(XlsErr::EndOfStream, 4);
    RecordHeader.Id = static_cast<uint16_t>(FStream[FPos] | FStream[FPos + 1] << 8);
    RecordHeader.Size = static_cast<uint16_t>(FStream[FPos + 2] | FStream[FPos + 3] << 8);
    FPos += 4;
  }

  std::unique_ptr<TBaseRecord> LoadRecord(TRCX* rcx, bool) override {
    const int32_t id = RecordHeader.Id;
    TRecordBytes body = ReadBody();
    if (rcx) {
      rcx->Row = body.size() >= 3 ? GetWordChecked(body, 0) : 0;
      rcx->Col = 0;
      rcx->XF = 0;
      if (IsCell(id)) {
        rcx->Col = GetWordChecked(body, 2);
        rcx->XF = XFMap ? XFMap->GetCellXF(GetWordChecked(body, 4)) : GetWordChecked(body, 4);
      }
    }
    std::unique_ptr<TBaseRecord> record = Create(id, std::move(body));
    Next();
    while (RecordHeader.Id == 0x003C) {
      auto piece = std::make_unique<TContinueRecord>(RecordHeader.Id, ReadBody());
      Next();
      record->AddContinue(std::move(piece));
    }
    return record;
  }

  std::unique_ptr<TBaseRecord> LoadUnparsedRecord() override {
    const int32_t id = RecordHeader.Id;
    TRecordBytes body = ReadBody();
    std::unique_ptr<TBaseRecord> record;
    if (id == TEOFRecord::kId) record = std::make_unique<TEOFRecord>(id, std::move(body));
    else if (id == TBOFRecord::kId) record = std::make_unique<TBOFRecord>(id, std::move(body));
    else record = std::make_unique<TxBaseRecord>(id, std::move(body));
    Next();
    return record;
  }

 private:
  static bool IsCell(int32_t id) {
    switch (id) {
      case 0x0006: case 0x0406: case 0x00D6: case 0x00FD: case 0x0201: case 0x0203:
      case 0x0204: case 0x0205: case 0x027E:
        return true;
      default:
        return false;
    }
  }

  TRecordBytes ReadBody() {
    const size_t size = RecordHeader.Size;
    if (size > 8233) RaiseAdapterError(XlsErr::ExcelInvalid);
    if (FStream.size() - FPos < size) RaiseAdapterError(XlsErr::EndOfStream, size);
    TRecordBytes body(FStream.begin() + static_cast<std::ptrdiff_t>(FPos),
                      FStream.begin() + static_cast<std::ptrdiff_t>(FPos + size));
    FPos += size;
    return body;
  }

  // The stream's end closes whatever section is open.
  void Next() {
    if (Eof()) {
      RecordHeader.Id = TEOFRecord::kId;
      RecordHeader.Size = 0;
    } else {
      ReadHeader();
    }
  }

  std::unique_ptr<TBaseRecord> Create(int32_t id, TRecordBytes body) {
    switch (id) {
      case 0x0006: case 0x0406: return TFormulaRecord::CreateFormulaRecord(body);
      case 0x000A: return std::make_unique<TEOFRecord>(id, std::move(body));
      case 0x0022: return std::make_unique<T1904Record>(body);
      case 0x0031: return std::make_unique<TFontRecord>(id, 0, body);
      case 0x003D: return std::make_unique<TWindow1Record>(id, std::move(body));
      case 0x0085: return std::make_unique<TBoundSheetRecord>(id, std::move(body));
      case 0x0092: return std::make_unique<TPaletteRecord>(id, std::move(body));
      case 0x00E5: return std::make_unique<TCellMergingRecord>(id, std::move(body));
      case 0x041E: return std::make_unique<TFormatRecord>(body);
      case 0x0042: return std::make_unique<TCodePageRecord>(id, std::move(body));
      case 0x00A0: return std::make_unique<TSCLRecord>(id, std::move(body));
      case 0x00A1: return std::make_unique<TSetupRecord>(id, std::move(body));
      case 0x00BD: return std::make_unique<TMulRKRecord>(XFMap, std::move(body));
      case 0x00BE: return std::make_unique<TMulBlankRecord>(XFMap, std::move(body));
      case 0x00D6: return std::make_unique<TRStringRecord>(std::move(body));
      case 0x00FC: return std::make_unique<TSSTRecord>(id, std::move(body));
      case 0x00FD: return TLabelSSTRecord::Create(body);
      case 0x0200: return std::make_unique<TDimensionsRecord>(id, std::move(body));
      case 0x0201: return std::make_unique<TBlankRecord>();
      case 0x0203: return TNumberRecord::Create(body);
      case 0x0204: return std::make_unique<TLabelRecord>(std::move(body));
      case 0x0205: return TBoolErrRecord::Create(body);
      case 0x0207: return std::make_unique<TStringRecord>(id, std::move(body));
      case 0x0208: return TRowRecord::Create(body, XFMap);
      case 0x023E: return std::make_unique<TWindow2Record>(id, body);
      case 0x027E: return TRKRecord::Create(body);
      case 0x04BC: return std::make_unique<TBiff8ShrFmlaRecord>(id, std::move(body));
      case 0x0809: return std::make_unique<TBOFRecord>(id, std::move(body));
      case 0x0293: return std::make_unique<TStyleRecord>(0, XFMap, body);
      case 0x087C: return std::make_unique<TXFCRCRecord>(body);
      case 0x087D: return std::make_unique<TXFExtRecord>(id, std::move(body));
      case 0x00E0:
        if (FGlobals) {
          auto xf = TXFRecord::Create(id, XFMap, FGlobals->Fills(), FGlobals->Borders(), body);
          uint32_t crc = static_cast<uint32_t>(XFCrc);
          UpdateXFCrc(body, crc);
          XFCrc = static_cast<int32_t>(crc);
          ++XFCount;
          return xf;
        }
        return std::make_unique<TxBaseRecord>(id, std::move(body));
      default: return std::make_unique<TxBaseRecord>(id, std::move(body));
    }
  }

  std::vector<uint8_t> FStream;
  size_t FPos = 0;
  TWorkbookGlobals* FGlobals = nullptr;
};

}  // namespace tabulor::testing
