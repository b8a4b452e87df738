#pragma once
// Errors of the byte-string utility class.

#include <string>

namespace tabulor {

// An index or length outside what an operation accepts (the run-time range check).
// TODO(core-exceptions): derive from the project's range error once Core lands its hierarchy.
[[noreturn]] void RaiseStrManRangeError(const std::string& what);

}  // namespace tabulor
