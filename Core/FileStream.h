#pragma once
// A read-only stream over a file, for opening workbooks by path.
#include <string>

#include "Core/Stream.h"

namespace tabulor {

class TFileStream final : public TStream {
public:
    // Raises EVevaRuzException when the file cannot be opened or is not a regular file.
    explicit TFileStream(const std::string& utf8Path);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    // Raises EWriteError: workbooks are only read.
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return size_; }

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

}  // namespace tabulor
