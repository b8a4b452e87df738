// Comparisons: exact, blank-insensitive, purged and trimmed.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"
#include "platform/AsciiText.h"

#include <algorithm>

namespace tabulor {

using strman_detail::Len;
using strman_detail::SameChar;

namespace {

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Walks a and b, treating each inner blank run of a as matching any inner blank run of b. Returns
// how far each got: a is "used up" when ia == a.size().
struct SameWalk {
    // Cleared at the first mismatch; both used-up flags are then false as well.
    bool ok = true;
    bool aUsedUp = false;
    bool bUsedUp = false;
};

// Both sides are trimmed first, so only inner blank runs matter, and a blank run must meet a blank
// run: "a  b" and "a\tb" match, while "ab" and "a b" do not. The loop ends once a is used up, and
// bUsedUp tells whether b was too.
SameWalk WalkSame(std::string_view a, std::string_view b, bool ignoreCase)
{
    a = TrimBlanks(a);
    b = TrimBlanks(b);
    std::size_t i = 0, j = 0;
    while (i < a.size()) {
        if (j >= b.size())
            return {false};
        if (IsBlank(a[i])) {
            if (!IsBlank(b[j]))
                return {false};
            while (i < a.size() && IsBlank(a[i]))
                ++i;
            while (j < b.size() && IsBlank(b[j]))
                ++j;
            continue;
        }
        if (!SameChar(a[i], b[j], ignoreCase))
            return {false};
        ++i;
        ++j;
    }
    return {true, true, j >= b.size()};
}

// Compares a and b with the bytes of purge left out; firstOnly asks whether a (purged) is a prefix
// of b (purged).
bool PurgedMatch(std::string_view a, std::string_view b, const TCharSet& purge, bool ignoreCase, bool firstOnly)
{
    // Example with purge {'-',' '}: "12-34" and "1234" match; with firstOnly, "12" also matches
    // "12-34", because b may have bytes left once a is done.
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && purge.Has(a[i]))
            ++i;
        while (j < b.size() && purge.Has(b[j]))
            ++j;
        if (i >= a.size())
            return firstOnly || j >= b.size();
        if (j >= b.size() || !SameChar(a[i], b[j], ignoreCase))
            return false;
        ++i;
        ++j;
    }
}

}  // namespace

// Returns the difference of the first differing bytes, compared as unsigned and upper-cased when
// IgnoreCase, or else the length difference: "abc" against "abd" gives -1, and "ab" against "abc"
// gives -1 too.
int TStringManager::Compare(std::string_view s1, std::string_view s2, bool IgnoreCase) const
{
    const int n1 = Len(s1), n2 = Len(s2);
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        const auto a = static_cast<unsigned char>(IgnoreCase ? UpCaseChar(s1[i]) : s1[i]);
        const auto b = static_cast<unsigned char>(IgnoreCase ? UpCaseChar(s2[i]) : s2[i]);
        if (a != b)
            return int{a} - int{b};
    }
    return n1 - n2;
}

bool TStringManager::Equal(char c1, char c2, bool IgnoreCase) const { return SameChar(c1, c2, IgnoreCase); }

bool TStringManager::Equal(std::string_view s1, std::string_view s2, bool IgnoreCase) const
{
    // Lengths are checked first; MatchesAt then compares s1 against s2 from position 0.
    return s1.size() == s2.size() && strman_detail::MatchesAt(s1, s2, 0, IgnoreCase);
}

bool TStringManager::IsSame(std::string_view s1, std::string_view s2, bool IgnoreCase) const
{
    const SameWalk w = WalkSame(s1, s2, IgnoreCase);
    return w.ok && w.aUsedUp && w.bUsedUp;
}

// SubStr must be used up while s may go on: "a b" is same-first with "a   bc".
bool TStringManager::IsSameFirst(std::string_view SubStr, std::string_view s, bool IgnoreCase) const
{
    const SameWalk w = WalkSame(SubStr, s, IgnoreCase);
    return w.ok && w.aUsedUp;
}

bool TStringManager::IsSame(std::string_view s1, std::string_view s2, const TCharSet& PurgeSet,
                            bool IgnoreCase) const
{
    return PurgedMatch(s1, s2, PurgeSet, IgnoreCase, false);
}

bool TStringManager::IsSameFirst(std::string_view SubStr, std::string_view s, const TCharSet& PurgeSet,
                                 bool IgnoreCase) const
{
    return PurgedMatch(SubStr, s, PurgeSet, IgnoreCase, true);
}

// Only outer blanks are ignored; unlike IsSame, inner blanks must match byte for byte.
bool TStringManager::TrimSame(std::string_view s1, std::string_view s2, bool IgnoreCase) const
{
    return Equal(TrimBlanks(s1), TrimBlanks(s2), IgnoreCase);
}

bool TStringManager::TrimSameFirst(std::string_view SubStr, std::string_view s, bool IgnoreCase) const
{
    return IsFirst(TrimBlanks(SubStr), TrimBlanks(s), IgnoreCase);
}

bool TStringManager::IsFirst(std::string_view SubStr, std::string_view s, bool IgnoreCase) const
{
    return SubStr.size() <= s.size() && strman_detail::MatchesAt(SubStr, s, 0, IgnoreCase);
}

bool TStringManager::IsLast(std::string_view SubStr, std::string_view s, bool IgnoreCase) const
{
    // The size test comes first, so s.size() - SubStr.size() cannot wrap below zero.
    return SubStr.size() <= s.size() && strman_detail::MatchesAt(SubStr, s, s.size() - SubStr.size(), IgnoreCase);
}

// Index of the first entry IsSame matches with case kept, or -1; FindSameIC does the same ignoring
// case.
int TStringManager::FindSame(std::string_view s, const std::vector<std::string>& aList) const
{
    for (std::size_t i = 0; i < aList.size(); ++i)
        if (IsSame(s, aList[i], false))
            return static_cast<int>(i);
    return -1;
}

int TStringManager::FindSameIC(std::string_view s, const std::vector<std::string>& aList) const
{
    for (std::size_t i = 0; i < aList.size(); ++i)
        if (IsSame(s, aList[i], true))
            return static_cast<int>(i);
    return -1;
}

}  // namespace tabulor
