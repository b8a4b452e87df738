#pragma once
// TStringManager: the stateless byte-string utility class of the wizard, reached through its one
// instance StringManager. Strings are byte strings; case and class decisions use the Windows-1252
// tables of StrManTables.h. UTF-8 text passes through the search, split and replace operations
// unharmed, since they never split or alter bytes above 127 unless the caller names them.
// Positions are 1-based; 0 means "not found".

#include "wizard/StrManTables.h"
#include "wizard/StrManTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabulor {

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

    // --- pieces around a separator ------------------------------------------------------------
    // Text before the first SubStr at or after Position; the whole text when there is none.
    std::string Before(std::string_view SubStr, std::string_view s, int Position = 1) const;
    // Text after the first SubStr at or after Position; empty when there is none.
    std::string After(std::string_view SubStr, std::string_view s, int Position = 1) const;
    std::string BeforeRev(std::string_view SubStr, std::string_view s) const;
    std::string AfterRev(std::string_view SubStr, std::string_view s) const;

    // --- building strings ---------------------------------------------------------------------
    // Pads to abs(PadLen) characters with c: on the right for PadLen > 0, on the left for PadLen < 0;
    // never cuts. PadLen must lie within -32768..32767.
    std::string Pad(std::string_view s, int PadLen, char c = ' ') const;
    // Trims bytes 0-32 at both ends and turns each inner run of them into one blank.
    std::string Mop(std::string_view s, bool DoUpcase = false) const;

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

    // --- case of one character ----------------------------------------------------------------
    void PUpCase(char& c) const { c = UpCaseChar(c); }
    void PLoCase(char& c) const { c = LoCaseChar(c); }
};

extern const TStringManager StringManager;

}  // namespace tabulor
