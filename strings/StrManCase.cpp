// Case conversion and character classes.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include <algorithm>
#include <array>

namespace tabulor {

namespace {

std::string MapThrough(std::string_view s, char (*f)(char))
{
    std::string r(s);
    for (char& c : r)
        c = f(c);
    return r;
}

// Words that start with a capital wherever they stand in an English sentence.
bool IsAlwaysCapitalised(const std::string& word)
{
    static constexpr std::array<std::string_view, 11> words = {
        "i", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
        "c", "fortran", "cobol"};
    // Only exact lower-case words match; WordCase lower-cases the whole text before asking, so
    // "Monday" arrives as "monday".
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

void TStringManager::PUpCase(std::string& s) const
{
    for (char& c : s)
        c = UpCaseChar(c);
}

void TStringManager::PLoCase(std::string& s) const
{
    for (char& c : s)
        c = LoCaseChar(c);
}

std::string TStringManager::UpCase(std::string_view s) const { return MapThrough(s, UpCaseChar); }
std::string TStringManager::LoCase(std::string_view s) const { return MapThrough(s, LoCaseChar); }

std::string TStringManager::AZUpCase(std::string_view s) const
{
    std::string r(s);
    for (char& c : r)
        c = AZUpCase(c);
    return r;
}

std::string TStringManager::AZLoCase(std::string_view s) const
{
    std::string r(s);
    for (char& c : r)
        c = AZLoCase(c);
    return r;
}

std::string TStringManager::WordCase(std::string_view s, const TCharSet& UpCaseDelims, const TCharSet& WordDelims,
                                     const TAskUpCaseWord& AskUpCaseWordFunc) const
{
    std::string r = LoCase(s);
    const std::size_t n = r.size();
    std::size_t p = 0;
    while (p < n) {
        while (p < n && (UpCaseDelims.Has(r[p]) || WordDelims.Has(r[p])))
            ++p;
        if (p >= n)
            break;
        r[p] = UpCaseChar(r[p]);  // a segment always opens with a capital
        ++p;
        // The inner loop stops at the next UpCaseDelims byte, where the outer loop opens a new
        // segment; without an ask function the rest of the segment simply stays lower case.
        while (p < n && !UpCaseDelims.Has(r[p])) {
            if (!AskUpCaseWordFunc || !WordDelims.Has(r[p])) {
                ++p;
                continue;
            }
            while (p < n && WordDelims.Has(r[p]) && !UpCaseDelims.Has(r[p]))
                ++p;
            const std::size_t wordStart = p;
            while (p < n && !WordDelims.Has(r[p]) && !UpCaseDelims.Has(r[p]))
                ++p;
            if (p > wordStart && AskUpCaseWordFunc(r.substr(wordStart, p - wordStart)))
                r[wordStart] = UpCaseChar(r[wordStart]);
        }
    }
    return r;
}

// Segments end at '.', words at bytes 0 to 32, ',' and ';'. With no function given and
// UseBasicFuncIfNil set, the built-in word list decides; with neither, only the start of each
// segment is capitalised.
std::string TStringManager::ProperCase(std::string_view s, const TAskUpCaseWord& AskUpCaseWordFunc,
                                       bool UseBasicFuncIfNil) const
{
    static const TCharSet wordDelims = TCharSet::Range(0, 32) | TCharSet{',', ';'};
    TAskUpCaseWord ask = AskUpCaseWordFunc;
    if (!ask && UseBasicFuncIfNil)
        ask = IsAlwaysCapitalised;
    return WordCase(s, TCharSet{'.'}, wordDelims, ask);
}

// A byte joins the result when its CharTypeTable entry shares any bit with aFlags.
TCharSet TStringManager::ToSet(TCharTypeFlags aFlags) const
{
    TCharSet r;
    for (unsigned c = 0; c < 256; ++c)
        if (CharTypeTable[c] & aFlags)
            r.Include(c);
    return r;
}

bool TStringManager::HasType(std::string_view s, TCharTypeFlags Flags) const
{
    return std::any_of(s.begin(), s.end(), [&](char c) { return IsType(c, Flags); });
}

bool TStringManager::HasChars(std::string_view s, const TCharSet& aSet) const
{
    return std::any_of(s.begin(), s.end(), [&](char c) { return aSet.Has(c); });
}

// False for the empty string, as HasType also is.
bool TStringManager::OnlyType(std::string_view s, TCharTypeFlags Flags) const
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return IsType(c, Flags); });
}

bool TStringManager::OnlyChars(std::string_view s, const TCharSet& aSet) const
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return aSet.Has(c); });
}

std::string TStringManager::GetType(std::string_view s, TCharTypeFlags aFlags) const
{
    return GetChars(s, ToSet(aFlags));
}

// Keeps each byte whose type shares no flag with aFlags.
std::string TStringManager::PurgeType(std::string_view s, TCharTypeFlags aFlags) const
{
    return GetChars(s, TCharSet::All() - ToSet(aFlags));
}

// True for the empty string; bytes are compared as unsigned, so 128 and above never count as
// blank.
bool TStringManager::IsEmpty(std::string_view s) const
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Both sides go through UpCaseChar, so the case c is given in does not matter.
bool TStringManager::HasCharIC(char c, std::string_view s) const
{
    const char u = UpCaseChar(c);
    return std::any_of(s.begin(), s.end(), [&](char x) { return UpCaseChar(x) == u; });
}

}  // namespace tabulor
