/*
 * Reads one zip entry's bytes out of the shared archive stream. Stored entries are copied from the
 * window that starts at base and is size bytes long. Deflated entries pass through zlib with at
 * most 64 KiB of compressed input held at a time. Every inflated byte is charged to the budget
 * shared across the archive's entries. Once the declared size has been delivered, the stream must
 * end exactly there.
 */
#include "XlsAdapter/zip/ZipEntryStreams.h"

#include <algorithm>
#include <zlib.h>

#include "Core/Exceptions.h"
#include "XlsAdapter/zip/ZipErrors.h"

namespace tabulor {

namespace {
// The compressed bytes read from the archive per refill, so memory stays fixed whatever the
// entry's size.
constexpr std::size_t kInputChunk = 64 * 1024;
}

TStoredStream::TStoredStream(TStream& archive, std::int64_t base, std::uint32_t size)
    : archive_(archive), base_(base), size_(size) {}

std::size_t TStoredStream::Read(void* buffer, std::size_t count) {
    // The read is clipped to what is left: with size 100, position 90 and count 50, n is 10.
    const std::int64_t left = size_ - position_;
    if (left <= 0 || count == 0) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(count)));
    // The archive moves only when something else, such as another entry's stream, has read from it
    // since.
    if (archive_.Position() != base_ + position_) archive_.Seek(base_ + position_, TSeekOrigin::Begin);
    const std::size_t got = archive_.Read(buffer, n);
    if (got != n) RaiseZipError(kInvalidZipFile);  // the archive ended inside the entry
    position_ += static_cast<std::int64_t>(got);
    return got;
}

std::size_t TStoredStream::Write(const void*, std::size_t) { throw EWriteError(u"Stream write Error"); }

std::int64_t TStoredStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Bounds the result to 0..size: at position 40 of 100, offset 70 or -41 raises, and seeking to
    // exactly 100 is allowed.
    const std::int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? position_ : size_;
    // Both operands are far below 2^63 in magnitude only for sane offsets; check before adding.
    if (offset > size_ - base || offset < -base) RaiseZipError(kReadAfterEnd);
    position_ = base + offset;
    return position_;
}

TXDecompressStream::TXDecompressStream(TStream& archive, std::int64_t base, std::uint32_t compressedSize,
                                       std::uint32_t uncompressedSize, std::shared_ptr<TInflateBudget> budget)
    : archive_(archive),
      base_(base),
      compressedSize_(compressedSize),
      uncompressedSize_(uncompressedSize),
      budget_(std::move(budget)),
      z_(std::make_unique<z_stream_s>()),
      input_(kInputChunk) {
    *z_ = z_stream_s{};
    // A negative window size selects raw deflate, which is how method 8 stores data in a zip: with
    // no zlib header or check value.
    if (inflateInit2(z_.get(), -MAX_WBITS) != Z_OK) RaiseZipError(kInvalidZipFile);
}

TXDecompressStream::~TXDecompressStream() { inflateEnd(z_.get()); }

// Returns true while unread input remains or a refill succeeded, and false once every compressed
// byte has been handed over; leftover input is never overwritten.
bool TXDecompressStream::FeedInput() {
    if (z_->avail_in > 0) return true;
    const std::int64_t left = compressedSize_ - consumed_;
    if (left <= 0) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(input_.size())));
    if (archive_.Position() != base_ + consumed_) archive_.Seek(base_ + consumed_, TSeekOrigin::Begin);
    const std::size_t got = archive_.Read(input_.data(), want);
    if (got != want) RaiseZipError(kInvalidZipFile);
    consumed_ += static_cast<std::int64_t>(got);
    z_->next_in = input_.data();
    z_->avail_in = static_cast<uInt>(got);
    return true;
}

// When the compressed bytes run out, FeedInput adds nothing, inflate makes no output and input
// stays the same, so the loop raises instead of spinning.
std::size_t TXDecompressStream::Read(void* buffer, std::size_t count) {
    const std::int64_t left = uncompressedSize_ - produced_;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(count)));
    std::size_t done = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (done < want) {
        if (streamEnded_) RaiseZipError(kInvalidZipFile);  // fewer bytes than the entry declares
        FeedInput();
        // The cap of 1 GiB keeps the chunk within avail_out's uInt type.
        const std::size_t chunk = std::min<std::size_t>(want - done, 1u << 30);
        z_->next_out = out + done;
        z_->avail_out = static_cast<uInt>(chunk);
        const uInt inputBefore = z_->avail_in;
        const int rc = inflate(z_.get(), Z_NO_FLUSH);
        const std::size_t made = chunk - z_->avail_out;
        done += made;
        if (rc == Z_STREAM_END) {
            streamEnded_ = true;
        } else if ((rc != Z_OK && rc != Z_BUF_ERROR) || (made == 0 && z_->avail_in == inputBefore)) {
            RaiseZipError(kInvalidZipFile);  // corrupt data, or the compressed bytes ran out
        }
    }
    // The budget is charged once per call with the total delivered.
    if (done > 0) budget_->Spend(done);
    produced_ += static_cast<std::int64_t>(done);
    // The end is probed only once, on the first call that reaches the declared size.
    if (produced_ == uncompressedSize_ && !endChecked_) CheckStreamEnds();
    return done;
}

// Once the declared size is delivered the deflate stream must end there: more data means the
// directory understates the entry, which the reader must not pass over silently.
void TXDecompressStream::CheckStreamEnds() {
    endChecked_ = true;
    if (compressedSize_ == 0 && uncompressedSize_ == 0) return;  // an empty entry with no data at all
    std::uint8_t probe;
    // Inflates into a single spare byte: producing any byte means the data runs past the declared
    // size.
    while (!streamEnded_) {
        FeedInput();
        z_->next_out = &probe;
        z_->avail_out = 1;
        const uInt inputBefore = z_->avail_in;
        const int rc = inflate(z_.get(), Z_NO_FLUSH);
        if (z_->avail_out == 0) RaiseZipError(kInvalidZipFile);
        if (rc == Z_STREAM_END) break;
        // No input consumed means the compressed bytes ended before the end-of-stream marker.
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || z_->avail_in == inputBefore)
            RaiseZipError(kInvalidZipFile);
    }
    streamEnded_ = true;
}

std::size_t TXDecompressStream::Write(const void*, std::size_t) { throw EWriteError(u"Stream write Error"); }

std::int64_t TXDecompressStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // The only seek allowed reports the position, so Position() still works.
    if (offset == 0 && origin == TSeekOrigin::Current) return produced_;
    RaiseZipError(kCannotSeekCompressed);
}

}  // namespace tabulor
