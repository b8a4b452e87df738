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

// The viewer registered for ".dcv" files on this desktop: `xdg-mime query default` on the MIME
// type, then that desktop file's Exec line, its program found (FindProgram). No program when
// nothing is registered, xdg-mime is not installed or the registered program cannot be found.
TViewerCommand GetRegisteredViewer();

// The viewer to start: the registered one when its program is found, else the kept path (its
// '"' removed, a command name looked up as above). No program when neither is found.
TViewerCommand FindViewer(const std::string& keptPath);

// Starts the viewer on `file` (ExpandViewerArguments), with its environment assignments, detached
// from this process (its own session, no shell, standard streams on /dev/null); true when the
// program started, else false with the system's reason in `reason` when given.
bool LaunchDetached(const TViewerCommand& viewer, const std::string& file,
                    std::string* reason = nullptr);

}  // namespace tabulor
