#include "platform/Viewer.h"

#include "platform/AppFolders.h"
#include "platform/IniFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tabulor {

std::string ProgramOfExecLine(const std::string& execLine)
{
    size_t i = 0;
    while (i < execLine.size() && (execLine[i] == ' ' || execLine[i] == '\t'))
        ++i;
    std::string word;
    if (i < execLine.size() && execLine[i] == '"') {
        for (++i; i < execLine.size() && execLine[i] != '"'; ++i) {
            char c = execLine[i];
            if (c == '\\' && i + 1 < execLine.size()) {
                char n = execLine[i + 1];
                if (n == '"' || n == '`' || n == '$' || n == '\\') {
                    word += n;
                    ++i;
                    continue;
                }
            }
            word += c;
        }
        return word;
    }
    while (i < execLine.size() && execLine[i] != ' ' && execLine[i] != '\t')
        word += execLine[i++];
    return word;
}

std::string ExecLineOfDesktopFile(const std::string& desktopFilePath)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(desktopFilePath, lines))
        return std::string();
    bool inEntry = false;
    for (const auto& l : lines) {
        if (!l.empty() && l[0] == '[') {
            inEntry = l.rfind("[Desktop Entry]", 0) == 0;
            continue;
        }
        if (inEntry && l.rfind("Exec", 0) == 0) {
            size_t p = 4;
            while (p < l.size() && l[p] == ' ')
                ++p;
            if (p < l.size() && l[p] == '=')
                return l.substr(p + 1);
        }
    }
    return std::string();
}

std::string FindDesktopFile(const std::string& desktopId)
{
    // A desktop id is a plain file name; anything that could walk out of the folders is refused.
    if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId == "." ||
        desktopId == "..")
        return std::string();
    std::vector<std::string> roots;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && dataHome[0] == '/')
        roots.push_back(dataHome);
    else if (home && home[0])
        roots.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = (dataDirs && dataDirs[0]) ? dataDirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        std::string d = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!d.empty() && d[0] == '/')
            roots.push_back(d);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    for (const auto& r : roots) {
        std::string candidate = IncludeTrailingDelimiter(r) + "applications/" + desktopId;
        if (FileExists(candidate))
            return candidate;
    }
    return std::string();
}

std::string CaptureProgramOutput(const std::vector<std::string>& argv)
{
    if (argv.empty())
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
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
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

std::string GetRegisteredViewerPath()
{
    std::string id = CaptureProgramOutput({"xdg-mime", "query", "default", kDcvMimeType});
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
        id.pop_back();
    if (id.empty())
        return std::string();
    std::string desktop = FindDesktopFile(id);
    if (desktop.empty())
        return std::string();
    return ProgramOfExecLine(ExecLineOfDesktopFile(desktop));
}

bool LaunchDetached(const std::string& program, const std::string& argument)
{
    if (program.empty())
        return false;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the viewer outlives the wizard and never gets the wizard's terminal signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args{const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                            nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;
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
