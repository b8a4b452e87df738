/*
 * Reads and edits an INI-style settings file held as its raw lines. Lookups scan lines_ for a
 * section header, then for the key up to the next header. Each write edits lines_ in place and
 * saves the whole list through a temporary file and a rename. Comments, blanks and unparsed lines
 * are carried along untouched, so a write changes only the lines it edits. Changes others make to
 * the file are seen only after Reload.
 */
#include "platform/IniFile.h"

#include "platform/AsciiText.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tabulor {

namespace {

std::string TrimText(std::string_view s) { return std::string(TrimBlanks(s)); }

// "[name]" with blanks allowed around; returns false for anything else.
bool ParseSectionHeader(const std::string& line, std::string& name)
{
    std::string t = TrimText(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    // The name runs from '[' to the first ']' and anything after it is ignored, so "[Main] ; note"
    // names Main.
    name = TrimText(t.substr(1, close - 1));
    return true;
}

bool ParseKeyLine(const std::string& line, std::string& key, std::string& value)
{
    std::string t = TrimText(line);
    // Comment lines (';' or '#') and headers are never taken as keys. Only the key is trimmed
    // here; the value is left for Unquote to trim.
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[')
        return false;
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = TrimText(line.substr(0, eq));
    value = line.substr(eq + 1);
    return true;
}

std::string Unquote(std::string v)
{
    v = TrimText(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) { Reload(); }

void TIniFile::Reload()
{
    lines_.clear();
    // lines_ is cleared here because ReadTextLines leaves the list untouched when the file cannot
    // be opened.
    ReadTextLines(path_, lines_);
}

long TIniFile::FindSection(const std::string& section) const
{
    std::string name;
    // The first matching header wins, so reads never look into a later section of the same name.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (ParseSectionHeader(lines_[i], name) && SameTextAscii(name, section))
            return long(i);
    return -1;
}

long TIniFile::SectionEnd(long headerLine) const
{
    std::string name;
    // The end is the next header or lines_.size(), so a section's keys are the lines strictly
    // between the two.
    size_t i = size_t(headerLine) + 1;
    while (i < lines_.size() && !ParseSectionHeader(lines_[i], name))
        ++i;
    return long(i);
}

long TIniFile::FindKey(long headerLine, const std::string& key) const
{
    long end = SectionEnd(headerLine);
    std::string k, v;
    for (long i = headerLine + 1; i < end; ++i)
        if (ParseKeyLine(lines_[size_t(i)], k, v) && SameTextAscii(k, key))
            return i;
    return -1;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    long s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const
{
    long s = FindSection(section);
    if (s < 0)
        return def;
    long k = FindKey(s, key);
    if (k < 0)
        return def;
    std::string name, value;
    ParseKeyLine(lines_[size_t(k)], name, value);
    return Unquote(value);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const
{
    std::string v = ReadString(section, key, "");
    if (v.empty())
        return def;
    bool negative = false;
    size_t p = 0;
    // Sign and base prefix are taken by hand because from_chars accepts neither "0x" nor '+'. For
    // example, "-$1F" reads "1F" in base 16, giving n = 31 and the result -31.
    if (v[0] == '-' || v[0] == '+') {
        negative = v[0] == '-';
        p = 1;
    }
    int base = 10;
    if (v.compare(p, 2, "0x") == 0 || v.compare(p, 2, "0X") == 0) {
        base = 16;
        p += 2;
    } else if (v.compare(p, 1, "$") == 0) {
        base = 16;
        p += 1;
    }
    if (p >= v.size())
        return def;
    long long n = 0;
    const char* first = v.data() + p;
    const char* last = v.data() + v.size();
    auto r = std::from_chars(first, last, n, base);
    // from_chars accepts a leading '-' of its own: the sign has been consumed above already.
    if (r.ec != std::errc() || r.ptr != last || *first == '-' || *first == '+')
        return def;
    if (negative)
        n = -n;
    // The range is checked after the sign is applied, so "-2147483648" fits while "2147483648"
    // gives the default. Numbers too large even for long long already fail in from_chars.
    if (n < -2147483648LL || n > 2147483647LL)
        return def;
    return int(n);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    // Only integers count: "0" is false and any other number is true, while text such as "yes"
    // gives `def`.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value)
{
    // A line break inside a value would split it into a second, foreign key.
    std::string clean;
    for (char c : value)
        clean += (c == '\r' || c == '\n') ? ' ' : c;
    std::string line = key + "=" + clean;
    long s = FindSection(section);
    if (s < 0) {
        // A new section goes at the end, set off by one blank line unless the file is empty or
        // already ends blank.
        if (!lines_.empty() && !TrimText(lines_.back()).empty())
            lines_.push_back("");
        lines_.push_back("[" + section + "]");
        lines_.push_back(line);
    } else {
        long k = FindKey(s, key);
        if (k >= 0) {
            // The line is replaced where it stands, with the key spelled as passed here.
            lines_[size_t(k)] = line;
        } else {
            // After the section's last non-blank line, so blank separators stay between sections.
            long end = SectionEnd(s);
            long at = end;
            // The loop stops at s + 1, so in an empty section the key lands right below its
            // header.
            while (at > s + 1 && TrimText(lines_[size_t(at - 1)]).empty())
                --at;
            lines_.insert(lines_.begin() + at, line);
        }
    }
    return Save();
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::EraseSection(const std::string& section)
{
    bool changed = false;
    // FindSection runs again after each erase because the removal shifts the indices. Every
    // section of that name goes.
    for (long s = FindSection(section); s >= 0; s = FindSection(section)) {
        lines_.erase(lines_.begin() + s, lines_.begin() + SectionEnd(s));
        changed = true;
    }
    // When nothing was found nothing is written, and that counts as success.
    return changed ? Save() : true;
}

bool TIniFile::Save() const { return WriteTextLines(path_, lines_); }

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    lines.clear();
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
        char c = all[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // A CR followed directly by LF ends one line, not two.
            if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
                ++i;
        } else {
            cur += c;
        }
    }
    // A final line without a line break is kept, and a file ending in a break gives no empty last
    // line.
    if (!cur.empty())
        lines.push_back(cur);
    return true;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string content;
    for (const auto& l : lines) {
        content += l;
        content += '\n';
    }
    return WriteFileAtomically(path, content);
}

bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    // The pid suffix keeps two processes from sharing a temporary file. Placing it next to `path`
    // keeps the rename on one file system, where it replaces the old file in one step.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // Each step runs even after an earlier one failed, so the file is always closed. fsync puts
    // the data on disk before the rename makes it visible.
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(::fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(tmp.c_str());
    return false;
}

}  // namespace tabulor
