#pragma once
// The texts of the numbered messages, indexed by number. Replacing the entries (a
// translation) changes the texts without changing the numbers.
namespace tabulor {

extern const char16_t* const kCoreMessages[];
extern const int kCoreMessagesCount;
extern const char16_t* const kAdapterMessages[];
extern const int kAdapterMessagesCount;

}  // namespace tabulor
