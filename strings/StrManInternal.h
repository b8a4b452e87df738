#pragma once
// Shared pieces of the byte-string utility class's implementation files; not for callers.

#include "strings/StrManError.h"
#include "strings/StrManTables.h"

#include <climits>
#include <string>
#include <string_view>

namespace tabulor::strman_detail {

// Lengths and positions of the class are 32-bit; anything longer cannot be addressed.
inline int Len(std::string_view s)
{
    if (s.size() > static_cast<std::size_t>(INT_MAX))
        RaiseStrManRangeError("string longer than 2147483647 bytes");
    return static_cast<int>(s.size());
}

inline bool SameChar(char a, char b, bool ignoreCase)
{
    return a == b || (ignoreCase && UpCaseChar(a) == UpCaseChar(b));
}

// Does sub occur at 0-based offset at of s? The caller guarantees it fits.
inline bool MatchesAt(std::string_view sub, std::string_view s, std::size_t at, bool ignoreCase)
{
    if (!ignoreCase)
        return s.compare(at, sub.size(), sub) == 0;
    for (std::size_t k = 0; k < sub.size(); ++k)
        if (UpCaseChar(sub[k]) != UpCaseChar(s[at + k]))
            return false;
    return true;
}

// Calls f with each word of s (a maximal run of bytes not in delims), in order, while f
// answers true.
template <typename F>
void ForEachWord(std::string_view s, const TCharSet& delims, F f)
{
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && delims.Has(s[i]))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && !delims.Has(s[i]))
            ++i;
        if (i > start && !f(s.substr(start, i - start)))
            return;
    }
}

// First 1-based start >= from (from >= 1) where sub occurs whole; 0 when none or sub is empty.
int FindForward(std::string_view sub, std::string_view s, int from, bool ignoreCase);
// Last 1-based start <= limit where sub occurs whole; 0 when none or sub is empty.
int FindBackward(std::string_view sub, std::string_view s, int limit, bool ignoreCase);

}  // namespace tabulor::strman_detail
