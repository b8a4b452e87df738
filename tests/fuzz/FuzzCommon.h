#pragma once
// Shared by the fuzz targets: a memory stream over the input. Every reader error is a normal
// outcome; anything else escaping (or a sanitizer report, a hang, a huge allocation) is a find.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Stream.h"

namespace tabulor::fuzz {

inline TMemoryStream StreamOf(const std::uint8_t* data, std::size_t size) {
    return TMemoryStream(std::vector<std::uint8_t>(data, data + size));
}

// Reads a stream to its end in chunks of varying size, at most limit bytes.
inline void Drain(TStream& s, std::size_t limit, std::size_t chunk) {
    std::vector<std::uint8_t> buffer(chunk == 0 ? 1 : chunk);
    std::size_t total = 0;
    while (total < limit) {
        const std::size_t n = s.Read(buffer.data(), buffer.size());
        if (n == 0) break;
        total += n;
    }
}

}  // namespace tabulor::fuzz
