#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <stdexcept>

namespace tabulor {

// Stand-in exception until Core's numbered exceptions land.
struct TReaderErrorStandIn : std::runtime_error {
  TReaderErrorStandIn(bool core, int number)
      : std::runtime_error((core ? "core error " : "reader error ") + std::to_string(number)),
        Core(core), Number(number) {}
  bool Core;
  int Number;
};

// The numbered errors the record model raises, in one place so that every record decoder reports
// them the same way. Arguments are passed as the texts that fill the message's placeholders.
[[noreturn]] void RaiseReaderError(int number, std::vector<std::u16string> args = {});
[[noreturn]] void RaiseCoreMessage(int number, std::vector<std::u16string> args = {});
[[noreturn]] void RaiseRecordRangeError(const char* what);

std::u16string IntArg(std::int64_t value);

// Reader message numbers the record model uses.
enum ReaderError : int {
  kInternalError = 0,
  kTooManyEntries = 1,
  kSecondContinue = 2,
  kFileInvalid = 4,
  kErrorReadingRecord = 14,
  kStringTooLong = 15,
  kIndexOutOfRange = 31,
  kSheetNameExists = 35,
  kFormatStringTooLong = 78,
  kTooManyFormats = 79,
  kGradientWithoutGradient = 83,
};

}  // namespace tabulor
