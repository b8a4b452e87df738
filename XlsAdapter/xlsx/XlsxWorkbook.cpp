#include "XlsAdapter/xlsx/XlsxWorkbook.h"

#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxStyles.h"

namespace tabulor {

// Stop-gap of the reading path: the sheet list, the active tab and the date system; the full
// workbook reader replaces it.
TXlsxWorkbookKind LoadXlsxWorkbook(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    TXlsxWorkbookKind kind;
    reader.OpenMainPart(kind.MacroEnabled, kind.Template);
    globals.IsTemplate = kind.Template;
    reader.NextTag();
    while (reader.OnTag()) {
        if (reader.Token() != xt_workbook) {
            reader.SkipElement();
            continue;
        }
        TXlsxElementLoop children(reader);
        while (children.Next()) {
            switch (reader.Token()) {
                case xt_sheets: {
                    TXlsxElementLoop sheets(reader);
                    while (sheets.Next()) {
                        if (reader.Token() == xt_sheet) {
                            const std::u16string state = reader.GetAttribute(u"state");
                            const std::int32_t options = state == u"hidden" ? 1 : state == u"veryHidden" ? 2 : 0;
                            const std::int32_t id = TextToInt(reader.GetAttribute(u"sheetId"));
                            globals.BoundSheets().Add(TBoundSheetRecord::CreateFromXlsx(
                                options, reader.GetRelationshipAttribute(u"id"), reader.GetAttribute(u"name")));
                            globals.BoundSheets().AddTabId(static_cast<std::uint32_t>(id));
                        }
                        reader.SkipElement();
                    }
                    break;
                }
                case xt_bookViews: {
                    TXlsxElementLoop views(reader);
                    while (views.Next()) {
                        if (reader.Token() == xt_workbookView) {
                            auto window = TWindow1Record::CreateDefault();
                            window->SetActiveSheet(reader.GetAttributeAsInt(u"activeTab", 0));
                            globals.AddWindow1(std::move(window));
                        }
                        reader.SkipElement();
                    }
                    break;
                }
                case xt_workbookPr:
                    globals.SetDates1904(reader.GetAttributeAsBool(u"date1904", false));
                    reader.FinishElement();
                    break;
                default: reader.SkipElement();
            }
        }
    }
    reader.ClosePart();
    return kind;
}

void LoadXlsxConnections(TOpenXmlReader&, TWorkbookGlobals&) {}

TXlsxWorkbookKind LoadXlsxGlobals(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    const TXlsxWorkbookKind kind = LoadXlsxWorkbook(reader, globals);
    LoadXlsxStyles(reader, globals);
    LoadXlsxConnections(reader, globals);
    globals.FixMissingRecords();
    if (globals.SheetCount() == 0) RaiseAdapterError(XlsErr::ExcelInvalid);
    return kind;
}

}  // namespace tabulor
