#pragma once
// The run of the program with a display: the window, its start-up step from the event loop, and
// the exit status once the window has closed.
#include <string>
#include <vector>

#include "platform/AppFolders.h"

namespace tabulor {

// Needs a QApplication. A command line that asked for an unattended run ("-c" or "-f") ends with
// the status a run without a display would have: 0 only when every requested file was written,
// 1 otherwise. Any other run ends with 0. `args` are the program's arguments without its name.
int RunWindow(const std::vector<std::string>& args, const std::string& currentDir,
              const TAppFolders& folders);

}  // namespace tabulor
