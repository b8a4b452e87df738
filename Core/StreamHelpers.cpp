/*
 * Wraps TStream reads and writes in loops that keep calling until every requested byte has moved.
 * Also copies byte ranges into and out of memory streams.
 */
#include "Core/StreamHelpers.h"

#include "Core/Exceptions.h"

namespace tabulor {

void ReadStreamBufferFully(TStream& stream, void* buffer, std::size_t count) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    // A zero count makes no call at all. Otherwise the first call may return fewer bytes, and the
    // loop asks again for the remainder.
    std::size_t n = count == 0 ? 0 : stream.Read(p, count);
    while (n < count) {
        const std::size_t m = stream.Read(p + n, count - n);
        if (m < 1) throw EReadError(u"Stream read error");
        n += m;
    }
}

void WriteStreamBufferFully(TStream& stream, const void* buffer, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::size_t n = count == 0 ? 0 : stream.Write(p, count);
    while (n < count) {
        const std::size_t m = stream.Write(p + n, count - n);
        if (m < 1) throw EWriteError(u"Stream write Error");
        n += m;
    }
}

std::unique_ptr<TMemoryStream> BytesToStream(TByteView a) {
    // The bytes are copied, and the new stream starts at position 0.
    return std::make_unique<TMemoryStream>(TBytes(a.begin(), a.end()));
}

// Copies all the data regardless of the stream's position.
TBytes StreamToBytes(const TMemoryStream& m) { return m.Data(); }

}  // namespace tabulor
