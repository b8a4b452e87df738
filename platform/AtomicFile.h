#pragma once
// A new file that takes its name only when it is complete: until Commit the target keeps its old
// content (or does not exist), and no kill of the process leaves a partial file or a temporary
// behind. On Linux the data goes to an unnamed file (O_TMPFILE) in the target's folder, linked into
// place by Commit; where the file system cannot do that, a named temporary beside the target is
// used instead and removed on every catchable signal that ends the process.
//
// Every failure raises std::runtime_error that names the target and the system's reason.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tabulor {

class TAtomicFile {
public:
    enum class Method { Unnamed, NamedTemporary };

    TAtomicFile() = default;
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;
    ~TAtomicFile();  // an open file that was not committed is discarded

    // Starts the new content of `path`. `method` is for tests: Unnamed falls back to
    // NamedTemporary by itself where the file system needs it.
    void Open(const std::string& path, Method method = Method::Unnamed);
    // Appends bytes at the end of what was written so far.
    void Write(const void* data, std::size_t size);
    // Overwrites bytes already written (a header whose fields are known only at the end).
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Flushes the data to the disk and gives the file its name, replacing an existing file (whose
    // permissions it keeps).
    void Commit();
    // Drops the new content; the target stays as it was. Never raises.
    void Abort() noexcept;

    bool IsOpen() const { return fd_ >= 0; }
    Method UsedMethod() const { return method_; }
    // The named temporary while one is in use (tests look for it); empty otherwise.
    const std::string& TemporaryPath() const { return tempPath_; }

private:
    [[noreturn]] void Fail(const char* what, int error);

    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    Method method_ = Method::Unnamed;
    std::uint64_t size_ = 0;
    bool replacing_ = false;
    unsigned mode_ = 0;
};

}  // namespace tabulor
