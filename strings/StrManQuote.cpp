// Front ends of the replace engine, prefixes and suffixes, enclosing, quoting and paths.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include <algorithm>

namespace tabulor {

using strman_detail::Len;

namespace {

// Turns the three flags into option bits; a false flag contributes 0.
TStrReplaceOptions OptionsOf(bool ignoreCase, bool wholeWord, bool preserveCase)
{
    return (ignoreCase ? roIgnoreCase : 0u) | (wholeWord ? roWholeWords : 0u) | (preserveCase ? roPreserveCase : 0u);
}

}  // namespace

// StartPos is handed on by reference, so whatever PReplace leaves in it reaches the caller. The
// input itself is only copied, never changed.
std::string TStringManager::ReplaceOnce(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                                        int& StartPos, bool IgnoreCase, bool WholeWord, bool PreserveCase,
                                        const TCharSet& Delims) const
{
    std::string r(InStr);
    PReplace(FindStr, ReplaceStr, r, StartPos, roReplaceOnce | OptionsOf(IgnoreCase, WholeWord, PreserveCase), Delims);
    return r;
}

int TStringManager::PReplace(std::string_view FindStr, std::string_view ReplaceStr, std::string& InStr,
                             bool IgnoreCase, bool WholeWord, bool PreserveCase) const
{
    // This overload always starts at position 1 and always uses StdWordDelims; it returns what the
    // full PReplace returns.
    int start = 1;
    return PReplace(FindStr, ReplaceStr, InStr, start, OptionsOf(IgnoreCase, WholeWord, PreserveCase), StdWordDelims);
}

int TStringManager::PReplaceIC(std::string_view FindStr, std::string_view ReplaceStr, std::string& InStr,
                               bool WholeWord, bool PreserveCase) const
{
    return PReplace(FindStr, ReplaceStr, InStr, true, WholeWord, PreserveCase);
}

std::string TStringManager::Replace(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                                    bool IgnoreCase, bool WholeWord, bool PreserveCase,
                                    const TCharSet& Delims) const
{
    // Starting at 1 without roReplaceOnce replaces every match, and PReplace's return value is
    // ignored.
    std::string r(InStr);
    int start = 1;
    PReplace(FindStr, ReplaceStr, r, start, OptionsOf(IgnoreCase, WholeWord, PreserveCase), Delims);
    return r;
}

std::string TStringManager::ReplaceIC(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                                      bool WholeWord, bool PreserveCase, const TCharSet& Delims) const
{
    return Replace(FindStr, ReplaceStr, InStr, true, WholeWord, PreserveCase, Delims);
}

std::string TStringManager::ReplaceWord(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                                        bool IgnoreCase, bool PreserveCase, const TCharSet& Delims) const
{
    return Replace(FindStr, ReplaceStr, InStr, IgnoreCase, true, PreserveCase, Delims);
}

std::string TStringManager::ReplaceWordIC(std::string_view FindStr, std::string_view ReplaceStr,
                                          std::string_view InStr, bool PreserveCase, const TCharSet& Delims) const
{
    return Replace(FindStr, ReplaceStr, InStr, true, true, PreserveCase, Delims);
}

std::string TStringManager::Del(std::string_view SubStr, std::string_view s) const
{
    // Deleting is replacing with an empty string. The empty delimiter set is never consulted,
    // because whole-word matching is off.
    return Replace(SubStr, {}, s, false, false, false, TCharSet{});
}

std::string TStringManager::DelIC(std::string_view SubStr, std::string_view s) const
{
    return Replace(SubStr, {}, s, true, false, false, TCharSet{});
}

std::string TStringManager::DelWord(std::string_view SubStr, std::string_view s, bool RemoveDelim,
                                    const TCharSet& Delims) const
{
    std::string r(s);
    int start = 1;
    // Whole-word and case-sensitive; roRemoveDelim is added only when RemoveDelim is set.
    PReplace(SubStr, {}, r, start, roWholeWords | (RemoveDelim ? roRemoveDelim : 0u), Delims);
    return r;
}

std::string TStringManager::DelWordIC(std::string_view SubStr, std::string_view s, bool RemoveDelim,
                                      const TCharSet& Delims) const
{
    std::string r(s);
    int start = 1;
    PReplace(SubStr, {}, r, start, roIgnoreCase | roWholeWords | (RemoveDelim ? roRemoveDelim : 0u), Delims);
    return r;
}

std::string TStringManager::Replace(char OldChar, char NewChar, std::string_view InStr, bool IgnoreCase) const
{
    std::string r(InStr);
    // Works byte by byte; with IgnoreCase, SameChar also matches when both bytes upper-case to the
    // same value.
    for (char& c : r)
        if (strman_detail::SameChar(c, OldChar, IgnoreCase))
            c = NewChar;
    return r;
}

std::string TStringManager::DelIfFirst(std::string_view SubStr, std::string_view s, bool IgnoreCase) const
{
    return std::string(IsFirst(SubStr, s, IgnoreCase) ? s.substr(SubStr.size()) : s);
}

std::string TStringManager::DelIfLast(std::string_view SubStr, std::string_view s, bool IgnoreCase) const
{
    return std::string(IsLast(SubStr, s, IgnoreCase) ? s.substr(0, s.size() - SubStr.size()) : s);
}

bool TStringManager::PDelIfFirst(std::string_view SubStr, std::string& s, bool IgnoreCase) const
{
    // Returns whether s changed. An empty SubStr is refused before IsFirst is called.
    if (SubStr.empty() || !IsFirst(SubStr, s, IgnoreCase))
        return false;
    s.erase(0, SubStr.size());
    return true;
}

bool TStringManager::PDelIfLast(std::string_view SubStr, std::string& s, bool IgnoreCase) const
{
    // Mirrors PDelIfFirst at the end of s: returns false for an empty SubStr or a non-matching
    // end, and otherwise erases that many bytes from the end.
    if (SubStr.empty() || !IsLast(SubStr, s, IgnoreCase))
        return false;
    s.erase(s.size() - SubStr.size());
    return true;
}

std::string TStringManager::DelIfFirst(const TCharSet& IfInSet, std::string_view s) const
{
    // Removes at most one leading byte, and only when that byte is in the set.
    return std::string(!s.empty() && IfInSet.Has(s.front()) ? s.substr(1) : s);
}

std::string TStringManager::DelIfLast(const TCharSet& IfInSet, std::string_view s) const
{
    return std::string(!s.empty() && IfInSet.Has(s.back()) ? s.substr(0, s.size() - 1) : s);
}

bool TStringManager::PDelIfFirst(const TCharSet& IfInSet, std::string& s) const
{
    if (s.empty() || !IfInSet.Has(s.front()))
        return false;
    s.erase(0, 1);
    return true;
}

bool TStringManager::PDelIfLast(const TCharSet& IfInSet, std::string& s) const
{
    if (s.empty() || !IfInSet.Has(s.back()))
        return false;
    s.pop_back();
    return true;
}

std::string TStringManager::DelEnd(std::string_view s, int Count) const
{
    if (Count < 1)
        return std::string(s);
    // A Count below 1 leaves s unchanged, and a Count of at least the size leaves an empty string.
    return std::string(s.substr(0, s.size() - std::min(s.size(), static_cast<std::size_t>(Count))));
}

std::string TStringManager::EnsureFirst(std::string_view SubStr, std::string_view s) const
{
    // Prepends SubStr only when s does not already begin with it.
    return IsFirst(SubStr, s) ? std::string(s) : std::string(SubStr) + std::string(s);
}

std::string TStringManager::EnsureLast(std::string_view SubStr, std::string_view s) const
{
    return IsLast(SubStr, s) ? std::string(s) : std::string(s) + std::string(SubStr);
}

void TStringManager::AddEnsureDelim(std::string& s, std::string_view AddValue, std::string_view aDelim) const
{
    // The delimiter goes only between items: s "a", AddValue "b", aDelim "," gives "a,b", while an
    // empty s receives "b" alone. The delimiter is added even when AddValue is empty.
    if (!s.empty())
        s.append(aDelim);
    s.append(AddValue);
}

std::string TStringManager::DelEnclosed(const TCharSet& IfInSet, std::string_view s, bool Repeatedly,
                                        bool CanRemoveOnlyOne) const
{
    if (s.empty())
        return {};
    if (Repeatedly && CanRemoveOnlyOne)
        return PurgeWhileOuter(s, IfInSet);
    // Strips matching outer pairs as long as both ends equal the first byte. Example: "''x''" with
    // quote in the set gives "'x'" and then "x".
    if (Repeatedly) {
        if (!IfInSet.Has(s.front()))
            return std::string(s);
        const char q = s.front();
        while (s.size() >= 2 && s.front() == q && s.back() == q)
            s = s.substr(1, s.size() - 2);
        return std::string(s);
    }
    // Removes one set byte at each end independently, the back first. The size check on the back
    // stops a single byte being taken twice, yet a lone set byte is still removed by the front
    // check, leaving an empty string.
    if (CanRemoveOnlyOne) {
        if (s.size() > 1 && IfInSet.Has(s.back()))
            s.remove_suffix(1);
        if (!s.empty() && IfInSet.Has(s.front()))
            s.remove_prefix(1);
        return std::string(s);
    }
    // The default removes one pair, and only when both ends are the same byte and that byte is in
    // the set.
    if (s.size() < 2 || !IfInSet.Has(s.front()) || s.back() != s.front())
        return std::string(s);
    return std::string(s.substr(1, s.size() - 2));
}

std::string TStringManager::EnsureEnclosed(char c, std::string_view s, bool CanAddOne) const
{
    // A lone c is both first and last, so the size check of at least 2 keeps it from counting as
    // already enclosed.
    const bool starts = !s.empty() && s.front() == c;
    const bool ends = !s.empty() && s.back() == c;
    if (s.size() >= 2 && starts && ends)
        return std::string(s);
    if (CanAddOne && starts)
        return std::string(s) + c;
    if (CanAddOne && ends)
        return c + std::string(s);
    return c + std::string(s) + c;
}

std::string TStringManager::Quote(std::string_view s, char aQuoteChar) const
{
    // Every quote byte inside s is doubled. Example: a'b with ' gives 'a''b'.
    std::string r(1, aQuoteChar);
    for (char c : s) {
        r.push_back(c);
        if (c == aQuoteChar)
            r.push_back(c);
    }
    r.push_back(aQuoteChar);
    return r;
}

std::string TStringManager::UnQuote(std::string_view s, char aQuoteChar) const
{
    // Only text that begins and ends with the quote byte is changed. A single quote byte alone
    // becomes empty.
    if (s.empty() || s.front() != aQuoteChar || s.back() != aQuoteChar)
        return std::string(s);
    const std::string_view inner = s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string_view();
    std::string r;
    r.reserve(inner.size());
    // A quote byte is dropped and the byte after it is kept, so '' becomes '. A lone quote at the
    // end of the inner text is dropped.
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == aQuoteChar && ++i >= inner.size())
            break;
        r.push_back(inner[i]);
    }
    return r;
}

// Quoting an already quoted text would wrap it a second time; only unquoted text is quoted.
std::string TStringManager::QuoteIfUnQuoted(std::string_view s, char aQuoteChar) const
{
    const bool quoted = s.size() >= 2 && s.front() == aQuoteChar && s.back() == aQuoteChar;
    return quoted ? std::string(s) : Quote(s, aQuoteChar);
}

std::string TStringManager::SlashAdd(std::string_view s) const
{
    // An empty string stays empty instead of becoming a lone backslash.
    return s.empty() || s.back() == '\\' ? std::string(s) : std::string(s) + '\\';
}

std::string TStringManager::SlashDel(std::string_view s) const
{
    return std::string(!s.empty() && s.back() == '\\' ? s.substr(0, s.size() - 1) : s);
}

std::string TStringManager::Abridge_FileName(std::string_view s, int n) const
{
    // Four bytes are kept free for the "...\" prefix. Example: "C:\dir\sub\file.txt" (19 bytes)
    // with n 14 gives m 10. Leading segments are dropped, giving 16 bytes, then 12, then
    // "file.txt" at 8, and the result is "...\file.txt".
    const int m = std::max(n - 4, 0);
    if (Len(s) <= m)
        return std::string(s);
    while (Len(s) > m) {
        const auto slash = s.find('\\');
        if (slash == std::string_view::npos)
            break;
        s.remove_prefix(slash + 1);
    }
    // With no backslash left and the text still too long, only the last m bytes are kept after
    // "...".
    if (Len(s) > m)
        return "..." + std::string(s.substr(s.size() - static_cast<std::size_t>(m)));
    return "...\\" + std::string(s);
}

}  // namespace tabulor
