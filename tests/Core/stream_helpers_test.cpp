/*
 * Checks the helpers that read or write an exact byte count over a TStream whose calls may move
 * fewer bytes than asked. ReadStreamBufferFully and WriteStreamBufferFully keep calling until the
 * count is met, and raise EReadError or EWriteError once the stream moves nothing. A memory stream
 * from BytesToStream then goes through seeking, appending, reading back and range errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Core/Exceptions.h"
#include "Core/StreamHelpers.h"

namespace tabulor {
namespace {

// Delivers at most `chunk` bytes per call and ends after `total` bytes.
class TrickleStream : public TStream {
public:
    TrickleStream(std::size_t chunk, std::size_t total) : chunk_(chunk), total_(total) {}
    // Fills each delivered byte with 0xAB so a test can see how far the buffer was filled. pos_
    // never passes total_, so the remaining count cannot wrap.
    std::size_t Read(void* buffer, std::size_t count) override {
        ++reads;
        const std::size_t n = std::min({count, chunk_, total_ - pos_});
        std::memset(buffer, 0xAB, n);
        pos_ += n;
        return n;
    }
    // Counts the bytes as taken without storing them.
    std::size_t Write(const void*, std::size_t count) override {
        ++writes;
        const std::size_t n = std::min({count, chunk_, total_ - pos_});
        pos_ += n;
        return n;
    }
    // Ignores its arguments and reports the current position.
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return static_cast<std::int64_t>(pos_); }
    std::int64_t Size() override { return static_cast<std::int64_t>(total_); }
    int reads = 0;
    int writes = 0;

private:
    std::size_t chunk_, total_, pos_ = 0;
};

TEST(StreamHelpers, ReadFullyKeepsReadingShortChunks) {
    TrickleStream s(3, 100);
    std::uint8_t buf[10] = {};
    ReadStreamBufferFully(s, buf, 10);
    // Ten bytes in chunks of three take reads of 3, 3, 3 and 1.
    EXPECT_EQ(s.reads, 4);
    EXPECT_EQ(buf[9], 0xAB);
}

TEST(StreamHelpers, ReadFullyRaisesWhenTheStreamEnds) {
    // After 3 and then 2 bytes the stream returns 0, and the helper raises.
    TrickleStream s(3, 5);
    std::uint8_t buf[10] = {};
    try {
        ReadStreamBufferFully(s, buf, 10);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Stream read error");
    }
    EXPECT_EQ(buf[4], 0xAB);  // what arrived stays
}

TEST(StreamHelpers, WriteFullyRaisesWhenTheStreamStopsTaking) {
    // Writes take 4 and then 2 bytes before the stream takes none.
    TrickleStream s(4, 6);
    std::uint8_t buf[10] = {};
    try {
        WriteStreamBufferFully(s, buf, 10);
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), u"Stream write Error");
    }
}

TEST(StreamHelpers, MemoryStreamRoundTrip) {
    auto m = BytesToStream(BytesOf({1, 2, 3}));
    EXPECT_EQ(m->Position(), 0);
    m->Seek(0, TSeekOrigin::End);
    const std::uint8_t more[] = {4, 5};
    WriteStreamBufferFully(*m, more, 2);
    m->SetPosition(1);
    // StreamToBytes returns all five bytes although the position is 1. The read that follows shows
    // the position is still 1, since bytes 2 to 5 arrive.
    EXPECT_EQ(StreamToBytes(*m), BytesOf({1, 2, 3, 4, 5}));
    std::uint8_t back[4] = {};
    ReadStreamBufferFully(*m, back, 4);
    EXPECT_EQ(back[3], 5);
    // The position is now at the end, so even one more byte fails.
    EXPECT_THROW(ReadStreamBufferFully(*m, back, 1), EReadError);
    EXPECT_THROW(m->Seek(-1, TSeekOrigin::Begin), ERangeError);
}

}  // namespace
}  // namespace tabulor
