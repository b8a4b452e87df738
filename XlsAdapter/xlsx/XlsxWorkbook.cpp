#include "XlsAdapter/xlsx/XlsxWorkbook.h"

#include <algorithm>

#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/XlsxChildren.h"
#include "XlsAdapter/xlsx/XlsxStyles.h"

namespace tabulor {


namespace {

const std::u16string kRelationshipsNamespace = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A window field of 16 bits; values beyond it are held at its ends.
std::int32_t Word(std::int32_t value) { return std::clamp(value, 0, 0xFFFF); }

void ReadWorkbookView(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    auto window = TWindow1Record::CreateDefault();
    // Window positions may be negative (a window left of the screen): they keep their bits.
    window->SetWindowLeft(reader.GetAttributeAsInt(u"xWindow", 0));
    window->SetWindowTop(reader.GetAttributeAsInt(u"yWindow", 0));
    window->SetWindowWidth(Word(reader.GetAttributeAsInt(u"windowWidth", 0)));
    window->SetWindowHeight(Word(reader.GetAttributeAsInt(u"windowHeight", 0)));
    std::int32_t options = 0;
    if (reader.GetAttributeAsBool(u"minimized", false)) options |= 0x02;
    if (reader.GetAttributeAsBool(u"showHorizontalScroll", true)) options |= 0x08;
    if (reader.GetAttributeAsBool(u"showVerticalScroll", true)) options |= 0x10;
    if (reader.GetAttributeAsBool(u"showSheetTabs", true)) options |= 0x20;
    if (!reader.GetAttributeAsBool(u"autoFilterDateGrouping", true)) options |= 0x40;
    const std::u16string visibility = reader.GetAttribute(u"visibility");
    if (visibility == u"hidden") options |= 0x01;
    else if (visibility == u"veryHidden") options |= 0x04;
    window->SetOptions(options);
    window->SetActiveSheet(Word(reader.GetAttributeAsInt(u"activeTab", 0)));
    window->SetFirstSheetVisible(Word(reader.GetAttributeAsInt(u"firstSheet", 0)));
    window->SetTabRatio(Word(reader.GetAttributeAsInt(u"tabRatio", 600)));
    globals.AddWindow1(std::move(window));
    reader.SkipElement();
}

void ReadSheet(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    const std::u16string state = reader.GetAttribute(u"state");
    const std::int32_t options = state == u"hidden" ? 1 : state == u"veryHidden" ? 2 : 0;
    // Every sheet must say which it is; a sheet without a number is no sheet this reader knows.
    const std::int32_t sheetId = TextToInt(reader.GetAttribute(u"sheetId"));
    globals.AddBoundSheet(sheetId, TBoundSheetRecord::CreateFromXlsx(
                                       options, reader.GetAttribute(u"id", kRelationshipsNamespace),
                                       reader.GetAttribute(u"name")));
    reader.SkipElement();
}

void ReadWorkbookPr(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    globals.SetDates1904(reader.GetAttributeAsBool(u"date1904", false));
    globals.Backup = reader.GetAttributeAsBool(u"backupFile", false);
    globals.RefreshAll = reader.GetAttributeAsBool(u"refreshAllConnections", false);
    const std::u16string objects = reader.GetAttribute(u"showObjects");
    globals.HideObj = objects == u"none" ? 2 : objects == u"placeholders" ? 1 : 0;
    reader.SkipElement();
}

void ReadWorkbook(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        if (name == xt_sheets) {
            xlsx::ForEachChild(reader, [&](TXlsxToken child) {
                if (child == xt_sheet) ReadSheet(reader, globals);
                else reader.SkipElement();
            });
        } else if (name == xt_bookViews) {
            xlsx::ForEachChild(reader, [&](TXlsxToken child) {
                if (child == xt_workbookView) ReadWorkbookView(reader, globals);
                else reader.SkipElement();
            });
        } else if (name == xt_workbookPr) {
            ReadWorkbookPr(reader, globals);
        } else if (name == xt_calcPr) {
            globals.PrecisionAsDisplayed = !reader.GetAttributeAsBool(u"fullPrecision", true);
            reader.SkipElement();
        } else {
            // Names, links, pivot caches, protection and the like: nothing that reading a sheet's
            // cells needs.
            reader.SkipElement();
        }
    });
}

}  // namespace

TXlsxWorkbookKind LoadXlsxWorkbook(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    TXlsxWorkbookKind kind;
    reader.OpenMainPart(kind.MacroEnabled, kind.Template);
    globals.IsTemplate = kind.Template;
    if (reader.NextTag() && !reader.IsEndElement() && reader.ElementName() == u"workbook")
        ReadWorkbook(reader, globals);
    return kind;
}

void LoadXlsxConnections(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    reader.OpenConnectionsPart();
    if (reader.NextTag() && !reader.IsEndElement()) globals.XlsxConnections = reader.ReadElementXml();
}

TXlsxWorkbookKind LoadXlsxGlobals(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    const TXlsxWorkbookKind kind = LoadXlsxWorkbook(reader, globals);
    LoadXlsxStyles(reader, globals);
    LoadXlsxConnections(reader, globals);
    globals.FixMissingRecords();
    if (globals.SheetCount() == 0) RaiseAdapterError(XlsErr::ExcelInvalid);
    return kind;
}

}  // namespace tabulor
