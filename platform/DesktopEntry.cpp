/*
 * Turns a desktop entry's Exec value into a command, finds desktop files and programs on disk, and
 * explains in words why a program cannot be found. ParseExecLine unescapes the value, splits it
 * into words and takes a leading env with its NAME=value words apart; ExpandViewerArguments then
 * puts the file into the field codes. FindDesktopFile looks under applications/ of the user's data
 * folder before the system ones, and the first match wins. FindProgram and WhyNoProgram share
 * AbsoluteFoldersOf, so a relative or empty entry of a search path never yields a program.
 */
#include "platform/DesktopEntry.h"

#include "platform/AppFolders.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulor {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The escapes of a desktop file's string value; an unknown one stays as written.
std::string UnescapeValue(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // For "a\sb" the 's' is consumed by the ++i below, giving "a b"; for an unknown "\q" only
        // the backslash is copied and the continue skips ++i, so 'q' is copied on the next pass
        // and "\q" stays as written. A lone backslash at the end is kept too.
        switch (value[i + 1]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += value[i]; continue;
        }
        ++i;
    }
    return out;
}

// Words are split at blanks; a quoted part joins the bytes around it, so a"b c"d is the single
// word "ab cd", and "" alone gives an empty word.
std::vector<std::string> SplitExecWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            return words;
        std::string word;
        while (i < line.size() && !IsBlank(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            // A quoted part; an unclosed one runs to the end of the line.
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                const char c = line[i];
                // Inside quotes a backslash is dropped only before ", `, $ or \; before any other
                // byte it is kept.
                if (c == '\\' && i + 1 < line.size() &&
                    std::strchr("\"`$\\", line[i + 1]) != nullptr)
                    ++i;
                word += line[i];
            }
            // Steps over the closing quote, if there is one.
            if (i < line.size())
                ++i;
        }
        words.push_back(std::move(word));
    }
}

// True for NAME=value where the name is letters, digits and '_' with no leading digit: "A1=x"
// passes, "1A=x" and "=x" do not.
bool IsAssignment(const std::string& word)
{
    const size_t eq = word.find('=');
    if (eq == 0 || eq == std::string::npos)
        return false;
    for (size_t i = 0; i < eq; ++i) {
        const char c = word[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A desktop id names a file below an applications folder, its sub-folders joined by '-'
// ("veltrin-plotvue.desktop" is also veltrin/plotvue.desktop).
std::string FindDesktopIdBelow(const std::string& folder, const std::string& id)
{
    if (FileExists(folder + id))
        return folder + id;
    // Tries each dash in turn as a folder boundary: "veltrin-plotvue.desktop" is looked for whole,
    // then as plotvue.desktop under veltrin/, recursing on the rest; the first file found wins.
    for (size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
        const std::string sub = id.substr(0, dash);
        // "." and ".." are never taken as folders, so the id cannot climb out of the applications
        // folder.
        if (sub == "." || sub == ".." || !DirectoryExists(folder + sub))
            continue;
        std::string found = FindDesktopIdBelow(folder + sub + "/", id.substr(dash + 1));
        if (!found.empty())
            return found;
    }
    return std::string();
}

}  // namespace

TViewerCommand ParseExecLine(const std::string& execLine)
{
    std::vector<std::string> words = SplitExecWords(UnescapeValue(execLine));
    TViewerCommand command;
    size_t first = 0;
    // The env may be given by path ("/usr/bin/env"); the assignments after it end at the first
    // other word, which becomes the program. With nothing after them the program stays empty.
    if (!words.empty() && ExtractFileName(words[0]) == "env") {
        for (first = 1; first < words.size() && IsAssignment(words[first]); ++first)
            command.environment.push_back(words[first]);
    }
    if (first < words.size()) {
        command.program = words[first];
        command.arguments.assign(words.begin() + std::ptrdiff_t(first) + 1, words.end());
    }
    return command;
}

// %f, %F, %u and %U each become the file and %% becomes %; any other code is dropped. With file
// "/t.csv", {"--name", "%c", "%u"} gives {"--name", "/t.csv"}; when no file code appears, the file
// is appended as the last argument.
std::vector<std::string> ExpandViewerArguments(const std::vector<std::string>& arguments,
                                               const std::string& file)
{
    std::vector<std::string> out;
    bool fileGiven = false;
    for (const std::string& argument : arguments) {
        std::string word;
        bool dropped = false;
        for (size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] != '%' || i + 1 == argument.size()) {
                word += argument[i];
                continue;
            }
            const char code = argument[++i];
            if (code == '%') {
                word += '%';
            } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                word += file;
                fileGiven = true;
            } else {
                dropped = true;
            }
        }
        // An argument made only of dropped codes vanishes; one that was empty to begin with is
        // kept.
        if (!(dropped && word.empty()))
            out.push_back(std::move(word));
    }
    if (!fileGiven)
        out.push_back(file);
    return out;
}

// Returns the raw value of the first Exec key in the [Desktop Entry] group, not unescaped, or an
// empty string when the file can't be read or has none.
std::string ExecLineOfDesktopFile(const std::string& desktopFilePath)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(desktopFilePath, lines))
        return std::string();
    bool inEntry = false;
    for (const auto& l : lines) {
        if (!l.empty() && l[0] == '[') {
            inEntry = l.rfind("[Desktop Entry]", 0) == 0;
            continue;
        }
        if (inEntry && l.rfind("Exec", 0) == 0) {
            size_t p = 4;
            while (p < l.size() && l[p] == ' ')
                ++p;
            // Spaces may stand between the key and '='; "ExecX=" or "Exec[de]=" is not this key,
            // because the byte after "Exec" must be a space or '='.
            if (p < l.size() && l[p] == '=')
                return l.substr(p + 1);
        }
    }
    return std::string();
}

std::string FindDesktopFile(const std::string& desktopId)
{
    // A desktop id is a plain file name; anything that could walk out of the folders is refused.
    if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId == "." ||
        desktopId == "..")
        return std::string();
    std::vector<std::string> roots;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME counts only when it is absolute; otherwise HOME's .local/share stands in, and
    // with neither no user folder is searched.
    if (dataHome && dataHome[0] == '/')
        roots.push_back(dataHome);
    else if (home && home[0])
        roots.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // The default list applies when XDG_DATA_DIRS is unset or empty.
    for (std::string& d : AbsoluteFoldersOf((dataDirs && dataDirs[0]) ? dataDirs : "/usr/local/share:/usr/share"))
        roots.push_back(std::move(d));
    for (const auto& r : roots) {
        std::string found = FindDesktopIdBelow(IncludeTrailingDelimiter(r) + "applications/", desktopId);
        if (!found.empty())
            return found;
    }
    return std::string();
}

std::vector<std::string> AbsoluteFoldersOf(const std::string& list)
{
    std::vector<std::string> folders;
    // The <= lets the entry after the last colon be read. "/a::b:/c" gives {"/a", "/c"}: the empty
    // entry and the relative "b" are skipped.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start && list[start] == '/')
            folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::string AbsoluteSearchPath(const std::string& list)
{
    std::string joined;
    for (const std::string& folder : AbsoluteFoldersOf(list))
        joined += (joined.empty() ? "" : ":") + folder;
    return joined;
}

std::string ProcessSearchPath()
{
    const char* path = std::getenv("PATH");
    // Only an unset PATH takes the default; an empty one is returned as it is and so holds no
    // folder.
    return path ? path : "/usr/local/bin:/usr/bin:/bin";
}

std::string FindProgram(const std::string& command, const std::string& searchPath)
{
    if (command.empty())
        return std::string();
    // A command with a slash is a path and is not looked up on the search path: only an absolute
    // path to an executable regular file is returned.
    if (command.find('/') != std::string::npos)
        return command[0] == '/' && IsExecutableFile(command) ? command : std::string();
    for (const std::string& folder : AbsoluteFoldersOf(searchPath)) {
        const std::string candidate = IncludeTrailingDelimiter(folder) + command;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return std::string();
}

std::string FindProgram(const std::string& command)
{
    return FindProgram(command, ProcessSearchPath());
}

// Returns an empty string when FindProgram succeeds; otherwise it tests the same cases in the same
// order and names the first one that fails.
std::string WhyNoProgram(const std::string& command, const std::string& searchPath,
                         const std::string& pathName)
{
    if (!FindProgram(command, searchPath).empty())
        return std::string();
    if (command.find('/') == std::string::npos) {
        const std::string folders = AbsoluteSearchPath(searchPath);
        return command + ", which is not found on " + pathName +
               (folders.empty() ? " (it holds no absolute folder)" : " (" + folders + ")");
    }
    if (command[0] != '/')
        return command + ": a relative path, which names no program";
    struct stat st {};
    if (::stat(command.c_str(), &st) != 0)
        return command + ": " + std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return command + ": a folder, not a program";
    if (!S_ISREG(st.st_mode))
        return command + ": not a regular file";
    // Reached for an existing regular file that access(X_OK) refused.
    return command + ": not executable";
}

}  // namespace tabulor
