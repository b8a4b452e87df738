// Padding and repetition, trimming and collapsing, purging, sorting.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace tabulor {

using strman_detail::Len;

namespace {

// Bytes 0 to 32 inclusive: every control code plus the space. This is the default set of Trim,
// TrimLeft, TrimRight and TrimLen.
const TCharSet kBlanks = TCharSet::Range(0, 32);

// Narrows a view of s without copying. b skips leading members when left is set, e drops trailing
// ones when right is set, and the test e > b keeps them from crossing, so a string made only of
// members yields an empty view.
std::string_view TrimView(std::string_view s, const TCharSet& set, bool left, bool right)
{
    std::size_t b = 0, e = s.size();
    while (left && b < e && set.Has(s[b]))
        ++b;
    while (right && e > b && set.Has(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Copies the view into an owned string. With doUpcase each byte goes through the Windows-1252
// table of UpCaseChar, which leaves bytes without a case partner unchanged.
std::string Finish(std::string_view s, bool doUpcase)
{
    std::string r(s);
    if (doUpcase)
        for (char& c : r)
            c = UpCaseChar(c);
    return r;
}

// Rejects, with op named in the message, any length outside the signed 16-bit range.
void CheckPadLen(int padLen, const char* op)
{
    if (padLen < -32768 || padLen > 32767)
        RaiseStrManRangeError(std::string(op) + ": length " + std::to_string(padLen) + " outside -32768..32767");
}

}  // namespace

// The width is the absolute value of PadLen, so a longer s is cut to its first n bytes whatever
// the sign: "abcdef" with 4 or -4 gives "abcd". A string that fits goes to Pad with the signed
// length.
std::string TStringManager::PadCut(std::string_view s, int PadLen, char c) const
{
    CheckPadLen(PadLen, "PadCut");
    const std::size_t n = static_cast<std::size_t>(std::abs(PadLen));
    return s.size() > n ? std::string(s.substr(0, n)) : Pad(s, PadLen, c);
}

// Forwards the negated value, so Pad sees -32768..0.
std::string TStringManager::PadLeft(std::string_view s, int PadLen, char c) const
{
    if (PadLen < 0 || PadLen > 32768)
        RaiseStrManRangeError("PadLeft: length " + std::to_string(PadLen) + " outside 0..32768");
    return Pad(s, -PadLen, c);
}

// A string at least Len_ long comes back uncut, which covers any negative Len_. The left margin is
// Len_/2 - n/2 in integer division and the right side takes the rest: "abc" at 6 gives 2 + 3 + 1
// bytes.
std::string TStringManager::Center(std::string_view s, int Len_, char PadChar) const
{
    const int n = Len(s);
    if (n >= Len_)
        return std::string(s);
    const int left = std::max(Len_ / 2 - n / 2, 0);
    std::string r(static_cast<std::size_t>(left), PadChar);
    r.append(s);
    r.append(static_cast<std::size_t>(std::max(Len_ - static_cast<int>(r.size()), 0)), PadChar);
    return r;
}

std::string TStringManager::RepeatChar(char c, int Count) const
{
    return Count > 0 ? std::string(static_cast<std::size_t>(Count), c) : std::string();
}

// The product is formed in 64 bits so it cannot overflow int before the check. For example, 3
// bytes times 1000000000 is 3000000000, which raises the range error.
std::string TStringManager::RepeatStr(std::string_view s, int Count) const
{
    if (Count < 1 || s.empty())
        return {};
    if (std::int64_t{Len(s)} * Count > INT32_MAX)
        RaiseStrManRangeError("RepeatStr: result longer than 2147483647 bytes");
    std::string r;
    r.reserve(s.size() * static_cast<std::size_t>(Count));
    for (int k = 0; k < Count; ++k)
        r.append(s);
    return r;
}

std::string TStringManager::Trim(std::string_view s, bool DoUpcase) const
{
    return Finish(TrimView(s, kBlanks, true, true), DoUpcase);
}

std::string TStringManager::Trim(std::string_view s, const TCharSet& aTrimSet, bool DoUpcase) const
{
    return Finish(TrimView(s, aTrimSet, true, true), DoUpcase);
}

std::string TStringManager::TrimLeft(std::string_view s, bool DoUpCase) const
{
    return Finish(TrimView(s, kBlanks, true, false), DoUpCase);
}

std::string TStringManager::TrimRight(std::string_view s, bool DoUpCase) const
{
    return Finish(TrimView(s, kBlanks, false, true), DoUpCase);
}

int TStringManager::TrimLen(std::string_view s) const
{
    return Len(TrimView(s, kBlanks, true, true));
}

// Trims c from both ends, then keeps a c only when the previous kept byte is not c, so inner runs
// shrink to one: "--a---b--" with '-' gives "a-b".
std::string TStringManager::Strip(std::string_view s, char c, bool DoUpcase) const
{
    const std::string_view inner = TrimView(s, TCharSet{c}, true, true);
    std::string r;
    r.reserve(inner.size());
    for (char ch : inner)
        if (ch != c || r.empty() || r.back() != c)
            r.push_back(ch);
    return Finish(r, DoUpcase);
}

namespace {
// A null list returns 0. Otherwise lines are mapped in place, and only after that are lines that
// came out exactly empty erased, when asked. Returns the number of lines left.
template <typename F>
int MapLines(std::vector<std::string>* list, bool removeEmpty, F f)
{
    if (list == nullptr)
        return 0;
    for (auto& line : *list)
        line = f(line);
    if (removeEmpty)
        std::erase_if(*list, [](const std::string& l) { return l.empty(); });
    return static_cast<int>(list->size());
}
}  // namespace

int TStringManager::Trim(std::vector<std::string>* aList, bool RemoveEmptyLines) const
{
    return MapLines(aList, RemoveEmptyLines, [this](const std::string& l) { return Trim(l, false); });
}

int TStringManager::Mop(std::vector<std::string>* aList, bool RemoveEmptyLines) const
{
    return MapLines(aList, RemoveEmptyLines, [this](const std::string& l) { return Mop(l, false); });
}

int TStringManager::DelEmptyLines(std::vector<std::string>* aList) const
{
    if (aList == nullptr)
        return 0;
    std::erase_if(*aList, [this](const std::string& l) { return IsEmpty(l); });
    return static_cast<int>(aList->size());
}

// Drops trailing empty lines, keeps only the last of each run of empty lines, then drops one
// leading empty line, which by then is the whole leading run. For example, "", "", "a", "", "",
// "b", "" becomes "a", "", "b" and returns 3.
int TStringManager::DelExtraLines(std::vector<std::string>* aList) const
{
    if (aList == nullptr)
        return 0;
    auto& list = *aList;
    while (!list.empty() && IsEmpty(list.back()))
        list.pop_back();
    std::vector<std::string> kept;
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool runGoesOn = IsEmpty(list[i]) && i + 1 < list.size() && IsEmpty(list[i + 1]);
        if (!runGoesOn)
            kept.push_back(std::move(list[i]));  // of a run of empty lines only the last stays
    }
    if (!kept.empty() && IsEmpty(kept.front()))
        kept.erase(kept.begin());
    list = std::move(kept);
    return static_cast<int>(list.size());
}

// Hands GetChars the complement of aSet, then applies the optional upcase.
std::string TStringManager::Purge(std::string_view s, const TCharSet& aSet, bool DoUpcase) const
{
    return Finish(GetChars(s, TCharSet::All() - aSet), DoUpcase);
}

std::string TStringManager::Purge(std::string_view s, char c) const
{
    std::string r(s);
    std::erase(r, c);
    return r;
}

// Removes only the leading run of members; unlike Trim there is no upcase option.
std::string TStringManager::PurgeWhile(std::string_view s, const TCharSet& aSet) const
{
    return std::string(TrimView(s, aSet, true, false));
}

std::string TStringManager::PurgeWhileRev(std::string_view s, const TCharSet& aSet) const
{
    return std::string(TrimView(s, aSet, false, true));
}

std::string TStringManager::PurgeWhileOuter(std::string_view s, const TCharSet& aSet) const
{
    return std::string(TrimView(s, aSet, true, true));
}

// Each byte is compared with its neighbour in s, not in merged, and purging comes last. So "a-a"
// with '-' in PurgeSet gives "aa", not "a".
std::string TStringManager::StripDouble(std::string_view s, const TCharSet& IgnoreSet, const TCharSet& PurgeSet,
                                        bool DoUpcase) const
{
    std::string merged;
    merged.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i == 0 || s[i] != s[i - 1] || IgnoreSet.Has(s[i]))
            merged.push_back(s[i]);
    return Purge(merged, PurgeSet, DoUpcase);
}

// Lists each byte of either string once, in unsigned order, so bytes 0x80 and up follow ASCII:
// "cab" and "bd" give "abcd".
std::string TStringManager::GetSingleSorted(std::string_view s1, std::string_view s2) const
{
    const TCharSet present = TCharSet::Of(s1) | TCharSet::Of(s2);
    std::string r;
    for (unsigned c = 0; c < 256; ++c)
        if (present.Has(static_cast<unsigned char>(c)))
            r.push_back(static_cast<char>(c));
    return r;
}

// Counting sort by unsigned byte value that keeps duplicates: "baa" gives "aab".
std::string TStringManager::Sort(std::string_view s) const
{
    std::array<std::size_t, 256> counts{};
    for (char c : s)
        ++counts[static_cast<unsigned char>(c)];
    std::string r;
    r.reserve(s.size());
    for (unsigned c = 0; c < 256; ++c)
        r.append(counts[c], static_cast<char>(c));
    return r;
}

}  // namespace tabulor
