#pragma once
// A stream that reads its source on a thread of its own, a few blocks ahead of the reader: a
// large sheet part is inflated while the part before it is being parsed. The source is only
// read under `sourceLock`, which everything else that reads the same archive holds as well.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Core/Stream.h"

namespace tabulor {

class TReadAheadStream final : public TStream {
public:
    TReadAheadStream(std::unique_ptr<TStream> source, std::recursive_mutex& sourceLock);
    ~TReadAheadStream() override;
    TReadAheadStream(const TReadAheadStream&) = delete;
    TReadAheadStream& operator=(const TReadAheadStream&) = delete;

    // A failure of the source is raised here, where the reader reaches it.
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    // Only the position can be asked (a seek of 0 from the current position).
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return size_; }

private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    static constexpr std::size_t kBlocks = 4;
    struct TBlock {
        std::vector<std::uint8_t> Bytes;
        std::size_t Count = 0;
    };

    void Produce();

    std::unique_ptr<TStream> source_;
    std::recursive_mutex& sourceLock_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    TBlock blocks_[kBlocks];
    std::size_t filled_ = 0;    // blocks produced so far
    std::size_t consumed_ = 0;  // blocks the reader has finished
    std::size_t offset_ = 0;    // in the reader's current block
    bool ended_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

// Serialises each read of a source that shares its archive with a read-ahead stream.
class TLockedStream final : public TStream {
public:
    TLockedStream(std::unique_ptr<TStream> source, std::recursive_mutex& lock) : source_(std::move(source)), lock_(lock) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return source_->Read(buffer, count);
    }
    std::size_t Write(const void* buffer, std::size_t count) override { return source_->Write(buffer, count); }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return source_->Seek(offset, origin);
    }
    std::int64_t Size() override { return source_->Size(); }

private:
    std::unique_ptr<TStream> source_;
    std::recursive_mutex& lock_;
};

}  // namespace tabulor
