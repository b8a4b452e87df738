#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulor {

namespace {

// ---- Cleanup of named temporaries when a signal ends the process

// Signals whose default action ends the process and which a handler can catch. A signal that the
// process ignores or handles itself is left alone.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT};

constexpr int kSlots = 8;
char gTempPaths[kSlots][PATH_MAX];
volatile std::sig_atomic_t gTempUsed[kSlots];

extern "C" void RemoveTemporariesAndDie(int sig)
{
    for (int i = 0; i < kSlots; ++i)
        if (gTempUsed[i])
            ::unlink(gTempPaths[i]);
    // The default action ends the process once this handler returns (the signal is blocked
    // until then).
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Blocks the catchable ending signals for the life of the object.
class TSignalBlock {
public:
    TSignalBlock()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kEndingSignals)
            sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~TSignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

int RegisterTemporary(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    TSignalBlock block;
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (int s : kEndingSignals) {
            struct sigaction old {};
            if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
                (old.sa_flags & SA_SIGINFO))
                continue;
            struct sigaction act {};
            act.sa_handler = RemoveTemporariesAndDie;
            sigemptyset(&act.sa_mask);
            sigaction(s, &act, nullptr);
        }
    }
    for (int i = 0; i < kSlots; ++i) {
        if (!gTempUsed[i]) {
            std::memcpy(gTempPaths[i], path.c_str(), path.size() + 1);
            gTempUsed[i] = 1;
            return i;
        }
    }
    return -1;
}

void UnregisterTemporary(const std::string& path)
{
    TSignalBlock block;
    for (int i = 0; i < kSlots; ++i)
        if (gTempUsed[i] && path == gTempPaths[i])
            gTempUsed[i] = 0;
}

// ---- The file-size limit

// While a file is being written the limit makes write() fail with EFBIG, which is reported with
// the file's name, instead of killing the process with SIGXFSZ.
std::atomic<int> gOpenWriters{0};
struct sigaction gOldXfsz;

void HoldSizeSignal()
{
    if (gOpenWriters++ == 0) {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGXFSZ, &ign, &gOldXfsz);
    }
}

void ReleaseSizeSignal()
{
    if (--gOpenWriters == 0)
        sigaction(SIGXFSZ, &gOldXfsz, nullptr);
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string TemporaryName(const std::string& path, int attempt)
{
    return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
}

void SyncFolder(const std::string& folder)
{
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

TAtomicFile::~TAtomicFile() { Abort(); }

void TAtomicFile::Fail(const char* reason, int error)
{
    Abort();
    std::string why = reason ? std::string(reason) : std::string(std::strerror(error));
    throw std::runtime_error("Cannot write \"" + path_ + "\": " + why);
}

void TAtomicFile::Open(const std::string& path, Method method)
{
    Abort();
    path_ = path;
    size_ = 0;
    replacing_ = false;
    if (path.empty())
        Fail(nullptr, ENOENT);

    // The target is checked first, so that a folder, a name too long or a missing folder is
    // reported before anything is written.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            Fail(nullptr, EISDIR);
        if (!S_ISREG(st.st_mode))
            Fail("it exists and is not a regular file", 0);
        replacing_ = true;
        mode_ = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        Fail(nullptr, errno);
    }
    const std::string folder = FolderOf(path);

    method_ = method;
    if (method_ == Method::Unnamed && ::access("/proc/self/fd", X_OK) != 0)
        method_ = Method::NamedTemporary;
    if (method_ == Method::Unnamed) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            int e = errno;
            // Kernels and file systems without unnamed files answer with one of these.
            if (e == EOPNOTSUPP || e == EISDIR || e == EINVAL)
                method_ = Method::NamedTemporary;
            else
                Fail(nullptr, e);
        }
    }
    if (method_ == Method::NamedTemporary) {
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            tempPath_ = TemporaryName(path, attempt);
            TSignalBlock block;  // registered before a signal can find it unregistered
            fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                RegisterTemporary(tempPath_);
            else if (errno != EEXIST)
                break;
        }
        if (fd_ < 0) {
            int e = errno;
            tempPath_.clear();
            Fail(nullptr, e);
        }
    }
    HoldSizeSignal();
    if (replacing_) {
        // The new file keeps the old one's permissions and, where allowed, its owner.
        ::fchmod(fd_, mode_);
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        }
    }
}

void TAtomicFile::Write(const void* data, std::size_t size)
{
    WriteAt(size_, data, size);
}

void TAtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (fd_ < 0)
        Fail(nullptr, EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(nullptr, errno);
        if (n == 0)
            Fail(nullptr, EIO);
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
        if (offset > size_)
            size_ = offset;
    }
}

void TAtomicFile::Commit()
{
    if (fd_ < 0)
        Fail(nullptr, EBADF);
    // On the disk before it takes the name: a crash never leaves a named file with holes.
    if (::fsync(fd_) != 0)
        Fail(nullptr, errno);

    if (method_ == Method::Unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        bool linked = false;
        if (!replacing_) {
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0)
                linked = true;
            else if (errno != EEXIST)
                Fail(nullptr, errno);
        }
        if (!linked) {
            // Replacing takes a name of its own for an instant, then renames over the target.
            // No catchable signal can fall between the two.
            TSignalBlock block;
            std::string temp;
            int e = EEXIST;
            for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
                temp = TemporaryName(path_, attempt);
                e = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0
                        ? 0 : errno;
            }
            if (e != 0)
                Fail(nullptr, e);
            if (::rename(temp.c_str(), path_.c_str()) != 0) {
                e = errno;
                ::unlink(temp.c_str());
                Fail(nullptr, e);
            }
        }
    } else {
        if (::rename(tempPath_.c_str(), path_.c_str()) != 0)
            Fail(nullptr, errno);
        UnregisterTemporary(tempPath_);
        tempPath_.clear();
    }
    int fd = fd_;
    fd_ = -1;
    ReleaseSizeSignal();
    if (::close(fd) != 0 && errno != EINTR) {
        // The data is on the disk already (fsync above); a late close error changes nothing.
    }
    SyncFolder(FolderOf(path_));
}

void TAtomicFile::Abort() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ReleaseSizeSignal();
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        UnregisterTemporary(tempPath_);
        tempPath_.clear();
    }
}

}  // namespace tabulor
