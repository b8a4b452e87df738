#pragma once
// Loads the workbook of an opened XLSX package into the record model: the globals first (the
// sheets need the sheet list, the date system and the default font), then the shared strings and
// every sheet in the workbook's order.
#include "XlsAdapter/model/Workbook.h"

namespace tabulor {

class TDocumentProperties;
class TOpenXmlReader;

class TXlsxPackageLoader final : public TWorkbookPartsLoader {
public:
    // properties, when given, receives the package's document properties.
    explicit TXlsxPackageLoader(TOpenXmlReader& reader, TDocumentProperties* properties = nullptr)
        : reader_(reader), properties_(properties) {}

    void LoadParts(TWorkbookGlobals& globals, TSheetList& sheets) override;
    bool MacroEnabled() const { return macroEnabled_; }

private:
    TOpenXmlReader& reader_;
    TDocumentProperties* properties_;
    bool macroEnabled_ = false;
};

}  // namespace tabulor
