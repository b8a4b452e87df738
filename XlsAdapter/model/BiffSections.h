#pragma once
namespace tabulor {

class TBaseRecordLoader;
class TSheetList;
class TWorkbookGlobals;

// Reads a BIFF stream section by section: the globals, then one sheet per sheet BOF, appended
// to sheets. Stops at the stream's end, at a record id 0, or once every bound sheet is read.
void LoadBiffSections(TBaseRecordLoader& loader, TWorkbookGlobals& globals, TSheetList& sheets);

}  // namespace tabulor
