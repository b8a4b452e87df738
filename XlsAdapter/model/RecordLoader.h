#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/BaseRecords.h"

namespace tabulor {

class TBiff8XFMap;
class TCell;
class TSST;
class TStream;
class TTheme;

struct TRecordHeader {
  uint16_t Id = 0;
  uint16_t Size = 0;
  // Where the record's header starts in the stream of records; -1 where no record stands.
  int64_t Offset = -1;
};

// Base of the record-stream loaders (BIFF8, BIFF5/7, Pocket Excel). The sections look at the
// current header's id, then ask for the record; the loader reads the next header as it goes.
class TBaseRecordLoader : public TNextRecordSource {
 public:
  TBaseRecordLoader(TSST* sst, TBiff8XFMap* xfMap, int32_t xfExtSetting = 0)
      : SST(sst), XFMap(xfMap), XFExtSetting(xfExtSetting) {}
  ~TBaseRecordLoader() override = default;

  virtual bool IsBiff8() const = 0;
  // The current record as its record object, or nullptr for a record the loader drops. rcx,
  // when given, receives row, column and mapped XF of cell records.
  std::unique_ptr<TBaseRecord> LoadRecord(TRCX* rcx, bool inGlobals);
  // A NUMBER or RK record read straight into its cell, with no record object on the way, as
  // sheets hold numbers inline; false, with nothing read, for any other record. rcx receives the
  // cell's row, column and mapped XF.
  bool LoadNumberCell(TRCX& rcx, TCell& cell);
  // The current record as a BOF, an EOF or a raw record, with no rule applied.
  std::unique_ptr<TBaseRecord> LoadUnparsedRecord();
  virtual void ReadHeader() = 0;
  virtual bool Eof() const = 0;
  virtual void AfterLoad() {}
  // Fills `theme` from the theme package a THEME record carries; false when this loader reads
  // no theme packages (the theme then stays as it was).
  virtual bool ReadThemePackage(TStream& package, TTheme& theme) const { return false; }
  virtual void SeekToSheet(int32_t sheetIndex) {}
  // What the record offsets count in, for messages: "the workbook stream" unless the loader
  // reads a file of records of its own.
  virtual std::u16string_view RecordsIn() const { return u"the workbook stream"; }
  // A record id in messages: its name and the id as the stream stores it ("LABEL 0x0204").
  virtual std::u16string RecordText(uint16_t id) const;

  std::unique_ptr<TBaseRecord> ReadRecord(bool inGlobals) { return LoadRecord(nullptr, inGlobals); }
  // A record read on behalf of the one being loaded: a failure in the one still names it.
  std::unique_ptr<TBaseRecord> ReadNextRecord() override;

  // The record whose loading or processing is under way: the last one handed out (or being read)
  // at the outermost level. A refusal names it.
  const TRecordHeader& Dispatched() const { return dispatched_; }
  // Whether that record was read whole: a failure now comes from the work done on it, or on the
  // records kept before it, once it is handed out.
  bool DispatchedLoaded() const { return dispatchedLoaded_; }

  TRecordHeader RecordHeader;
  TSST* SST;
  TBiff8XFMap* XFMap;
  // Running CRC and count of the XF records read, compared with the XFCRC record.
  int32_t XFCrc = 0;
  int32_t XFCount = 0;
  // 1 keeps the globals from applying XFEXT records.
  int32_t XFExtSetting;

 protected:
  virtual std::unique_ptr<TBaseRecord> DoLoadRecord(TRCX* rcx, bool inGlobals) = 0;
  virtual bool DoLoadNumberCell(TRCX& rcx, TCell& cell) { return false; }
  virtual std::unique_ptr<TBaseRecord> DoLoadUnparsedRecord() = 0;

  // A refusal raised now names the record whose header was read last, not the one being loaded:
  // for a record that may not stand where it does.
  void BlameCurrentRecord() {
    dispatched_ = RecordHeader;
    dispatchedLoaded_ = false;
  }

  // The load position `body` gives: its row (the word at 0 once the body holds 3 bytes) and, for
  // a cell record, its column and mapped XF. A cell record too short for its row and column is
  // reader error 14: it would put a value where none is. One that holds them but not its XF (a
  // blank cut short: no value hangs on its format) takes XF 0, and the trace notes it.
  TRCX RecordPosition(uint16_t id, const TRecordBytes& body, bool isCell) const;

  // The records that may only follow a formula, shared by the BIFF8 and BIFF5/7 streams: an
  // ARRAY or TABLE is read at once and kept by the FORMULA before it, a STRING must follow a
  // record that carries a formula. False, with nothing read, when `nextId` is none of them.
  bool ApplyFormulaFollowers(std::unique_ptr<TBaseRecord>& record, uint16_t nextId, bool inGlobals);

 private:
  // Names `here` as the record under way while `load` reads it, and after it returns.
  template <typename F>
  auto Dispatch(F&& load);

  TRecordHeader dispatched_;
  bool dispatchedLoaded_ = false;
};

// The load context of one globals load.
class TWorkbookLoader {
 public:
  explicit TWorkbookLoader(TBaseRecordLoader* loader) : Loader(loader) {}
  int32_t XFCrcCount = -1;
  int32_t XFCrcValue = 0;
  TMiscRecordList XFExtList;
  TBaseRecordLoader* Loader;
};

}  // namespace tabulor
