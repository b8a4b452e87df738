#include "XlsAdapter/model/RecordLoader.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/Sections.h"

namespace tabulor {

bool TBaseRecordLoader::ApplyFormulaFollowers(std::unique_ptr<TBaseRecord>& record, uint16_t nextId,
                                              bool inGlobals) {
  using namespace biff_id;
  switch (nextId) {
    case kArray:
    case kArray2:
    case kTable: {
      auto* formula = dynamic_cast<TFormulaRecord*>(record.get());
      if (!formula) RaiseAdapterError(XlsErr::ExcelInvalid);
      std::unique_ptr<TBaseRecord> follower = ReadRecord(inGlobals);
      if (auto array = RecordAs<TArrayRecord>(follower)) formula->ArrayRecord = std::move(array);
      else if (auto table = RecordAs<TTableRecord>(follower)) formula->TableRecord = std::move(table);
      return true;
    }
    case kString: {
      TBaseRecord* r = record.get();
      const bool carriesFormula = dynamic_cast<TFormulaRecord*>(r) || dynamic_cast<TBiff8ShrFmlaRecord*>(r) ||
                                  dynamic_cast<TArrayRecord*>(r) || dynamic_cast<TTableRecord*>(r);
      if (!carriesFormula) RaiseAdapterError(XlsErr::ExcelInvalid);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tabulor
