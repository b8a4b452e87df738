// Padding, blank collapsing, character filtering and the replace engine.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tabulor {

using strman_detail::Len;

namespace {
// Reshapes byte strings: padding to a width, collapsing blanks, splitting into words, keeping,
// counting or swapping the characters of a set, and replacing a pattern. Most methods build and
// return a new string. ExtractWords instead appends to a caller's list, and PReplace rewrites its
// text argument in place and returns a count. StringReplace maps rfReplaceAll and rfIgnoreCase
// onto PReplace's options. Any byte at or below 32 counts as a blank, control characters included.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

// The sign of PadLen picks the side: negative pads on the left, positive on the right. A string
// already at least |PadLen| long comes back unchanged. Pad("ab", -5, '*') gives n = 3 and "***ab".
std::string TStringManager::Pad(std::string_view s, int PadLen, char c) const
{
    if (PadLen < -32768 || PadLen > 32767)
        RaiseStrManRangeError("Pad: length " + std::to_string(PadLen) + " outside -32768..32767");
    const int n = std::abs(PadLen) - Len(s);
    if (n <= 0)
        return std::string(s);
    std::string r;
    r.reserve(s.size() + static_cast<std::size_t>(n));
    if (PadLen < 0)
        r.append(static_cast<std::size_t>(n), c);
    r.append(s);
    if (PadLen > 0)
        r.append(static_cast<std::size_t>(n), c);
    return r;
}

// Drops leading and trailing blanks and turns each inner run of blanks into one space. A blank
// only arms pendingBlank once r holds text, and the space is written only when a non-blank
// follows. "  a \t b  " becomes "a b".
std::string TStringManager::Mop(std::string_view s, bool DoUpcase) const
{
    std::string r;
    r.reserve(s.size());
    bool pendingBlank = false;
    for (char ch : s) {
        if (IsBlank(ch)) {
            pendingBlank = !r.empty();
            continue;
        }
        if (pendingBlank)
            r.push_back(' ');
        pendingBlank = false;
        r.push_back(DoUpcase ? UpCaseChar(ch) : ch);
    }
    return r;
}

// Appends each word to aList without clearing it first, so repeated calls accumulate.
std::vector<std::string>& TStringManager::ExtractWords(std::string_view s, std::vector<std::string>& aList,
                                                       const TCharSet& Delims) const
{
    strman_detail::ForEachWord(s, Delims, [&](std::string_view word) {
        aList.emplace_back(word);
        return true;
    });
    return aList;
}

std::vector<std::string> TStringManager::ExtractWords(std::string_view s, const TCharSet& Delims) const
{
    std::vector<std::string> list;
    ExtractWords(s, list, Delims);
    return list;
}

std::string TStringManager::GetChars(std::string_view s, const TCharSet& aSet) const
{
    std::string r;
    for (char c : s)
        if (aSet.Has(c))
            r.push_back(c);
    return r;
}

int TStringManager::CountChars(std::string_view s, const TCharSet& aSet) const
{
    Len(s);
    return static_cast<int>(std::count_if(s.begin(), s.end(), [&](char c) { return aSet.Has(c); }));
}

std::string TStringManager::ReplaceChars(std::string_view s, const TCharSet& OldChars, char NewChar) const
{
    std::string r(s);
    for (char& c : r)
        if (OldChars.Has(c))
            c = NewChar;
    return r;
}

// Starts at position 1 and replaces only the first match unless rfReplaceAll is set. StdWordDelims
// has no effect here because roWholeWords is never passed.
std::string TStringManager::StringReplace(std::string_view S, std::string_view OldPattern,
                                          std::string_view NewPattern, TReplaceFlags Flags) const
{
    std::string r(S);
    int start = 1;
    TStrReplaceOptions options = (Flags & rfReplaceAll) ? 0u : roReplaceOnce;
    if (Flags & rfIgnoreCase)
        options |= roIgnoreCase;
    PReplace(OldPattern, NewPattern, r, start, options, StdWordDelims);
    return r;
}

// The text is rebuilt into a new buffer in one pass: what lies before the walk position is exactly
// what an in-place edit would hold there, so word boundaries see inserted text as the neighbour.
int TStringManager::PReplace(std::string_view FindStr, std::string_view ReplaceStr, std::string& InStr,
                             int& StartPos, TStrReplaceOptions Flags, const TCharSet& Delims) const
{
    const int FL = Len(FindStr), RL = Len(ReplaceStr), SL = Len(InStr);
    // Positions are 1-based. Nothing is done, and StartPos is set to 0, for empty text, an empty
    // pattern, or a pattern that cannot fit between StartPos and the end. The sum is taken in 64
    // bits so a large StartPos cannot overflow, and a StartPos below 1 is then treated as 1.
    if (SL < 1 || FL == 0 || std::int64_t{StartPos} + FL > std::int64_t{SL} + 1) {
        StartPos = 0;
        return 0;
    }
    StartPos = std::max(StartPos, 1);

    const bool ignoreCase = Flags & roIgnoreCase;
    const bool wholeWords = (Flags & roWholeWords) && !Delims.Empty();
    const bool removeDelim = wholeWords && (Flags & roRemoveDelim);
    const bool preserveCase = (Flags & roPreserveCase) && RL > 0;
    const std::string_view in(InStr);
    const std::size_t n = in.size(), fl = static_cast<std::size_t>(FL);

    std::string out;
    out.reserve(n);
    out.append(in.substr(0, static_cast<std::size_t>(StartPos - 1)));
    std::size_t i = static_cast<std::size_t>(StartPos - 1);
    int count = 0;
    while (i + fl <= n) {
        bool match = strman_detail::MatchesAt(FindStr, in, i, ignoreCase);
        if (match && wholeWords) {
            const bool startsWord = out.empty() || Delims.Has(out.back());
            const bool endsWord = i + fl == n || Delims.Has(in[i + fl]);
            match = startsWord && endsWord;
        }
        if (!match) {
            out.push_back(in[i++]);
            continue;
        }
        std::size_t consumed = fl;
        // With roRemoveDelim one delimiter goes with the word: the one after it, or the one before
        // it (out.back(), already a delimiter) when the word ends the text. A word that is the
        // whole text loses neither. In "a b c", removing "c" also drops the space before it.
        if (removeDelim && !(out.empty() && i + fl == n)) {
            if (i + fl < n)
                ++consumed;        // the delimiter after the word
            else
                out.pop_back();    // the word ends the text: the delimiter before it
        }
        const std::size_t insertAt = out.size();
        out.append(ReplaceStr);
        // Each matched character's case is copied onto the replacement character at the same
        // position, and characters past the match length keep their own case. Matching "Foo" and
        // replacing with "bar" gives "Bar".
        if (preserveCase) {
            const std::size_t k = std::min(fl, ReplaceStr.size());
            for (std::size_t j = 0; j < k; ++j)
                out[insertAt + j] = (CharTypes(in[i + j]) & cfUpper) ? UpCaseChar(out[insertAt + j])
                                                                      : LoCaseChar(out[insertAt + j]);
        }
        i += consumed;
        ++count;
        if (Flags & roReplaceOnce)
            break;
    }
    // With no match, out is discarded and InStr stays as it was.
    if (count > 0) {
        out.append(in.substr(i));
        InStr = std::move(out);
    }
    return count;
}

}  // namespace tabulor
