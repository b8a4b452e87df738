#pragma once
// Numbered messages of the workbook code: core messages (CoreErr, EVevaRuzCoreException) and
// reader messages (XlsErr, EVevaRuzXlsAdapterException).
//
//   RaiseAdapterError(XlsErr::EndOfStream, bytesLeft);
//   RaiseCoreError(CoreErr::InvalidCell, text);
//
// Arguments are anything TFormatArg takes (integers, floats, booleans, u16string, UTF-8).
// A call with no arguments leaves the placeholders of the text unfilled.
#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <string>

#include "Core/Exceptions.h"
#include "Core/FormatArg.h"

namespace tabulor {

enum class XlsErr : std::int32_t {
    InternalError = 0,
    TooManyEntries = 1,
    ContinueAlreadyAdded = 2,
    InvalidRecordId = 3,
    ExcelInvalid = 4,
    FileIsPasswordProtected = 5,
    NotSupportedOnCE = 6,
    NotXls5OrUp = 7,
    FormulaNotSupported = 8,
    WorksheetNameError = 9,
    FormulaTokenNotSupported = 10,
    InvalidCollectionType = 11,
    InvalidOleStreamOperation = 12,
    EndOfStream = 13,
    ErrorReadingRecord = 14,
    InvalidString = 15,
    UnsupportedOldVersion = 16,
    DuplicatedRowRecord = 17,
    MissingRowRecord = 18,
    EscherNotLoaded = 19,
    EscherLoad = 20,
    EscherDuplicatedBStore = 21,
    EscherDuplicatedDg = 22,
    EscherDuplicatedDgg = 23,
    EscherDuplicatedSolver = 24,
    EscherProcessing = 25,
    NotImplementedRecord = 26,
    CantCopyOleObjects = 27,
    ChartFormulaToken = 28,
    SectionNotLoaded = 29,
    UnsupportedDrawing = 30,
    PropertyIndexOutOfRange = 31,
    BadConditionalFormat = 32,
    InvalidConditionalFormatRecord = 33,
    InvalidSheetNumber = 34,
    DuplicatedSheetName = 35,
    TooManyPageBreaks = 36,
    InvalidRow = 37,
    InvalidColumn = 38,
    RowCountMismatch = 39,
    SharedFormulaNotFound = 40,
    NoVisibleSheetSelected = 41,
    NoVisibleSheets = 42,
    TooManyInsertedRows = 43,
    TooManyInsertedColumns = 44,
    InvalidMoveRangeArguments = 45,
    SheetWord = 46,
    CantDeleteSheetsWithMacros = 47,
    CantRenameCodeNameWithMacros = 48,
    TooManyRows = 49,
    TooManyColumns = 50,
    TooManySheets = 51,
    InvalidPassword = 52,
    PasswordTooLong = 53,
    UnsupportedEncryption = 54,
    InvalidRangeName = 55,
    ObjectPathNotFound = 56,
    InvalidArrayElement = 57,
    InvalidPxl = 58,
    InvalidPxlToken = 59,
    StringTooLong = 60,
    EmptyStringArgument = 61,
    HeaderFooterTooLong = 62,
    UnsupportedFileFormat = 63,
    PxlExternalReferences = 64,
    CantReadProperties = 65,
    InvalidChart = 66,
    InsertInsideRange = 67,
    CantChangePartOfTable = 68,
    CantChangePartOfArrayFormula = 69,
    MoveOutsideSheet = 70,
    TooManyConditionalRules = 71,
    TooManyCellFormats = 72,
    DataValidationFormula1TooLong = 73,
    DataValidationFormula2TooLong = 74,
    DataValidationFormula1Null = 75,
    DataValidationFormula2Null = 76,
    InvalidHyperlinkType = 77,
    FormatStringTooLong = 78,
    TooManyNumberFormats = 79,
    XlsxNeedsReadWriteStream = 80,
    FileIsEmpty = 81,
    StreamAtEnd = 82,
    GradientPatternWithoutGradient = 83,
    RangeSpansSheets = 84,
    MissingPart = 85,
    InvalidXml = 86,
    SheetAlreadyProcessed = 87,
    InvalidName = 88,
    InvalidFormula = 89,
    DuplicatedCustomPropertyId = 90,
    InvalidCustomPropertyId = 91,
};

// Core messages that the reading path raises; any other number of the table is reachable
// through the int overloads.
enum class CoreErr : std::int32_t {
    InternalError = 0,
    InvalidCellValue = 1,
    NoOpenFile = 2,
    InvalidRowIndex = 3,
    InvalidColumnIndex = 4,
    ValueNotInRange = 5,
    NoElementsInList = 6,
    InvalidParameterValue = 7,
    SheetDoesNotExist = 9,
    InvalidCell = 23,
    InvalidRange = 25,
    EndOfStream = 88,
    InvalidErrorCode = 92,
    EmptyName = 141,
    NameTooLong = 142,
    StyleDoesNotExist = 143,
    StyleAlreadyExists = 144,
    BuiltInStyleRename = 145,
    BuiltInStyleDelete = 146,
    ColorTypeMismatch = 149,
    ColorValueOutOfRange = 150,
    InvalidColorEnum = 151,
    InvalidXlsx = 167,
    InvalidContentType = 168,
    InvalidZip = 169,
    UnsupportedCompression = 170,
    ReadPastEndOfStream = 171,
    InvalidZipLocalHeader = 172,
    ZipEntryNameTooLong = 173,
    InvalidIndex = 174,
    CantReadCompressionStream = 175,
    CantSeekCompressionStream = 176,
};

// Text of message `number`, placeholders filled from args (none: left as they are).
// A number outside the table raises ERangeError.
std::u16string FormatCoreMessage(std::int32_t number, std::span<const TFormatArg> args);
std::u16string FormatAdapterMessage(std::int32_t number, std::span<const TFormatArg> args);

[[noreturn]] void RaiseCoreErrorArgs(std::int32_t number, std::span<const TFormatArg> args);
[[noreturn]] void RaiseAdapterErrorArgs(std::int32_t number, std::span<const TFormatArg> args);

template <typename... A>
    requires(std::constructible_from<TFormatArg, const A&> && ...)
std::u16string FormatCoreMessage(CoreErr n, const A&... a) {
    const std::array<TFormatArg, sizeof...(A)> args{TFormatArg(a)...};
    return FormatCoreMessage(static_cast<std::int32_t>(n), std::span<const TFormatArg>(args));
}
template <typename... A>
    requires(std::constructible_from<TFormatArg, const A&> && ...)
std::u16string FormatAdapterMessage(XlsErr n, const A&... a) {
    const std::array<TFormatArg, sizeof...(A)> args{TFormatArg(a)...};
    return FormatAdapterMessage(static_cast<std::int32_t>(n), std::span<const TFormatArg>(args));
}
template <typename... A>
    requires(std::constructible_from<TFormatArg, const A&> && ...)
std::u16string FormatCoreMessage(std::int32_t n, const A&... a) {
    const std::array<TFormatArg, sizeof...(A)> args{TFormatArg(a)...};
    return FormatCoreMessage(n, std::span<const TFormatArg>(args));
}
template <typename... A>
    requires(std::constructible_from<TFormatArg, const A&> && ...)
std::u16string FormatAdapterMessage(std::int32_t n, const A&... a) {
    const std::array<TFormatArg, sizeof...(A)> args{TFormatArg(a)...};
    return FormatAdapterMessage(n, std::span<const TFormatArg>(args));
}
template <typename... A>
    requires(std::constructible_from<TFormatArg, const A&> && ...)
[[noreturn]] void RaiseCoreError(CoreErr n, const A&... a) {
    const std::array<TFormatArg, sizeof...(A)> args{TFormatArg(a)...};
    RaiseCoreErrorArgs(static_cast<std::int32_t>(n), std::span<const TFormatArg>(args));
}
template <typename... A>
    requires(std::constructible_from<TFormatArg, const A&> && ...)
[[noreturn]] void RaiseCoreError(std::int32_t n, const A&... a) {
    const std::array<TFormatArg, sizeof...(A)> args{TFormatArg(a)...};
    RaiseCoreErrorArgs(n, std::span<const TFormatArg>(args));
}
template <typename... A>
    requires(std::constructible_from<TFormatArg, const A&> && ...)
[[noreturn]] void RaiseAdapterError(XlsErr n, const A&... a) {
    const std::array<TFormatArg, sizeof...(A)> args{TFormatArg(a)...};
    RaiseAdapterErrorArgs(static_cast<std::int32_t>(n), std::span<const TFormatArg>(args));
}
template <typename... A>
    requires(std::constructible_from<TFormatArg, const A&> && ...)
[[noreturn]] void RaiseAdapterError(std::int32_t n, const A&... a) {
    const std::array<TFormatArg, sizeof...(A)> args{TFormatArg(a)...};
    RaiseAdapterErrorArgs(n, std::span<const TFormatArg>(args));
}

// A file that lacks bytes its own structure promises, or whose structure is broken, in the words
// every road shows: "The file is damaged or cut short (cause)." The cause says what was missing.
std::u16string DamagedOrCutShortText(std::u16string_view cause);
[[noreturn]] void RaiseDamagedOrCutShort(std::u16string_view cause);

// A reader message in its words with what is wrong and where after them: "Error reading record
// (where: what)." The number stays the message's.
std::u16string AdapterTextWithCause(XlsErr number, std::u16string_view whereAndWhat);

// Reader error 4 with what is wrong and where: "Error reading Excel records. File invalid (where:
// what)." The class and the number stay those of error 4.
std::u16string InvalidFileText(std::u16string_view whereAndWhat);
[[noreturn]] void RaiseInvalidFile(std::u16string_view whereAndWhat);

// Reader error `number` for a record, saying what is wrong with it ("it names string 12, and the
// string table holds 10 strings"); the record loop adds where the record stands (ERecordFault).
[[noreturn]] void RaiseRecordFault(XlsErr number, std::u16string fault);

// Core words: 0 "Custom", 1 "Series", 2 "AM", 3 "PM"; other indexes raise ERangeError.
std::u16string GetCoreWord(std::int32_t index);

// Parameter names used as {0} of core messages 5 and 6; unknown kinds give "".
std::u16string GetAdapterParamName(std::int32_t kind);

}  // namespace tabulor
