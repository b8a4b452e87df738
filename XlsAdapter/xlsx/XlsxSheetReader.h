#pragma once
// Reads the shared-strings part and the sheet parts of an XLSX package into the record model:
// the shared string table, one sheet object per sheet part with its rows, cells, merged ranges,
// window, zoom, column widths and page setup.
//
// The sheet data is read in one pass over the XML tags with scratch buffers that live as long as
// the loader: nothing is allocated per cell once they are warm, except the record of a cell whose
// value needs one (a text of its own, a formula).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CellValue.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/SheetList.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace tabulor {

// An "si" or "is" element: its text and the runs that carry a font of their own. Consumes the
// element whole.
void ReadXlsxRichString(TOpenXmlReader& reader, std::u16string& text, std::vector<TRTFRun>& runs);

class TXlsxSheetLoader {
public:
    TXlsxSheetLoader(TOpenXmlReader& reader, TWorkbookGlobals& globals);

    // The part the workbook relates by the sharedStrings type, into the globals' table; nothing
    // without one.
    void LoadSharedStrings();
    // Appends one sheet and reads its part; an empty id appends an empty worksheet. The sheet is
    // completed (FixMissingRecords) before it is appended.
    void LoadSheet(const std::u16string& relationshipId, TSheetList& sheets);

private:
    // The range of an array or data-table formula and what its value cells become.
    struct TArrayRange {
        std::int32_t R1, C1, R2, C2;
    };
    // A cell's t attribute.
    enum class TCellKind { Number, Boolean, Date, Error, Inline, Shared, Str };

    std::unique_ptr<TSheet> ReadSheetPart();
    void ReadSheetChildren(TSheet& sheet);
    void ReadSheetData(TSheet& sheet);
    void ReadRow(TSheet& sheet);
    void ReadCell(TSheet& sheet);
    void ReadFormula(TSheet& sheet);
    void ReadMergeCells(TSheet& sheet);
    void ReadSheetViews(TSheet& sheet);
    void ReadSheetView(TSheet& sheet);
    void ReadSheetFormatPr(TSheet& sheet);
    void ReadCols(TSheet& sheet);
    void ReadPageSetup(TSheet& sheet);
    void ReadPageMargins(TSheet& sheet);
    void ReadPrintOptions(TSheet& sheet);
    // The elements around the cells (XlsxSheetElements.cpp).
    void ReadSheetPr(TSheet& sheet);
    void ReadHeaderFooter(TSheet& sheet);
    void ReadBreaks(std::vector<TPageBreak>& breaks);
    void ReadAutoFilter(TSheet& sheet);
    void ReadHyperlinks(TSheet& sheet);
    void ReadDataValidations(TSheet& sheet);
    void ReadProtectedRanges(TSheet& sheet);
    void ReadSheetProtection(TSheet& sheet);
    void ReadDrawingId(std::u16string& id);
    void ReadPane(TWindow2Record& window2, TWindow& window);
    void ReadSelection(TWindow& window);
    std::unique_ptr<TBaseRecord> PageLayoutViewRecord(bool pageLayout) const;
    // Runs as stored for BIFF (first character and font number, 4 bytes each); fonts are added
    // to the workbook's font list.
    TRecordBytes RunBytes(const std::vector<TRTFRun>& runs);
    [[noreturn]] void RaiseCellError(const std::u16string& what) const;
    std::u16string CellName() const;
    std::u16string Place() const;
    // Reads an attribute of a row or a cell that the conversion needs: a value that is no value
    // of its kind refuses the sheet with the element and the attribute named (place as in
    // attribute_).
    template <class F>
    auto ReadNeeded(std::u16string_view place, F&& parse) -> decltype(parse());
    std::int64_t SharedStringIndex() const;
    bool BooleanValue() const;
    std::int32_t OutlineLevel() const;
    double ParseNumber(const std::u16string& text) const;
    bool InArrayRange(std::int32_t row, std::int32_t col);
    // The result cached in the c element just read (v and is in the scratch): a formula's own,
    // or, for a value cell inside an array formula's range, the formula's result there.
    TSingleFormulaValue CachedResult(TCellKind kind, bool hasValue, bool hasInline, bool formulaCell,
                                     const TCellList& cells);
    // A cached result that cannot be read leaves the cell empty; the load goes on.
    void ReportUnreadableResult(const std::u16string& what) const;

    TOpenXmlReader& r_;
    TWorkbookGlobals& globals_;
    std::u16string sheetName_;
    // The auto filter waits for the merged ranges, which come later in the part: its drop-downs
    // follow the merged groups of its first row.
    std::optional<TExcelRange> autoFilterRange_;

    // Per sheetData.
    std::int32_t row_ = -1;
    std::int32_t col_ = -1;
    // The attribute of the row or the cell being read ("element <c>, attribute s"), which a
    // refusal then names; empty while no attribute is read.
    std::u16string_view attribute_;
    bool mergeFormulas_ = false;
    std::vector<TArrayRange> arrayRanges_;

    // Scratch of the cell loop.
    std::u16string value_;
    std::u16string formulaText_;
    std::u16string inlineText_;
    std::vector<TRTFRun> inlineRuns_;
    bool hasFormula_ = false;
    std::u16string formulaType_;
};

}  // namespace tabulor
