#include "XlsAdapter/zip/ZipReader.h"

#include <algorithm>
#include <cstring>

#include "Core/ByteHelpers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/Utf.h"
#include "XlsAdapter/zip/Cp437.h"
#include "XlsAdapter/zip/ZipEntryStreams.h"
#include "XlsAdapter/zip/ZipErrors.h"

namespace tabulor {

void RaiseZipError(const char16_t* text) { throw EVevaRuzException(text); }

namespace {

constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::int64_t kEndRecordSize = 22;
constexpr std::int64_t kCentralHeaderSize = 46;
constexpr std::int64_t kLocalHeaderSize = 30;
constexpr std::int64_t kMaxCommentLength = 65535;
// The last bytes the end record is looked for in: a comment of the largest length, and one byte
// more, as other zip readers (Python's zipfile among them) look: a record whose start lies
// 65,536 bytes before the end is found by them, so it is found here.
constexpr std::int64_t kEndRecordWindow = kEndRecordSize + kMaxCommentLength + 1;
// ZIP64: the locator of the ZIP64 end record stands right before the end record; a field that
// holds its largest value says that its true value is in the ZIP64 records.
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::int64_t kZip64LocatorSize = 20;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

std::uint16_t U16(const std::uint8_t* p) { return GetUInt16At(TByteView(p, 2), 0); }
std::uint32_t U32(const std::uint8_t* p) { return GetUInt32At(TByteView(p, 4), 0); }

void ReadExactAt(TStream& s, std::int64_t offset, std::uint8_t* buffer, std::size_t count,
                 const char16_t* error) {
    s.Seek(offset, TSeekOrigin::Begin);
    if (s.Read(buffer, count) != count) RaiseZipError(error);
}

// An entry's name as both headers store it: UTF-8 under the flag, else code page 437, with
// backslashes read as the folder separator.
std::u16string EntryName(std::string_view raw, bool utf8) {
    std::u16string name = utf8 ? Utf8ToUtf16(raw) : DecodeCp437(raw);
    std::replace(name.begin(), name.end(), u'\\', u'/');
    return name;
}

// An extra field holds a ZIP64 block (its blocks are an id and a length, then the data).
bool HasZip64Extra(const std::uint8_t* extra, std::int64_t length) {
    for (std::int64_t at = 0; at + 4 <= length;) {
        if (U16(extra + at) == kZip64ExtraId) return true;
        at += 4 + U16(extra + at + 2);
    }
    return false;
}

// Days from 30 December 1899 to the given civil date (proleptic Gregorian).
std::int64_t SerialDay(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysFrom1970 = std::int64_t(era) * 146097 + doe - 719468;
    return daysFrom1970 + 25569;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return kDays[m - 1];
}

// Out-of-range fields are clamped; a day past the end of its month (31 April) is read as
// the month's last day, so a writer's odd time stamp never keeps a package from opening.
double DosDateTimeToSerial(std::uint16_t date, std::uint16_t time) {
    int year = std::clamp((date >> 9) + 1980, 1980, 9999);
    int month = (date >> 5) & 15;
    month = month == 0 ? 1 : std::min(month, 12);
    int day = date & 31;
    day = std::clamp(day, 1, DaysInMonth(year, month));
    int hour = std::min(time >> 11, 23);
    int minute = std::min((time >> 5) & 63, 59);
    int second = std::min(2 * (time & 31), 59);
    return double(SerialDay(year, month, day)) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

}  // namespace

void TInflateBudget::Spend(std::uint64_t bytes) {
    if (bytes > Limit - std::min(Used, Limit)) RaiseZipError(kInflateLimitPassed);
    Used += bytes;
}

void TZipFileList::Add(TZipFileInfo entry) {
    items_.push_back(std::move(entry));
    byName_[items_.back().FileName] = items_.size() - 1;
}

void TZipFileList::Clear() {
    items_.clear();
    byName_.clear();
}

const TZipFileInfo& TZipFileList::GetItemsByIndex(std::size_t index) const {
    if (index >= items_.size()) throw ERangeError(u"Invalid Index.");
    return items_[index];
}

const TZipFileInfo* TZipFileList::Find(const std::u16string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &items_[it->second];
}

const TZipFileInfo& TZipFileList::GetItemsByName(const std::u16string& name) const {
    const TZipFileInfo* found = Find(name);
    if (!found) throw EVevaRuzException(u"The zip file has no entry \"" + name + u"\".");
    return *found;
}

TZippyReader::TZippyReader() : budget_(std::make_shared<TInflateBudget>(TInflateBudget{DefaultInflateLimit})) {}

TZippyReader::~TZippyReader() { Close(); }

void TZippyReader::SetInflateLimit(std::uint64_t limit) {
    budget_ = std::make_shared<TInflateBudget>(TInflateBudget{limit});
}

void TZippyReader::Close() {
    files_.Clear();
    if (ownsStream_) delete stream_;
    stream_ = nullptr;
    ownsStream_ = false;
}

void TZippyReader::Open(TStream* stream, bool ownsStream) {
    Close();
    stream_ = stream;
    ownsStream_ = ownsStream;
    try {
        ReadCentralDirectory();
    } catch (...) {
        Close();
        throw;
    }
}

// The end record in the last bytes of the archive (tail holds them, tailStart is where they
// begin). Every writer puts it so that its comment runs exactly to the end of the file; the one
// nearest the end that does so wins. Failing that, bytes after the record are a tail that some
// tools append (one NUL is enough), which other zip readers pass over: the record nearest the end
// whose comment fits and whose directory starts with a central header is taken. -1: none.
std::int64_t TZippyReader::FindEndRecord(const std::vector<std::uint8_t>& tail, std::int64_t tailStart) {
    const std::int64_t tailSize = static_cast<std::int64_t>(tail.size());
    for (std::int64_t j = 0; j <= kMaxCommentLength && tailSize - kEndRecordSize - j >= 0; ++j) {
        const std::uint8_t* p = tail.data() + (tailSize - kEndRecordSize - j);
        if (U32(p) == kEndRecordSignature && U16(p + 20) == j) return tailSize - kEndRecordSize - j;
    }
    for (std::int64_t at = tailSize - kEndRecordSize; at >= 0; --at) {
        const std::uint8_t* p = tail.data() + at;
        if (U32(p) != kEndRecordSignature || at + kEndRecordSize + U16(p + 20) > tailSize) continue;
        const std::int64_t directoryOffset = U32(p + 16);
        if (directoryOffset > tailStart + at) continue;
        if (U16(p + 10) == 0) return at;
        std::uint8_t signature[4];
        stream_->Seek(directoryOffset, TSeekOrigin::Begin);
        if (stream_->Read(signature, 4) == 4 && U32(signature) == kCentralHeaderSignature) return at;
    }
    return -1;
}

bool TZippyReader::HasZip64Locator(std::int64_t recordStart) {
    if (recordStart < kZip64LocatorSize) return false;
    std::uint8_t signature[4];
    stream_->Seek(recordStart - kZip64LocatorSize, TSeekOrigin::Begin);
    return stream_->Read(signature, 4) == 4 && U32(signature) == kZip64LocatorSignature;
}

// An archive that begins as every zip file does but has no end record lost its end: the
// directory is written last.
void TZippyReader::RaiseNoEndRecord() {
    std::uint8_t first[4] = {0, 0, 0, 0};
    stream_->Seek(0, TSeekOrigin::Begin);
    if (stream_->Read(first, 4) == 4 && U32(first) == kLocalHeaderSignature)
        RaiseDamagedOrCutShort(u"the zip directory at its end is missing");
    RaiseZipError(kInvalidZipFile);
}

void TZippyReader::ReadCentralDirectory() {
    TStream& s = *stream_;
    const std::int64_t size = s.Size();
    if (size > std::int64_t{0xFFFFFFFF}) RaiseZipError(kInvalidZipFile);
    if (size < kEndRecordSize) RaiseNoEndRecord();

    // The whole region the end record can lie in is at most 64 KiB.
    const std::int64_t tailSize = std::min(size, kEndRecordWindow);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(tailSize));
    ReadExactAt(s, size - tailSize, tail.data(), tail.size(), kInvalidZipFile);
    const std::int64_t recordInTail = FindEndRecord(tail, size - tailSize);
    if (recordInTail < 0) RaiseNoEndRecord();
    const std::uint8_t* record = tail.data() + recordInTail;
    const std::int64_t recordStart = size - tailSize + recordInTail;
    const std::uint32_t entryCount = U16(record + 10);
    const std::int64_t directoryOffset = U32(record + 16);
    if ((entryCount == 0xFFFF || directoryOffset == 0xFFFFFFFF || U32(record + 12) == 0xFFFFFFFF) &&
        HasZip64Locator(recordStart))
        RaiseZipError(kZip64NotRead);
    const std::int64_t bound = recordStart + 21;
    if (directoryOffset >= bound) RaiseZipError(kInvalidZipFile);

    // Names may run up to the end of the stream; headers, extra fields and comments only up
    // to the bound.
    std::vector<std::uint8_t> dir(static_cast<std::size_t>(size - directoryOffset));
    ReadExactAt(s, directoryOffset, dir.data(), dir.size(), kInvalidZipFile);
    const std::int64_t dirBound = bound - directoryOffset;
    const std::int64_t dirSize = static_cast<std::int64_t>(dir.size());

    files_.Clear();
    std::int64_t p = 0;
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        if (p + kCentralHeaderSize > dirBound) RaiseZipError(kInvalidZipFile);
        const std::uint8_t* h = dir.data() + p;
        if (U32(h) != kCentralHeaderSignature) RaiseZipError(kInvalidZipFile);
        const std::uint16_t flags = U16(h + 8);
        const std::int64_t nameLength = U16(h + 28);
        const std::int64_t extraLength = U16(h + 30);
        const std::int64_t commentLength = U16(h + 32);
        if (p + kCentralHeaderSize + nameLength > dirSize) RaiseZipError(kInvalidZipFile);
        if (p + kCentralHeaderSize + nameLength + extraLength + commentLength > dirBound)
            RaiseZipError(kInvalidZipFile);
        if (nameLength == 0) RaiseZipError(kInvalidZipFile);

        TZipFileInfo info;
        std::string_view rawName(reinterpret_cast<const char*>(h + kCentralHeaderSize),
                                 static_cast<std::size_t>(nameLength));
        info.FileName = EntryName(rawName, (flags & 0x0800) != 0);
        info.CompressionMethod = U16(h + 10);
        info.DateTime = DosDateTimeToSerial(U16(h + 14), U16(h + 12));
        info.Crc32 = U32(h + 16);
        info.CompressedSize = U32(h + 20);
        info.UncompressedSize = U32(h + 24);
        info.LocalHeaderOffset = U32(h + 42);
        if ((info.CompressedSize == 0xFFFFFFFF || info.UncompressedSize == 0xFFFFFFFF ||
             info.LocalHeaderOffset == 0xFFFFFFFF) &&
            HasZip64Extra(h + kCentralHeaderSize + nameLength, extraLength))
            RaiseZipError(kZip64NotRead);
        files_.Add(std::move(info));
        p += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
}

std::unique_ptr<TStream> TZippyReader::GetStream(const std::u16string& name) {
    const TZipFileInfo& info = files_.GetItemsByName(name);
    TStream& s = *stream_;
    const std::int64_t size = s.Size();
    std::uint8_t header[kLocalHeaderSize];
    if (info.LocalHeaderOffset > size - kLocalHeaderSize) RaiseZipError(kInvalidLocalHeader);
    ReadExactAt(s, info.LocalHeaderOffset, header, sizeof header, kInvalidLocalHeader);
    if (U32(header) != kLocalHeaderSignature) RaiseZipError(kInvalidLocalHeader);
    // The header must be the entry's own: a directory that leads one name to another entry's
    // data would have that data read as this part.
    const std::int64_t nameLength = U16(header + 26);
    if (nameLength > size - info.LocalHeaderOffset - kLocalHeaderSize) RaiseZipError(kInvalidLocalHeader);
    std::string rawName(static_cast<std::size_t>(nameLength), '\0');
    ReadExactAt(s, info.LocalHeaderOffset + kLocalHeaderSize, reinterpret_cast<std::uint8_t*>(rawName.data()),
                rawName.size(), kInvalidLocalHeader);
    // Writers that set the UTF-8 flag in only one of the two headers still name the entry alike.
    const bool utf8 = (U16(header + 6) & 0x0800) != 0;
    const std::u16string localName = EntryName(rawName, utf8);
    if (localName != info.FileName && EntryName(rawName, !utf8) != info.FileName)
        throw EVevaRuzException(std::u16string(kInvalidLocalHeader) + u" The directory's entry \"" + info.FileName +
                                u"\" leads to the header of \"" + localName + u"\".");
    const std::int64_t dataStart = info.LocalHeaderOffset + kLocalHeaderSize + nameLength + U16(header + 28);
    if (info.CompressionMethod != 0 && info.CompressionMethod != 8) RaiseZipError(kCompressionNotSupported);
    // The entry's data must be in the file; a truncated archive is found here, not half-way
    // through a part.
    if (dataStart > size || std::int64_t(info.CompressedSize) > size - dataStart) RaiseZipError(kInvalidZipFile);
    if (info.CompressionMethod == 0)
        return std::make_unique<TStoredStream>(s, dataStart, info.CompressedSize);
    return std::make_unique<TXDecompressStream>(s, dataStart, info.CompressedSize, info.UncompressedSize, budget_);
}

}  // namespace tabulor
