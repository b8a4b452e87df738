// Searching and the pieces around a separator.

#include "wizard/StrMan.h"
#include "wizard/StrManInternal.h"

#include <algorithm>

namespace tabulor {

using strman_detail::Len;

namespace strman_detail {

// Returns the 1-based start of the first match at or after from, or 0; with ignoreCase, positions
// are compared through UpCaseChar.
int FindForward(std::string_view sub, std::string_view s, int from, bool ignoreCase)
{
    const int n = Len(s), m = Len(sub);
    // The last possible start is n - m + 1; for s = "abcde" and sub = "de" that is 4, so from = 5
    // returns 0. A sub longer than s makes that bound 0 or less, so any from fails.
    if (m == 0 || from < 1 || from > n - m + 1)
        return 0;
    if (!ignoreCase) {
        const auto at = s.find(sub, static_cast<std::size_t>(from - 1));
        return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    }
    // Each position is tested first on its uppercased first byte, and MatchesAt runs only where
    // that byte agrees.
    const char first = UpCaseChar(sub[0]);
    for (int i = from - 1; i <= n - m; ++i)
        if (UpCaseChar(s[i]) == first && MatchesAt(sub, s, i, true))
            return i + 1;
    return 0;
}

int FindBackward(std::string_view sub, std::string_view s, int limit, bool ignoreCase)
{
    const int n = Len(s), m = Len(sub);
    if (m == 0 || m > n || limit < 1)
        return 0;
    // Clamping to the last possible start lets rfind begin at a real position. For s = "a,b,c" and
    // sub = ",", limit becomes 5, rfind from index 4 finds index 3, and 4 is returned.
    limit = std::min(limit, n - m + 1);
    if (!ignoreCase) {
        const auto at = s.rfind(sub, static_cast<std::size_t>(limit - 1));
        return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    }
    for (int i = limit - 1; i >= 0; --i)
        if (MatchesAt(sub, s, i, true))
            return i + 1;
    return 0;
}

}  // namespace strman_detail

// The single instance; it holds no state, so one const object serves every caller.
const TStringManager StringManager;

int TStringManager::Pos(std::string_view SubStr, std::string_view s, int StartPos) const
{
    return strman_detail::FindForward(SubStr, s, std::max(StartPos, 1), false);
}

int TStringManager::Pos(char c, std::string_view s, int StartPos) const
{
    const int from = std::max(StartPos, 1);
    // A start beyond the text, which includes any start on an empty text, is answered 0 without
    // searching.
    if (from > Len(s))
        return 0;
    const auto at = s.find(c, static_cast<std::size_t>(from - 1));
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int TStringManager::Pos(const TCharSet& aSet, std::string_view s, int StartPos) const
{
    const int n = Len(s);
    for (int i = std::max(StartPos, 1); i <= n; ++i)
        if (aSet.Has(s[i - 1]))
            return i;
    return 0;
}

// A start position bounds the search: no match that begins after it is ever returned. Below 1 it
// means "from the end".
int TStringManager::PosRev(std::string_view SubStr, std::string_view s, int StartPos) const
{
    // When SubStr is longer than s, last is 0 or less and FindBackward returns 0 through its own
    // length check.
    const int last = Len(s) - Len(SubStr) + 1;
    return strman_detail::FindBackward(SubStr, s, StartPos >= 1 ? std::min(StartPos, last) : last, false);
}

std::string TStringManager::Before(std::string_view SubStr, std::string_view s, int Position) const
{
    const int p = Pos(SubStr, s, Position);
    // For s = "a,b,c" and SubStr = ",", p is 2 and the result is "a".
    return std::string(p > 0 ? s.substr(0, p - 1) : s);
}

std::string TStringManager::After(std::string_view SubStr, std::string_view s, int Position) const
{
    const int p = Pos(SubStr, s, Position);
    // For s = "a,b,c" and SubStr = ",", p is 2 and the result skips the separator: "b,c".
    return p > 0 ? std::string(s.substr(p - 1 + SubStr.size())) : std::string();
}

std::string TStringManager::BeforeRev(std::string_view SubStr, std::string_view s) const
{
    const int p = PosRev(SubStr, s, -1);
    // The last "," in "a,b,c" is at 4, so the result is "a,b".
    return std::string(p > 0 ? s.substr(0, p - 1) : s);
}

std::string TStringManager::AfterRev(std::string_view SubStr, std::string_view s) const
{
    const int p = PosRev(SubStr, s, -1);
    return p > 0 ? std::string(s.substr(p - 1 + SubStr.size())) : std::string();
}

}  // namespace tabulor
