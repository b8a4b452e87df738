#pragma once
// The parts of an XLSX package that describe the workbook rather than hold it: the theme of the
// main part and the package's document properties. A package may leave any of them out; a
// relationship that names a part the package lacks leaves the defaults standing, as nothing of
// a value or a display text depends on them.
namespace tabulor {

class TDocumentProperties;
class TOpenXmlReader;
class TWorkbookGlobals;

// The colours of the theme part into the globals' theme.
void LoadXlsxTheme(TOpenXmlReader& reader, TWorkbookGlobals& globals);
// The core, extended and custom properties, replacing what `properties` held.
void LoadXlsxDocumentProperties(TOpenXmlReader& reader, TDocumentProperties& properties);

}  // namespace tabulor
