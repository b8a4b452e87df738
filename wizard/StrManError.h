#pragma once
// Errors of the byte-string utility class.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tabulor {

// The class's own failures. The message carries the failure text, the lines of any exception
// that was being handled when it was raised, and "Func: " and "Class: " lines naming where it came
// from, lines separated by CR LF.
// TODO(core-exceptions): derive from the project's exception base once Core lands its hierarchy.
class EStringManagerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises EStringManagerError for operation Func. Called inside a catch block, the handled
// exception's text is folded in (its own Func:/Class: names first). An empty ClassName stands for a
// failure raised outside an instance.
[[noreturn]] void RaiseStrManError(std::string_view Msg, std::string_view Func,
                                   std::string_view ClassName = "TStringManager");

// An index or length outside what an operation accepts (the run-time range check).
// TODO(core-exceptions): raise the project's range error once Core lands it.
[[noreturn]] void RaiseStrManRangeError(const std::string& what);

// An integer result that does not fit its type (the run-time overflow check).
// TODO(core-exceptions): raise the project's overflow error once Core lands it.
[[noreturn]] void RaiseStrManOverflowError(const std::string& what);

}  // namespace tabulor
