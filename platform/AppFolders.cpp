/*
 * Path text helpers and the lookup of the program's folders. The Extract and Change helpers split
 * at the last '/' or '\' by text alone. NormalizedPath also asks the file system whether a step is
 * a real folder before it drops a "..". Resolve takes the settings root from the override,
 * XDG_CONFIG_HOME or HOME, then creates the settings and help folders below it.
 */
#include "platform/AppFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tabulor {

namespace fs = std::filesystem;

std::string IncludeTrailingDelimiter(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder;
    return folder + '/';
}

static size_t LastDelimiter(const std::string& path)
{
    return path.find_last_of("/\\");
}

std::string ExtractFilePath(const std::string& path)
{
    size_t p = LastDelimiter(path);
    // The delimiter stays with the folder: "a\b.txt" gives "a\".
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& path)
{
    size_t p = LastDelimiter(path);
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFileExt(const std::string& path)
{
    std::string name = ExtractFileName(path);
    size_t dot = name.rfind('.');
    // The dot is searched in the name only, so "/a.b/c" has no extension, and ".bashrc" is all
    // extension.
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    std::string name = ExtractFileName(path);
    size_t dot = name.rfind('.');
    std::string folder = ExtractFilePath(path);
    // A name without a dot just gets ext appended: "/a/b" with ".csv" gives "/a/b.csv".
    return folder + (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

std::string NormalizedPath(const std::string& path)
{
    if (path.empty())
        return path;
    const bool absolute = path[0] == '/';
    std::vector<std::string> steps;
    // The steps up to the last ".." that stayed: a later ".." cannot take any of them back.
    std::size_t kept = 0;
    bool folderAtEnd = false;
    auto joined = [&] {
        std::string out = absolute ? "/" : "";
        for (std::size_t i = 0; i < steps.size(); ++i)
            out += (i > 0 ? "/" : "") + steps[i];
        return out;
    };
    // start may reach path.size(), so a trailing '/' yields a last empty step: "a/b/" splits into
    // "a", "b" and "".
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = std::min(path.find('/', start), path.size());
        const std::string step = path.substr(start, end - start);
        start = end + 1;
        // "x/." and "x/" both ask x to be a folder.
        folderAtEnd = step.empty() || step == ".";
        if (folderAtEnd)
            continue;
        if (step == "..") {
            if (steps.empty() && absolute)
                continue;  // "/.." is "/"
            // A ".." with only kept ".." steps (or nothing, in a relative path) before it stays:
            // "../x" keeps its "..".
            if (steps.size() > kept) {
                struct stat st {};
                // lstat looks at the text built so far, relative to the current directory when the
                // path is. A link or a missing name is no folder here, so the ".." stays and kept
                // shields the steps before it. For example, "/tmp/a/.." with a real folder a gives
                // "/tmp".
                if (::lstat(joined().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                    steps.pop_back();
                    continue;
                }
            }
            steps.push_back(step);
            kept = steps.size();
            continue;
        }
        steps.push_back(step);
    }
    std::string out = joined();
    // Steps that all cancel leave nothing: "a/.." gives "." and "/.." gives "/".
    if (out.empty())
        out = absolute ? "/" : ".";
    // A last step of "." counts too: "a/." gives "a/".
    if (folderAtEnd && out.back() != '/')
        out += '/';
    return out;
}

bool DirectoryExists(const std::string& path)
{
    std::error_code ec;
    // The error_code overload makes a failed query false instead of throwing.
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool ForceDirectories(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    // The answer comes from the check afterwards. A folder that already existed gives true, and a
    // name taken by a file gives false.
    return DirectoryExists(folder);
}

std::string ExecutableFolder()
{
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running program. Where it cannot be read, the folder
    // text is empty.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::string();
    return IncludeTrailingDelimiter(exe.parent_path().string());
}

std::string CurrentDirectory()
{
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? std::string() : p.string();
}

TAppFolders TAppFolders::Resolve(const std::string& settingsRootOverride)
{
    TAppFolders f;
    f.program = ExecutableFolder();
    std::string root = settingsRootOverride;
    if (root.empty()) {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        // The XDG rules ignore a relative XDG_CONFIG_HOME.
        if (xdg && xdg[0] == '/') {
            root = xdg;
        } else {
            const char* home = std::getenv("HOME");
            // An unset or empty HOME gives "/tmp/.config".
            root = std::string(home && home[0] ? home : "/tmp") + "/.config";
        }
    }
    f.settings = IncludeTrailingDelimiter(root) + "Veltrinsoft/Tabulor/";
    f.help = f.settings + "Help/";
    // The folder texts returned are the same whether or not the folders could be created.
    ForceDirectories(f.settings);
    ForceDirectories(f.help);
    return f;
}

}  // namespace tabulor
