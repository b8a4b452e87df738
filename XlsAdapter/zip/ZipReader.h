#pragma once
// Reader of the zip container of an XLSX package: one disk, no ZIP64, no encryption,
// stored (0) and deflated (8) entries. The central directory is read once; entry data is
// streamed on demand and never held whole.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Stream.h"

namespace tabulor {

struct TZipFileInfo {
    std::u16string FileName;        // decoded, every '\' turned into '/'
    std::uint16_t CompressionMethod = 0;
    std::int64_t LocalHeaderOffset = 0;
    double DateTime = 0;            // serial date of the DOS date and time
    std::uint32_t Crc32 = 0;        // kept, not checked
    std::uint32_t CompressedSize = 0;
    std::uint32_t UncompressedSize = 0;
};

// Entries in central-directory order plus a name index; of two entries with one name the
// later one is found by name.
class TZipFileList {
public:
    void Add(TZipFileInfo entry);
    void Clear();
    std::size_t Count() const { return items_.size(); }
    const TZipFileInfo& GetItemsByIndex(std::size_t index) const;
    // A name no entry has is an error that names it.
    const TZipFileInfo& GetItemsByName(const std::u16string& name) const;
    const TZipFileInfo* Find(const std::u16string& name) const;

private:
    std::vector<TZipFileInfo> items_;
    std::unordered_map<std::u16string, std::size_t> byName_;
};

// Bytes inflated so far by all entry streams of one archive, against a limit, so that a
// small archive cannot expand without bound. Shared by the reader and its entry streams.
struct TInflateBudget {
    std::uint64_t Limit;
    std::uint64_t Used = 0;
    void Spend(std::uint64_t bytes);  // raises when the total passes the limit
};

class TZippyReader {
public:
    // 4 GiB: more than any single entry can declare, far more than a real workbook holds.
    static constexpr std::uint64_t DefaultInflateLimit = std::uint64_t{4} << 30;

    TZippyReader();
    ~TZippyReader();
    TZippyReader(const TZippyReader&) = delete;
    TZippyReader& operator=(const TZippyReader&) = delete;

    // Reads the central directory. Raises "Invalid zip file." (and others, see ZipErrors), or
    // the damaged-or-cut-short error for a zip file whose end is missing, and leaves the reader
    // closed when the archive is not readable. Bytes after the end record are passed over. An
    // archive whose directory or entries need the ZIP64 records is refused as such; ZIP64
    // records beside fields that hold their values are passed over.
    void Open(TStream* stream, bool ownsStream);
    void Close();

    bool HasEntry(const std::u16string& name) const { return files_.Find(name) != nullptr; }
    // A new stream over the entry's uncompressed bytes; the caller owns it. The archive
    // stream must outlive it. A local header that names another entry is refused.
    std::unique_ptr<TStream> GetStream(const std::u16string& name);
    const TZipFileList& Files() const { return files_; }

    // Limit on all bytes inflated through this reader from now on (entry streams opened
    // later take the new limit).
    void SetInflateLimit(std::uint64_t limit);

private:
    void ReadCentralDirectory();
    std::int64_t FindEndRecord(const std::vector<std::uint8_t>& tail, std::int64_t tailStart);
    [[noreturn]] void RaiseNoEndRecord();
    bool HasZip64Locator(std::int64_t recordStart);

    TZipFileList files_;
    TStream* stream_ = nullptr;
    bool ownsStream_ = false;
    std::shared_ptr<TInflateBudget> budget_;
};

}  // namespace tabulor
