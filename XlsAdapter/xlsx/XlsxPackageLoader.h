#pragma once
// Loads the workbook of an opened XLSX package into the record model: the globals first (the
// sheets need the sheet list, the date system and the default font), then the shared strings and
// every sheet in the workbook's order.
#include "XlsAdapter/model/Workbook.h"

namespace tabulor {

class TOpenXmlReader;

class TXlsxPackageLoader final : public TWorkbookPartsLoader {
public:
    explicit TXlsxPackageLoader(TOpenXmlReader& reader) : reader_(reader) {}

    void LoadParts(TWorkbookGlobals& globals, TSheetList& sheets) override;
    bool MacroEnabled() const { return macroEnabled_; }

private:
    TOpenXmlReader& reader_;
    bool macroEnabled_ = false;
};

}  // namespace tabulor
