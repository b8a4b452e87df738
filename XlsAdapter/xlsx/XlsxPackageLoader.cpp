/*
 * Loads an XLSX package in a fixed order: theme, workbook globals, optional document properties,
 * shared strings, then each sheet.
 */
#include "XlsAdapter/xlsx/XlsxPackageLoader.h"

#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxDocumentParts.h"
#include "XlsAdapter/xlsx/XlsxSheetReader.h"
#include "XlsAdapter/xlsx/XlsxWorkbook.h"

namespace tabulor {

void TXlsxPackageLoader::LoadParts(TWorkbookGlobals& globals, TSheetList& sheets) {
    LoadXlsxTheme(reader_, globals);
    macroEnabled_ = LoadXlsxGlobals(reader_, globals).MacroEnabled;
    if (properties_) LoadXlsxDocumentProperties(reader_, *properties_);
    TXlsxSheetLoader loader(reader_, globals);
    loader.LoadSharedStrings();
    const TBoundSheetRecordList& bound = globals.BoundSheets().Records;
    // The sheets are loaded in the order of the globals' bound sheet records, each found by its
    // relationship id.
    for (std::int32_t i = 0; i < bound.Count(); ++i) loader.LoadSheet(bound[i]->RelationshipId, sheets);
}

}  // namespace tabulor
