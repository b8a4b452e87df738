/*
 * Implements the shared parts of TBaseRecordLoader: the Dispatch wrapper that tracks which record
 * a failure should name, the reading of a record's position, and the check on records that may
 * only follow a formula. LoadRecord, LoadNumberCell and LoadUnparsedRecord each pass through
 * Dispatch into the subclass's Do methods. A follower read during a load goes through LoadRecord
 * again, so dispatched_ briefly names the follower. It is set back afterwards, either by the outer
 * Dispatch or by ReadNextRecord.
 */
#include "XlsAdapter/model/RecordLoader.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/RecordPlace.h"
#include "XlsAdapter/model/Sections.h"
#include "XlsAdapter/model/XFRecords.h"

namespace tabulor {

// The record stays the one dispatched while it is read (a failure names it) and afterwards,
// while the sections work on it; a follower read on the way is named only when it fails.
template <typename F>
auto TBaseRecordLoader::Dispatch(F&& load) {
  // Copied before load runs, because loading reads the next header into RecordHeader.
  const TRecordHeader here = RecordHeader;
  dispatched_ = here;
  dispatchedLoaded_ = false;
  auto result = load();
  // Set again because a nested load, such as a follower read through ReadRecord, changed it to
  // name the follower.
  dispatched_ = here;
  dispatchedLoaded_ = true;
  return result;
}

std::unique_ptr<TBaseRecord> TBaseRecordLoader::LoadRecord(TRCX* rcx, bool inGlobals) {
  return Dispatch([&] { return DoLoadRecord(rcx, inGlobals); });
}

bool TBaseRecordLoader::LoadNumberCell(TRCX& rcx, TCell& cell) {
  return Dispatch([&] { return DoLoadNumberCell(rcx, cell); });
}

std::unique_ptr<TBaseRecord> TBaseRecordLoader::LoadUnparsedRecord() {
  return Dispatch([&] { return DoLoadUnparsedRecord(); });
}

std::u16string TBaseRecordLoader::RecordText(uint16_t id) const { return BiffRecordText(id); }

TRCX TBaseRecordLoader::RecordPosition(uint16_t id, const TRecordBytes& body, bool isCell) const {
  // Every record of a sheet passes here: the words are read where the sizes were just tested.
  auto word = [&](std::size_t at) { return static_cast<uint16_t>(body[at] | body[at + 1] << 8); };
  TRCX rcx;
  // With fewer than 3 bytes the row stays as TRCX starts it.
  if (body.size() >= 3) rcx.Row = word(0);
  if (!isCell) return rcx;
  if (body.size() < 4) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  rcx.Col = word(2);
  if (body.size() < 6) {
    NoteShortRecord(id, body.size(), 6);
    return rcx;
  }
  const uint16_t fileXF = word(4);
  // Without an XF map the file's index is used unchanged.
  rcx.XF = XFMap ? XFMap->GetCellXF(fileXF) : fileXF;
  return rcx;
}

std::unique_ptr<TBaseRecord> TBaseRecordLoader::ReadNextRecord() {
  const TRecordHeader outer = dispatched_;
  const bool outerLoaded = dispatchedLoaded_;
  // Passes true for inGlobals whatever the outer load was.
  std::unique_ptr<TBaseRecord> record = ReadRecord(true);
  dispatched_ = outer;
  dispatchedLoaded_ = outerLoaded;
  return record;
}

bool TBaseRecordLoader::ApplyFormulaFollowers(std::unique_ptr<TBaseRecord>& record, uint16_t nextId,
                                              bool inGlobals) {
  using namespace biff_id;
  switch (nextId) {
    case kArray:
    case kArray2:
    case kTable: {
      auto* formula = dynamic_cast<TFormulaRecord*>(record.get());
      if (!formula) {
        // Names the record just found (the ARRAY or TABLE), which may not follow a record that is
        // not a formula.
        BlameCurrentRecord();
        RaiseAdapterError(XlsErr::ExcelInvalid);
      }
      std::unique_ptr<TBaseRecord> follower = ReadRecord(inGlobals);
      // A follower of any other kind, or nullptr, is dropped, and true is still returned.
      if (auto array = RecordAs<TArrayRecord>(follower)) formula->ArrayRecord = std::move(array);
      else if (auto table = RecordAs<TTableRecord>(follower)) formula->TableRecord = std::move(table);
      return true;
    }
    case kString: {
      TBaseRecord* r = record.get();
      const bool carriesFormula = dynamic_cast<TFormulaRecord*>(r) || dynamic_cast<TBiff8ShrFmlaRecord*>(r) ||
                                  dynamic_cast<TArrayRecord*>(r) || dynamic_cast<TTableRecord*>(r);
      if (!carriesFormula) {
        BlameCurrentRecord();
        RaiseAdapterError(XlsErr::ExcelInvalid);
      }
      // The STRING itself is not read here.
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tabulor
