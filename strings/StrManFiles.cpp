// Strings to and from files and streams.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include "Core/StreamHelpers.h"
#include "Core/Utf.h"
#include "platform/IniFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tabulor {

namespace {

// Message shape: what, the quoted file name, then the system text for err, e.g. Cannot open file
// "a.txt": No such file or directory.
[[noreturn]] void RaiseFileError(const std::string& what, const std::string& name, int err)
{
    throw EStrManFileError(what + " \"" + name + "\": " + std::generic_category().message(err));
}

// A file descriptor that is closed on every way out.
class Fd {
public:
    // Retries open while it is interrupted by a signal. Any other failure raises EStrManFileError,
    // so a constructed Fd always holds an open descriptor. O_CLOEXEC keeps the descriptor out of
    // programs started with exec.
    Fd(const std::string& name, int flags, const char* what) : name_(name)
    {
        do
            fd_ = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            RaiseFileError(what, name, errno);
    }
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    std::int64_t Size() const
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            RaiseFileError("Cannot read file", name_, errno);
        // Anything but a regular file, such as a directory or a pipe, is rejected with the EINVAL
        // text.
        if (!S_ISREG(st.st_mode))
            RaiseFileError("Not a regular file", name_, EINVAL);
        return st.st_size;
    }

    // Reads up to count bytes at offset; fewer only at the end of the file.
    std::string ReadAt(std::int64_t offset, std::size_t count) const
    {
        std::string r(count, '\0');
        std::size_t got = 0;
        // Resumes after short reads and signal interruptions, and r is shrunk to what actually
        // arrived.
        while (got < count) {
            const ssize_t n = ::pread(fd_, r.data() + got, count - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                RaiseFileError("Cannot read file", name_, errno);
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        r.resize(got);
        return r;
    }

    // Writes all of data at offset; false (errno set) when the file takes fewer bytes.
    bool WriteAt(std::int64_t offset, std::string_view data) const
    {
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A write that takes no bytes would otherwise loop forever, so it is reported as a
            // full device.
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int Get() const { return fd_; }

private:
    int fd_ = -1;
    std::string name_;
};

bool FileExists(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0;
}

}  // namespace

void TStringManager::FileWrite(const std::string& aFileName, std::string_view aText) const
{
    // Through a temporary file and a rename: a failure never leaves a half-written file.
    if (!WriteFileAtomically(aFileName, std::string(aText)))
        throw EStrManFileError("Cannot create file \"" + aFileName + "\"");
}

void TStringManager::FileAppend(const std::string& aFileName, std::string_view aText, bool EnsureOnNewLine) const
{
    // A missing file is created whole through FileWrite, even for empty text. An existing file
    // given empty text is left untouched, without even a newline check.
    if (!FileExists(aFileName)) {
        FileWrite(aFileName, aText);
        return;
    }
    if (aText.empty())
        return;
    Fd fd(aFileName, O_RDWR, "Cannot open file");
    const std::int64_t size = fd.Size();
    std::string add;
    // Only the last byte is read. If the file does not already end in CR or LF, CR LF is written
    // before the text, and an empty file gets no line break.
    if (EnsureOnNewLine && size > 0) {
        const std::string last = fd.ReadAt(size - 1, 1);
        if (last != "\r" && last != "\n")
            add = "\r\n";
    }
    add.append(aText);
    // The write goes at the size measured above, not through O_APPEND, so the truncation below
    // knows exactly where the old content ends.
    if (!fd.WriteAt(size, add)) {
        // errno is saved first because ftruncate can overwrite it, and the reported cause is the
        // write's.
        const int err = errno;
        // Take back what arrived, so that a failed append leaves the file as it was.
        if (::ftruncate(fd.Get(), static_cast<off_t>(size)) != 0) {
        }
        RaiseFileError("Cannot write file", aFileName, err);
    }
}

std::string TStringManager::FileRead(const std::string& aFileName, std::int64_t MaxLen) const
{
    Fd fd(aFileName, O_RDONLY, "Cannot open file");
    // A negative MaxLen reads nothing, and a MaxLen beyond the size reads the whole file.
    const std::int64_t n = std::min(fd.Size(), std::max<std::int64_t>(MaxLen, 0));
    return fd.ReadAt(0, static_cast<std::size_t>(n));
}

std::string TStringManager::FileReadEnd(const std::string& aFileName, std::int64_t MaxLen) const
{
    Fd fd(aFileName, O_RDONLY, "Cannot open file");
    const std::int64_t size = fd.Size();
    const std::int64_t n = std::min(size, std::max<std::int64_t>(MaxLen, 0));
    // Reads the last n bytes: a 10-byte file with MaxLen 4 gives the bytes at offsets 6 to 9.
    return fd.ReadAt(size - n, static_cast<std::size_t>(n));
}

void TStringManager::StreamWrite(TStream& aStream, std::string_view aText) const
{
    // The text is preceded by its length as four little-endian bytes; a length of 300 is stored as
    // 2C 01 00 00.
    const std::uint32_t n = static_cast<std::uint32_t>(strman_detail::Len(aText));
    const std::uint8_t header[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                    static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    WriteStreamBufferFully(aStream, header, sizeof header);
    WriteStreamBufferFully(aStream, aText.data(), aText.size());
}

std::string TStringManager::StreamRead(TStream& aStream) const
{
    std::uint8_t header[4];
    ReadStreamBufferFully(aStream, header, sizeof header);
    // The four bytes are read back little-endian as a signed 32-bit length. A zero or negative
    // length gives an empty string once the header has been consumed.
    const auto n = static_cast<std::int32_t>(std::uint32_t{header[0]} | std::uint32_t{header[1]} << 8 |
                                             std::uint32_t{header[2]} << 16 | std::uint32_t{header[3]} << 24);
    if (n <= 0)
        return {};
    // The stored length is file data: never allocate more than the stream still holds.
    if (n > aStream.Size() - aStream.Position())
        throw EReadError(u"Stream read error");
    std::string r(static_cast<std::size_t>(n), '\0');
    ReadStreamBufferFully(aStream, r.data(), r.size());
    return r;
}

}  // namespace tabulor
