#pragma once
// Problems that loading survives: reported through the trace as error-info objects, and
// loading goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tabulor {

class TVevaRuzErrorInfo {
public:
    TVevaRuzErrorInfo(std::int32_t errorKind, std::u16string message)
        : ErrorKind(errorKind), Message(std::move(message)) {}
    virtual ~TVevaRuzErrorInfo() = default;
    std::int32_t ErrorKind;
    std::u16string Message;
};

class TXlsTooManyPageBreaksError : public TVevaRuzErrorInfo {
public:
    TXlsTooManyPageBreaksError(std::u16string message, std::u16string sheet)
        : TVevaRuzErrorInfo(256, std::move(message)), SheetName(std::move(sheet)) {}
    std::u16string SheetName;
};

class TXlsxInvalidNameError : public TVevaRuzErrorInfo {
public:
    TXlsxInvalidNameError(std::u16string message, std::u16string fileName, std::u16string name,
                          std::u16string formulaText)
        : TVevaRuzErrorInfo(258, std::move(message)),
          FileName(std::move(fileName)),
          Name(std::move(name)),
          FormulaText(std::move(formulaText)) {}
    std::u16string FileName, Name, FormulaText;
};

class TXlsxMissingPartError : public TVevaRuzErrorInfo {
public:
    TXlsxMissingPartError(std::u16string message, std::u16string fileName, std::u16string partName)
        : TVevaRuzErrorInfo(259, std::move(message)),
          FileName(std::move(fileName)),
          PartName(std::move(partName)) {}
    std::u16string FileName, PartName;
};

class TRecoveryInvalidNameError : public TVevaRuzErrorInfo {
public:
    TRecoveryInvalidNameError(std::u16string message, std::u16string name, std::int32_t index,
                              std::u16string formulaText)
        : TVevaRuzErrorInfo(1536, std::move(message)),
          Name(std::move(name)),
          Index(index),
          FormulaText(std::move(formulaText)) {}
    std::u16string Name;
    std::int32_t Index;
    std::u16string FormulaText;
};

class TRecoveryInvalidFormulaTokens : public TVevaRuzErrorInfo {
public:
    TRecoveryInvalidFormulaTokens(std::u16string message, std::u16string cell)
        : TVevaRuzErrorInfo(1537, std::move(message)), Cell(std::move(cell)) {}
    std::u16string Cell;
};

// A setting the conversion never reads, held in a form the reader cannot take (a record cut
// short, a number that is none): it takes its default and loading goes on. Setting names it as
// the file does (a record's name, or element and attribute).
class TIgnoredSettingError : public TVevaRuzErrorInfo {
public:
    static constexpr std::int32_t kErrorKind = 260;
    TIgnoredSettingError(std::u16string message, std::u16string setting)
        : TVevaRuzErrorInfo(kErrorKind, std::move(message)), Setting(std::move(setting)) {}
    std::u16string Setting;
};

// The global trace. Nothing in this program assigns a handler, so reported problems are
// silent unless a host installs one.
class VevaRuzTrace {
public:
    using Handler = std::function<void(const TVevaRuzErrorInfo&)>;
    static bool TracingOn;
    static Handler OnError;

    static bool HasListener() { return TracingOn && static_cast<bool>(OnError); }
    // Takes ownership; the info object is freed afterwards, also when the handler throws.
    static void ReportError(std::unique_ptr<TVevaRuzErrorInfo> info);
};

// Reports a TIgnoredSettingError when someone listens.
void ReportIgnoredSetting(std::u16string setting, std::u16string message);

}  // namespace tabulor
