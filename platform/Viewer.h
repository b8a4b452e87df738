#pragma once
#include <string>
#include <vector>

#include "platform/DesktopEntry.h"

namespace tabulor {

// The MIME type under which the desktop associates ".dcv" files with their viewer.
inline constexpr const char* kDcvMimeType = "application/x-veltrin-dcv";

// Runs a program without a shell and returns its standard output; empty when it cannot run.
// The program's standard error is discarded; the run is limited to a few seconds.
std::string CaptureProgramOutput(const std::vector<std::string>& argv);

// The environment of a program this process starts: ours, with each NAME=value of `assignments`
// in place of ours of that name, and PATH cut to its absolute folders (a relative one would let
// the current folder decide which program a script runs; PATH is left out when none remains).
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& assignments = {});

// Where the viewer was looked for and why each place gave none, for a run that cannot ask.
struct TViewerSearch {
    TViewerCommand viewer;        // the program to start; none when neither place gave one
    std::string registeredFault;  // why the desktop's viewer cannot be started, as a sentence
                                  // without its full stop; empty when nothing is registered
    std::string keptFault;        // why the kept path names no program ("/x: reason"); empty
                                  // when nothing is kept
};

// The viewer registered for ".dcv" files on this desktop: `xdg-mime query default` on the MIME
// type, then that desktop file's Exec line, its program found (FindProgram) in the PATH the line
// sets with `env PATH=...`, else in ours. No program when nothing is registered, xdg-mime is not
// installed or the registered program cannot be found; `fault` then says why (empty when nothing
// is registered).
TViewerCommand GetRegisteredViewer(std::string* fault = nullptr);

// The viewer to start: the registered one when its program is found, else the kept path (its
// '"' removed, a command name looked up as above), with the reasons where neither is.
TViewerSearch SearchViewer(const std::string& keptPath);

// Starts the viewer on `file` (ExpandViewerArguments; a relative path is made absolute, as a
// desktop's launcher gives it), in ChildEnvironment(its assignments), detached from this process
// (its own session, no shell, standard streams on /dev/null); true when the program started, else
// false with the system's reason in `reason` when given.
bool LaunchDetached(const TViewerCommand& viewer, const std::string& file,
                    std::string* reason = nullptr);

}  // namespace tabulor
