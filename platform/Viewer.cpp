#include "platform/Viewer.h"

#include "platform/AppFolders.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tabulor {

namespace {

std::string NameOfAssignment(const std::string& assignment)
{
    return assignment.substr(0, assignment.find('='));
}

// The C form of an environment, pointing into `entries`.
std::vector<char*> EnvironmentBlock(std::vector<std::string>& entries)
{
    std::vector<char*> block;
    for (std::string& e : entries)
        block.push_back(e.data());
    block.push_back(nullptr);
    return block;
}

// The PATH a viewer's entry sets (the last assignment wins, as with `env`), or none.
const std::string* PathAssignment(const TViewerCommand& viewer)
{
    const std::string* path = nullptr;
    for (const std::string& a : viewer.environment)
        if (NameOfAssignment(a) == "PATH")
            path = &a;
    return path;
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& assignments)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // As `env` applies them: a later assignment of a name wins.
    for (const std::string& a : assignments) {
        std::erase_if(env, [&](const std::string& e) { return NameOfAssignment(e) == NameOfAssignment(a); });
        env.push_back(a);
    }
    for (auto it = env.begin(); it != env.end(); ++it) {
        if (NameOfAssignment(*it) != "PATH")
            continue;
        const std::string folders = AbsoluteSearchPath(it->substr(5));
        if (folders.empty())
            env.erase(it);
        else
            *it = "PATH=" + folders;
        break;
    }
    return env;
}

std::string CaptureProgramOutput(const std::vector<std::string>& argv)
{
    // Found as the viewer is, so that no relative folder in PATH decides what runs.
    const std::string program = argv.empty() ? std::string() : FindProgram(argv[0]);
    if (program.empty())
        return std::string();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    std::vector<std::string> envEntries = ChildEnvironment();
    std::vector<char*> env = EnvironmentBlock(envEntries);
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (rc != 0) {
        ::close(fds[0]);
        return out;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buf[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int pr = ::poll(&p, 1, int(left));
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr <= 0)
            continue;
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (out.size() < 65536)
            out.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::string();
    return out;
}

TViewerCommand GetRegisteredViewer(std::string* fault)
{
    auto fail = [&](const std::string& why) {
        if (fault)
            *fault = why;
        return TViewerCommand();
    };
    const std::string what = std::string("The desktop's application for .dcv files (") +
                             kDcvMimeType + ")";
    if (FindProgram("xdg-mime").empty())
        return fail(what + " cannot be looked up without " +
                    WhyNoProgram("xdg-mime", ProcessSearchPath(), "PATH"));
    std::string id = CaptureProgramOutput({"xdg-mime", "query", "default", kDcvMimeType});
    id = id.substr(0, id.find('\n'));
    id = std::string(TrimBlanks(id));
    if (id.empty())
        return fail("");
    std::string desktop = FindDesktopFile(id);
    if (desktop.empty())
        return fail(what + " is " + id +
                    ", but no desktop entry of that name is found in the applications folders");
    TViewerCommand viewer = ParseExecLine(ExecLineOfDesktopFile(desktop));
    const std::string entry = "The desktop's application for .dcv files, " + id + " (" + desktop + "), ";
    if (viewer.program.empty())
        return fail(entry + "has no Exec line that names a program");
    // Looked up in the PATH the entry sets, as `env` would use it.
    const std::string* setPath = PathAssignment(viewer);
    const std::string searchPath = setPath ? setPath->substr(5) : ProcessSearchPath();
    const std::string program = FindProgram(viewer.program, searchPath);
    if (program.empty())
        return fail(entry + "starts " +
                    WhyNoProgram(viewer.program, searchPath,
                                 setPath ? "the PATH its Exec line sets" : "PATH"));
    viewer.program = program;
    if (fault)
        fault->clear();
    return viewer;
}

TViewerSearch SearchViewer(const std::string& keptPath)
{
    TViewerSearch search;
    search.viewer = GetRegisteredViewer(&search.registeredFault);
    if (!search.viewer.program.empty()) {
        search.registeredFault.clear();
        return search;
    }
    std::string kept = keptPath;
    kept.erase(std::remove(kept.begin(), kept.end(), '"'), kept.end());
    kept = std::string(TrimBlanks(kept));
    search.viewer.program = FindProgram(kept);
    if (search.viewer.program.empty() && !kept.empty())
        search.keptFault = WhyNoProgram(kept, ProcessSearchPath(), "PATH");
    return search;
}

bool LaunchDetached(const TViewerCommand& viewer, const std::string& file, std::string* reason)
{
    const std::string& program = viewer.program;
    if (program.empty()) {
        if (reason)
            *reason = std::strerror(ENOENT);
        return false;
    }
    // A desktop's launcher gives %f as an absolute path: the viewer may start elsewhere, and a
    // file named like an option ("-o/x.dcv") must not read as one.
    std::string absolute = file;
    if (!file.empty() && file[0] != '/') {
        const std::string here = CurrentDirectory();
        absolute = here.empty() ? "./" + file : NormalizedPath(here + "/" + file);
    }
    std::vector<std::string> arguments = ExpandViewerArguments(viewer.arguments, absolute);
    std::vector<char*> args{const_cast<char*>(program.c_str())};
    for (std::string& a : arguments)
        args.push_back(a.data());
    args.push_back(nullptr);
    // This process's environment with the desktop entry's assignments in place of their names.
    std::vector<std::string> envEntries = ChildEnvironment(viewer.environment);
    std::vector<char*> env = EnvironmentBlock(envEntries);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the viewer outlives the wizard and never gets the wizard's terminal
    // signals; it starts with the signals as a program expects them, not as the wizard set them.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attr, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attr, &signals);
    // Nothing of the wizard's standard streams: a script that reads the run's output (out=$(...))
    // must not wait until the viewer is closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (reason)
            *reason = std::strerror(rc);
        return false;
    }
    // A small waiter collects the viewer when it ends, so no zombie stays behind while the wizard
    // runs on; it waits for this one child only.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace tabulor
