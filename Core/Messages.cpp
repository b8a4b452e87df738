/*
 * Turns message numbers into texts and exceptions. Fill is the single table lookup that every
 * formatter uses. Core and reader messages use separate tables and throw separate exception
 * classes that carry the number. The reader helpers append a cause in parentheses to a table text,
 * or in the damaged-file case use a fixed sentence that does not come from the table.
 */
#include "Core/Messages.h"

#include "Core/MessageTables.h"
#include "Core/Placeholders.h"

namespace tabulor {

namespace {
std::u16string Fill(const char16_t* const* table, int count, std::int32_t number,
                    std::span<const TFormatArg> args, const char16_t* tableName) {
    // A number below 0 or at or above the table size raises ERangeError naming the table and the
    // number; with three entries, 3 already fails.
    if (number < 0 || number >= count)
        RaiseRangeError(std::u16string(u"No ") + tableName + u" message with this number: " +
                        FormatArgText(TFormatArg(number)));
    // With no arguments the text is returned raw, so its placeholders stay visible.
    if (args.empty()) return table[number];
    return FormatPlaceholders(table[number], args);
}
}  // namespace

std::u16string FormatCoreMessage(std::int32_t number, std::span<const TFormatArg> args) {
    return Fill(kCoreMessages, kCoreMessagesCount, number, args, u"core");
}

std::u16string FormatAdapterMessage(std::int32_t number, std::span<const TFormatArg> args) {
    return Fill(kAdapterMessages, kAdapterMessagesCount, number, args, u"reader");
}

void RaiseCoreErrorArgs(std::int32_t number, std::span<const TFormatArg> args) {
    // The text is built before the throw, so a bad number raises ERangeError instead of the core
    // exception.
    throw EVevaRuzCoreException(FormatCoreMessage(number, args), number);
}

void RaiseAdapterErrorArgs(std::int32_t number, std::span<const TFormatArg> args) {
    throw EVevaRuzXlsAdapterException(FormatAdapterMessage(number, args), number);
}

std::u16string DamagedOrCutShortText(std::u16string_view cause) {
    // The wording is fixed here rather than taken from the table, so replacing the table entries
    // does not change it.
    return u"The file is damaged or cut short (" + std::u16string(cause) + u").";
}

// Error 4 as the readers raise it: a file they cannot read on, not a stream they cannot read.
void RaiseDamagedOrCutShort(std::u16string_view cause) {
    // Carries number 4 (ExcelInvalid) but uses the fixed damaged-file text instead of table entry
    // 4.
    throw EVevaRuzXlsAdapterException(DamagedOrCutShortText(cause), static_cast<std::int32_t>(XlsErr::ExcelInvalid));
}

std::u16string AdapterTextWithCause(XlsErr number, std::u16string_view whereAndWhat) {
    // The table text is taken without arguments, so its placeholders stay unfilled; for a text T
    // and the cause "x" the result is "T (x).".
    return FormatAdapterMessage(static_cast<std::int32_t>(number), {}) + u" (" + std::u16string(whereAndWhat) + u").";
}

std::u16string InvalidFileText(std::u16string_view whereAndWhat) {
    return AdapterTextWithCause(XlsErr::ExcelInvalid, whereAndWhat);
}

void RaiseInvalidFile(std::u16string_view whereAndWhat) {
    throw EVevaRuzXlsAdapterException(InvalidFileText(whereAndWhat), static_cast<std::int32_t>(XlsErr::ExcelInvalid));
}

void RaiseRecordFault(XlsErr number, std::u16string fault) {
    // The message is built before the throw moves fault into the exception, because both need the
    // same text.
    std::u16string message = AdapterTextWithCause(number, fault);
    throw ERecordFault(std::move(message), static_cast<std::int32_t>(number), std::move(fault));
}

std::u16string GetCoreWord(std::int32_t index) {
    static const char16_t* const words[] = {u"Custom", u"Series", u"AM", u"PM"};
    // Only indexes 0 to 3 are valid; anything else raises ERangeError.
    if (index < 0 || index > 3) RaiseRangeError(u"Core word index out of range");
    return words[index];
}

std::u16string GetAdapterParamName(std::int32_t kind) {
    static const char16_t* const names[] = {
        u"ActiveSheet",      u"SheetFrom",          u"SheetDest",
        u"SheetCount",       u"CellMergedIndex",    u"NamedRangeIndex",
        u"ImageIndex",       u"ObjectIndex",        u"CommentIndex",
        u"SourceSheet",      u"HyperLinkIndex",     u"OutlineLevel",
        u"IgnoreCase",       u"AutoShapeIndex",     u"ChartIndex",
        u"SeriesIndex",      u"ConditionalFormatIndex", u"PercentOfUsedSheet",
        u"Level",            u"PageScale",          u"DataValidationIndex",
        u"FormatIndex",      u"NumberOfThreads",    u"Index",
        u"FirstSheetVisible"};
    // Unlike GetCoreWord, an unknown kind returns an empty string instead of raising; the valid
    // kinds are 0 to 24.
    if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(names))) return {};
    return names[kind];
}

}  // namespace tabulor
