#include "XlsAdapter/model/BiffSections.h"

#include "Core/Messages.h"
#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/model/RecordPlace.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/SheetList.h"
#include "XlsAdapter/model/WorkbookGlobals.h"

namespace tabulor {

namespace {

// The name the globals bound to the sheet at this index; empty when they bound none.
std::u16string BoundSheetName(TWorkbookGlobals& globals, int32_t index) {
  TBoundSheetList& bound = globals.BoundSheets();
  return index >= 0 && index < bound.Count() ? bound.Records.GetSheetName(index) : std::u16string();
}

// One section: the globals, or one sheet appended to sheets. `sheetName` receives the sheet's
// name as soon as it is known.
void LoadSection(TBaseRecordLoader& loader, TWorkbookGlobals& globals, TSheetList& sheets, std::u16string& sheetName) {
  const int32_t id = loader.RecordHeader.Id;
  std::unique_ptr<TBaseRecord> record = loader.ReadRecord(false);
  if (id == TBOFRecord::kId) {
    std::unique_ptr<TBOFRecord> bof = RecordAs<TBOFRecord>(record);
    if (!bof) RaiseAdapterError(XlsErr::ExcelInvalid);
    const int32_t type = bof->SheetType();
    if (type == TBOFRecord::kGlobals) {
      globals.LoadFromStream(loader, std::move(bof));
    } else {
      std::unique_ptr<TSheet> sheet;
      if (type == TBOFRecord::kWorksheet) sheet = std::make_unique<TWorkSheet>(&globals);
      else if (type == TBOFRecord::kChart) sheet = std::make_unique<TChartSheet>(&globals);
      else if (type == TBOFRecord::kMacroSheet) sheet = std::make_unique<TMacroSheet>(&globals);
      else sheet = std::make_unique<TVrzUnsupportedSheet>(&globals);
      TSheet* raw = sheet.get();
      sheets.Add(std::move(sheet));
      sheetName = BoundSheetName(globals, sheets.Count() - 1);
      raw->LoadFromStream(loader, std::move(bof));
    }
  } else if (id != TEOFRecord::kId) {
    RaiseAdapterError(XlsErr::ExcelInvalid);
  }
}

}  // namespace

void LoadBiffSections(TBaseRecordLoader& loader, TWorkbookGlobals& globals, TSheetList& sheets) {
  loader.ReadHeader();
  while (!loader.Eof() && loader.RecordHeader.Id != 0) {
    // Every record of the stream is loaded below this point: a refusal is given its place here.
    std::u16string sheetName;
    const int64_t sectionStart = loader.RecordHeader.Offset;
    try {
      LoadSection(loader, globals, sheets, sheetName);
    } catch (...) {
      RaiseAgainWithRecordPlace(RecordPlaceText(loader, sectionStart, sheetName));
    }
    const int32_t bound = globals.SheetCount();
    if (bound > 0 && sheets.Count() >= bound) break;
  }
}

}  // namespace tabulor
