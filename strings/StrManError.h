#pragma once
// Errors of the byte-string utility class.

#include "Core/Exceptions.h"

#include <string>
#include <string_view>

namespace tabulor {

// The class's own failures. The message carries the failure text, the lines of any exception
// that was being handled when it was raised, and "Func: " and "Class: " lines naming where it came
// from, lines separated by CR LF.
class EStringManagerError : public EVevaRuzException {
public:
    explicit EStringManagerError(const std::string& utf8Message);
};

// A file that cannot be created, opened, read or written.
class EStrManFileError : public EVevaRuzException {
public:
    explicit EStrManFileError(const std::string& utf8Message);
};

// Raises EStringManagerError for operation Func. Called inside a catch block, the handled
// exception's text is folded in (its own Func:/Class: names first). An empty ClassName stands for a
// failure raised outside an instance.
[[noreturn]] void RaiseStrManError(std::string_view Msg, std::string_view Func,
                                   std::string_view ClassName = "TStringManager");

// An index or length outside what an operation accepts, or an integer result that does not fit
// its type: ERangeError.
[[noreturn]] void RaiseStrManRangeError(const std::string& what);

}  // namespace tabulor
