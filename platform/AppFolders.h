#pragma once
#include <string>

namespace tabulor {

// The folders the program works with. Every folder text ends with '/'.
struct TAppFolders {
    std::string program;   // the executable's folder: "tabulorhelp.zip" ships there
    std::string settings;  // per-user settings: ini file, recent folders, format list
    std::string help;      // the unpacked help pages, below the settings folder

    // $XDG_CONFIG_HOME (else $HOME/.config) + "/Veltrinsoft/Tabulor/"; the folders are created
    // when missing. An explicit settings root (tests) replaces the XDG lookup.
    static TAppFolders Resolve(const std::string& settingsRootOverride = std::string());
};

// The folder of the running executable, with a trailing '/'; empty when it cannot be found.
std::string ExecutableFolder();

// Creates a folder with its missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& folder);

bool DirectoryExists(const std::string& path);
bool FileExists(const std::string& path);  // a regular file (or a link to one)

// Appends '/' unless the text already ends with '/' or '\'; an empty text stays empty.
std::string IncludeTrailingDelimiter(const std::string& folder);

// "/a/b/c.csv" -> "/a/b/"; "c.csv" -> "". Both '/' and '\' separate.
std::string ExtractFilePath(const std::string& path);
// "/a/b/c.csv" -> "c.csv"
std::string ExtractFileName(const std::string& path);
// "/a/b/c.csv" -> ".csv"; no dot in the name -> ""
std::string ExtractFileExt(const std::string& path);
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// The path without its empty and "." steps and without each "name/.." pair whose name is a
// folder that is no link (from a link ".." goes back from where the link points, which the
// text does not show, so the pair stays; it stays too where the name is no folder). The result
// names the same file as `path` does, for printing and for opening; a trailing '/' is kept.
std::string NormalizedPath(const std::string& path);

// The process's current directory, without a trailing '/'.
std::string CurrentDirectory();

}  // namespace tabulor
