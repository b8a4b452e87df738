#pragma once
// What the desktop's entries say about starting a program: the Exec line of a ".desktop" file,
// where the file is found, and the program a command names.
#include <string>
#include <vector>

namespace tabulor {

// A program as a desktop entry starts it on a file (here: the viewer of ".dcv" files).
struct TViewerCommand {
    std::string program;                   // the executable; an absolute path once found
    std::vector<std::string> arguments;    // the Exec line's arguments, field codes not expanded
    std::vector<std::string> environment;  // NAME=value pairs of an `env` prefix
};

// A desktop entry's Exec line split as the desktop entry format says: the value's escapes
// (\s \n \t \r \\) undone, words separated by blanks, "..." quoting with \" \` \$ \\ escapes.
// An `env NAME=value ... program` prefix gives the program after the assignments, which go into
// `environment`. The program is left as written (a command name is not looked up).
TViewerCommand ParseExecLine(const std::string& execLine);

// The arguments of a viewer started on `file`: the file codes (%f %F %u %U) become the file, %%
// a '%', every other field code is dropped (with its word when nothing else is in it); a line
// without a file code gets the file as its last argument.
std::vector<std::string> ExpandViewerArguments(const std::vector<std::string>& arguments,
                                               const std::string& file);

// The Exec line of a ".desktop" file's [Desktop Entry] group; empty when missing.
std::string ExecLineOfDesktopFile(const std::string& desktopFilePath);

// Finds a desktop file by its id (e.g. "plotvue.desktop", or "veltrin-plotvue.desktop" for
// veltrin/plotvue.desktop) in $XDG_DATA_HOME/applications and the applications folders of
// $XDG_DATA_DIRS, in that order; empty when none exists.
std::string FindDesktopFile(const std::string& desktopId);

// The absolute folders of a ':'-separated list (PATH, XDG_DATA_DIRS), in order: an empty or a
// relative entry would make the current folder decide, so it is passed over.
std::vector<std::string> AbsoluteFoldersOf(const std::string& list);

// The same joined again with ':': the list with its empty and relative entries left out.
std::string AbsoluteSearchPath(const std::string& list);

// The value of this process's PATH; the system's usual folders when it is unset.
std::string ProcessSearchPath();

// The executable a command names, as the desktop finds it: a path (absolute) when it is an
// executable file, a bare name through the absolute folders of `searchPath` (the first executable
// file of that name). Empty when there is none.
std::string FindProgram(const std::string& command, const std::string& searchPath);

// The same through this process's PATH.
std::string FindProgram(const std::string& command);

// Why FindProgram finds nothing for `command`, as the end of a sentence that names it:
// "/opt/pv/plotvue: No such file or directory", "plotvue, which is not found on PATH (/usr/bin:/bin)";
// `pathName` says whose PATH `searchPath` is. Empty when the program is found.
std::string WhyNoProgram(const std::string& command, const std::string& searchPath,
                         const std::string& pathName);

}  // namespace tabulor
