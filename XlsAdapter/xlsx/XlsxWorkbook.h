#pragma once
// The workbook-wide parts of an XLSX package: the workbook part (sheets, windows, date system),
// the styles and the connections, read into the workbook globals in the order the sheets need.
namespace tabulor {

class TOpenXmlReader;
class TWorkbookGlobals;

struct TXlsxWorkbookKind {
    bool MacroEnabled = false;
    bool Template = false;
};

// The workbook part; tells whether the package is macro-enabled or a template.
TXlsxWorkbookKind LoadXlsxWorkbook(TOpenXmlReader& reader, TWorkbookGlobals& globals);
// The connections part, kept as its XML text.
void LoadXlsxConnections(TOpenXmlReader& reader, TWorkbookGlobals& globals);

// Workbook, styles and connections, then the records the globals must have. A workbook that
// lists no sheet is reader error 4. Shared strings and sheets come after this.
TXlsxWorkbookKind LoadXlsxGlobals(TOpenXmlReader& reader, TWorkbookGlobals& globals);

}  // namespace tabulor
