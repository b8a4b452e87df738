/*
 * Implements a growable in-memory stream over a byte vector with one shared read/write position.
 * Seek may move the position past the end. Read then returns nothing, and the next Write
 * zero-fills the gap.
 */
#include "Core/Stream.h"

#include <cstring>
#include <limits>

#include "Core/Exceptions.h"

namespace tabulor {

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // A position that Seek left beyond the end reads as end of stream.
    if (pos_ >= data_.size()) return 0;
    const std::size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    // Guards pos_ + count against size_t wrap-around before resizing.
    if (pos_ > std::numeric_limits<std::size_t>::max() - count) RaiseRangeError(u"Memory stream too large");
    // Resizing value-initialises the new bytes. With size 4 and position 10, a 2-byte write leaves
    // bytes 4-9 as zero and the size at 12.
    if (pos_ + count > data_.size()) data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, buffer, count);
    pos_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = static_cast<std::int64_t>(pos_);
    if (origin == TSeekOrigin::End) base = static_cast<std::int64_t>(data_.size());
    // Positions past the end are allowed; only a negative result or an int64 overflow raises.
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) || base + offset < 0)
        RaiseRangeError(u"Seek outside the stream");
    pos_ = static_cast<std::size_t>(base + offset);
    return base + offset;
}

}  // namespace tabulor
