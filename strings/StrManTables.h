#pragma once
// Windows-1252 case and character-class tables of the byte-string utility class. They are constant
// data, complete before the first call.

#include "strings/StrManTypes.h"

#include <array>
#include <cstdint>

namespace tabulor {

extern const std::array<std::uint8_t, 256> UpCaseTable;
extern const std::array<std::uint8_t, 256> LoCaseTable;
extern const std::array<TCharTypeFlags, 256> CharTypeTable;

inline char UpCaseChar(char c) { return static_cast<char>(UpCaseTable[static_cast<unsigned char>(c)]); }
inline char LoCaseChar(char c) { return static_cast<char>(LoCaseTable[static_cast<unsigned char>(c)]); }
inline TCharTypeFlags CharTypes(char c) { return CharTypeTable[static_cast<unsigned char>(c)]; }

}  // namespace tabulor
