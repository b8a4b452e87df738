/*
 * Tests the helper that reads stream bytes into a buffer at an offset, and the one that copies the
 * rest of a stream. Both use a stream that returns at most a fixed number of bytes per read, so
 * short reads happen on purpose.
 */
#include <gtest/gtest.h>

#include "Core/Exceptions.h"
#include "XlsAdapter/model/StreamBytes.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

// A stream that hands out at most `step` bytes per read.
class TTrickleStream : public TMemoryStream {
 public:
  // Every Read is capped at step bytes, however many the caller asks for.
  TTrickleStream(std::vector<std::uint8_t> data, std::size_t step) : TMemoryStream(std::move(data)), step_(step) {}
  std::size_t Read(void* buffer, std::size_t count) override { return TMemoryStream::Read(buffer, std::min(count, step_)); }

 private:
  std::size_t step_;
};

TEST(StreamBytes, ShortAndExactReads) {
  TTrickleStream s({1, 2, 3, 4, 5}, 2);
  std::vector<std::uint8_t> buf(6, 0);
  ReadStreamBytes(s, buf, 1, false, 4);
  EXPECT_EQ(buf, testing::Bytes({0, 1, 2, 0, 0, 0})) << "one read; a short read is accepted";
  ReadStreamBytesFully(s, buf, 3, 3);
  EXPECT_EQ(buf, testing::Bytes({0, 1, 2, 3, 4, 5}));
  // At the end of the stream a read that gets nothing raises EReadError even when short reads are
  // allowed. The message gives the count still wanted.
  EXPECT_THROW(ReadStreamBytes(s, buf, 0, false, 2), EReadError);
  try {
    ReadStreamBytes(s, buf, 0, false, 2);
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"End of stream reached with 2 bytes left to read");
  }
  ReadStreamBytes(s, buf, 6, false, 0);
  // Offset plus count must stay within the buffer. In a six-byte buffer 6+0 fits, while 7+1 and
  // 5+2 do not.
  EXPECT_TRUE(testing::RaisesRangeError([&] { ReadStreamBytes(s, buf, 7, false, 1); }));
  EXPECT_TRUE(testing::RaisesRangeError([&] { ReadStreamBytes(s, buf, 5, true, 2); }));
}

TEST(StreamBytes, CopyStreamCopiesTheRest) {
  std::vector<std::uint8_t> data(10000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  TTrickleStream source(data, 1000);
  source.SetPosition(3);
  TMemoryStream destination;
  CopyStream(source, destination);
  EXPECT_EQ(destination.Data(), std::vector<std::uint8_t>(data.begin() + 3, data.end()));
}

}  // namespace
}  // namespace tabulor
