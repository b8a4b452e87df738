#include "XlsAdapter/biff5/Biff5Bodies.h"

#include <span>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "platform/CodePages.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/RecordBytes.h"

namespace tabulor {

namespace {

void Require(const TRecordBytes& body, std::size_t bytes) {
    if (body.size() < bytes) RaiseAdapterError(XlsErr::ErrorReadingRecord);
}

void AppendString(TRecordBytes& out, const std::u16string& text) {
    const TExcelString str = TExcelString::Create(2, text);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(str.TotalSize()));
    str.CopyToBytes(out, static_cast<std::int64_t>(at));
}

void AppendWord(TRecordBytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::u16string ReadBiff5Text(const TRecordBytes& body, std::size_t pos, bool wideCount, std::int32_t codePage,
                             std::size_t* end, const std::function<bool(std::size_t)>& charsEnd) {
    const std::size_t countSize = wideCount ? 2 : 1;
    Require(body, pos + countSize);
    std::u16string text;
    if (codePage == 0) {
        std::int64_t size = 0;
        ReadBiffString(wideCount, body, static_cast<std::int64_t>(pos), size, text);
        if (size < 0 || static_cast<std::uint64_t>(size) > body.size() - pos)
            RaiseAdapterError(XlsErr::ErrorReadingRecord);
        if (end) *end = pos + static_cast<std::size_t>(size);
        return text;
    }
    const std::size_t count = wideCount ? GetWordChecked(body, static_cast<std::int64_t>(pos)) : body[pos];
    // Every character takes a byte at least: a count beyond the body is refused before reading.
    Require(body, pos + countSize + count);
    if (!charsEnd) {
        const std::int64_t bytes = ReadCodePageStringOfLength(
            wideCount, body, static_cast<std::int64_t>(pos + countSize), text, codePage, static_cast<std::int64_t>(count));
        if (end) *end = pos + countSize + static_cast<std::size_t>(bytes);
        return text;
    }
    const std::span<const std::uint8_t> chars = std::span<const std::uint8_t>(body).subspan(pos + countSize);
    std::size_t taken = CodePageTextBytes(codePage, chars, count);
    if (taken > chars.size() || !charsEnd(pos + countSize + taken)) taken = count;
    text = DecodeCodePage(codePage, chars.first(taken));
    if (end) *end = pos + countSize + taken;
    return text;
}

TRecordBytes Biff8LabelBody(const TRecordBytes& body, std::int32_t codePage) {
    Require(body, 6);
    TRecordBytes out(body.begin(), body.begin() + 6);
    AppendString(out, ReadBiff5Text(body, 6, true, codePage));
    return out;
}

TRecordBytes Biff8RStringBody(const TRecordBytes& body, std::int32_t codePage) {
    Require(body, 6);
    std::size_t end = 0;
    TRecordBytes out(body.begin(), body.begin() + 6);
    // The runs follow the text: its count is of characters only where the runs then fill the
    // rest of the record exactly.
    const auto runsFillTheRest = [&body](std::size_t at) {
        return at < body.size() && at + 1 + 2 * std::size_t{body[at]} == body.size();
    };
    AppendString(out, ReadBiff5Text(body, 6, true, codePage, &end, runsFillTheRest));
    if (codePage == 0) {
        // Already BIFF8: the runs follow as they are.
        out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(end), body.end());
        return out;
    }
    const std::size_t runs = end < body.size() ? body[end] : 0;
    Require(body, end + 1 + 2 * runs);
    AppendWord(out, static_cast<std::uint32_t>(runs));
    for (std::size_t i = 0; i < runs; ++i) {
        AppendWord(out, body[end + 1 + 2 * i]);
        AppendWord(out, body[end + 2 + 2 * i]);
    }
    return out;
}

TRecordBytes Biff8Window2Body(TRecordBytes body) {
    // Without its options the record is refused where it is read.
    if (body.size() < 2) return body;
    // Zeros, grid lines and headers shown, the grid in its automatic colour.
    static const TRecordBytes kDefaults = {0xB6, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    static constexpr int kFieldEnds[] = {2, 4, 6, 10};
    CompleteShortBody(biff_id::kWindow2, body, kDefaults, kFieldEnds);
    TRecordBytes out(18, 0);
    std::copy(body.begin(), body.begin() + 6, out.begin());
    out[6] = 64;  // the automatic grid colour
    return out;
}

TRecordBytes Biff8ColInfoBody(const TRecordBytes& body) {
    // Its first 10 bytes are laid out as in BIFF8: a shorter body is left to the sheet, as a
    // BIFF8 one is.
    if (body.size() < 10) return body;
    TRecordBytes out(12, 0);
    std::copy(body.begin(), body.begin() + 10, out.begin());
    out[8] |= 0x02;
    return out;
}

TRecordBytes Biff8HeaderFooterBody(const TRecordBytes& body, std::int32_t codePage) {
    // An empty body is an empty header.
    if (body.empty()) return {};
    if (codePage == 0) return body;
    TRecordBytes out;
    AppendString(out, ReadBiff5Text(body, 0, false, codePage));
    return out;
}

TRecordBytes Biff8WriteAccessBody(const TRecordBytes& body, std::int32_t codePage) {
    if (codePage == 0) return body;
    constexpr std::size_t kBiff8Size = 112;
    // Who saved the file last is never read: a name the record does not hold whole is left out.
    std::u16string name;
    try {
        name = ReadBiff5Text(body, 0, false, codePage);
    } catch (const EVevaRuzException&) {
        const std::size_t full = body.empty() ? 0 : 1u + body[0];
        if (full > body.size()) NoteShortRecord(biff_id::kWriteAccess, body.size(), full);
        else NoteShortRecord(biff_id::kWriteAccess, 0, 0);
    }
    TRecordBytes out;
    AppendString(out, name);
    // The rest of the fixed-size body is blanks, as writers leave it.
    if (out.size() < kBiff8Size) out.resize(kBiff8Size, 0x20);
    return out;
}

TRecordBytes Biff8PageBreaksBody(const TRecordBytes& body) {
    Require(body, 2);
    const std::size_t count = GetWordChecked(body, 0);
    Require(body, 2 + 2 * count);
    TRecordBytes out;
    out.reserve(2 + 6 * count);
    AppendWord(out, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        AppendWord(out, GetWordChecked(body, static_cast<std::int64_t>(2 + 2 * i)));
        AppendWord(out, 0);
        AppendWord(out, 255);
    }
    return out;
}

}  // namespace tabulor
