/*
 * Tests TAtomicFile, which writes a target through a temporary, either unnamed or named, and puts
 * it in place only on Commit. The checks are these: the target is absent or unchanged until
 * Commit; dropping the object without Commit leaves the folder as it was; a replaced file keeps
 * its permissions; failures raise runtime_error naming the quoted path and the system's reason;
 * and a killed writer leaves no temporary. SetUp gives each test a fresh folder and TearDown
 * removes it, and counting the folder's entries is how leftovers show.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tabulor {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry counts, names starting with a dot too, so any temporary left beside the target
// raises the number.
std::size_t Entries(const fs::path& dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tabulor_atomic_XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The message of the failure `f` raises, or "" when it raises none.
    template <class F>
    static std::string Failure(F f)
    {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    fs::path dir_;
};

TEST_F(AtomicFileTest, NewFileAppearsOnlyOnCommit)
{
    for (auto method : {TAtomicFile::Method::Unnamed, TAtomicFile::Method::NamedTemporary}) {
        fs::path target = dir_ / "new.dcv";
        fs::remove(target);
        TAtomicFile f;
        f.Open(target.string(), method);
        f.Write("hello world", 11);
        // WriteAt rewrites bytes already written, so the file stays 11 bytes long.
        f.WriteAt(0, "HELLO", 5);  // a header patched at the end
        EXPECT_FALSE(fs::exists(target));
        f.Commit();
        EXPECT_EQ(ReadAll(target), "HELLO world");
        EXPECT_EQ(Entries(dir_), 1u);  // nothing else left in the folder
        fs::remove(target);
    }
}

TEST_F(AtomicFileTest, ReplacingKeepsTheOldContentUntilCommitAndItsPermissions)
{
    for (auto method : {TAtomicFile::Method::Unnamed, TAtomicFile::Method::NamedTemporary}) {
        fs::path target = dir_ / "old.dcv";
        { std::ofstream(target) << "old"; }
        ::chmod(target.c_str(), 0640);
        {
            TAtomicFile f;
            f.Open(target.string(), method);
            f.Write("new", 3);
            EXPECT_EQ(ReadAll(target), "old");
            f.Commit();
        }
        EXPECT_EQ(ReadAll(target), "new");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Entries(dir_), 1u);

        // Dropped without a commit: the target stays as it was, and no temporary remains.
        {
            TAtomicFile f;
            f.Open(target.string(), method);
            f.Write("half", 4);
        }
        EXPECT_EQ(ReadAll(target), "new");
        EXPECT_EQ(Entries(dir_), 1u);
    }
}

TEST_F(AtomicFileTest, FailuresNameThePathAndTheReason)
{
    // The folder, the pipe and the file stay for the whole test, so the three entries expected at
    // the end mean that no failure left a temporary.
    fs::create_directory(dir_ / "folder");
    ::mkfifo((dir_ / "pipe.dcv").c_str(), 0600);
    { std::ofstream(dir_ / "file") << "x"; }
    struct Case {
        fs::path target;
        const char* reason;
    } cases[] = {
        {dir_ / "folder", "Is a directory"},
        {dir_ / "missing" / "x.dcv", "No such file or directory"},
        {dir_ / (std::string(300, 'n') + ".dcv"), "File name too long"},
        {dir_ / "file" / "x.dcv", "Not a directory"},
        {dir_ / "pipe.dcv", "not a regular file"},
    };
    for (const Case& c : cases) {
        std::string message = Failure([&] {
            TAtomicFile f;
            f.Open(c.target.string());
            f.Write("x", 1);
            f.Commit();
        });
        EXPECT_NE(message.find("\"" + c.target.string() + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(Entries(dir_), 3u);
}

// Runs `child` in a forked process and returns its wait status.
template <class F>
int InChild(F child)
{
    // The child ends with _Exit, so the copy of the test process runs no exit handlers and no test
    // framework teardown.
    pid_t pid = ::fork();
    if (pid == 0) {
        child();
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST_F(AtomicFileTest, FileSizeLimitIsAnErrorNotADeath)
{
    const fs::path target = dir_ / "big.dcv";
    int status = InChild([&] {
        // Past 4096 bytes a write fails with EFBIG ("File too large") unless SIGXFSZ ends the
        // process first; exiting with 0 means the error came back as an exception.
        struct rlimit small {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string block(10000, 'x');
        std::string message = Failure([&] {
            TAtomicFile f;
            f.Open(target.string());
            f.Write(block.data(), block.size());
            f.Commit();
        });
        bool ok = message.find(target.string()) != std::string::npos &&
                  message.find("File too large") != std::string::npos;
        std::_Exit(ok ? 0 : 3);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Entries(dir_), 0u);
}

// A process killed while writing leaves nothing: the unnamed file vanishes with it, and a named
// temporary is removed by the signal's handler.
TEST_F(AtomicFileTest, KilledWriterLeavesNoTemporary)
{
    // SIGKILL cannot be caught, so it is paired only with the unnamed method, which needs no
    // handler.
    struct Case {
        TAtomicFile::Method method;
        int signal;
    } cases[] = {
        {TAtomicFile::Method::Unnamed, SIGKILL},
        {TAtomicFile::Method::Unnamed, SIGTERM},
        {TAtomicFile::Method::NamedTemporary, SIGTERM},
        {TAtomicFile::Method::NamedTemporary, SIGINT},
        {TAtomicFile::Method::NamedTemporary, SIGHUP},
    };
    for (const Case& c : cases) {
        int pipeFds[2];
        // The child writes the temporary's path through the pipe, and the blocking read holds the
        // kill back until Open and Write are done.
        ASSERT_EQ(::pipe(pipeFds), 0);
        const fs::path target = dir_ / "killed.dcv";
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            TAtomicFile f;
            f.Open(target.string(), c.method);
            f.Write("partial", 7);
            // The parent checks that the temporary really existed before the kill.
            std::string temp = f.TemporaryPath() + "\n";
            if (::write(pipeFds[1], temp.data(), temp.size()) < 0)
                std::_Exit(4);
            ::close(pipeFds[1]);
            ::pause();
            // pause returns only if a handler returns, and this exit then fails the check that the
            // child died by the signal.
            std::_Exit(5);
        }
        ::close(pipeFds[1]);
        char buf[4096];
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        ::close(pipeFds[0]);
        ASSERT_GT(n, 0);
        // n - 1 drops the newline the child appended.
        std::string temp(buf, static_cast<std::size_t>(n - 1));
        if (c.method == TAtomicFile::Method::NamedTemporary) {
            EXPECT_TRUE(fs::exists(temp)) << temp;
        }
        ::kill(pid, c.signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(Entries(dir_), 0u) << c.signal;
    }
}

}  // namespace
}  // namespace tabulor
