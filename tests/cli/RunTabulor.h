#pragma once
// The built tabulor executable run as a script runs it: without a display's session, in a
// sandbox whose settings folders are its own, so that no run reads or changes the user's
// settings. Shared by the command-line tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tabulor::testing {

struct TRun {
    int status = -1;  // the exit status; 128 + n when signal n ended it
    std::string out, err;
    long peakKb = 0;  // the run's peak resident memory
};

struct TRunOptions {
    std::filesystem::path root;     // HOME; holds config/ and runtime/ (see MakeSandbox)
    std::filesystem::path workDir;  // the run's current folder; the root when empty
    // Variables that replace the sandbox's own of the same name, or add to them.
    std::vector<std::string> extraEnv;
    rlim_t fileSize = RLIM_INFINITY;
    rlim_t addressSpace = 0;  // > 0 caps the run's memory (bytes)
    int killAfterMs = 0;      // > 0: killSignal is sent that long after the start
    int killSignal = 0;
};

// A fresh sandbox folder under /tmp with the settings folders a run needs.
inline std::filesystem::path MakeSandbox(const std::string& prefix)
{
    std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
    const std::filesystem::path root = ::mkdtemp(tmpl.data());
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "runtime");
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    return root;
}

inline TRun RunTabulor(const std::vector<std::string>& args, const TRunOptions& options)
{
    // The program gets the pipes as its output and error only, as a shell gives them: no other
    // descriptor of them reaches it, or a program it starts, to keep the reader waiting.
    int outPipe[2], errPipe[2];
    EXPECT_EQ(::pipe2(outPipe, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);
    const std::filesystem::path& root = options.root;
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "LC_ALL=C", "TZ=UTC",
                                    "HOME=" + root.string(),
                                    "XDG_CONFIG_HOME=" + (root / "config").string(),
                                    "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
                                    "PATH=/usr/bin:/bin"};
    for (const std::string& extra : options.extraEnv) {
        const std::string key = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
        env.push_back(extra);
    }
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(keep))
            env.push_back(std::string(keep) + "=" + v);
    const std::filesystem::path workDir = options.workDir.empty() ? root : options.workDir;

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        if (::chdir(workDir.c_str()) != 0)
            std::_Exit(120);
        struct rlimit fsize {options.fileSize, options.fileSize};
        ::setrlimit(RLIMIT_FSIZE, &fsize);
        if (options.addressSpace > 0) {
            struct rlimit as {options.addressSpace, options.addressSpace};
            ::setrlimit(RLIMIT_AS, &as);
        }
        // A run that hangs ends here instead of hanging the suite. The longest run takes 20 s in
        // the sanitizer build; the rest is for a machine busy with other work.
        ::alarm(600);
        std::vector<char*> argv{const_cast<char*>(TABULOR_EXE)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(TABULOR_EXE, argv.data(), envp.data());
        std::_Exit(121);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    TRun r;
    const auto start = std::chrono::steady_clock::now();
    bool killed = false;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        ::poll(fds, 2, 10);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
            }
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (options.killAfterMs > 0 && !killed && elapsed >= options.killAfterMs) {
            ::kill(pid, options.killSignal);
            killed = true;
        }
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peakKb = usage.ru_maxrss;
    return r;
}

}  // namespace tabulor::testing
