#pragma once
// Streams over one zip entry's data. Each keeps its own place in the archive stream and
// moves the archive there before every read, so entries may be read alternately.
#include <cstdint>
#include <memory>
#include <vector>

#include "XlsAdapter/zip/ZipReader.h"

struct z_stream_s;

namespace tabulor {

class TStoredStream final : public TStream {
public:
    TStoredStream(TStream& archive, std::int64_t base, std::uint32_t size);
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return size_; }

private:
    TStream& archive_;
    std::int64_t base_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

// Raw inflate (no zlib header, no check value). Reads at most the entry's compressed size and
// delivers exactly its uncompressed size: a deflate stream that ends early, runs past either
// size or is corrupt raises "Invalid zip file.".
class TXDecompressStream final : public TStream {
public:
    TXDecompressStream(TStream& archive, std::int64_t base, std::uint32_t compressedSize,
                       std::uint32_t uncompressedSize, std::shared_ptr<TInflateBudget> budget);
    ~TXDecompressStream() override;
    TXDecompressStream(const TXDecompressStream&) = delete;
    TXDecompressStream& operator=(const TXDecompressStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    // Only a seek of 0 from the current position: the reading code reads forward only.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return uncompressedSize_; }

private:
    bool FeedInput();
    void CheckStreamEnds();

    TStream& archive_;
    std::int64_t base_;
    std::int64_t compressedSize_;
    std::int64_t uncompressedSize_;
    std::int64_t consumed_ = 0;  // compressed bytes handed to inflate
    std::int64_t produced_ = 0;
    bool streamEnded_ = false;
    bool endChecked_ = false;
    std::shared_ptr<TInflateBudget> budget_;
    std::unique_ptr<z_stream_s> z_;
    std::vector<std::uint8_t> input_;
};

}  // namespace tabulor
