#pragma once
// Reads a ".dcv" file the program wrote, for tests that compare what reached it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tabulor::testing {

// The rows of a ".dcv" file: a stamp and the 32-bit float of each channel.
struct TDcvRows {
    std::string bytes;
    int R() const
    {
        int r;
        std::memcpy(&r, bytes.data(), 4);
        return r;
    }
    int Channels() const { return (R() - 8) / 4; }
    std::size_t Rows() const
    {
        int rows;
        std::memcpy(&rows, bytes.data() + 4, 4);
        return static_cast<std::size_t>(rows);
    }
    double Stamp(std::size_t row) const
    {
        double v;
        std::memcpy(&v, bytes.data() + (4 + row) * R(), 8);
        return v;
    }
    std::uint32_t Bits(std::size_t row, int channel) const
    {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + (4 + row) * R() + 8 + 4 * channel, 4);
        return v;
    }
    // The description of a channel, as its block after the rows holds it.
    std::string Description(int channel) const
    {
        const std::size_t at = (4 + Rows()) * static_cast<std::size_t>(R()) + 1024u * static_cast<std::size_t>(channel) + 249;
        return bytes.substr(at + 1, static_cast<unsigned char>(bytes[at]));
    }
    // The records of the rows, without the header's creation times.
    std::string Records() const { return bytes.substr(4 * R(), Rows() * R()); }
};

}  // namespace tabulor::testing
