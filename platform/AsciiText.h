#pragma once
// Small byte-string helpers that every folder above the platform shares. They touch ASCII only,
// so UTF-8 text passes through them unchanged apart from its ASCII letters and blanks.
#include <string>
#include <string_view>

namespace tabulor {

// Without the blanks and control characters (bytes up to 32) at either end.
std::string_view TrimBlanks(std::string_view s);

char AsciiLowerChar(char c);
char AsciiUpperChar(char c);
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);

// Equal when only the case of ASCII letters differs.
bool SameTextAscii(std::string_view a, std::string_view b);

}  // namespace tabulor
