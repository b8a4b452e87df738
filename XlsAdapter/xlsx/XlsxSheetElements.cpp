// The worksheet elements around the cells: sheet properties, headers and footers, page breaks,
// auto filter, hyperlinks, data validations, protected ranges, sheet protection, drawing ids and
// the panes and selections of a sheet view.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Messages.h"
#include "XlsAdapter/model/SheetSettings.h"
#include "XlsAdapter/xlsx/XlsxChildren.h"
#include "XlsAdapter/xlsx/XlsxSheetReader.h"
#include "XlsAdapter/xlsx/XlsxStyleReaders.h"

namespace tabulor {

namespace {

// Coordinates pass through unchanged in the order Top, Bottom, Left, Right, so whatever base the
// reader's range uses is kept; only the final flag is fixed to false.
TExcelRange ToExcelRange(const TXlsCellRange& r) { return TExcelRange{r.Top, r.Bottom, r.Left, r.Right, false}; }

// The pane an attribute names, numbered as the stored form numbers them.
std::int32_t PaneNumber(const TOpenXmlReader& reader, const std::u16string& name) {
    // The place in the list is the number: bottomRight 0, topRight 1, bottomLeft 2, topLeft 3, and
    // 3 is passed as the default, so an absent attribute gives topLeft.
    return reader.GetSettingAsChoice(name, {u"bottomRight", u"topRight", u"bottomLeft", u"topLeft"}, 3);
}

// A split position in the file may be fractional or out of range; the model keeps whole units.
std::int32_t TruncatedSplit(double x) {
    // The negated test also sends NaN to 0, along with zero and every negative value: -2.5 and NaN
    // both give 0.
    if (!(x > 0)) return 0;
    // Values at or above the int32 maximum are clamped to it; all others are truncated, so 3.9
    // gives 3.
    return x >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(x);
}

}  // namespace

void TXlsxSheetLoader::ReadSheetPr(TSheet& sheet) {
    TSheetProperties& p = sheet.Properties();
    // The reader gives 1-based row and column, and the model keeps them 0-based: syncRef="B3"
    // becomes the pair (2, 1), row first.
    const TCellAddress sync = r_.GetSettingAsCellAddress(u"syncRef");
    if (!sync.IsNull()) p.SyncCell = std::make_pair(sync.Row - 1, sync.Col - 1);
    p.SyncHorizontal = r_.GetSettingAsBool(u"syncHorizontal", false);
    p.SyncVertical = r_.GetSettingAsBool(u"syncVertical", false);
    p.TransitionEntry = r_.GetSettingAsBool(u"transitionEntry", false);
    p.TransitionEvaluation = r_.GetSettingAsBool(u"transitionEvaluation", false);
    p.FilterMode = r_.GetSettingAsBool(u"filterMode", false);
    // Published and the format-conditions switch default to true, so only an explicit false turns
    // them off.
    p.Published = r_.GetSettingAsBool(u"published", true);
    p.EnableFormatConditionsCalculation = r_.GetSettingAsBool(u"enableFormatConditionsCalculation", true);
    const std::u16string codeName = r_.GetAttribute(u"codeName");
    // An empty or absent codeName leaves whatever code name the sheet already holds.
    if (!codeName.empty()) sheet.SetCodeName(codeName);
    // Each child must consume its own element so the loop moves on: the outline and page-setup
    // properties are read and then finished, the rest are skipped, and tabColor is left to
    // ReadXlsxColor with no finish or skip here.
    xlsx::ForEachChild(r_, [&](TXlsxToken name) {
        switch (name) {
            case xt_outlinePr:
                p.ApplyOutlineStyles = r_.GetSettingAsBool(u"applyStyles", false);
                p.SummaryBelow = r_.GetSettingAsBool(u"summaryBelow", true);
                p.SummaryRight = r_.GetSettingAsBool(u"summaryRight", true);
                p.ShowOutlineSymbols = r_.GetSettingAsBool(u"showOutlineSymbols", true);
                r_.FinishElement();
                break;
            case xt_pageSetUpPr:
                p.AutoPageBreaks = r_.GetSettingAsBool(u"autoPageBreaks", true);
                p.FitToPage = r_.GetSettingAsBool(u"fitToPage", false);
                r_.FinishElement();
                break;
            case xt_tabColor: p.TabColor = ReadXlsxColor(r_, 0); break;
            default: r_.SkipElement();
        }
    });
}

void TXlsxSheetLoader::ReadHeaderFooter(TSheet& sheet) {
    // Header and footer texts go into the xlsx-specific part of the page setup, not into the setup
    // record.
    THeaderFooter& hf = sheet.PageSetup().XlsxHeaderFooter;
    hf.DifferentOddEven = r_.GetSettingAsBool(u"differentOddEven", false);
    hf.DifferentFirst = r_.GetSettingAsBool(u"differentFirst", false);
    hf.ScaleWithDoc = r_.GetSettingAsBool(u"scaleWithDoc", true);
    hf.AlignWithMargins = r_.GetSettingAsBool(u"alignWithMargins", true);
    xlsx::ForEachChild(r_, [&](TXlsxToken name) {
        switch (name) {
            // ReadValue takes the element's text, so the codes inside a header text are kept as
            // written.
            case xt_oddHeader: hf.OddHeader = r_.ReadValue(); break;
            case xt_oddFooter: hf.OddFooter = r_.ReadValue(); break;
            case xt_evenHeader: hf.EvenHeader = r_.ReadValue(); break;
            case xt_evenFooter: hf.EvenFooter = r_.ReadValue(); break;
            case xt_firstHeader: hf.FirstHeader = r_.ReadValue(); break;
            case xt_firstFooter: hf.FirstFooter = r_.ReadValue(); break;
            default: r_.SkipElement();
        }
    });
}

void TXlsxSheetLoader::ReadBreaks(std::vector<TPageBreak>& breaks) {
    xlsx::ForEachChild(r_, [&](TXlsxToken name) {
        // Only manual breaks (man true) are kept. Their id, min and max are read while the reader
        // still stands on the brk element, before the skip below moves past it.
        if (name == xt_brk && r_.GetSettingAsBool(u"man", false))
            breaks.push_back(TPageBreak{r_.GetSettingAsInt(u"id", 0), r_.GetSettingAsInt(u"min", 0),
                                        r_.GetSettingAsInt(u"max", 0)});
        // Every child is skipped, kept breaks included, because their attributes have already been
        // read.
        r_.SkipElement();
    });
}

void TXlsxSheetLoader::ReadAutoFilter(TSheet& sheet) {
    // A ref that yields a null range leaves autoFilterRange_ as it was. ReadSheetChildren applies
    // the stored range once every child has been read, then resets it.
    const TXlsCellRange range = r_.GetSettingAsRange(u"ref", false);
    if (!range.IsNull()) autoFilterRange_ = ToExcelRange(range);
    // The element's content is kept as raw XML text, and reading it consumes the element.
    sheet.AutoFilter().KeptXml = r_.ReadInnerXml();
}

void TXlsxSheetLoader::ReadHyperlinks(TSheet& sheet) {
    xlsx::ForEachChild(r_, [&](TXlsxToken name) {
        if (name == xt_hyperlink) {
            THyperlink link;
            link.Range = ToExcelRange(r_.GetSettingAsRange(u"ref", false));
            // A link is no value of the sheet: one whose relationship the part lacks keeps no
            // target, and the trace notes it.
            const std::u16string id = r_.GetRelationshipAttribute(u"id");
            // With no r:id, Text stays empty and nothing is noted. An id with no relationship is
            // noted and also leaves Text empty.
            if (!id.empty() && r_.HasRelationship(id)) link.Text = r_.GetRelationshipTarget(id);
            else if (!id.empty()) r_.NoteIgnoredSetting(u"r:id", id);
            // The kind is derived from Text after the target has been set, so a link without a
            // target gets the kind of an empty text.
            link.Kind = HyperlinkKindOf(link.Text);
            link.Location = r_.GetAttribute(u"location");
            link.Tooltip = r_.GetAttribute(u"tooltip");
            link.Display = r_.GetAttribute(u"display");
            sheet.Hyperlinks().push_back(std::move(link));
        }
        r_.SkipElement();
    });
}

void TXlsxSheetLoader::ReadDataValidations(TSheet& sheet) {
    TDataValidationList& list = sheet.DataValidations();
    list.DisablePrompts = r_.GetSettingAsBool(u"disablePrompts", false);
    list.XWindow = r_.GetSettingAsInt(u"xWindow", 0);
    list.YWindow = r_.GetSettingAsInt(u"yWindow", 0);
    xlsx::ForEachChild(r_, [&](TXlsxToken name) {
        // Only dataValidation children are read. Anything else is skipped, and the lambda returns
        // before touching dv.
        if (name != xt_dataValidation) {
            r_.SkipElement();
            return;
        }
        TDataValidation dv;
        // Numbered as the sheet's validation records number them.
        dv.Type = r_.GetSettingAsChoice(
            u"type", {u"none", u"whole", u"decimal", u"list", u"date", u"time", u"textLength", u"custom"}, 0);
        dv.ErrorStyle = r_.GetSettingAsChoice(u"errorStyle", {u"stop", u"warning", u"information"}, 0);
        dv.ImeMode = r_.GetSettingAsChoice(u"imeMode",
                                           {u"noControl", u"off", u"on", u"disabled", u"hiragana", u"fullKatakana",
                                            u"halfKatakana", u"fullAlpha", u"halfAlpha", u"fullHangul", u"halfHangul"},
                                           0);
        dv.Operator = r_.GetSettingAsChoice(u"operator",
                                            {u"between", u"notBetween", u"equal", u"notEqual", u"greaterThan", u"lessThan",
                                             u"greaterThanOrEqual", u"lessThanOrEqual"},
                                            0);
        dv.AllowBlank = r_.GetSettingAsBool(u"allowBlank", false);
        dv.HideDropDown = r_.GetSettingAsBool(u"showDropDown", false);  // the attribute means "hide"
        dv.ShowInputMessage = r_.GetSettingAsBool(u"showInputMessage", false);
        dv.ShowErrorMessage = r_.GetSettingAsBool(u"showErrorMessage", false);
        dv.ErrorTitle = r_.GetAttribute(u"errorTitle");
        dv.Error = r_.GetAttribute(u"error");
        dv.PromptTitle = r_.GetAttribute(u"promptTitle");
        dv.Prompt = r_.GetAttribute(u"prompt");
        // The range list is read while the reader still stands on the dataValidation element,
        // before the child loop moves into formula1 and formula2.
        const std::vector<TXlsCellRange> ranges = r_.GetSettingAsRangeList(u"sqref", false);
        xlsx::ForEachChild(r_, [&](TXlsxToken child) {
            // The "=" is added so that a stored formula such as A1>0 becomes =A1>0.
            if (child == xt_formula1) dv.Formula1 = u"=" + r_.ReadValue();
            else if (child == xt_formula2) dv.Formula2 = u"=" + r_.ReadValue();
            else r_.SkipElement();
        });
        // An explicit list ("a,b,c" in quotes) keeps its items apart by NUL, as the stored form does.
        if (dv.Type == 3 && dv.Formula1.size() > 1 && dv.Formula1[1] == u'"')
            std::replace(dv.Formula1.begin(), dv.Formula1.end(), u',', u'\0');
        // Each range in sqref gets its own copy of dv with the same formulas and messages: sqref
        // "A1:A5 C1" adds two items. An empty list adds none.
        for (const TXlsCellRange& r : ranges) {
            dv.Range = ToExcelRange(r);
            list.Items.push_back(dv);
        }
    });
}

void TXlsxSheetLoader::ReadProtectedRanges(TSheet& sheet) {
    xlsx::ForEachChild(r_, [&](TXlsxToken name) {
        if (name == xt_protectedRange) {
            TProtectedRange range;
            // Every range of the space-separated sqref goes into the one protected range, which
            // keeps the shared name and password.
            for (const TXlsCellRange& r : r_.GetSettingAsRangeList(u"sqref", false)) range.Ranges.push_back(ToExcelRange(r));
            range.Name = r_.GetAttribute(u"name");
            // The password hash is kept as the attribute's text, unconverted.
            range.PasswordHash = r_.GetAttribute(u"password");
            sheet.ProtectedRanges().push_back(std::move(range));
        }
        r_.SkipElement();
    });
}

void TXlsxSheetLoader::ReadSheetProtection(TSheet& sheet) {
    // A hash of 0 counts as no password and leaves any existing PasswordHash in place.
    const std::uint16_t password = r_.GetSettingAsPasswordHash(u"password");
    if (password != 0) sheet.SheetProtection().PasswordHash = password;
    // Options start value-initialised, so any option not set below stays false.
    TProtectionOptions options{};
    options[kProtectContents] = r_.GetSettingAsBool(u"sheet", false);
    options[kProtectObjects] = r_.GetSettingAsBool(u"objects", false);
    options[kProtectScenarios] = r_.GetSettingAsBool(u"scenarios", false);
    // The file says what is locked; the sheet keeps what stays allowed.
    static constexpr struct {
        TProtectionOption Option;
        const char16_t* Name;
        bool Default;
    } kLocks[] = {
        {kAllowFormatCells, u"formatCells", true},       {kAllowFormatColumns, u"formatColumns", true},
        {kAllowFormatRows, u"formatRows", true},         {kAllowInsertColumns, u"insertColumns", true},
        {kAllowInsertRows, u"insertRows", true},         {kAllowInsertHyperlinks, u"insertHyperlinks", true},
        {kAllowDeleteColumns, u"deleteColumns", true},   {kAllowDeleteRows, u"deleteRows", true},
        {kAllowSelectLockedCells, u"selectLockedCells", false}, {kAllowSort, u"sort", true},
        {kAllowAutoFilter, u"autoFilter", true},         {kAllowPivotTables, u"pivotTables", true},
        {kAllowSelectUnlockedCells, u"selectUnlockedCells", false},
    };
    // Each stored value is inverted: formatCells defaults to true (locked), so absent it gives
    // allow false; selectLockedCells defaults to false, so absent it gives allow true.
    for (const auto& lock : kLocks) options[lock.Option] = !r_.GetSettingAsBool(lock.Name, lock.Default);
    sheet.SetProtectionOptions(options);
    // The element is finished only after all attributes have been read.
    r_.FinishElement();
}

void TXlsxSheetLoader::ReadDrawingId(std::u16string& id) {
    // Only the relationship id is kept; the drawing part itself is not opened here.
    id = r_.GetRelationshipAttribute(u"id");
    r_.SkipElement();
}

void TXlsxSheetLoader::ReadPane(TWindow2Record& window2, TWindow& window) {
    TPaneSplit split;
    // A fractional split such as xSplit="2.7" keeps 2 whole units.
    split.XSplit = TruncatedSplit(r_.GetSettingAsDouble(u"xSplit", 0));
    split.YSplit = TruncatedSplit(r_.GetSettingAsDouble(u"ySplit", 0));
    const TCellAddress topLeft = r_.GetSettingAsCellAddress(u"topLeftCell");
    if (!topLeft.IsNull()) {
        // The topLeftCell is 1-based in the reader and stored 0-based: "C4" gives row 3 and column
        // 2.
        split.TopRow = topLeft.Row - 1;
        split.LeftCol = topLeft.Col - 1;
    }
    split.ActivePane = PaneNumber(r_, u"activePane");
    // The result is split 0, frozen 1, frozenSplit 2. A plain split or an absent state leaves the
    // window2 flags untouched.
    const std::int32_t state = r_.GetSettingAsChoice(u"state", {u"split", u"frozen", u"frozenSplit"}, 0);
    // Frozen sets both flags; frozenSplit sets only the frozen one.
    if (state == 1) {
        window2.SetFrozen(true);
        window2.SetFrozenNoSplit(true);
    } else if (state == 2) {
        window2.SetFrozen(true);
    }
    // ReadSheetView clears Split before its children, so when a view has several pane elements,
    // the last one read is kept.
    window.Split = split;
    r_.SkipElement();
}

void TXlsxSheetLoader::ReadSelection(TWindow& window) {
    TPaneSelection selection;
    // An absent pane attribute gives 3, topLeft, the same default as the pane element.
    selection.Pane = PaneNumber(r_, u"pane");
    const TCellAddress active = r_.GetSettingAsCellAddress(u"activeCell");
    if (!active.IsNull()) {
        selection.ActiveRow = active.Row - 1;
        selection.ActiveCol = active.Col - 1;
    }
    // An absent activeCellId gives 0.
    selection.ActiveCellId = r_.GetSettingAsInt(u"activeCellId", 0);
    for (const TXlsCellRange& r : r_.GetSettingAsRangeList(u"sqref", false)) selection.Ranges.push_back(ToExcelRange(r));
    // One selection per pane: a later one for the same pane replaces it.
    auto same = std::find_if(window.PaneSelections.begin(), window.PaneSelections.end(),
                             [&](const TPaneSelection& s) { return s.Pane == selection.Pane; });
    // The first selection for a pane keeps its place in the list, and a later one overwrites its
    // contents.
    if (same != window.PaneSelections.end()) *same = std::move(selection);
    else window.PaneSelections.push_back(std::move(selection));
    // The element is skipped only after all of its attributes have been read.
    r_.SkipElement();
}

}  // namespace tabulor
