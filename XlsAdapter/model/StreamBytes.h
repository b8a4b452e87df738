#pragma once

#include <cstdint>
#include <span>

#include "Core/Stream.h"

namespace tabulor {

// Reads count bytes into bytes[start..]. With exact, until all have come; without, one read that
// may come short, but a read that brings nothing raises EReadError (core message 88).
void ReadStreamBytes(TStream& stream, std::span<std::uint8_t> bytes, std::int64_t start, bool exact,
                     std::int64_t count);
inline void ReadStreamBytesFully(TStream& stream, std::span<std::uint8_t> bytes, std::int64_t start,
                                 std::int64_t count) {
  ReadStreamBytes(stream, bytes, start, true, count);
}
// Copies from the source's position to its end in chunks of 4095 bytes.
void CopyStream(TStream& source, TStream& destination);

}  // namespace tabulor
