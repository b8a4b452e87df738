#pragma once
// Tokens of the element names the XLSX readers know, and the namespaces and relationship types
// they meet. A name becomes its token through a table keyed by the name's hash; the name is then
// compared in full, so a different name that happens to share a hash is never taken for a known
// one.
//
// To teach the readers a new element, add it to TABULOR_XLSX_NAMES (alphabetical order, ignoring
// case); its token is xt_<name>.
#include <cstdint>
#include <string_view>

namespace tabulor {

#define TABULOR_XLSX_NAMES(X)                                                                            \
    X(alignment) X(AlternateContent) X(autoFilter) X(b) X(bgColor) X(bookViews) X(border) X(borders)      \
    X(bottom) X(brk) X(c) X(calcPr) X(cellStyle) X(cellStyles) X(cellStyleXfs) X(cellWatches) X(cellXfs)  \
    X(charset) X(chartsheet) X(Choice) X(col) X(colBreaks) X(color) X(colors) X(cols) X(condense)         \
    X(conditionalFormatting) X(controls) X(customProperties) X(customSheetViews) X(customWorkbookViews)   \
    X(dataConsolidate) X(dataValidation) X(dataValidations) X(definedName) X(definedNames) X(diagonal)    \
    X(dialogsheet) X(dimension) X(drawing) X(dxf) X(dxfs) X(end) X(evenFooter) X(evenHeader) X(extend)    \
    X(externalReference) X(externalReferences) X(extLst) X(f) X(Fallback) X(family) X(fgColor)           \
    X(fileRecoveryPr) X(fileSharing) X(fileVersion) X(fill) X(fills) X(firstFooter) X(firstHeader)        \
    X(font) X(fonts) X(formula1) X(formula2) X(functionGroups) X(gradientFill) X(headerFooter)            \
    X(horizontal) X(hyperlink) X(hyperlinks) X(i) X(ignoredErrors) X(indexedColors) X(is) X(left)         \
    X(legacyDrawing) X(legacyDrawingHF) X(macrosheet) X(mergeCell) X(mergeCells) X(mruColors) X(name)     \
    X(numFmt) X(numFmts) X(oddFooter) X(oddHeader) X(oleObjects) X(oleSize) X(outline) X(outlinePr)       \
    X(pageMargins) X(pageSetup) X(pageSetUpPr) X(pane) X(patternFill) X(phoneticPr) X(picture)            \
    X(pivotCaches) X(pivotSelection) X(printOptions) X(protectedRange) X(protectedRanges) X(protection)   \
    X(r) X(rFont) X(rgbColor) X(right) X(row) X(rowBreaks) X(rPh) X(rPr) X(scenarios) X(scheme)           \
    X(selection) X(shadow) X(sheet) X(sheetCalcPr) X(sheetData) X(sheetFormatPr) X(sheetPr)               \
    X(sheetProtection) X(sheets) X(sheetView) X(sheetViews) X(si) X(smartTagPr) X(smartTags)              \
    X(smartTagTypes) X(sortState) X(sst) X(start) X(stop) X(strike) X(styleSheet) X(sz) X(t) X(tabColor)  \
    X(tableParts) X(tableStyles) X(top) X(u) X(v) X(vertAlign) X(vertical) X(webPublishing)               \
    X(webPublishItems) X(webPublishObjects) X(workbook) X(workbookPr) X(workbookProtection)               \
    X(workbookView) X(worksheet) X(xf)

enum TXlsxToken : std::int32_t {
    xt_None = 0,
#define TABULOR_XLSX_TOKEN(name) xt_##name,
    TABULOR_XLSX_NAMES(TABULOR_XLSX_TOKEN)
#undef TABULOR_XLSX_TOKEN
    xt_Count
};

// The token of a name as TOpenXmlReader::ElementName gives it; xt_None for any other name.
TXlsxToken XlsxToken(std::u16string_view name);
// The name of a token (empty for xt_None and out-of-range values).
std::u16string_view XlsxTokenName(TXlsxToken token);
// The hash the name table is keyed by: lookup3 over the UTF-16LE bytes of the name.
std::uint32_t XlsxNameHash(std::u16string_view name);

namespace xlsxns {
inline constexpr char16_t SpreadsheetMain[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr char16_t Relationships[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char16_t MarkupCompatibility[] = u"http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr char16_t DrawingMain[] = u"http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr char16_t Excel2006Main[] = u"http://schemas.microsoft.com/office/excel/2006/main";
}  // namespace xlsxns

namespace xlsxrel {
inline constexpr char16_t OfficeDocument[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr char16_t SharedStrings[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr char16_t Styles[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr char16_t Connections[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/connections";
inline constexpr char16_t Theme[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr char16_t QueryTable[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/queryTable";
inline constexpr char16_t VbaProject[] = u"http://schemas.microsoft.com/office/2006/relationships/vbaProject";
}  // namespace xlsxrel

namespace xlsxct {
inline constexpr char16_t MacroEnabledMain[] = u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
inline constexpr char16_t MacroEnabledTemplate[] = u"application/vnd.ms-excel.template.macroEnabled.main+xml";
inline constexpr char16_t Template[] = u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
}  // namespace xlsxct

}  // namespace tabulor
