// Pieces of a string: around separators, between delimiters, copies, words and parsing.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include <algorithm>
#include <cstdint>

namespace tabulor {

using strman_detail::ForEachWord;
using strman_detail::Len;

namespace {

// Text before (after) an occurrence at 1-based p of a separator of length m; 0 means none.
std::string BeforeAt(std::string_view s, int p) { return std::string(p > 0 ? s.substr(0, p - 1) : s); }
// Returns an empty string when p is 0, unlike BeforeAt, which returns all of s. Example: s "a=b",
// p 2, m 1 gives substr(2), which is "b".
std::string AfterAt(std::string_view s, int p, std::size_t m)
{
    return p > 0 ? std::string(s.substr(static_cast<std::size_t>(p - 1) + m)) : std::string();
}
// Same as AfterAt, except that a missing separator (p 0) yields all of s instead of an empty
// string.
std::string AfterOrAllAt(std::string_view s, int p, std::size_t m)
{
    return p > 0 ? std::string(s.substr(static_cast<std::size_t>(p - 1) + m)) : std::string(s);
}

// 1-based start of the Nth non-overlapping occurrence; 0 when there are fewer.
int NthPos(std::string_view sub, std::string_view s, int nth)
{
    // Each find restarts just past the end of the previous occurrence, so occurrences never
    // overlap, and an nth below 1 counts as 1. Example: sub "aa", s "aaaa", nth 2 finds p 1, then
    // from 3 finds p 3; the overlapping match at 2 is skipped. An empty sub returns 0 at once.
    int p = 0, from = 1;
    for (int k = 0; k < std::max(nth, 1); ++k) {
        p = strman_detail::FindForward(sub, s, from, false);
        if (p == 0)
            return 0;
        from = p + Len(sub);
    }
    return p;
}

}  // namespace

std::string TStringManager::AfterOrAll(std::string_view SubStr, std::string_view s, int Position) const
{
    return AfterOrAllAt(s, Pos(SubStr, s, Position), SubStr.size());
}

std::string TStringManager::AfterIC(std::string_view SubStr, std::string_view s, int Position) const
{
    return AfterAt(s, PosIC(SubStr, s, Position), SubStr.size());
}

std::string TStringManager::AfterOrAllIC(std::string_view SubStr, std::string_view s, int Position) const
{
    return AfterOrAllAt(s, PosIC(SubStr, s, Position), SubStr.size());
}

std::string TStringManager::BeforeIC(std::string_view SubStr, std::string_view s, int Position) const
{
    return BeforeAt(s, PosIC(SubStr, s, Position));
}

// A start of -1 makes PosRevIC search from the end, so the last case-insensitive occurrence is the
// one used.
std::string TStringManager::BeforeRevIC(std::string_view SubStr, std::string_view s) const
{
    return BeforeAt(s, PosRevIC(SubStr, s, -1));
}

std::string TStringManager::AfterRevIC(std::string_view SubStr, std::string_view s) const
{
    return AfterAt(s, PosRevIC(SubStr, s, -1), SubStr.size());
}

// When there are fewer than Nth occurrences, NthPos gives 0 and the result is empty; an Nth below
// 1 means the first occurrence.
std::string TStringManager::AfterNth(std::string_view SubStr, std::string_view s, int Nth) const
{
    return AfterAt(s, NthPos(SubStr, s, Nth), SubStr.size());
}

// When there are fewer than Nth occurrences, the result is all of s, because BeforeAt treats 0 as
// no separator.
std::string TStringManager::BeforeNth(std::string_view SubStr, std::string_view s, int Nth) const
{
    return BeforeAt(s, NthPos(SubStr, s, Nth));
}

// The separator is the first byte of s that is in aSet.
std::string TStringManager::Before(const TCharSet& aSet, std::string_view s) const
{
    return BeforeAt(s, Pos(aSet, s, 1));
}

std::string TStringManager::After(const TCharSet& aSet, std::string_view s) const
{
    // A set separator is always one byte long, so exactly that byte is skipped.
    return AfterAt(s, Pos(aSet, s, 1), 1);
}

std::string TStringManager::BeforeRev(const TCharSet& aSet, std::string_view s) const
{
    return BeforeAt(s, PosRev(aSet, s));
}

std::string TStringManager::AfterRev(const TCharSet& aSet, std::string_view s) const
{
    return AfterAt(s, PosRev(aSet, s), 1);
}

namespace {
// Takes the text after sub1 (found at p) up to the next sub2, or up to the next sub1 when sub2 is
// empty, or to the end of s when no closer follows. Example: s "x[ab]y", sub1 "[", sub2 "]", p 2
// gives inner 3 and q 5; rest is "ab]y", and its first 2 bytes give "ab".
std::string MidFrom(std::string_view s, int p, std::string_view sub1, std::string_view sub2)
{
    if (p <= 0)
        return {};
    // inner is the 1-based position just past sub1. It is at most Len(s)+1 because sub1 fits at p,
    // so the substr below stays in range.
    const int inner = p + Len(sub1);
    const int q = strman_detail::FindForward(sub2.empty() ? sub1 : sub2, s, inner, false);
    const std::string_view rest = s.substr(static_cast<std::size_t>(inner - 1));
    return std::string(q > 0 ? rest.substr(0, static_cast<std::size_t>(q - inner)) : rest);
}
}  // namespace

std::string TStringManager::Mid(std::string_view SubStr1, std::string_view SubStr2, std::string_view s,
                                int Position) const
{
    return MidFrom(s, Pos(SubStr1, s, Position), SubStr1, SubStr2);
}

std::string TStringManager::MidRev(std::string_view SubStr1, std::string_view SubStr2, std::string_view s) const
{
    // Same as Mid, but the opening text is the last occurrence of SubStr1.
    return MidFrom(s, PosRev(SubStr1, s, -1), SubStr1, SubStr2);
}

std::string TStringManager::Between(std::string_view SubStr1, std::string_view SubStr2, std::string_view s,
                                    int StartPos) const
{
    // StartPos is a by-value copy that PosBetween overwrites with the first inner position, while
    // endPos receives the last one. Example: "(a(b)c)" from 1 gives 2 and 6, so the result is
    // "a(b)c"; "()" gives 2 and 1, an empty copy.
    int endPos = -1;
    return PosBetween(SubStr1, SubStr2, s, StartPos, endPos, false) < 0 ? std::string()
                                                                         : CopyPos(s, StartPos, endPos);
}

std::string TStringManager::BetweenRev(std::string_view SubStr1, std::string_view SubStr2, std::string_view s,
                                       int StartPos) const
{
    int endPos = -1;
    // Works like Between, but the pair is searched backwards from StartPos. A failed search
    // (negative result) gives an empty string.
    return PosBetweenRev(SubStr1, SubStr2, s, StartPos, endPos, false) < 0 ? std::string()
                                                                            : CopyPos(s, StartPos, endPos);
}

std::string TStringManager::Between(char Delim1, char Delim2, std::string_view s, int StartPos) const
{
    int endPos = -1;
    return PosBetween(Delim1, Delim2, s, StartPos, endPos) < 0 ? std::string() : CopyPos(s, StartPos, endPos);
}

std::string TStringManager::BetweenRev(char Delim1, char Delim2, std::string_view s, int StartPos) const
{
    int endPos = -1;
    return PosBetweenRev(Delim1, Delim2, s, StartPos, endPos) < 0 ? std::string() : CopyPos(s, StartPos, endPos);
}

// An Index below 1 is clamped to 1, and a Count that runs past the end is cut off by substr.
// Example: Copy("hello", 0, 3) gives "hel"; an Index beyond the length or a Count below 1 gives an
// empty string.
std::string TStringManager::Copy(std::string_view s, int Index, int Count) const
{
    const int n = Len(s);
    Index = std::max(Index, 1);
    if (Index > n || Count < 1)
        return {};
    return std::string(s.substr(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count)));
}

std::string TStringManager::RightAt(std::string_view s, int Position) const
{
    // A count of Len(s) always reaches the end, so this is everything from Position onwards.
    return Copy(s, Position, Len(s));
}

std::string TStringManager::Last(std::string_view s, int Count) const
{
    if (Count < 1)
        return {};
    // A Count larger than the string returns the whole string.
    return std::string(s.substr(s.size() - std::min(s.size(), static_cast<std::size_t>(Count))));
}

std::string TStringManager::CopyPos(std::string_view s, int StartPos, int EndPos) const
{
    // The count is worked out in 64 bits so that extreme StartPos and EndPos values cannot
    // overflow int. It is then clamped to 0..Len(s); for example, StartPos 3 and EndPos 2 give 0,
    // an empty result.
    const std::int64_t count = std::int64_t{EndPos} - StartPos + 1;
    return Copy(s, StartPos, static_cast<int>(std::clamp<std::int64_t>(count, 0, Len(s))));
}

std::string TStringManager::Cut(std::string& s, int Index, int Count) const
{
    // The erase uses the same clamped Index as Copy did, and the size of the piece that was
    // actually copied, so s loses exactly the bytes returned. Nothing is erased when nothing was
    // copied.
    std::string piece = Copy(s, Index, Count);
    if (!piece.empty())
        s.erase(static_cast<std::size_t>(std::max(Index, 1) - 1), piece.size());
    return piece;
}

std::string TStringManager::Ins(std::string_view SubStr, std::string_view s, int Index) const
{
    // The Index is clamped to 1..Len(s)+1, so a position too small inserts at the front and one
    // too large appends.
    const int at = std::clamp(Index, 1, Len(s) + 1) - 1;
    std::string r(s);
    r.insert(static_cast<std::size_t>(at), SubStr);
    return r;
}

char TStringManager::At(std::string_view s, int Index) const
{
    // Returns '\0' for any Index outside 1..Len(s).
    return Index >= 1 && Index <= Len(s) ? s[static_cast<std::size_t>(Index - 1)] : '\0';
}

std::string TStringManager::SetAt(std::string_view s, char c, int Index) const
{
    std::string r(s);
    // Out-of-range indexes leave the copy unchanged.
    if (Index >= 1 && Index <= Len(s))
        r[static_cast<std::size_t>(Index - 1)] = c;
    return r;
}

std::string TStringManager::NthWord(int Nth, std::string_view s, const TCharSet& Delims) const
{
    std::string word;
    int k = 0;
    // The callback returns false once the Nth word is taken, which stops ForEachWord. With Nth
    // below 1, the first word is stored but then discarded by the check on return; with too few
    // words, word stays empty.
    ForEachWord(s, Delims, [&](std::string_view w) {
        if (++k < Nth)
            return true;
        word = w;
        return false;
    });
    return Nth >= 1 ? word : std::string();
}

std::string TStringManager::LastWord(std::string_view s, const TCharSet& Delims) const
{
    std::string_view last;
    ForEachWord(s, Delims, [&](std::string_view w) {
        last = w;
        return true;
    });
    return std::string(last);
}

int TStringManager::CountWords(std::string_view s, const TCharSet& Delims) const
{
    // Len is called only for its range check; its value is not needed.
    Len(s);
    int n = 0;
    ForEachWord(s, Delims, [&](std::string_view) {
        ++n;
        return true;
    });
    return n;
}

int TStringManager::CountLines(std::string_view s) const
{
    // Counting starts at 1, so an empty string has one line. A CR LF pair counts as one break, and
    // the scan stops at the first NUL byte. Example: "a\r\nb\nc" gives 3.
    Len(s);
    int lines = 1;
    for (std::size_t i = 0; i < s.size() && s[i] != '\0'; ++i) {
        if (s[i] == '\r') {
            ++lines;
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else if (s[i] == '\n') {
            ++lines;
        }
    }
    return lines;
}

std::string TStringManager::Parse(std::string_view DelimStr, std::string& s, bool IgnoreDelimAtStart) const
{
    // Repeated leading delimiters are stripped first. The empty-DelimStr guard keeps the loop from
    // spinning on zero-byte erases.
    if (IgnoreDelimAtStart && !DelimStr.empty())
        while (IsFirst(DelimStr, s))
            s.erase(0, DelimStr.size());
    const int p = Pos(DelimStr, s, 1);
    std::string piece;
    // With delimiter "," and s "a,b,c", p is 2: the piece is "a" and s becomes "b,c", because the
    // piece and its delimiter are both erased.
    if (p > 0) {
        piece = s.substr(0, static_cast<std::size_t>(p - 1));
        s.erase(0, static_cast<std::size_t>(p - 1) + DelimStr.size());
    } else {
        // With no delimiter left, all of s becomes the piece, and s is cleared explicitly since a
        // moved-from string is not guaranteed to be empty.
        piece = std::move(s);
        s.clear();
    }
    return piece;
}

std::string TStringManager::Parse(const TCharSet& aSet, std::string& s, bool IgnoreDelimAtStart) const
{
    if (IgnoreDelimAtStart) {
        std::size_t lead = 0;
        while (lead < s.size() && aSet.Has(s[lead]))
            ++lead;
        s.erase(0, lead);
    }
    const int p = Pos(aSet, s, 1);
    std::string piece;
    if (p > 0) {
        piece = s.substr(0, static_cast<std::size_t>(p - 1));
        // Erasing p bytes removes the piece plus its single delimiter byte.
        s.erase(0, static_cast<std::size_t>(p));
    } else {
        piece = std::move(s);
        s.clear();
    }
    return piece;
}

void TStringManager::Parse(std::string_view DelimStr, std::string_view s, std::vector<std::string>* aList,
                           bool MopAlso, bool IgnoreDelimAtStart) const
{
    // A null list is reported through RaiseStrManError instead of being written to.
    if (aList == nullptr)
        RaiseStrManError("aList=nil", "Parse");
    std::string rest(s);
    // Each pass takes one piece off the front of rest. Without IgnoreDelimAtStart, adjacent
    // delimiters give empty pieces: "a,,b" gives "a", "", "b". An empty DelimStr yields the whole
    // text as one piece.
    for (;;) {
        if (IgnoreDelimAtStart && !DelimStr.empty())
            while (IsFirst(DelimStr, rest))
                rest.erase(0, DelimStr.size());
        if (rest.empty())
            break;  // a delimiter at the very end adds no empty piece
        std::string piece = Parse(DelimStr, rest, false);
        aList->push_back(MopAlso ? Mop(piece) : std::move(piece));
    }
}

}  // namespace tabulor
