#pragma once
// Text helpers of the workbook code on UTF-16 strings: comparison modes, searches,
// editing and splitting, case and character classes. Indexes are 0-based; -1 means absent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulor {

// Comparison modes 0 to 5: 0 and 4 ordinal; 1 and 5 ordinal ignoring ASCII case; 2 the user
// locale's collation; 3 the same ignoring case. Any other mode compares nothing as equal.
bool SameTextMode(std::u16string_view s, std::u16string_view t, int mode);
int CompareTextMode(std::u16string_view s, std::u16string_view t, int mode);
int CompareSubTextMode(std::u16string_view s, std::ptrdiff_t indexS, std::u16string_view t, std::ptrdiff_t indexT,
                       std::ptrdiff_t count, int mode);
bool StartsWithText(std::u16string_view s, std::u16string_view prefix);
bool StartsWithTextMode(std::u16string_view s, std::u16string_view prefix, int mode);
bool EndsWithTextMode(std::u16string_view s, std::u16string_view suffix, int mode);

std::ptrdiff_t IndexOfText(std::u16string_view s, std::u16string_view value, int mode);
std::ptrdiff_t IndexOfTextFrom(std::u16string_view s, std::u16string_view value, std::ptrdiff_t start, int mode);
std::ptrdiff_t IndexOfTextOrdinal(std::u16string_view s, std::u16string_view value);
std::ptrdiff_t LastIndexOfText(std::u16string_view s, std::u16string_view value, int mode);
std::ptrdiff_t IndexOfAnyChar(std::u16string_view s, std::u16string_view chars);
// Searches the first `count` characters (all of s when count is negative).
std::ptrdiff_t LastIndexOfAnyChar(std::u16string_view s, std::u16string_view chars, std::ptrdiff_t count);

inline bool IsEmptyText(std::u16string_view s) { return s.empty(); }
// Out-of-range starts and counts are clipped, never an error.
std::u16string SubstringAt(std::u16string_view s, std::ptrdiff_t start, std::ptrdiff_t count);
std::u16string SubstringFrom(std::u16string_view s, std::ptrdiff_t start);
void DeleteText(std::u16string& s, std::ptrdiff_t start, std::ptrdiff_t count);
void InsertText(std::u16string& s, std::ptrdiff_t start, std::u16string_view t);
std::u16string ReplaceAllText(std::u16string_view s, std::u16string_view oldText, std::u16string_view newText);
// n separators give n + 1 pieces, empty pieces kept.
std::vector<std::u16string> SplitText(std::u16string_view s, std::u16string_view separators);

// Upper case by the user locale's simple mapping when localeFlag is set, else ASCII only.
std::u16string UpperCaseText(std::u16string_view s, bool localeFlag);
// ASCII letters only; every other unit stays as it is.
inline char16_t AsciiUpperChar(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
inline char16_t AsciiLowerChar(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
// Equal when only the case of ASCII letters differs.
bool SameTextAscii(std::u16string_view a, std::u16string_view b);
std::u16string UpperCaseAscii(std::u16string_view s);
std::u16string LowerCaseAscii(std::u16string_view s);
char16_t ToUpperChar(char16_t c);
char16_t ToLowerChar(char16_t c);
bool IsDigitChar(char16_t c);
bool IsLetterChar(char16_t c);
bool IsWhiteSpaceChar(char16_t c);
std::u16string BoolToText(bool b);

// Case-insensitive keys (simple lower-case forms compared code unit by code unit).
class TVrzOrdinalStringComparer {
public:
    bool Equals(std::u16string_view a, std::u16string_view b) const;
    int Compare(std::u16string_view a, std::u16string_view b) const;
    std::size_t Hash(std::u16string_view a) const;
    // Adapters for unordered containers.
    struct Hasher {
        std::size_t operator()(std::u16string_view a) const;
    };
    struct Equal {
        bool operator()(std::u16string_view a, std::u16string_view b) const;
    };
};
const TVrzOrdinalStringComparer& GetIgnoreCaseStringComparer();

}  // namespace tabulor
