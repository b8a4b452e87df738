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

// The executable a command names, as the desktop finds it: a path (absolute) when it is an
// executable file, a bare name through the folders of PATH (the first executable file of that
// name). Empty when there is none.
std::string FindProgram(const std::string& command);

}  // namespace tabulor
