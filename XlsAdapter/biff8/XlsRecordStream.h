#pragma once
// Record framing of a BIFF8 workbook stream: headers, bodies, the size limit, decryption after a
// FILEPASS record and the synthetic EOF at the stream's end. The loader builds record objects on
// top of it; this class only hands out bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "XlsAdapter/crypto/XlsEncryption.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/ole2/Ole2File.h"

namespace tabulor {

struct TBiffHeader {
    std::uint16_t Id = 0;
    std::uint16_t Size = 0;
    // Where the header starts in the stream; the stream's size for the synthetic EOF.
    std::int64_t Offset = -1;
};

class TBiff8RecordStream {
public:
    static constexpr std::uint16_t kMaxBodySize = 8233;

    // The compound file must have its workbook stream selected; both must outlive this object.
    TBiff8RecordStream(TOle2File& ole, TEncryptionData& encryption) : ole_(ole), encryption_(encryption) {}

    const TBiffHeader& Header() const { return header_; }
    // Reads the 4-byte header at the current position (reader error 13 when cut short).
    void ReadHeader();
    // True when fewer than 4 bytes remain: no further header can be read.
    bool Eof() const { return ole_.Eof(3); }

    // Reads the body of the current header and decrypts it when the stream is protected.
    // A continuation piece is always decrypted; a record of its own keeps the parts that the
    // format stores in clear. Reader error 4 for a size above the limit.
    std::vector<std::uint8_t> ReadBody(bool isContinuation = false);
    // The same into a buffer of exactly the body's size, for the small records read by the
    // million (reader error 4 when the sizes differ).
    void ReadBodyInto(std::span<std::uint8_t> body, bool isContinuation = false);
    // Moves to the next header, or to a synthetic EOF when the stream has no further header.
    void Advance();

    // Sets up decryption from a FILEPASS body; reader errors 52, 53, 54 as the engine raises them.
    void SetUpDecryption(std::vector<std::uint8_t> filePassBody);
    bool Encrypted() const { return encryption_.Engine() != nullptr; }

    // Records that the format leaves unencrypted in a protected stream.
    static bool StoredInClear(std::uint16_t id);

private:
    // Reader error 13 with the missing byte count when the stream ends inside a body of that size.
    void CheckBodyFits(std::uint16_t size) const;
    TOle2File& ole_;
    TEncryptionData& encryption_;
    TBiffHeader header_;
};

}  // namespace tabulor
