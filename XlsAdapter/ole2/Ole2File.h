#pragma once
// Reader of the streams of an OLE2 compound file (the container of XLS workbooks and of
// encrypted XLSX packages). It opens the container at the current position of a source
// stream, reads the header, the allocation tables and the directory once, and then serves
// one selected stream at a time. Every table, chain and offset taken from the file is
// checked: damage ends in reader error 4, never in a loop, a wild read or a huge allocation.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Core/Stream.h"

namespace tabulor {

struct TOle2DirEntry {
    std::u16string Name;
    std::uint8_t ObjectType = 0;  // 1 storage, 2 stream, 5 root
    std::uint8_t Colour = 0;
    std::int32_t Left = -1, Right = -1, Child = -1;
    std::uint32_t FirstSector = 0;
    std::uint32_t Size = 0;
};

class TOle2File {
public:
    static constexpr std::uint8_t StreamObject = 2;

    // Opens the container at the stream's current position; the stream must outlive the
    // reader. With detect set, a stream that is not a compound file only sets NotOle2 and
    // gets its position back; without, it raises a plain exception with the text of reader
    // message 7.
    explicit TOle2File(TStream& stream, bool detect = false);

    bool NotOle2() const { return notOle2_; }

    // Selects a stream by name (ASCII letters compared ignoring case) or, for a name that
    // begins with NUL, by path from the root ("\0Root Entry\0storage\0stream"). Not found:
    // false when mayFail, else reader error 7.
    bool TrySelectStream(const std::u16string& name, bool mayFail);
    void SelectStream(const std::u16string& name) { TrySelectStream(name, false); }

    // Reads count bytes of the selected stream (skips them when buffer is null). Reading past
    // the end raises reader error 13 with the missing count and reads nothing.
    void Read(void* buffer, std::size_t count);
    void SeekForward(std::int64_t target);
    std::int64_t GetPosition() const { return position_; }
    void SetPosition(std::int64_t value);
    std::int64_t GetStreamSize() const;
    bool Eof(std::int64_t n) const { return position_ + n >= GetStreamSize(); }

    const std::vector<TOle2DirEntry>& Entries() const { return entries_; }
    // The selected entry's whole content from the start (tests, small streams).
    std::vector<std::uint8_t> ReadWholeStream();

private:
    void ReadHeader(const std::uint8_t* header);
    void ReadFat(const std::uint8_t* header);
    void ReadMiniFat();
    void ReadDirectory();
    static std::vector<bool> CrossLinkedPositions(const std::vector<std::uint32_t>& table, std::uint64_t limit,
                                                  std::initializer_list<std::uint32_t> starts);
    std::vector<std::uint32_t> FollowChain(const std::vector<std::uint32_t>& table, const std::vector<bool>& crossLinked,
                                           std::uint32_t start, std::size_t needed, std::uint64_t limit) const;
    std::size_t ReadSectorInto(std::uint32_t sector, std::uint8_t* out);
    void NoteTableSector(std::uint32_t sector);
    void RequirePresent(std::uint32_t sector, std::uint64_t offset, std::uint64_t count) const;
    const std::uint8_t* LoadSector(std::uint32_t sector);
    std::size_t ReadSectorRun(std::size_t index, std::uint8_t* out, std::size_t count);
    std::optional<std::size_t> FindByName(const std::u16string& name) const;
    std::optional<std::size_t> FindByPath(const std::u16string& path) const;
    const std::vector<std::uint32_t>& MiniStreamChain();
    [[noreturn]] void Damaged(const char16_t* what) const;
    [[noreturn]] void RaiseCutShort(std::int64_t claimedEnd) const;
    void NoteClaimedEnd(std::uint64_t tableReach);

    TStream& source_;
    std::int64_t startPos_ = 0;
    std::int64_t containerSize_ = 0;
    bool notOle2_ = false;
    unsigned sectorShift_ = 9;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t miniCutoff_ = 4096;
    std::uint32_t sectorCount_ = 0;  // sectors with at least one byte in the file
    std::uint32_t firstDirSector_ = 0, firstMiniFatSector_ = 0, miniFatCount_ = 0;
    std::uint32_t firstDifatSector_ = 0, difatCount_ = 0, fatCount_ = 0;
    std::vector<std::uint32_t> fat_;
    // How far the container goes on by its header and the tables read so far (the FAT's entries in
    // use and their links, and every table sector looked at): past the file's size when it lost
    // its end.
    std::int64_t claimedEnd_ = 0;
    std::uint64_t fatReach_ = 0;  // sectors the FAT's own sectors can describe
    std::vector<std::uint32_t> miniFat_;
    // Table positions a chain must not step on from (see CrossLinkedPositions).
    std::vector<bool> fatCrossLinked_;
    std::vector<bool> miniFatCrossLinked_;
    bool miniFatBroken_ = false;  // its chain ends before the count the header gives
    std::vector<TOle2DirEntry> entries_;
    bool directoryBroken_ = false;
    std::optional<std::vector<std::uint32_t>> miniStreamChain_;

    std::optional<TOle2DirEntry> selected_;
    std::vector<std::uint32_t> selectedChain_;  // sectors, or mini sectors for a small stream
    bool selectedSmall_ = false;
    std::int64_t position_ = 0;

    std::vector<std::uint8_t> cache_;
    std::int64_t cachedSector_ = -1;
};

}  // namespace tabulor
