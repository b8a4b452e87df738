#pragma once
// The styles part of an XLSX package into the workbook globals: number formats, fonts, fills,
// borders, the style and cell XF lists, cell styles, the palette and differential formats.
namespace tabulor {

class TOpenXmlReader;
class TWorkbookGlobals;

// Without a styles part the globals keep their defaults.
void LoadXlsxStyles(TOpenXmlReader& reader, TWorkbookGlobals& globals);

}  // namespace tabulor
