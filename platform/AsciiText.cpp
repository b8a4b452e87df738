/*
 * ASCII case and blank helpers that each map or compare single bytes, so bytes from 128 up, as in
 * UTF-8 sequences, are never folded.
 */
#include "platform/AsciiText.h"

namespace tabulor {

std::string_view TrimBlanks(std::string_view s)
{
    // The unsigned cast keeps bytes above 127 from reading as negative and being trimmed as
    // blanks.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

char AsciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char AsciiUpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = AsciiLowerChar(c);
    return out;
}

std::string AsciiUpper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = AsciiUpperChar(c);
    return out;
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    // Case folding never changes the byte count, so different sizes mean the texts differ.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i]))
            return false;
    return true;
}

}  // namespace tabulor
