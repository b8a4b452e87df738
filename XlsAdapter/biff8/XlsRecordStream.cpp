#include "XlsAdapter/biff8/XlsRecordStream.h"

#include <cstring>

#include "Core/Messages.h"

namespace tabulor {

namespace {
using namespace biff_id;
// Ids of records only the stream itself tells apart; the others are in BiffRecordIds.h.
constexpr std::uint16_t kUsrExcl = 0x0194;
constexpr std::uint16_t kFileLock = 0x0195;
constexpr std::uint16_t kRrdInfo = 0x0196;
constexpr std::uint16_t kRrdHead = 0x0138;
}  // namespace

bool TBiff8RecordStream::StoredInClear(std::uint16_t id) {
    switch (id) {
        case kBof:
        case kInterfaceHdr:
        case kFilePass:
        case kUsrExcl:
        case kFileLock:
        case kRrdInfo:
        case kRrdHead:
            return true;
        default:
            return false;
    }
}

void TBiff8RecordStream::ReadHeader() {
    std::uint8_t raw[4];
    header_.Offset = ole_.GetPosition();
    ole_.Read(raw, 4);
    header_.Id = static_cast<std::uint16_t>(raw[0] | (raw[1] << 8));
    header_.Size = static_cast<std::uint16_t>(raw[2] | (raw[3] << 8));
}

// A body cut by the stream's end names the bytes it lacks, as the compound file's own read does.
void TBiff8RecordStream::CheckBodyFits(std::uint16_t size) const {
    const std::int64_t missing = ole_.GetPosition() + size - ole_.GetStreamSize();
    if (missing > 0) RaiseAdapterError(XlsErr::EndOfStream, missing);
}

std::vector<std::uint8_t> TBiff8RecordStream::ReadBody(bool isContinuation) {
    const std::uint16_t size = header_.Size;
    if (size > kMaxBodySize) RaiseAdapterError(XlsErr::ExcelInvalid);
    // Check before allocating: a cut stream must not cost a buffer of the claimed size.
    CheckBodyFits(size);
    std::vector<std::uint8_t> body(size);
    ReadBodyInto(body, isContinuation);
    return body;
}

void TBiff8RecordStream::ReadBodyInto(std::span<std::uint8_t> body, bool isContinuation) {
    const std::uint16_t size = header_.Size;
    if (size > kMaxBodySize || body.size() != size) RaiseAdapterError(XlsErr::ExcelInvalid);
    CheckBodyFits(size);
    const std::int64_t start = ole_.GetPosition();
    if (size > 0) ole_.Read(body.data(), size);

    TEncryptionEngine* engine = encryption_.Engine();
    if (engine == nullptr || size == 0) return;
    if (!isContinuation && StoredInClear(header_.Id)) return;

    // The sheet's stream offset at the start of BOUNDSHEET stays in clear.
    std::uint8_t clearPrefix[4];
    const bool keepPrefix = !isContinuation && header_.Id == kBoundSheet && size >= 4;
    if (keepPrefix) std::memcpy(clearPrefix, body.data(), 4);
    engine->Decrypt(body, static_cast<std::uint64_t>(start), size);
    if (keepPrefix) std::memcpy(body.data(), clearPrefix, 4);
}

void TBiff8RecordStream::Advance() {
    if (Eof()) {
        header_ = {biff_id::kEof, 0, ole_.GetStreamSize()};
        return;
    }
    ReadHeader();
}

void TBiff8RecordStream::SetUpDecryption(std::vector<std::uint8_t> filePassBody) {
    encryption_.SetUpFromFilePass(std::move(filePassBody));
}

}  // namespace tabulor
