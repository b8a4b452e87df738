/*
 * Presents a source stream as a read-only stream that a background thread fills ahead of the
 * reader, using a ring of kBlocks buffers of kBlockSize bytes. Produce fills the block at filled_
 * and Read drains the block at consumed_. mutex_ guards the counters, ended_, stop_ and failure_,
 * and changed_ wakes whichever side waits. The source is touched only under sourceLock_. A short
 * block marks the end of the data, and a stored exception is rethrown to the reader.
 */
#include "XlsAdapter/xlsx/ReadAheadStream.h"

#include <cstring>

#include "Core/Exceptions.h"
#include "XlsAdapter/zip/ZipErrors.h"

namespace tabulor {

TReadAheadStream::TReadAheadStream(std::unique_ptr<TStream> source, std::recursive_mutex& sourceLock)
    : source_(std::move(source)), sourceLock_(sourceLock) {
    {
        // Size is asked under the shared lock, before the thread exists, so this is the only read
        // of the source that this thread makes.
        std::lock_guard<std::recursive_mutex> hold(sourceLock_);
        size_ = source_->Size();
    }
    // Every buffer is allocated here, so neither side resizes a block later.
    for (TBlock& b : blocks_) b.Bytes.resize(kBlockSize);
    // The thread starts last, once every member it touches is built.
    thread_ = std::thread([this] { Produce(); });
}

TReadAheadStream::~TReadAheadStream() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TReadAheadStream::Produce() {
    try {
        for (;;) {
            TBlock* block;
            {
                std::unique_lock<std::mutex> hold(mutex_);
                // Waits while the ring is full: with 4 blocks, filled_ 6 and consumed_ 2, it
                // sleeps until the reader hands one back.
                changed_.wait(hold, [this] { return stop_ || filled_ - consumed_ < kBlocks; });
                if (stop_) return;
                block = &blocks_[filled_ % kBlocks];
            }
            std::size_t count = 0;
            {
                // mutex_ is not held while inflating, so the reader can drain earlier blocks
                // meanwhile.
                std::lock_guard<std::recursive_mutex> hold(sourceLock_);
                // Fill the block as far as the source gives: a short read is not the end.
                while (count < kBlockSize) {
                    const std::size_t got = source_->Read(block->Bytes.data() + count, kBlockSize - count);
                    if (got == 0) break;
                    count += got;
                }
            }
            {
                std::lock_guard<std::mutex> hold(mutex_);
                block->Count = count;
                ++filled_;
                // A source whose size is an exact multiple of kBlockSize ends with an extra block
                // of count 0, which is still short.
                if (count < kBlockSize) ended_ = true;
            }
            changed_.notify_all();
            if (count < kBlockSize) return;
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // The block in progress is never published, so the reader sees the failure after the
            // last complete block.
            failure_ = std::current_exception();
            ended_ = true;
        }
        changed_.notify_all();
    }
}

std::size_t TReadAheadStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        std::unique_lock<std::mutex> hold(mutex_);
        // The reader sleeps only when no produced block is left and the producer has not ended.
        changed_.wait(hold, [this] { return consumed_ < filled_ || ended_; });
        if (consumed_ == filled_) {
            if (failure_) std::rethrow_exception(failure_);
            break;  // the end of the source
        }
        TBlock& block = blocks_[consumed_ % kBlocks];
        hold.unlock();
        // The block is the reader's until it is handed back below.
        const std::size_t take = std::min(count - done, block.Count - offset_);
        std::memcpy(out + done, block.Bytes.data() + offset_, take);
        done += take;
        offset_ += take;
        if (offset_ == block.Count) {
            // This is read before the block is handed back, since the producer may refill it once
            // consumed_ moves.
            const bool last = block.Count < kBlockSize;
            hold.lock();
            ++consumed_;
            offset_ = 0;
            hold.unlock();
            changed_.notify_all();
            if (last) {
                // A short block is the last one: nothing follows it.
                hold.lock();
                if (failure_) std::rethrow_exception(failure_);
                break;
            }
        }
    }
    // position_ counts only bytes delivered, which is what Seek reports.
    position_ += static_cast<std::int64_t>(done);
    return done;
}

std::size_t TReadAheadStream::Write(const void*, std::size_t) { return 0; }

std::int64_t TReadAheadStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Any other seek throws.
    if (offset == 0 && origin == TSeekOrigin::Current) return position_;
    throw EVevaRuzException(kCannotSeekCompressed);
}

}  // namespace tabulor
