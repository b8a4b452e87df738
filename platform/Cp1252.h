#pragma once
// Windows-1252, the code page of the text fields that leave the program for Windows readers.
// Its five undefined bytes map to the control characters of the same code, as Windows does.
#include <string>
#include <string_view>

namespace tabulor {

char32_t Cp1252ToUnicode(unsigned char byte);
// The byte for a code point, or -1 when Windows-1252 lacks it.
int UnicodeToCp1252(char32_t cp);

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters the code page lacks become `replacement`; invalid UTF-8 bytes too.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');

// UTF-8 helpers shared by the text readers.
bool IsValidUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);
// Decodes one code point at `pos` and advances it; invalid sequences give U+FFFD and one byte.
char32_t NextUtf8(std::string_view text, std::size_t& pos);

}  // namespace tabulor
