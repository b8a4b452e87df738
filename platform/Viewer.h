#pragma once
#include <string>
#include <vector>

namespace tabulor {

// The MIME type under which the desktop associates ".dcv" files with their viewer.
inline constexpr const char* kDcvMimeType = "application/x-veltrin-dcv";

// The program of a desktop entry's Exec line: the first word, with the desktop entry quoting
// rules ("..." with \" \` \$ \\ escapes) undone. Empty when the line has no program.
std::string ProgramOfExecLine(const std::string& execLine);

// The Exec line of a ".desktop" file's [Desktop Entry] group; empty when missing.
std::string ExecLineOfDesktopFile(const std::string& desktopFilePath);

// Finds a desktop file by its id (e.g. "plotvue.desktop") in $XDG_DATA_HOME/applications and
// the applications folders of $XDG_DATA_DIRS, in that order; empty when none exists.
std::string FindDesktopFile(const std::string& desktopId);

// Runs a program without a shell and returns its standard output; empty when it cannot run.
// The program's standard error is discarded; the run is limited to a few seconds.
std::string CaptureProgramOutput(const std::vector<std::string>& argv);

// The viewer registered for ".dcv" files on this desktop: `xdg-mime query default` on the MIME
// type, then the program of that desktop file's Exec line. Empty when nothing is registered or
// xdg-mime is not installed.
std::string GetRegisteredViewerPath();

// Starts `program` with `argument` as its one argument, detached from this process (its own
// session, no shell, no inherited terminal input), and returns true when the program started.
bool LaunchDetached(const std::string& program, const std::string& argument);

}  // namespace tabulor
