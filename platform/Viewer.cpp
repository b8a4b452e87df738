#include "platform/Viewer.h"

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

}  // namespace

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
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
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

TViewerCommand GetRegisteredViewer()
{
    std::string id = CaptureProgramOutput({"xdg-mime", "query", "default", kDcvMimeType});
    id = id.substr(0, id.find('\n'));
    id = std::string(TrimBlanks(id));
    if (id.empty())
        return TViewerCommand();
    std::string desktop = FindDesktopFile(id);
    if (desktop.empty())
        return TViewerCommand();
    TViewerCommand viewer = ParseExecLine(ExecLineOfDesktopFile(desktop));
    viewer.program = FindProgram(viewer.program);
    if (viewer.program.empty())
        return TViewerCommand();
    return viewer;
}

TViewerCommand FindViewer(const std::string& keptPath)
{
    TViewerCommand viewer = GetRegisteredViewer();
    if (!viewer.program.empty())
        return viewer;
    std::string kept = keptPath;
    kept.erase(std::remove(kept.begin(), kept.end(), '"'), kept.end());
    viewer.program = FindProgram(std::string(TrimBlanks(kept)));
    return viewer;
}

bool LaunchDetached(const TViewerCommand& viewer, const std::string& file, std::string* reason)
{
    const std::string& program = viewer.program;
    if (program.empty()) {
        if (reason)
            *reason = std::strerror(ENOENT);
        return false;
    }
    std::vector<std::string> arguments = ExpandViewerArguments(viewer.arguments, file);
    std::vector<char*> args{const_cast<char*>(program.c_str())};
    for (std::string& a : arguments)
        args.push_back(a.data());
    args.push_back(nullptr);
    // This process's environment with the desktop entry's assignments in place of their names.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(viewer.environment.begin(), viewer.environment.end(),
            [&](const std::string& a) { return NameOfAssignment(a) == NameOfAssignment(entry); });
        if (!replaced)
            env.push_back(*e);
    }
    for (const std::string& a : viewer.environment)
        env.push_back(const_cast<char*>(a.c_str()));
    env.push_back(nullptr);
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
