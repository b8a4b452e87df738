#pragma once
// The character source of the XML reader: detects the encoding from the first bytes and
// decodes the byte stream block by block into UTF-16 units, with a small look-ahead.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Stream.h"

namespace tabulor {

enum class TXmlEncoding { Utf8, Utf16LE, Utf16BE };

class TXmlStreamReader {
public:
    // Longest look-ahead a caller may ask of Ensure.
    static constexpr std::size_t MaxLookAhead = 16;

    // Raises "Invalid XML file." when the stream holds fewer than 3 bytes.
    explicit TXmlStreamReader(TStream& source);

    TXmlEncoding Encoding() const { return encoding_; }

    // Makes at least n (<= MaxLookAhead) units available unless the data ends first; returns
    // the count available.
    std::size_t Ensure(std::size_t n) {
        if (count_ - pos_ >= n) return count_ - pos_;
        return Refill(n);
    }
    const char16_t* Data() const { return chars_.data() + pos_; }
    std::size_t Available() const { return count_ - pos_; }
    void Advance(std::size_t n) { pos_ += n; }
    // -1 at the end of the data.
    int Peek(std::size_t i = 0) { return Ensure(i + 1) > i ? chars_[pos_ + i] : -1; }
    int Next() {
        if (pos_ < count_ || Refill(1) > 0) return chars_[pos_++];
        return -1;
    }
    bool AtEnd() { return Ensure(1) == 0; }

private:
    std::size_t Refill(std::size_t n);
    void ReadBytes();
    void DecodeHeld();

    TStream& source_;
    TXmlEncoding encoding_ = TXmlEncoding::Utf8;
    bool sourceDone_ = false;
    std::vector<std::uint8_t> bytes_;
    std::size_t held_ = 0;
    std::vector<char16_t> chars_;
    std::size_t count_ = 0;
    std::size_t pos_ = 0;
};

}  // namespace tabulor
