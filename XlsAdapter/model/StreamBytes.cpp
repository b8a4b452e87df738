/*
 * Fills part of a byte buffer from a stream, either waiting for every requested byte or taking a
 * single read that may come short, and copies the rest of one stream into another through a fixed
 * stack buffer.
 */
#include "XlsAdapter/model/StreamBytes.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/StreamHelpers.h"
#include "XlsAdapter/model/RecordBytes.h"

namespace tabulor {

void ReadStreamBytes(TStream& stream, std::span<std::uint8_t> bytes, std::int64_t start, bool exact,
                     std::int64_t count) {
  // A zero count returns before the range check, so any start is accepted when nothing is to be
  // read.
  if (count == 0) return;
  // Start and count are checked against the buffer's size before the pointer into it is formed.
  CheckFieldRange(start, count, static_cast<std::int64_t>(bytes.size()));
  std::uint8_t* at = bytes.data() + start;
  if (exact) {
    ReadStreamBufferFully(stream, at, static_cast<std::size_t>(count));
    return;
  }
  // A short read that brings at least one byte is accepted; only a read of nothing raises.
  if (stream.Read(at, static_cast<std::size_t>(count)) == 0)
    throw EReadError(FormatCoreMessage(CoreErr::EndOfStream, count));
}

void CopyStream(TStream& source, TStream& destination) {
  std::uint8_t chunk[4095];
  for (;;) {
    std::size_t got = source.Read(chunk, sizeof chunk);
    // A read of zero bytes is taken as the end of the source.
    if (got == 0) return;
    WriteStreamBufferFully(destination, chunk, got);
  }
}

}  // namespace tabulor
