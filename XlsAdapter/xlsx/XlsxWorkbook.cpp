/*
 * Reads the workbook part and the connections part of an XLSX package into the workbook globals,
 * mapping elements to the binary-format records and settings the model holds. LoadXlsxGlobals runs
 * in a fixed order: the workbook part, then the styles, then the connections, then
 * FixMissingRecords, and only after that checks that at least one sheet was read. ReadWorkbook
 * dispatches each top-level child to a reader that consumes it whole; a fixed list of elements is
 * skipped and unknown ones are kept as XML. The part's kind (macro-enabled, template) comes from
 * opening the main part and is returned to the caller.
 */
#include "XlsAdapter/xlsx/XlsxWorkbook.h"

#include <algorithm>
#include <memory>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/XlsxChildren.h"
#include "XlsAdapter/xlsx/XlsxStyles.h"

namespace tabulor {


namespace {

// Namespace of the relationship id attribute on sheet elements.
const std::u16string kRelationshipsNamespace = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A window field of 16 bits; values beyond it are held at its ends.
std::int32_t Word(std::int32_t value) { return std::clamp(value, 0, 0xFFFF); }

using namespace biff_id;

// Builds a record with a two-byte body holding the low 16 bits of value: 0x12345 is stored as
// 0x2345.
std::unique_ptr<TxBaseRecord> WordRecord(std::int32_t id, std::int64_t value) {
    auto record = std::make_unique<TxBaseRecord>(id, TRecordBytes{0, 0});
    record->SetWord(0, value & 0xFFFF);
    return record;
}

void ReadWorkbookView(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    auto window = TWindow1Record::CreateDefault();
    // Window positions may be negative (a window left of the screen): they keep their bits.
    window->SetWindowLeft(reader.GetSettingAsInt(u"xWindow", 0));
    window->SetWindowTop(reader.GetSettingAsInt(u"yWindow", 0));
    // Word clamps the value: a windowWidth of 70000 is stored as 65535, and -5 as 0.
    window->SetWindowWidth(Word(reader.GetSettingAsInt(u"windowWidth", 0)));
    window->SetWindowHeight(Word(reader.GetSettingAsInt(u"windowHeight", 0)));
    // With every attribute absent, the options come to 0x08|0x10|0x20 = 0x38.
    std::int32_t options = 0;
    if (reader.GetSettingAsBool(u"minimized", false)) options |= 0x02;
    if (reader.GetSettingAsBool(u"showHorizontalScroll", true)) options |= 0x08;
    if (reader.GetSettingAsBool(u"showVerticalScroll", true)) options |= 0x10;
    if (reader.GetSettingAsBool(u"showSheetTabs", true)) options |= 0x20;
    // This bit has the opposite sense to the attribute: it is set only when date grouping is
    // turned off.
    if (!reader.GetSettingAsBool(u"autoFilterDateGrouping", true)) options |= 0x40;
    // Choice index 1 (hidden) sets bit 0x01 and index 2 (veryHidden) sets bit 0x04; visible sets
    // neither.
    const std::int32_t visibility = reader.GetSettingAsChoice(u"visibility", {u"visible", u"hidden", u"veryHidden"}, 0);
    if (visibility == 1) options |= 0x01;
    else if (visibility == 2) options |= 0x04;
    window->SetOptions(options);
    window->SetActiveSheet(Word(reader.GetSettingAsInt(u"activeTab", 0)));
    window->SetFirstSheetVisible(Word(reader.GetSettingAsInt(u"firstSheet", 0)));
    window->SetTabRatio(Word(reader.GetSettingAsInt(u"tabRatio", 600)));
    // Every child of the workbookView is kept as XML on the window record.
    xlsx::ForEachChild(reader, [&](TXlsxToken) { window->FutureStorage.push_back(reader.ReadElementXml()); });
    globals.AddWindow1(std::move(window));
}

void ReadSheet(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    // The state's choice index (0 visible, 1 hidden, 2 veryHidden) is passed as the sheet's
    // options.
    const std::int32_t options = reader.GetSettingAsChoice(u"state", {u"visible", u"hidden", u"veryHidden"}, 0);
    // Every sheet must say which it is; a sheet without a number is no sheet this reader knows.
    const std::u16string id = reader.GetAttribute(u"sheetId");
    std::int32_t sheetId = 0;
    if (!TryTextToInt(id, sheetId))
        throw EConvertError(u"'" + id + u"' is not a valid integer value" + reader.AttributePlace(u"sheetId"));
    // The relationship id ties the sheet to its worksheet part; sheets are added in the order they
    // appear in the file.
    const std::u16string relationship = reader.GetAttribute(u"id", kRelationshipsNamespace);
    globals.AddBoundSheet(sheetId, TBoundSheetRecord::CreateFromXlsx(options, relationship, reader.GetAttribute(u"name")));
    reader.SkipElement();
}

void ReadWorkbookPr(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    globals.SetAutoCompressPictures(reader.GetSettingAsBool(u"autoCompressPictures", true));
    globals.Backup = reader.GetSettingAsBool(u"backupFile", false);
    globals.SetCheckCompatibility(reader.GetSettingAsBool(u"checkCompatibility", false));
    // The code name is set only when the attribute exists, so an absent one leaves the globals'
    // value as it was.
    if (reader.HasAttribute(u"codeName")) globals.SetCodeName(reader.GetAttribute(u"codeName"));
    globals.SetDates1904(reader.GetAttributeAsBool(u"date1904", false));
    globals.DefaultThemeVersion = reader.GetSettingAsInt(u"defaultThemeVersion", 0);
    TWorkbookGlobals::TBookExtFlags ext;
    ext.FilterPrivacy = reader.GetSettingAsBool(u"filterPrivacy", false);
    ext.HidePivotFieldList = reader.GetSettingAsBool(u"hidePivotFieldList", false);
    ext.PromptedSolutions = reader.GetSettingAsBool(u"promptedSolutions", false);
    ext.PublishItems = reader.GetSettingAsBool(u"publishItems", false);
    ext.ShowInkAnnotation = reader.GetSettingAsBool(u"showInkAnnotation", true);
    ext.ShowPivotChartFilter = reader.GetSettingAsBool(u"showPivotChartFilter", false);
    globals.SetBookExt(ext);
    globals.RefreshAll = reader.GetSettingAsBool(u"refreshAllConnections", false);
    globals.SetSaveExternalLinkValues(reader.GetSettingAsBool(u"saveExternalLinkValues", true));
    // The attribute is inverted: showBorderUnselectedTables="0" sets hide to true.
    globals.SetHideBorderUnselectedTables(!reader.GetSettingAsBool(u"showBorderUnselectedTables", true));
    // The choice index 0 to 2 (all, placeholders, none) is stored directly in HideObj.
    globals.HideObj = reader.GetSettingAsChoice(u"showObjects", {u"all", u"placeholders", u"none"}, 0);
    globals.SetUpdateLinks(reader.GetSettingAsChoice(u"updateLinks", {u"userSet", u"never", u"always"}, 0));
    reader.SkipElement();
}

void ReadCalcPr(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    const std::int64_t calcId = reader.GetSettingAsInt64(u"calcId", 0);
    // calcId 0, which is also the value when it is absent, leaves the recalculation id as it was.
    if (calcId != 0) globals.SetRecalcId(calcId);
    TCalcOptions& calc = globals.CalcOptions;
    const std::int32_t mode = reader.GetSettingAsChoice(u"calcMode", {u"manual", u"auto", u"autoNoTable"}, 1);
    // Only a non-default mode is written, so auto, whether stated or absent, leaves calc.Mode
    // unchanged.
    if (mode != 1) calc.Mode = mode;
    calc.CalcOnSave = reader.GetSettingAsBool(u"calcOnSave", true);
    // concurrentCalc="0" gives a thread count of 0; otherwise the count is concurrentManualCount,
    // or -1 when that is absent.
    globals.SetCalcThreadCount(reader.GetSettingAsBool(u"concurrentCalc", true)
                                   ? reader.GetSettingAsInt(u"concurrentManualCount", -1)
                                   : 0);
    globals.SetForceFullCalculation(reader.GetSettingAsBool(u"forceFullCalc", false));
    globals.PrecisionAsDisplayed = !reader.GetSettingAsBool(u"fullPrecision", true);
    calc.Iterate = reader.GetSettingAsBool(u"iterate", false);
    calc.IterateCount = reader.GetSettingAsInt(u"iterateCount", 100);
    calc.IterateDelta = reader.GetSettingAsDouble(u"iterateDelta", 0.001);
    // R1C1 turns A1 references off; A1, or an absent refMode, keeps them on.
    calc.A1References = reader.GetSettingAsChoice(u"refMode", {u"A1", u"R1C1"}, 0) == 0;
    reader.SkipElement();
}

// FILESHARING as the binary file stores it: read-only recommended, the reservation hash and the
// user's name; a reservation password also makes the file write-protected (WRITEPROT). The
// password is a 16-bit hash written in hexadecimal; what does not read as one (newer files hash
// otherwise) still reserves the file, with no hash of this form.
void ReadFileSharing(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    const bool readOnly = reader.GetSettingAsBool(u"readOnlyRecommended", false);
    const bool reserved = reader.FindAttribute(u"reservationPassword") != nullptr;
    const TExcelString user = TExcelString::Create(2, reader.GetAttribute(u"userName"));
    // Body layout: byte 0 is the read-only flag, byte 1 is zero, bytes 2 and 3 hold the hash low
    // byte first, and the user-name string starts at offset 4.
    TRecordBytes body(4 + static_cast<std::size_t>(user.TotalSize()), 0);
    body[0] = readOnly ? 1 : 0;
    const std::uint16_t hash = reader.GetSettingAsPasswordHash(u"reservationPassword");
    // Example: hash 0xABCD gives body[2] = 0xCD and body[3] = 0xAB.
    body[2] = static_cast<std::uint8_t>(hash);
    body[3] = static_cast<std::uint8_t>(hash >> 8);
    user.CopyToBytes(body, 4);
    // WRITEPROT is added before FILESHARING, and only when the reservation attribute exists at
    // all.
    if (reserved) globals.AddFileProtectionRecord(std::make_unique<TxBaseRecord>(kWriteProt, TRecordBytes{}));
    globals.AddFileProtectionRecord(std::make_unique<TxBaseRecord>(kFileSharing, std::move(body)));
    reader.SkipElement();
}

void ReadFileVersion(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    globals.FileVersionCodeName = reader.GetAttribute(u"codeName");
    // The version of the application that last saved the file; some writers give their own.
    globals.SetBOF(TBOFRecord::CreateGlobalsBOF(reader.GetSettingAsInt(u"lastEdited", 4)));
    reader.SkipElement();
}

void ReadWorkbookProtection(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    // A PROTECT record is added whenever workbookProtection is present, holding 0 or 1; the other
    // records appear only when their setting is on.
    globals.AddWorkbookProtectionRecord(WordRecord(kProtect, reader.GetSettingAsBool(u"lockStructure", false) ? 1 : 0));
    if (reader.GetSettingAsBool(u"lockWindows", false)) globals.AddWorkbookProtectionRecord(WordRecord(kWindowProtect, 1));
    if (reader.GetSettingAsBool(u"lockRevision", false)) globals.AddWorkbookProtectionRecord(WordRecord(kProt4Rev, 1));
    const std::uint16_t password = reader.GetSettingAsPasswordHash(u"workbookPassword");
    // A hash of 0 adds no PASSWORD record.
    if (password != 0) globals.AddWorkbookProtectionRecord(WordRecord(kPassword, password));
    reader.SkipElement();
}

void ReadWorkbook(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        switch (name) {
            case xt_sheets:
                // Only sheet children are read; their order in the file is the order in which
                // AddBoundSheet receives them.
                xlsx::ForEachChild(reader, [&](TXlsxToken child) {
                    if (child == xt_sheet) ReadSheet(reader, globals);
                    else reader.SkipElement();
                });
                break;
            case xt_bookViews:
                xlsx::ForEachChild(reader, [&](TXlsxToken child) {
                    if (child == xt_workbookView) ReadWorkbookView(reader, globals);
                    else reader.SkipElement();
                });
                break;
            case xt_workbookPr: ReadWorkbookPr(reader, globals); break;
            case xt_calcPr: ReadCalcPr(reader, globals); break;
            case xt_fileSharing: ReadFileSharing(reader, globals); break;
            case xt_fileVersion: ReadFileVersion(reader, globals); break;
            case xt_workbookProtection: ReadWorkbookProtection(reader, globals); break;
            // Views of other users, recovery and web settings, smart tags: dropped. Names, links
            // and pivot caches serve formulas and pivot tables, which nothing here reads.
            case xt_customWorkbookViews:
            case xt_fileRecoveryPr:
            case xt_functionGroups:
            case xt_oleSize:
            case xt_smartTagPr:
            case xt_smartTagTypes:
            case xt_webPublishing:
            case xt_webPublishObjects:
            case xt_definedNames:
            case xt_externalReferences:
            case xt_pivotCaches: reader.SkipElement(); break;
            // Anything else (extensions of later versions) is kept for writing back.
            default: globals.AddFutureStorage(reader.ReadElementXml());
        }
    });
}

}  // namespace

TXlsxWorkbookKind LoadXlsxWorkbook(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    TXlsxWorkbookKind kind;
    reader.OpenMainPart(kind.MacroEnabled, kind.Template);
    globals.IsTemplate = kind.Template;
    // An empty part, or a root of another name, reads nothing, so LoadXlsxGlobals then refuses the
    // file for having no sheet.
    if (reader.NextTag() && !reader.IsEndElement()) {
        if (reader.ElementName() == u"workbook") ReadWorkbook(reader, globals);
        // Pre-releases of the format wrote workbooks in namespaces of their own, which no
        // element here is read in: without this the file would seem to hold no sheet.
        else if (reader.LocalName() == u"workbook")
            RefusePackage(u"Part " + reader.MainPartName() + u" is a workbook in the namespace \"" +
                          reader.NamespaceUri() + u"\", " + std::u16string(kOnlyTheFinalFormIsRead));
    }
    return kind;
}

void LoadXlsxConnections(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    reader.OpenConnectionsPart();
    // The whole root element of the connections part is kept as XML text, not parsed.
    if (reader.NextTag() && !reader.IsEndElement()) globals.XlsxConnections = reader.ReadElementXml();
}

TXlsxWorkbookKind LoadXlsxGlobals(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    // The workbook part is read first; styles and connections follow, and FixMissingRecords runs
    // before the sheet count is checked.
    const TXlsxWorkbookKind kind = LoadXlsxWorkbook(reader, globals);
    LoadXlsxStyles(reader, globals);
    LoadXlsxConnections(reader, globals);
    globals.FixMissingRecords();
    if (globals.SheetCount() == 0) RaiseInvalidFile(u"part " + reader.MainPartName() + u" names no sheet");
    return kind;
}

}  // namespace tabulor
