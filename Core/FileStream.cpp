/*
 * Reads a regular file with POSIX calls: the constructor opens it and records its size, Read
 * copies bytes with pread from the stream's own position, and Seek only moves that position, so
 * the descriptor's file offset is never used.
 */
#include "Core/FileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/Exceptions.h"
#include "Core/Utf.h"

namespace tabulor {

TFileStream::TFileStream(const std::string& utf8Path) {
    fd_ = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        throw EVevaRuzException(u"Cannot open file \"" + Utf8ToUtf16(utf8Path) + u"\".");
    }
    size_ = st.st_size;
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    std::size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // Reading ends at the size recorded at open, so later growth of the file is not seen; a
    // zero-byte pread means the file shrank.
    while (done < count && position_ < size_) {
        const ssize_t n = ::pread(fd_, out + done, count - done, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EReadError(u"Stream read error");
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        position_ += n;
    }
    return done;
}

std::size_t TFileStream::Write(const void*, std::size_t) { throw EWriteError(u"Stream write Error"); }

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const std::int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? position_ : size_;
    // Positions past the end are allowed and then read nothing; Seek(-10, End) on a 100-byte file
    // gives 90.
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) || base + offset < 0)
        RaiseRangeError(u"Seek outside the stream");
    position_ = base + offset;
    return position_;
}

}  // namespace tabulor
