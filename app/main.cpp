// The tabulor executable: an unattended run of the command line without a display, or, with
// one, the wizard's window (tabulor-window, beside this program, takes its place). A run without
// a display loads no window library and builds no widget: only the flow runs.
#include "conversion/CommandLine.h"
#include "platform/AppFolders.h"
#include "wizard/HeadlessHost.h"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The platform Qt would take: "-platform NAME" among the arguments, else QT_QPA_PLATFORM
// (without its options after ':'); empty when neither names one.
std::string_view QtPlatform(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return argv[i + 1];
    const char* env = std::getenv("QT_QPA_PLATFORM");
    std::string_view platform = env ? env : "";
    return platform.substr(0, platform.find(':'));
}

// No display to wait on: an offscreen or minimal platform, or none configured at all.
bool IsHeadless(int argc, char** argv)
{
    std::string_view platform = QtPlatform(argc, argv);
    if (platform == "offscreen" || platform == "minimal")
        return true;
    return platform.empty() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

// The arguments as given, less Qt's "-platform NAME".
std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 && i + 1 < argc) {
            ++i;
            continue;
        }
        args.emplace_back(argv[i]);
    }
    return args;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace tabulor;
    // Blocks of a quarter megabyte and more (grid chunks, the records of a chunk of rows) are
    // mapped and given back when freed, whichever thread frees them: with the allocator's own
    // moving threshold they stay in the threads' arenas and the peak depends on thread timing.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    const std::vector<std::string> args = ProgramArguments(argc, argv);
    // Help is the same text with a display: no window opens for it.
    if (!IsHeadless(argc, argv) && !AsksForHelp(args)) {
        const std::string window = ExecutableFolder() + "tabulor-window";
        ::execv(window.c_str(), argv);
        std::fprintf(stderr, "tabulor: error: the window cannot be started: %s: %s\n",
                     window.c_str(), std::strerror(errno));
        return 1;
    }

    std::setlocale(LC_ALL, "C");
    // Nothing waits for the user without a display: a run with nothing to do says how to use it,
    // after saying what it lacks and naming what it could not read.
    if (!HeadlessHasWork(args)) {
        const std::string why = WhyNoHeadlessWork(args, CurrentDirectory());
        if (!why.empty())
            std::fprintf(stderr, "tabulor: error: %s\n", why.c_str());
        for (const std::string& key : UnknownOptions(args))
            std::fprintf(stderr, "tabulor: error: unknown option %s%s\n", key.c_str(),
                         OptionHint(key).c_str());
        std::fputs(kUsageText, stderr);
        return 2;
    }
    return RunHeadless(args, CurrentDirectory(), TAppFolders::Resolve());
}
