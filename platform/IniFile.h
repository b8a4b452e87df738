#pragma once
#include <string>
#include <vector>

namespace tabulor {

// A settings file with the semantics users of ".ini" files expect from Windows: sections and keys
// match ignoring ASCII case, the first match wins, values are trimmed and lose one pair of
// surrounding quotes, and a written key replaces the existing one where it stands. Every write goes
// straight to disk through a temporary file that is renamed over the old one, so a crash never
// leaves a half-written settings file behind.
class TIniFile {
public:
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // Whole decimal numbers with an optional sign, or hexadecimal after "0x"/"$"; anything else,
    // and numbers outside 32 bits, give the default.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // Writes return false when the file cannot be written; the value is kept in memory anyway.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, int value);
    bool WriteBool(const std::string& section, const std::string& key, bool value);
    bool EraseSection(const std::string& section);

    // Re-reads the file; a missing or unreadable file reads as empty.
    void Reload();

private:
    std::string path_;
    std::vector<std::string> lines_;

    bool Save() const;
    long FindSection(const std::string& section) const;
    long SectionEnd(long headerLine) const;
    long FindKey(long headerLine, const std::string& key) const;
};

// Writes a whole text file through a temporary file in the same folder and a rename; false on any
// failure, in which case the old file is untouched and no temporary file stays behind.
bool WriteFileAtomically(const std::string& path, const std::string& content);

// Reads a file's lines (LF, CR LF or CR end a line); false when it cannot be opened.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// Writes lines joined by LF, each ending with LF, atomically.
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace tabulor
