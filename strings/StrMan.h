#pragma once
// TStringManager: the stateless byte-string utility class of the wizard, reached through its one
// instance StringManager. Strings are byte strings; case and class decisions use the Windows-1252
// tables of StrManTables.h. UTF-8 text passes through the search, split and replace operations
// unharmed, since they never split or alter bytes above 127 unless the caller names them.
// Positions are 1-based; 0 means "not found".

#include "strings/StrManError.h"
#include "strings/StrManTables.h"
#include "strings/StrManTypes.h"

#include "Core/Stream.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulor {

// Asked by WordCase for each word after the first of a segment (lower-case text): capitalise it?
using TAskUpCaseWord = std::function<bool(const std::string& Word)>;

// The currency format of StrCur: the process currency symbol, quoted, then "###,##0.00"; built
// on first use from the regional settings in force then.
const std::u16string& DefaultCurrencyFormat();
// The same format for any symbol; quoting keeps '.', ',' or digits in it from acting as
// placeholders.
std::u16string CurrencyFormatFor(std::u16string_view symbol);

class TStringManager {
public:
    constexpr TStringManager() = default;

    // --- searching ---------------------------------------------------------------------------
    // First occurrence at or after StartPos (below 1 counts as 1); 0 for an empty SubStr.
    int Pos(std::string_view SubStr, std::string_view s, int StartPos = 1) const;
    int Pos(char c, std::string_view s, int StartPos = 1) const;
    int Pos(const TCharSet& aSet, std::string_view s, int StartPos = 1) const;
    // Last occurrence that begins at or before StartPos; StartPos below 1 searches from the end.
    int PosRev(std::string_view SubStr, std::string_view s, int StartPos = -1) const;

    int PosIC(std::string_view SubStr, std::string_view s, int StartPos = 1) const;
    int Pos(std::string_view SubStr, std::string_view s, bool IgnoreCase, int StartPos = 1) const;
    int PosRevIC(std::string_view SubStr, std::string_view s, int StartPos = -1) const;
    int PosIC(char c, std::string_view s, int StartPos = 1) const;
    int PosRev(char c, std::string_view s) const;
    int PosRevIC(char c, std::string_view s) const;
    int PosRev(const TCharSet& aSet, std::string_view s) const;
    // First byte of inSet from StartPos on, unless a byte of BeforeSet comes first (then 0).
    int PosBefore(const TCharSet& inSet, std::string_view s, const TCharSet& BeforeSet, int StartPos = 1) const;
    // SubStr as a whole word: bounded by the ends of s or by bytes of Delims.
    int WordPos(std::string_view SubStr, std::string_view s, const TCharSet& Delims, int StartPos = 1) const;
    int WordPosIC(std::string_view SubStr, std::string_view s, const TCharSet& Delims, int StartPos = 1) const;
    bool HasWord(std::string_view Word, std::string_view s, const TCharSet& Delims) const;
    bool HasWordIC(std::string_view Word, std::string_view s, const TCharSet& Delims) const;
    // First position at or after FromPos whose byte is (is not) in aSet; length + 1 when none.
    int FindChar(std::string_view s, const TCharSet& aSet, int FromPos = 1) const;
    int FindNotChar(std::string_view s, const TCharSet& aSet, int FromPos = 1) const;
    // Finds a nesting pair (an empty SubStr2 means SubStr1 closes too) from StartPos on. On success
    // StartPos and EndPos frame the text inside and StartPos is returned; otherwise -1 (EndPos -1).
    int PosBetween(std::string_view SubStr1, std::string_view SubStr2, std::string_view s, int& StartPos,
                   int& EndPos, bool IgnoreCase = false) const;
    // The same searching backwards from StartPos (below 1: from the end).
    int PosBetweenRev(std::string_view SubStr1, std::string_view SubStr2, std::string_view s, int& StartPos,
                      int& EndPos, bool IgnoreCase = false) const;
    // Character delimiters; a Delim2 of code 0 means Delim1 closes too, a Delim1 of code 0 finds nothing.
    int PosBetween(char Delim1, char Delim2, std::string_view s, int& StartPos, int& EndPos) const;
    int PosBetweenRev(char Delim1, char Delim2, std::string_view s, int& StartPos, int& EndPos) const;

    // --- pieces around a separator ------------------------------------------------------------
    // Text before the first SubStr at or after Position; the whole text when there is none.
    std::string Before(std::string_view SubStr, std::string_view s, int Position = 1) const;
    // Text after the first SubStr at or after Position; empty when there is none.
    std::string After(std::string_view SubStr, std::string_view s, int Position = 1) const;
    std::string BeforeRev(std::string_view SubStr, std::string_view s) const;
    std::string AfterRev(std::string_view SubStr, std::string_view s) const;
    std::string AfterOrAll(std::string_view SubStr, std::string_view s, int Position = 1) const;
    std::string AfterIC(std::string_view SubStr, std::string_view s, int Position = 1) const;
    std::string AfterOrAllIC(std::string_view SubStr, std::string_view s, int Position = 1) const;
    std::string BeforeIC(std::string_view SubStr, std::string_view s, int Position = 1) const;
    std::string BeforeRevIC(std::string_view SubStr, std::string_view s) const;
    std::string AfterRevIC(std::string_view SubStr, std::string_view s) const;
    // Around the Nth non-overlapping occurrence (Nth below 1 counts as 1).
    std::string AfterNth(std::string_view SubStr, std::string_view s, int Nth) const;
    std::string BeforeNth(std::string_view SubStr, std::string_view s, int Nth) const;
    std::string Before(const TCharSet& aSet, std::string_view s) const;
    std::string After(const TCharSet& aSet, std::string_view s) const;
    std::string BeforeRev(const TCharSet& aSet, std::string_view s) const;
    std::string AfterRev(const TCharSet& aSet, std::string_view s) const;
    // Text after SubStr1 up to the next SubStr2 (empty: SubStr1 again) or the end.
    std::string Mid(std::string_view SubStr1, std::string_view SubStr2, std::string_view s, int Position = 1) const;
    std::string MidRev(std::string_view SubStr1, std::string_view SubStr2, std::string_view s) const;
    // Text inside the nesting pair that PosBetween (PosBetweenRev) finds; empty when none.
    std::string Between(std::string_view SubStr1, std::string_view SubStr2, std::string_view s, int StartPos = 1) const;
    std::string BetweenRev(std::string_view SubStr1, std::string_view SubStr2, std::string_view s,
                           int StartPos = -1) const;
    std::string Between(char Delim1, char Delim2, std::string_view s, int StartPos = 1) const;
    std::string BetweenRev(char Delim1, char Delim2, std::string_view s, int StartPos = -1) const;

    // --- copies and single characters ---------------------------------------------------------
    std::string Copy(std::string_view s, int Index, int Count) const;
    std::string First(std::string_view s, int Count) const { return Copy(s, 1, Count); }
    std::string LeftAt(std::string_view s, int Position) const { return Copy(s, 1, Position); }
    std::string RightAt(std::string_view s, int Position) const;
    std::string Last(std::string_view s, int Count) const;
    std::string CopyPos(std::string_view s, int StartPos, int EndPos) const;
    // Returns Copy(s, Index, Count) and deletes those bytes from s.
    std::string Cut(std::string& s, int Index, int Count) const;
    std::string Ins(std::string_view SubStr, std::string_view s, int Index) const;
    // Code 0 outside 1..length.
    char At(std::string_view s, int Index) const;
    std::string SetAt(std::string_view s, char c, int Index) const;
    char FirstChar(std::string_view s) const { return s.empty() ? '\0' : s.front(); }
    char LastChar(std::string_view s) const { return s.empty() ? '\0' : s.back(); }

    // --- words, lines and parsing -------------------------------------------------------------
    std::string NthWord(int Nth, std::string_view s, const TCharSet& Delims) const;
    std::string FirstWord(std::string_view s, const TCharSet& Delims) const { return NthWord(1, s, Delims); }
    std::string LastWord(std::string_view s, const TCharSet& Delims) const;
    int CountWords(std::string_view s, const TCharSet& Delims) const;
    // 1 + line breaks (CR LF, CR or LF); counting stops at a NUL byte.
    int CountLines(std::string_view s) const;
    int CountSet(const TCharSet& aSet) const { return aSet.Count(); }
    // Returns the text before the first DelimStr and leaves what follows it in s; without a
    // delimiter returns all of s and empties it. IgnoreDelimAtStart drops leading delimiters first.
    std::string Parse(std::string_view DelimStr, std::string& s, bool IgnoreDelimAtStart = false) const;
    std::string Parse(const TCharSet& aSet, std::string& s, bool IgnoreDelimAtStart = false) const;
    // Splits all of s into aList (appending); MopAlso collapses blanks in each piece. A null list
    // raises the class error.
    void Parse(std::string_view DelimStr, std::string_view s, std::vector<std::string>* aList, bool MopAlso,
               bool IgnoreDelimAtStart) const;

    // --- building strings ---------------------------------------------------------------------
    // Pads to abs(PadLen) characters with c: on the right for PadLen > 0, on the left for PadLen < 0;
    // never cuts. PadLen must lie within -32768..32767.
    std::string Pad(std::string_view s, int PadLen, char c = ' ') const;
    // Trims bytes 0-32 at both ends and turns each inner run of them into one blank.
    std::string Mop(std::string_view s, bool DoUpcase = false) const;

    // Exactly abs(PadLen) characters: padded like Pad, or cut to the first abs(PadLen).
    std::string PadCut(std::string_view s, int PadLen, char c = ' ') const;
    // Pad(s, -PadLen, c); PadLen up to 32768.
    std::string PadLeft(std::string_view s, int PadLen, char c = ' ') const;
    std::string Center(std::string_view s, int Len, char PadChar = ' ') const;
    std::string RepeatChar(char c, int Count) const;
    std::string RepeatStr(std::string_view s, int Count) const;

    // --- trimming and collapsing (blanks are bytes 0-32) --------------------------------------
    std::string Trim(std::string_view s, bool DoUpcase = false) const;
    std::string Trim(std::string_view s, const TCharSet& aTrimSet, bool DoUpcase = false) const;
    std::string TrimLeft(std::string_view s, bool DoUpCase = false) const;
    std::string TrimRight(std::string_view s, bool DoUpCase = false) const;
    std::string TrimUp(std::string_view s) const { return Trim(s, true); }
    void PTrim(std::string& s, bool DoUpcase = false) const { s = Trim(s, DoUpcase); }
    void PTrimUp(std::string& s) const { PTrim(s, true); }
    int TrimLen(std::string_view s) const;
    std::string MopUp(std::string_view s) const { return Mop(s, true); }
    void PMop(std::string& s, bool DoUpcase = false) const { s = Mop(s, DoUpcase); }
    void PMopUp(std::string& s) const { PMop(s, true); }
    // s without c at both ends and with each inner run of c reduced to one.
    std::string Strip(std::string_view s, char c, bool DoUpcase = false) const;
    std::string StripUp(std::string_view s, char c) const { return Strip(s, c, true); }
    void PStrip(std::string& s, char c, bool DoUpcase = false) const { s = Strip(s, c, DoUpcase); }
    void PStripUp(std::string& s, char c) const { PStrip(s, c, true); }
    // Line lists: each returns the new line count.
    int Trim(std::vector<std::string>* aList, bool RemoveEmptyLines) const;
    int Mop(std::vector<std::string>* aList, bool RemoveEmptyLines) const;
    int DelEmptyLines(std::vector<std::string>* aList) const;
    // Drops empty lines at the end and at the start and keeps one of each inner run of them.
    int DelExtraLines(std::vector<std::string>* aList) const;

    // --- purging ------------------------------------------------------------------------------
    std::string Purge(std::string_view s, const TCharSet& aSet, bool DoUpcase = false) const;
    std::string Purge(std::string_view s, char c) const;
    std::string PurgeWhile(std::string_view s, const TCharSet& aSet) const;
    std::string PurgeWhileRev(std::string_view s, const TCharSet& aSet) const;
    std::string PurgeWhileOuter(std::string_view s, const TCharSet& aSet) const;
    // Merges runs of equal bytes not in IgnoreSet into one, then drops the bytes of PurgeSet.
    std::string StripDouble(std::string_view s, const TCharSet& IgnoreSet, const TCharSet& PurgeSet,
                            bool DoUpcase = false) const;
    std::string GetChars(std::string_view s, std::string_view aStrSet) const
    {
        return GetChars(s, TCharSet::Of(aStrSet));
    }
    // Every byte of s1 or s2 once, in ascending order.
    std::string GetSingleSorted(std::string_view s1, std::string_view s2) const;
    std::string Rev(std::string_view s) const { return std::string(s.rbegin(), s.rend()); }
    std::string Sort(std::string_view s) const;

    // --- replacing front ends -----------------------------------------------------------------
    std::string ReplaceOnce(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                            int& StartPos, bool IgnoreCase = false, bool WholeWord = false,
                            bool PreserveCase = false, const TCharSet& Delims = StdWordDelims) const;
    int PReplace(std::string_view FindStr, std::string_view ReplaceStr, std::string& InStr, bool IgnoreCase = false,
                 bool WholeWord = false, bool PreserveCase = false) const;
    int PReplaceIC(std::string_view FindStr, std::string_view ReplaceStr, std::string& InStr, bool WholeWord = false,
                   bool PreserveCase = false) const;
    std::string Replace(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                        bool IgnoreCase = false, bool WholeWord = false, bool PreserveCase = false,
                        const TCharSet& Delims = StdWordDelims) const;
    std::string ReplaceIC(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                          bool WholeWord = false, bool PreserveCase = false,
                          const TCharSet& Delims = StdWordDelims) const;
    std::string ReplaceWord(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                            bool IgnoreCase = false, bool PreserveCase = false,
                            const TCharSet& Delims = StdWordDelims) const;
    std::string ReplaceWordIC(std::string_view FindStr, std::string_view ReplaceStr, std::string_view InStr,
                              bool PreserveCase = false, const TCharSet& Delims = StdWordDelims) const;
    std::string Del(std::string_view SubStr, std::string_view s) const;
    std::string DelIC(std::string_view SubStr, std::string_view s) const;
    // SubStr as a whole word; RemoveDelim takes one neighbouring delimiter with it.
    std::string DelWord(std::string_view SubStr, std::string_view s, bool RemoveDelim = true,
                        const TCharSet& Delims = StdWordDelims) const;
    std::string DelWordIC(std::string_view SubStr, std::string_view s, bool RemoveDelim = true,
                          const TCharSet& Delims = StdWordDelims) const;
    std::string Replace(char OldChar, char NewChar, std::string_view InStr, bool IgnoreCase = false) const;
    std::string ReplaceIC(char OldChar, char NewChar, std::string_view InStr) const
    {
        return Replace(OldChar, NewChar, InStr, true);
    }

    // --- prefixes, suffixes and enclosing -----------------------------------------------------
    std::string DelIfFirst(std::string_view SubStr, std::string_view s, bool IgnoreCase = false) const;
    std::string DelIfLast(std::string_view SubStr, std::string_view s, bool IgnoreCase = false) const;
    bool PDelIfFirst(std::string_view SubStr, std::string& s, bool IgnoreCase = false) const;
    bool PDelIfLast(std::string_view SubStr, std::string& s, bool IgnoreCase = false) const;
    std::string DelIfFirst(const TCharSet& IfInSet, std::string_view s) const;
    std::string DelIfLast(const TCharSet& IfInSet, std::string_view s) const;
    bool PDelIfFirst(const TCharSet& IfInSet, std::string& s) const;
    bool PDelIfLast(const TCharSet& IfInSet, std::string& s) const;
    std::string DelEnd(std::string_view s, int Count) const;
    void DelEndP(std::string& s, int Count) const { s = DelEnd(s, Count); }
    std::string EnsureFirst(std::string_view SubStr, std::string_view s) const;
    std::string EnsureLast(std::string_view SubStr, std::string_view s) const;
    void AddEnsureDelim(std::string& s, std::string_view AddValue, std::string_view aDelim) const;
    std::string DelEnclosed(const TCharSet& IfInSet, std::string_view s, bool Repeatedly = false,
                            bool CanRemoveOnlyOne = false) const;
    std::string EnsureEnclosed(char c, std::string_view s, bool CanAddOne = false) const;

    // --- quoting, paths and abbreviations -----------------------------------------------------
    std::string Quote(std::string_view s, char aQuoteChar = '"') const;
    std::string UnQuote(std::string_view s, char aQuoteChar = '"') const;
    // Quotes s unless it is already enclosed in aQuoteChar.
    std::string QuoteIfUnQuoted(std::string_view s, char aQuoteChar = '"') const;
    std::string SlashAdd(std::string_view s) const;
    std::string SlashDel(std::string_view s) const;
    // Shortens a path to at most n - 4 characters after a leading "..." or "...\".
    std::string Abridge_FileName(std::string_view s, int n) const;

    // --- words and character sets -------------------------------------------------------------
    // Appends every maximal run of non-delimiters to aList (never an empty word) and returns aList.
    std::vector<std::string>& ExtractWords(std::string_view s, std::vector<std::string>& aList,
                                           const TCharSet& Delims) const;
    std::vector<std::string> ExtractWords(std::string_view s, const TCharSet& Delims) const;
    std::string GetChars(std::string_view s, const TCharSet& aSet) const;
    int CountChars(std::string_view s, const TCharSet& aSet) const;
    std::string ReplaceChars(std::string_view s, const TCharSet& OldChars, char NewChar) const;

    // --- replacing ----------------------------------------------------------------------------
    // The first occurrence only unless rfReplaceAll; rfIgnoreCase compares through UpCaseTable.
    std::string StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern,
                              TReplaceFlags Flags = 0) const;
    // Replaces FindStr in InStr in place from StartPos on and returns the number of replacements.
    // Inserted text is never searched again. StartPos becomes 0 when nothing could match, else at
    // least 1. Delims decides word boundaries for roWholeWords (an empty set disables it).
    int PReplace(std::string_view FindStr, std::string_view ReplaceStr, std::string& InStr, int& StartPos,
                 TStrReplaceOptions Flags, const TCharSet& Delims) const;

    // --- case ---------------------------------------------------------------------------------
    void PUpCase(char& c) const { c = UpCaseChar(c); }
    void PLoCase(char& c) const { c = LoCaseChar(c); }
    void PUpCase(std::string& s) const;
    void PLoCase(std::string& s) const;
    char UpCase(char c) const { return UpCaseChar(c); }
    char LoCase(char c) const { return LoCaseChar(c); }
    std::string UpCase(std::string_view s) const;
    std::string LoCase(std::string_view s) const;
    // ASCII letters only; every other byte is left alone.
    char AZUpCase(char c) const { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
    char AZLoCase(char c) const { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
    std::string AZUpCase(std::string_view s) const;
    std::string AZLoCase(std::string_view s) const;
    // Lower-cases s, then capitalises the first letter of every segment that UpCaseDelims end and,
    // when AskUpCaseWordFunc is given, each further word (ended by WordDelims) it approves.
    std::string WordCase(std::string_view s, const TCharSet& UpCaseDelims, const TCharSet& WordDelims,
                         const TAskUpCaseWord& AskUpCaseWordFunc = {}) const;
    // Sentences ended by '.', words by blanks, ',' and ';'; with no function and UseBasicFuncIfNil a
    // built-in list of words that are always capitalised (weekdays, "i", ...).
    std::string ProperCase(std::string_view s, const TAskUpCaseWord& AskUpCaseWordFunc = {},
                           bool UseBasicFuncIfNil = true) const;

    // --- character classes --------------------------------------------------------------------
    TCharSet ToSet(TCharTypeFlags aFlags) const;
    bool IsType(char c, TCharTypeFlags Flags) const { return (CharTypes(c) & Flags) != 0; }
    bool IsAlpha(char c) const { return IsType(c, cfUpper | cfLower); }
    bool IsUp(char c) const { return IsType(c, cfUpper); }
    bool IsLo(char c) const { return IsType(c, cfLower); }
    bool IsDigit(char c) const { return IsType(c, cfDigit); }
    bool HasType(std::string_view s, TCharTypeFlags Flags) const;
    bool HasAlpha(std::string_view s) const { return HasType(s, cfUpper | cfLower); }
    bool HasUp(std::string_view s) const { return HasType(s, cfUpper); }
    bool HasLo(std::string_view s) const { return HasType(s, cfLower); }
    bool HasDigit(std::string_view s) const { return HasType(s, cfDigit); }
    bool HasChars(std::string_view s, const TCharSet& aSet) const;
    // False for the empty string.
    bool OnlyType(std::string_view s, TCharTypeFlags Flags) const;
    bool OnlyAlpha(std::string_view s) const { return OnlyType(s, cfUpper | cfLower); }
    bool OnlyUp(std::string_view s) const { return OnlyType(s, cfUpper); }
    bool OnlyLo(std::string_view s) const { return OnlyType(s, cfLower); }
    bool OnlyDigit(std::string_view s) const { return OnlyType(s, cfDigit); }
    bool OnlyChars(std::string_view s, const TCharSet& aSet) const;
    std::string GetType(std::string_view s, TCharTypeFlags aFlags) const;
    std::string GetAlpha(std::string_view s) const { return GetType(s, cfUpper | cfLower); }
    std::string GetUp(std::string_view s) const { return GetType(s, cfUpper); }
    std::string GetLo(std::string_view s) const { return GetType(s, cfLower); }
    std::string GetDigit(std::string_view s) const { return GetType(s, cfDigit); }
    std::string PurgeType(std::string_view s, TCharTypeFlags aFlags) const;
    std::string PurgeAlpha(std::string_view s) const { return PurgeType(s, cfUpper | cfLower); }
    std::string PurgeUp(std::string_view s) const { return PurgeType(s, cfUpper); }
    std::string PurgeLo(std::string_view s) const { return PurgeType(s, cfLower); }
    std::string PurgeDigit(std::string_view s) const { return PurgeType(s, cfDigit); }
    // No byte above 32 (the empty string included).
    bool IsEmpty(std::string_view s) const;
    bool NotEmpty(std::string_view s) const { return !IsEmpty(s); }
    bool HasChar(char c, std::string_view s) const { return s.find(c) != std::string_view::npos; }
    bool HasCharIC(char c, std::string_view s) const;

    // --- comparisons --------------------------------------------------------------------------
    // Difference of the first differing bytes, else of the lengths.
    int Compare(std::string_view s1, std::string_view s2, bool IgnoreCase = false) const;
    bool Equal(char c1, char c2, bool IgnoreCase = false) const;
    bool Equal(std::string_view s1, std::string_view s2, bool IgnoreCase = false) const;
    bool EqualIC(char c1, char c2) const { return Equal(c1, c2, true); }
    bool EqualIC(std::string_view s1, std::string_view s2) const { return Equal(s1, s2, true); }
    // Equal apart from blanks (0-32) at the ends and the length of inner blank runs.
    bool IsSame(std::string_view s1, std::string_view s2, bool IgnoreCase = false) const;
    bool IsSameIC(std::string_view s1, std::string_view s2) const { return IsSame(s1, s2, true); }
    bool IsSameFirst(std::string_view SubStr, std::string_view s, bool IgnoreCase = false) const;
    bool IsSameFirstIC(std::string_view SubStr, std::string_view s) const { return IsSameFirst(SubStr, s, true); }
    // Equal once the bytes of PurgeSet are left out of both.
    bool IsSame(std::string_view s1, std::string_view s2, const TCharSet& PurgeSet, bool IgnoreCase) const;
    bool IsSameIC(std::string_view s1, std::string_view s2, const TCharSet& PurgeSet) const
    {
        return IsSame(s1, s2, PurgeSet, true);
    }
    bool IsSameFirst(std::string_view SubStr, std::string_view s, const TCharSet& PurgeSet, bool IgnoreCase) const;
    bool IsSameFirstIC(std::string_view SubStr, std::string_view s, const TCharSet& PurgeSet) const
    {
        return IsSameFirst(SubStr, s, PurgeSet, true);
    }
    // Equal once blanks are trimmed at both ends; inner blanks count exactly.
    bool TrimSame(std::string_view s1, std::string_view s2, bool IgnoreCase = false) const;
    bool TrimSameIC(std::string_view s1, std::string_view s2) const { return TrimSame(s1, s2, true); }
    bool TrimSameFirst(std::string_view SubStr, std::string_view s, bool IgnoreCase = false) const;
    bool TrimSameFirstIC(std::string_view SubStr, std::string_view s) const { return TrimSameFirst(SubStr, s, true); }
    bool IsFirst(std::string_view SubStr, std::string_view s, bool IgnoreCase = false) const;
    bool IsFirstIC(std::string_view SubStr, std::string_view s) const { return IsFirst(SubStr, s, true); }
    bool IsLast(std::string_view SubStr, std::string_view s, bool IgnoreCase = false) const;
    bool IsLastIC(std::string_view SubStr, std::string_view s) const { return IsLast(SubStr, s, true); }
    // Index of the first entry that IsSame finds equal to s; -1 when none.
    int FindSame(std::string_view s, const std::vector<std::string>& aList) const;
    int FindSameIC(std::string_view s, const std::vector<std::string>& aList) const;
    bool HasSame(std::string_view s, const std::vector<std::string>& aList) const { return FindSame(s, aList) >= 0; }
    bool HasSameIC(std::string_view s, const std::vector<std::string>& aList) const
    {
        return FindSameIC(s, aList) >= 0;
    }

    // --- values to text -----------------------------------------------------------------------
    // PadLen pads the text to abs(PadLen) with PadChar: on the left when positive, on the right
    // when negative; -32768 raises ERangeError. A zero fill goes after a minus sign ("-0012").
    std::string Str(bool Value) const { return Value ? "True" : "False"; }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    std::string Str(T Value, int PadLen = 0, char PadChar = ' ') const
    {
        if constexpr (std::is_signed_v<T>)
            return StrInt(static_cast<std::int64_t>(Value), PadLen, PadChar);
        else
            return StrUInt(static_cast<std::uint64_t>(Value), PadLen, PadChar);
    }
    // The number format "0.00###" with the process separators; empty when it cannot be formatted.
    std::string Str(double Value, int PadLen = 0, char PadChar = ' ') const;
    std::string Str(long double Value, int PadLen = 0, char PadChar = ' ') const
    {
        return Str(static_cast<double>(Value), PadLen, PadChar);
    }
    std::string StrFloat(double Value, std::string_view aFormatStr, int PadLen = 0, char PadChar = ' ') const;
    std::string StrCur(TCurrency Value, int PadLen = 0, char PadChar = ' ') const;
    std::string Str(TCurrency Value, int PadLen = 0, char PadChar = ' ') const { return StrCur(Value, PadLen, PadChar); }
    // The address in hexadecimal, two digits per byte of a pointer.
    std::string Str(const void* Value) const;
    // printf-style formatting of typed values: %d %i %u %x %X %c %s %p %e %f %g %n %m %%, with
    // an optional "index:", '-', width and precision ('*' takes them from the list). The format
    // is interpreted here and never handed to the C library; a mismatch raises the class error.
    std::string Str(std::string_view Format, std::span<const TStrArg> Args) const;
    std::string Str(std::string_view Format, std::initializer_list<TStrArg> Args) const
    {
        return Str(Format, std::span<const TStrArg>(Args.begin(), Args.size()));
    }
    // Date-times are days since 30 December 1899 with the time of day as the fraction. An empty
    // format means the process short date format (StrDateTime: and the long time, unless the
    // value is exactly midnight). A value outside years 1 to 9999 raises EConvertError.
    std::string StrDate(double Value, std::string_view aFormat = {}) const;
    std::string StrDateTime(double Value, std::string_view aFormat = {}) const;
    // Decimal text with the process thousands separator.
    std::string FormatSize(std::int64_t Value) const;
    // The same with a given separator, for text that reads the same whatever the locale.
    std::string FormatSize(std::int64_t Value, std::string_view sep) const;
    // Rounded to vals significant digits; -1.1E38 when that fails.
    double Valdig(double num, int vals) const;
    std::string RealToStr(double num, int vals) const;
    std::string RealToSciStr(double num, int vals, int ex) const;
    std::string RealToEngStr(double num, int vals, int ex) const;
    std::string RealToXEngStr(double num, int vals, int ex, int lim) const;

    // --- text to values -----------------------------------------------------------------------
    // The sign and digit characters of s, read up to the first one out of place; 0 when none
    // read or the value leaves 32 bits.
    std::int32_t ToI(std::string_view s) const;
    // As ToI in 64 bits; a value outside 0..4294967295 raises ERangeError.
    std::uint32_t ToL(std::string_view s) const;
    // The sign and digit characters as a 64-bit integer; EConvertError when they do not form one.
    std::int64_t ToI64(std::string_view s) const;
    // The numeric characters as currency or floating point with the process decimal separator;
    // 0 when they do not read.
    TCurrency ToC(std::string_view s) const;
    double ToF(std::string_view s) const;
    bool ToBool(std::string_view s) const;
    // A date, a time or both as the regional settings write them (numbers in the order of the
    // short date format, month names, ISO dates; a 12-hour time with AM or PM); EConvertError
    // when the text is no date-time.
    double ToDate(std::string_view s) const;
    TCharSet ToSet(std::string_view s, bool FromVisualSet) const;
    // The lines of s (CR LF, CR or LF end a line; a final break adds no empty line).
    std::vector<std::string> ToSL(std::string_view s) const;
    void Val(std::string_view s, std::int32_t& Value) const { Value = ToI(s); }
    void Val(std::string_view s, std::uint32_t& Value) const;
    void Val(std::string_view s, std::int16_t& Value) const;
    void Val(std::string_view s, std::uint16_t& Value) const;
    void Val(std::string_view s, std::uint8_t& Value) const;
    void Val(std::string_view s, std::int64_t& Value) const { Value = ToI64(s); }
    void Val(std::string_view s, double& Value) const { Value = ToF(s); }
    void Val(std::string_view s, TCurrency& Value) const { Value = ToC(s); }
    void Val(std::string_view s, bool& Value) const { Value = ToBool(s); }
    void Val(std::string_view s, TCharSet& Value, bool FromVisualSet) const { Value = ToSet(s, FromVisualSet); }

    // --- sets and choices ---------------------------------------------------------------------
    std::string Str(const TCharSet& Value, bool AsVisual) const;
    // Every character that has one of aFlags, in ascending order.
    std::string StrOfFlags(TCharTypeFlags aFlags) const { return Str(ToSet(aFlags), false); }
    // "a..c,#44": members ascending, ',' between, ranges of two or more with DoRange.
    std::string CharSetToVisualStr(const TCharSet& aSet, bool DoRange) const;
    TCharSet VisualStrToCharSet(std::string_view s) const;
    std::string IIF(bool Condition, std::string_view sTrue, std::string_view sFalse) const
    {
        return std::string(Condition ? sTrue : sFalse);
    }
    TCharSet IIF(bool Condition, const TCharSet& sTrue, const TCharSet& sFalse) const
    {
        return Condition ? sTrue : sFalse;
    }

    // --- number bases and hashes --------------------------------------------------------------
    // Value in base length(Key) with Key's characters as digits; Digits > 0 pads with Key[0] or
    // cuts to that many characters. Negative values and unusable keys raise the class error.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    std::string BaseToStr(T Value, std::string_view Key, int Digits = 0) const
    {
        if constexpr (std::is_signed_v<T>)
            return BaseToStrSigned(static_cast<std::int64_t>(Value), Key, Digits, "BaseToStr");
        else
            return BaseToStrU64(static_cast<std::uint64_t>(Value), Key, Digits, "BaseToStr");
    }
    // Padded to the digits of the type's largest value; negative 8- to 32-bit values are written
    // as the unsigned number with the same bits.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    std::string BaseStr(T Value, std::string_view Key) const
    {
        const int digits = BaseStrLen(Key, sizeof(T));
        if constexpr (std::is_signed_v<T> && sizeof(T) < 8)
            return BaseToStrU64(static_cast<std::make_unsigned_t<T>>(Value), Key, digits, "BaseToStr");
        else if constexpr (std::is_signed_v<T>)
            return BaseToStrSigned(Value, Key, digits, "BaseToStr");
        else
            return BaseToStrU64(static_cast<std::uint64_t>(Value), Key, digits, "BaseToStr");
    }
    std::string BaseStrR(std::int64_t Value, std::string_view Key, int Digits = 0) const;
    std::int64_t BaseVal(std::string_view s, std::string_view Key) const;
    std::int64_t BaseVal(std::string_view s, const TCharSet& Key) const;
    std::int64_t BaseRange(std::string_view Key, int Digits) const;
    std::int64_t BaseRange(const TCharSet& Key, int Digits) const;
    int BaseStrLen(std::string_view Key, int ByteSize) const;
    // ELF hash of the bytes; -1 in place of 0.
    std::int32_t Hash(std::string_view s) const;
    // The value of s over the alphabet ValidChars, unique for each string.
    std::uint32_t HashUnique(std::string_view s, std::string_view ValidChars) const;

    // --- raw buffers and string storage -------------------------------------------------------
    // Bytes of Source up to the first of Terminators (an empty set: exactly Count bytes), never
    // more than Count nor beyond the buffer. A Count of -1 lifts the count limit; then an empty
    // Terminators means the byte 0.
    std::string StrVar(std::span<const std::uint8_t> Source, int Count, const TCharSet& Terminators) const;
    // Copies Source into Target (ClearData zero-fills it first); EnsureAsciiZ keeps room for a
    // terminating byte 0.
    void ToVar(std::string_view Source, std::span<std::uint8_t> Target, bool EnsureAsciiZ, bool ClearData) const;
    char* MakePChar(std::string_view s) const;
    void FreePChar(char*& p) const;
    int NTLen(std::string_view s) const;
    int NTLen(const char* p) const;
    int EnsureNTLen(std::string& s) const;
    std::optional<TAnsiStrHeader> StrHeader(std::string_view s) const;
    int RefCount(std::string_view s) const { return s.empty() ? 0 : 1; }
    void MakeUnique(std::string&) const {}
    std::string AsUnique(std::string_view s) const { return std::string(s); }
    // True when the first value is an 8-bit string; an empty list raises ERangeError.
    bool IsShortAnsiString(std::span<const TStrArg> Values) const;

    // --- files and streams (file names are UTF-8 paths) ----------------------------------------
    // Replaces the file's content; the old content stays whole if writing fails.
    void FileWrite(const std::string& aFileName, std::string_view aText) const;
    // Appends aText (after CR LF when EnsureOnNewLine and the file does not end a line); a
    // missing file is created. A failed append leaves the file as it was.
    void FileAppend(const std::string& aFileName, std::string_view aText, bool EnsureOnNewLine = false) const;
    // The first (last) min(file size, MaxLen) bytes.
    std::string FileRead(const std::string& aFileName, std::int64_t MaxLen) const;
    std::string FileReadEnd(const std::string& aFileName, std::int64_t MaxLen) const;
    // A 32-bit little-endian length, then the bytes.
    void StreamWrite(TStream& aStream, std::string_view aText) const;
    // Reads what StreamWrite wrote; a length beyond the bytes left raises EReadError.
    std::string StreamRead(TStream& aStream) const;

    // --- text ciphers -------------------------------------------------------------------------
    // A keyed stream cipher over the bytes of aText, in place. The key length counts modulo 256:
    // a key of 0, 256, ... bytes raises the class error "Missing Key".
    void Encrypt(std::span<const std::uint8_t> Keys, std::span<std::uint8_t> aText) const;
    void Decrypt(std::span<const std::uint8_t> Keys, std::span<std::uint8_t> aText) const;
    // The same on a copy of s with the bytes of aKey (at most 255 used) as the key.
    std::string Encrypt(std::string_view s, std::string_view aKey) const;
    std::string Decrypt(std::string_view s, std::string_view aKey) const;
    // A table cipher that maps the table's last 32 entries to bytes 0-31 and the others to bytes
    // 32-255. The table's first 256 entries must be a permutation.
    void Encrypt224(std::span<const std::uint8_t> Keys, std::span<std::uint8_t> aText,
                    const TCharByteArray& EncryptTable) const;
    void Decrypt224(std::span<const std::uint8_t> Keys, std::span<std::uint8_t> aText,
                    const TCharByteArray& EncryptTable) const;
    std::string Encrypt224(std::string_view s, std::string_view aKey, const TCharSet& EncryptSet) const;
    std::string Decrypt224(std::string_view s, std::string_view aKey, const TCharSet& EncryptSet) const;
    // The members of aCharSet ascending from entry 0, then (AppendExcludedChars) all other codes.
    TCharByteArray ToCharArray(const TCharSet& aCharSet, bool AppendExcludedChars) const;

private:
    std::string StrInt(std::int64_t Value, int PadLen, char PadChar) const;
    std::string StrUInt(std::uint64_t Value, int PadLen, char PadChar) const;
    std::string BaseToStrU64(std::uint64_t Value, std::string_view Key, int Digits, const char* Func) const;
    std::string BaseToStrSigned(std::int64_t Value, std::string_view Key, int Digits, const char* Func) const;
};

extern const TStringManager StringManager;

}  // namespace tabulor
