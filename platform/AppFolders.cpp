#include "platform/AppFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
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
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    std::string name = ExtractFileName(path);
    size_t dot = name.rfind('.');
    std::string folder = ExtractFilePath(path);
    return folder + (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

bool DirectoryExists(const std::string& path)
{
    std::error_code ec;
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
    return DirectoryExists(folder);
}

std::string ExecutableFolder()
{
    std::error_code ec;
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
            root = std::string(home && home[0] ? home : "/tmp") + "/.config";
        }
    }
    f.settings = IncludeTrailingDelimiter(root) + "Veltrinsoft/Tabulor/";
    f.help = f.settings + "Help/";
    ForceDirectories(f.settings);
    ForceDirectories(f.help);
    return f;
}

}  // namespace tabulor
