// Searching and the pieces around a separator.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include <algorithm>

namespace tabulor {

using strman_detail::Len;

namespace strman_detail {

// Returns 0 when sub is empty, from is below 1, or fewer than m bytes remain from from. Ignoring
// case, the first byte is compared before the full MatchesAt. Example: "lo" in "hello" from 1
// gives 4.
int FindForward(std::string_view sub, std::string_view s, int from, bool ignoreCase)
{
    const int n = Len(s), m = Len(sub);
    if (m == 0 || from < 1 || from > n - m + 1)
        return 0;
    if (!ignoreCase) {
        const auto at = s.find(sub, static_cast<std::size_t>(from - 1));
        return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    }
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
    // The limit is clamped to the last start where sub still fits, and rfind then finds a match
    // beginning at or before it. Example: sub "ab", s "abab", limit 4 clamps to 3, and the result
    // is 3.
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

// One shared const instance at namespace scope; every member function shown here is const.
const TStringManager StringManager;

int TStringManager::Pos(std::string_view SubStr, std::string_view s, int StartPos) const
{
    // A StartPos below 1 is treated as 1.
    return strman_detail::FindForward(SubStr, s, std::max(StartPos, 1), false);
}

int TStringManager::Pos(char c, std::string_view s, int StartPos) const
{
    const int from = std::max(StartPos, 1);
    // A start past the end returns 0 without searching.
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
    // last is the final 1-based start where SubStr fits. When SubStr is longer than s, it is 0 or
    // less and FindBackward returns 0. Example: "bc" in "abcabc" gives last 5 and finds 5.
    const int last = Len(s) - Len(SubStr) + 1;
    return strman_detail::FindBackward(SubStr, s, StartPos >= 1 ? std::min(StartPos, last) : last, false);
}

std::string TStringManager::Before(std::string_view SubStr, std::string_view s, int Position) const
{
    const int p = Pos(SubStr, s, Position);
    // Missing SubStr returns all of s; After below returns an empty string in that case.
    return std::string(p > 0 ? s.substr(0, p - 1) : s);
}

std::string TStringManager::After(std::string_view SubStr, std::string_view s, int Position) const
{
    const int p = Pos(SubStr, s, Position);
    return p > 0 ? std::string(s.substr(p - 1 + SubStr.size())) : std::string();
}

std::string TStringManager::BeforeRev(std::string_view SubStr, std::string_view s) const
{
    const int p = PosRev(SubStr, s, -1);
    return std::string(p > 0 ? s.substr(0, p - 1) : s);
}

std::string TStringManager::AfterRev(std::string_view SubStr, std::string_view s) const
{
    const int p = PosRev(SubStr, s, -1);
    return p > 0 ? std::string(s.substr(p - 1 + SubStr.size())) : std::string();
}

}  // namespace tabulor

namespace tabulor {

namespace {

// The nesting search of PosBetween/PosBetweenRev over delimiters given as text; the character
// forms pass one-byte views. A matched delimiter is stepped over as a whole, so delimiters never
// overlap and the text found inside a pair never has a negative length; every mismatch moves on
// by one position, so an occurrence that begins inside a failed partial match is still found.
struct PairSearch {
    // When the caller's second delimiter is empty, close is set equal to open.
    std::string_view open, close, s;
    bool ignoreCase;

    // Does d occur at 1-based i and end before 1-based position `before`?
    bool At(std::string_view d, int i, int before) const
    {
        // The delimiter must lie inside s, and its last byte, at 1-based i+Len(d)-1, must come
        // before `before`. Example: a 2-byte d at i 3 with before 5 passes, since 2+2 < 5.
        return i >= 1 && static_cast<std::size_t>(i - 1) + d.size() <= s.size() &&
               i - 1 + Len(d) < before && strman_detail::MatchesAt(d, s, static_cast<std::size_t>(i - 1), ignoreCase);
    }

    // close is tested before open, so when the two are equal, a delimiter closes an open pair
    // instead of nesting. At depth 0 a close match that is also an open match starts a pair.
    // Example: "x'ab'y" with ' opens at 2 and closes at 5, giving StartPos 3 and EndPos 4.
    int Forward(int& StartPos, int& EndPos) const
    {
        const int n = Len(s), end = n + 1;
        int depth = 0, openedAt = 0;
        int i = std::max(StartPos, 1);
        while (i <= n) {
            if (At(close, i, end)) {
                if (depth > 0) {
                    if (--depth == 0) {
                        StartPos = openedAt + Len(open);
                        EndPos = i - 1;
                        return StartPos;
                    }
                    // A closer that only lowers the depth is consumed whole.
                    i += Len(close);
                    continue;
                }
                if (!At(open, i, end))
                    return -1;  // a closing delimiter before any opening one
                depth = 1;
                openedAt = i;
                i += Len(open);
            } else if (At(open, i, end)) {
                if (depth++ == 0)
                    openedAt = i;
                i += Len(open);
            } else {
                ++i;
            }
        }
        return -1;
    }

    int Backward(int& StartPos, int& EndPos) const
    {
        const int n = Len(s);
        // Without a StartPos, the scan begins at the last place where a closer fits.
        int i = StartPos >= 1 ? std::min(StartPos, n) : n - Len(close) + 1;
        // before moves to the start of each delimiter taken, so later matches cannot overlap it.
        int depth = 0, closedAt = 0, before = n + 1;
        for (; i >= 1; --i) {
            // open is tried first only while a pair is open, so equal delimiters pair up. Example:
            // "a(b)c" takes ")" at 4, then "(" at 2, giving StartPos 3 and EndPos 3.
            if (depth > 0 && At(open, i, before)) {
                if (--depth == 0) {
                    StartPos = i + Len(open);
                    EndPos = closedAt - 1;
                    return StartPos;
                }
                before = i;
            } else if (At(close, i, before)) {
                if (depth++ == 0)
                    closedAt = i;
                before = i;
            } else if (At(open, i, before)) {
                return -1;  // an opening delimiter with nothing open after it
            }
        }
        return -1;
    }
};

}  // namespace

int TStringManager::PosIC(std::string_view SubStr, std::string_view s, int StartPos) const
{
    return strman_detail::FindForward(SubStr, s, std::max(StartPos, 1), true);
}

int TStringManager::Pos(std::string_view SubStr, std::string_view s, bool IgnoreCase, int StartPos) const
{
    return strman_detail::FindForward(SubStr, s, std::max(StartPos, 1), IgnoreCase);
}

int TStringManager::PosRevIC(std::string_view SubStr, std::string_view s, int StartPos) const
{
    // Same bounds as PosRev, but the comparison ignores case.
    const int last = Len(s) - Len(SubStr) + 1;
    return strman_detail::FindBackward(SubStr, s, StartPos >= 1 ? std::min(StartPos, last) : last, true);
}

int TStringManager::PosIC(char c, std::string_view s, int StartPos) const
{
    // Comparing upper-cased bytes lets c match either case.
    const char u = UpCaseChar(c);
    const int n = Len(s);
    for (int i = std::max(StartPos, 1); i <= n; ++i)
        if (UpCaseChar(s[i - 1]) == u)
            return i;
    return 0;
}

int TStringManager::PosRev(char c, std::string_view s) const
{
    // Len is called only for its range check.
    Len(s);
    const auto at = s.rfind(c);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int TStringManager::PosRevIC(char c, std::string_view s) const
{
    const char u = UpCaseChar(c);
    for (int i = Len(s); i >= 1; --i)
        if (UpCaseChar(s[i - 1]) == u)
            return i;
    return 0;
}

int TStringManager::PosRev(const TCharSet& aSet, std::string_view s) const
{
    for (int i = Len(s); i >= 1; --i)
        if (aSet.Has(s[i - 1]))
            return i;
    return 0;
}

int TStringManager::PosBefore(const TCharSet& inSet, std::string_view s, const TCharSet& BeforeSet,
                              int StartPos) const
{
    // BeforeSet is checked first, so a byte in both sets stops the search with 0. Example: inSet
    // "=", BeforeSet ";" returns 0 for "a;b=c" and 2 for "a=b;c".
    const int n = Len(s);
    for (int i = std::max(StartPos, 1); i <= n; ++i) {
        if (BeforeSet.Has(s[i - 1]))
            return 0;
        if (inSet.Has(s[i - 1]))
            return i;
    }
    return 0;
}

namespace {
int WordPosImpl(std::string_view sub, std::string_view s, const TCharSet& delims, int startPos, bool ic)
{
    const int n = Len(s), m = Len(sub);
    // Each next candidate is searched from p+1, so overlapping occurrences are also tried. A
    // candidate counts only when it is bounded on both sides by the string's edge or a delimiter.
    // Example: "cat" in "concat cat" rejects 4 (after "n") and returns 8.
    for (int p = strman_detail::FindForward(sub, s, std::max(startPos, 1), ic); p > 0;
         p = strman_detail::FindForward(sub, s, p + 1, ic)) {
        const bool startsWord = p == 1 || delims.Has(s[p - 2]);
        const bool endsWord = p + m - 1 == n || delims.Has(s[p + m - 1]);
        if (startsWord && endsWord)
            return p;
    }
    return 0;
}
}  // namespace

int TStringManager::WordPos(std::string_view SubStr, std::string_view s, const TCharSet& Delims, int StartPos) const
{
    return WordPosImpl(SubStr, s, Delims, StartPos, false);
}

int TStringManager::WordPosIC(std::string_view SubStr, std::string_view s, const TCharSet& Delims,
                              int StartPos) const
{
    return WordPosImpl(SubStr, s, Delims, StartPos, true);
}

bool TStringManager::HasWord(std::string_view Word, std::string_view s, const TCharSet& Delims) const
{
    return WordPos(Word, s, Delims, 1) > 0;
}

bool TStringManager::HasWordIC(std::string_view Word, std::string_view s, const TCharSet& Delims) const
{
    return WordPosIC(Word, s, Delims, 1) > 0;
}

// The class's code page has no lead bytes, so every byte is a character of its own.
int TStringManager::FindChar(std::string_view s, const TCharSet& aSet, int FromPos) const
{
    // Returns Len(s)+1, not 0, when no byte from the set is found.
    const int n = Len(s);
    int i = std::max(FromPos, 1);
    while (i <= n && !aSet.Has(s[i - 1]))
        ++i;
    return std::min(i, n + 1);
}

int TStringManager::FindNotChar(std::string_view s, const TCharSet& aSet, int FromPos) const
{
    const int n = Len(s);
    int i = std::max(FromPos, 1);
    // Returns Len(s)+1 when every byte from FromPos on is in the set.
    while (i <= n && aSet.Has(s[i - 1]))
        ++i;
    return std::min(i, n + 1);
}

int TStringManager::PosBetween(std::string_view SubStr1, std::string_view SubStr2, std::string_view s,
                               int& StartPos, int& EndPos, bool IgnoreCase) const
{
    // EndPos is set to -1 first, so a failed search leaves it at -1. StartPos changes only on
    // success.
    EndPos = -1;
    if (SubStr1.empty() || SubStr1.size() > s.size())
        return -1;
    // An empty SubStr2 makes both ends use SubStr1.
    return PairSearch{SubStr1, SubStr2.empty() ? SubStr1 : SubStr2, s, IgnoreCase}.Forward(StartPos, EndPos);
}

int TStringManager::PosBetweenRev(std::string_view SubStr1, std::string_view SubStr2, std::string_view s,
                                  int& StartPos, int& EndPos, bool IgnoreCase) const
{
    EndPos = -1;
    if (SubStr1.empty() || SubStr1.size() > s.size())
        return -1;
    return PairSearch{SubStr1, SubStr2.empty() ? SubStr1 : SubStr2, s, IgnoreCase}.Backward(StartPos, EndPos);
}

int TStringManager::PosBetween(char Delim1, char Delim2, std::string_view s, int& StartPos, int& EndPos) const
{
    EndPos = -1;
    // A '\0' Delim1 fails at once; a '\0' Delim2 becomes an empty view, so Delim1 closes as well.
    // The views point at the by-value parameters, which live for the whole call.
    if (Delim1 == '\0')
        return -1;
    return PosBetween(std::string_view(&Delim1, 1), Delim2 == '\0' ? std::string_view() : std::string_view(&Delim2, 1),
                      s, StartPos, EndPos, false);
}

int TStringManager::PosBetweenRev(char Delim1, char Delim2, std::string_view s, int& StartPos, int& EndPos) const
{
    EndPos = -1;
    if (Delim1 == '\0')
        return -1;
    return PosBetweenRev(std::string_view(&Delim1, 1),
                         Delim2 == '\0' ? std::string_view() : std::string_view(&Delim2, 1), s, StartPos, EndPos,
                         false);
}

}  // namespace tabulor
