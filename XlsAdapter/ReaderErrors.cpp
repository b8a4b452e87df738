#include "XlsAdapter/ReaderErrors.h"

#include <stdexcept>
#include <string>

namespace tabulor {

// Stand-in until the numbered message tables land in Core; replace with RaiseAdapterError /
// RaiseCoreError / RaiseRangeError. Only the class and the number matter to callers.
[[noreturn]] void RaiseReaderError(int number, std::vector<std::u16string> args) {
  throw TReaderErrorStandIn(false, number);
}

[[noreturn]] void RaiseCoreMessage(int number, std::vector<std::u16string> args) {
  throw TReaderErrorStandIn(true, number);
}

[[noreturn]] void RaiseRecordRangeError(const char* what) { throw std::out_of_range(what); }

std::u16string IntArg(std::int64_t value) {
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

}  // namespace tabulor
