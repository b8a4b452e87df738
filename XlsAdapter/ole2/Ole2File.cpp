#include "XlsAdapter/ole2/Ole2File.h"

#include <algorithm>
#include <cstring>

#include "Core/ByteHelpers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "Core/TextHelpers.h"

namespace tabulor {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderReadSize = 76;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;
constexpr const char16_t* kChainTooShort = u"a stream's sector chain ends before the stream does";
constexpr unsigned kMiniShift = 6;
constexpr std::uint32_t kMiniSectorSize = 1u << kMiniShift;
constexpr std::size_t kDirEntrySize = 128;
constexpr std::size_t kHeaderDifatEntries = 109;

}  // namespace

// A compound file that cannot be read on: when its header or its sector tables put data past the
// end of the file, it lost its end (or the tables are damaged), and the failure says so with both
// sizes; otherwise it names what is broken.
void TOle2File::Damaged(const char16_t* what) const {
    if (claimedEnd_ > containerSize_) RaiseCutShort(claimedEnd_);
    RaiseDamagedOrCutShort(what);
}

void TOle2File::RaiseCutShort(std::int64_t claimedEnd) const {
    RaiseDamagedOrCutShort(u"it ends at byte " + IntToText(containerSize_) + u", its sector tables go on to byte " +
                           IntToText(std::max(claimedEnd, claimedEnd_)));
}

// A table sector the reader looks at: the file must reach to its end. Only a sector that the FAT
// could describe counts: a number beyond that is damage, not a file that lost its end.
void TOle2File::NoteTableSector(std::uint32_t sector) {
    if (sector < fatReach_) claimedEnd_ = std::max(claimedEnd_, (std::int64_t(sector) + 2) * sectorSize_);
}

// Bytes of a stream must be in the file: a sector that the file holds only in part (its end was
// cut off) gives the bytes before the cut, never zeros in place of the rest.
void TOle2File::RequirePresent(std::uint32_t sector, std::uint64_t offset, std::uint64_t count) const {
    if ((std::uint64_t(sector) + 1) * sectorSize_ + offset + count > std::uint64_t(containerSize_))
        RaiseCutShort((std::int64_t(sector) + 2) * sectorSize_);
}

TOle2File::TOle2File(TStream& stream, bool detect) : source_(stream) {
    startPos_ = source_.Position();
    containerSize_ = source_.Size() - startPos_;
    std::uint8_t header[kHeaderSize] = {};
    // A file that begins like the signature, even one cut inside it, is a compound file: cut, it
    // must say so, not that it is of some other kind.
    bool isOle2 = containerSize_ > 0;
    if (isOle2) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(containerSize_, kHeaderSize));
        isOle2 = source_.Read(header, want) == want &&
                 std::memcmp(header, kSignature, std::min(want, sizeof kSignature)) == 0;
    }
    if (!isOle2) {
        if (!detect) throw EVevaRuzException(FormatAdapterMessage(XlsErr::NotXls5OrUp));
        notOle2_ = true;
        source_.Seek(startPos_, TSeekOrigin::Begin);
        return;
    }
    claimedEnd_ = kHeaderSize;
    if (containerSize_ < std::int64_t(kHeaderSize))
        RaiseDamagedOrCutShort(u"it ends at byte " + IntToText(containerSize_) + u", its header goes on to byte " +
                               IntToText(kHeaderSize));
    ReadHeader(header);
    cache_.resize(sectorSize_);
    ReadFat(header);
    // Counts checked only now: in a file that lost its end the sectors they count are missing,
    // and the tables just read say how far the file went on.
    if (fatCount_ > sectorCount_ || miniFatCount_ > sectorCount_ || difatCount_ > sectorCount_)
        Damaged(u"the compound file's header counts more table sectors than the file holds");
    ReadMiniFat();
    ReadDirectory();
}

void TOle2File::ReadHeader(const std::uint8_t* header) {
    const TByteView h(header, kHeaderSize);
    sectorShift_ = GetUInt16At(h, 30);
    const unsigned miniShift = GetUInt16At(h, 32);
    if ((sectorShift_ != 9 && sectorShift_ != 12) || miniShift != kMiniShift)
        Damaged(u"the compound file's header gives an unknown sector size");
    sectorSize_ = 1u << sectorShift_;
    // Sector n starts (n + 1) sector sizes into the container: the header fills sector -1.
    const std::int64_t body = containerSize_ - sectorSize_;
    sectorCount_ = body <= 0 ? 0
                             : static_cast<std::uint32_t>(
                                   std::min<std::int64_t>((body + sectorSize_ - 1) / sectorSize_, 0xFFFFFFF0));
    fatCount_ = GetUInt32At(h, 44);
    firstDirSector_ = GetUInt32At(h, 48);
    miniCutoff_ = GetUInt32At(h, 56);
    firstMiniFatSector_ = GetUInt32At(h, 60);
    miniFatCount_ = GetUInt32At(h, 64);
    firstDifatSector_ = GetUInt32At(h, 68);
    difatCount_ = GetUInt32At(h, 72);
}

// Reads one sector and returns how many of its bytes the file holds: all, the part before the
// end of a file that lost its end, or none for a sector wholly past it. The rest is zero-filled
// for the caller to leave unread.
std::size_t TOle2File::ReadSectorInto(std::uint32_t sector, std::uint8_t* out) {
    if (sector > kLastRegularSector) Damaged(u"its sector tables name a sector that cannot exist");
    std::size_t got = 0;
    if (sector < sectorCount_) {
        source_.Seek(startPos_ + (std::int64_t(sector) + 1) * sectorSize_, TSeekOrigin::Begin);
        while (got < sectorSize_) {
            const std::size_t m = source_.Read(out + got, sectorSize_ - got);
            if (m == 0) break;
            got += m;
        }
    }
    std::memset(out + got, 0, sectorSize_ - got);
    return got;
}

// Whole sectors of the selected chain that follow each other in the file are read with one read
// of the source, past the sector cache: a large stream (an encrypted package of many megabytes)
// mostly lies that way, and sector by sector it would cost a seek and a read per 512 bytes.
std::size_t TOle2File::ReadSectorRun(std::size_t index, std::uint8_t* out, std::size_t count) {
    const std::uint32_t first = selectedChain_[index];
    std::size_t sectors = 1;
    while (index + sectors < selectedChain_.size() && (sectors + 1) * std::size_t(sectorSize_) <= count &&
           selectedChain_[index + sectors] == first + sectors)
        ++sectors;
    const std::size_t bytes = sectors * std::size_t(sectorSize_);
    RequirePresent(first, 0, bytes);
    source_.Seek(startPos_ + (std::int64_t(first) + 1) * sectorSize_, TSeekOrigin::Begin);
    std::size_t got = 0;
    while (got < bytes) {
        const std::size_t m = source_.Read(out + got, bytes - got);
        if (m == 0) break;
        got += m;
    }
    if (got < bytes) RaiseCutShort((std::int64_t(first) + std::int64_t(sectors) + 1) * sectorSize_);
    return bytes;
}

const std::uint8_t* TOle2File::LoadSector(std::uint32_t sector) {
    if (cachedSector_ != sector) {
        cachedSector_ = -1;
        ReadSectorInto(sector, cache_.data());
        cachedSector_ = sector;
    }
    return cache_.data();
}

// The FAT is the concatenation of the sectors the DIFAT lists: the 109 entries of the header,
// then the DIFAT chain. A free entry stands for a FAT sector of free entries. Only as much of
// the FAT as the file has sectors is kept: entries past that could only point past the end.
// Entries that would come from bytes past the end of a file that lost its end are unknown: they
// read as free, so that a chain through them ends there (and a read that needs more says the
// file is cut short) instead of taking zeros for links to sector 0.
void TOle2File::ReadFat(const std::uint8_t* header) {
    const std::uint32_t perSector = sectorSize_ / 4;
    std::vector<std::uint32_t> listed;
    auto take = [&](TByteView block, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t v = GetUInt32At(block, i * 4);
            if (v == kEndOfChain) return;  // ends this block, not the DIFAT chain
            listed.push_back(v);
        }
    };
    take(TByteView(header + kHeaderReadSize, kHeaderDifatEntries * 4), kHeaderDifatEntries);
    std::vector<bool> seen(sectorCount_);
    std::vector<std::uint8_t> sector(sectorSize_);
    const TByteView view(sector.data(), sectorSize_);
    std::vector<std::uint32_t> difatSectors;
    std::uint32_t next = firstDifatSector_;
    for (std::uint32_t k = 0; k < difatCount_; ++k) {
        // The chain ends early or loops (a sector past the file's end ends the walk below).
        if (next == kEndOfChain && difatCount_ > sectorCount_)
            Damaged(u"the compound file's header counts more table sectors than the file holds");
        if (next == kEndOfChain || (next < sectorCount_ && seen[next]))
            Damaged(u"the list of the compound file's sector tables is broken");
        if (next < sectorCount_) seen[next] = true;
        const std::size_t got = ReadSectorInto(next, sector.data());
        difatSectors.push_back(next);
        take(view, std::min<std::size_t>(got / 4, perSector - 1));
        if (got < sectorSize_) break;  // the rest of the list, and the link on, are past the end
        next = GetUInt32At(view, sectorSize_ - 4);
    }
    while (!listed.empty() && listed.back() == kFreeSector) listed.pop_back();
    const std::uint64_t tableReach = std::uint64_t(listed.size()) * perSector;
    fatReach_ = tableReach;
    // Every table sector listed, also those the resize below leaves unread: the file must hold them.
    for (std::uint32_t s : difatSectors) NoteTableSector(s);
    for (std::uint32_t s : listed)
        if (s != kFreeSector) NoteTableSector(s);
    const std::size_t neededFatSectors = (std::size_t(sectorCount_) + perSector - 1) / perSector;
    if (listed.size() > neededFatSectors) listed.resize(neededFatSectors);
    fat_.assign(listed.size() * perSector, kFreeSector);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (listed[i] == kFreeSector) continue;
        const std::size_t got = ReadSectorInto(listed[i], sector.data());
        for (std::uint32_t j = 0; j < got / 4; ++j) fat_[i * perSector + j] = GetUInt32At(view, j * 4);
    }
    NoteClaimedEnd(tableReach);
    const std::uint32_t difatStart = difatCount_ > 0 ? firstDifatSector_ : kEndOfChain;
    const std::uint32_t miniFatStart = miniFatCount_ > 0 ? firstMiniFatSector_ : kEndOfChain;
    fatCrossLinked_ = CrossLinkedPositions(fat_, sectorCount_, {firstDirSector_, difatStart, miniFatStart});
}

// The end of the last sector that the FAT uses or links to, within the sectors its own sectors
// can describe: a link beyond those is plain damage, not a file that lost its end.
void TOle2File::NoteClaimedEnd(std::uint64_t tableReach) {
    std::uint64_t last = 0;
    bool any = false;
    for (std::size_t p = 0; p < fat_.size(); ++p) {
        const std::uint32_t v = fat_[p];
        if (v == kFreeSector) continue;
        last = std::max<std::uint64_t>(last, p);
        if (v <= kLastRegularSector && v < tableReach) last = std::max<std::uint64_t>(last, v);
        any = true;
    }
    if (any) claimedEnd_ = std::max(claimedEnd_, static_cast<std::int64_t>((last + 2) * sectorSize_));
}

// Positions of a table whose entry names a sector that an earlier entry, or one of the chain
// starts given, already names (or the position itself): two chains would share that sector, and
// one stream would read another's bytes as its own. Chains stop at such a position.
std::vector<bool> TOle2File::CrossLinkedPositions(const std::vector<std::uint32_t>& table, std::uint64_t limit,
                                                  std::initializer_list<std::uint32_t> starts) {
    std::vector<bool> named(limit), bad(table.size());
    for (std::uint32_t start : starts)
        if (start < limit) named[start] = true;
    for (std::size_t p = 0; p < table.size(); ++p) {
        const std::uint32_t v = table[p];
        if (v >= limit) continue;  // end marks, free and reserved entries, sectors the file lacks
        if (v == p || named[v]) bad[p] = true;
        named[v] = true;
    }
    return bad;
}

// Follows a chain through a table with a visited set: it ends at an end mark, at any entry
// that is no index below limit, at a repeat, at a cross-linked position, or once `needed`
// entries are collected. Reads that need more than the chain holds then fail with reader error 4.
std::vector<std::uint32_t> TOle2File::FollowChain(const std::vector<std::uint32_t>& table,
                                                  const std::vector<bool>& crossLinked, std::uint32_t start,
                                                  std::size_t needed, std::uint64_t limit) const {
    std::vector<std::uint32_t> chain;
    std::vector<bool> seen(limit);
    std::uint32_t s = start;
    while (chain.size() < needed && s < limit && !seen[s]) {
        seen[s] = true;
        chain.push_back(s);
        if (chain.size() == needed) break;
        if (s >= table.size() || crossLinked[s]) break;
        s = table[s];
    }
    return chain;
}

void TOle2File::ReadMiniFat() {
    if (miniFatCount_ == 0) return;
    const std::vector<std::uint32_t> chain =
        FollowChain(fat_, fatCrossLinked_, firstMiniFatSector_, miniFatCount_, sectorCount_);
    // Writers announce a mini FAT sector they never wrote when no stream is small enough for the
    // mini stream: the file is sound until a stream that lives there is selected.
    miniFatBroken_ = chain.size() < miniFatCount_;
    const std::uint32_t perSector = sectorSize_ / 4;
    miniFat_.reserve(chain.size() * perSector);
    std::vector<std::uint8_t> sector(sectorSize_);
    const TByteView view(sector.data(), sectorSize_);
    for (std::uint32_t s : chain) {
        // As in the FAT, entries past the end of the file are unknown and read as free.
        const std::size_t got = ReadSectorInto(s, sector.data());
        NoteTableSector(s);
        for (std::uint32_t j = 0; j < perSector; ++j)
            miniFat_.push_back(j < got / 4 ? GetUInt32At(view, j * 4) : kFreeSector);
    }
    miniFatCrossLinked_ = CrossLinkedPositions(miniFat_, miniFat_.size(), {});
}

void TOle2File::ReadDirectory() {
    std::vector<bool> seen(sectorCount_);
    std::vector<std::uint8_t> sector(sectorSize_);
    const TByteView view(sector.data(), sectorSize_);
    std::uint32_t s = firstDirSector_;
    while (s != kEndOfChain) {
        if (s >= sectorCount_ || seen[s]) {
            // Entries read so far stay usable; a lookup that does not find its name among
            // them reports the damage.
            directoryBroken_ = true;
            break;
        }
        seen[s] = true;
        const std::size_t got = ReadSectorInto(s, sector.data());
        NoteTableSector(s);
        // Only whole entries: one cut inside would give a stream of the wrong size or start.
        for (std::size_t off = 0; off + kDirEntrySize <= got; off += kDirEntrySize) {
            TOle2DirEntry e;
            const unsigned nameBytes = GetUInt16At(view, off + 64) & 0xFF;
            if (nameBytes >= 2 && nameBytes <= 64)
                for (unsigned i = 0; i + 2 <= nameBytes - 2; i += 2) e.Name.push_back(char16_t(GetUInt16At(view, off + i)));
            e.ObjectType = view[off + 66];
            e.Colour = view[off + 67];
            e.Left = GetInt32At(view, off + 68);
            e.Right = GetInt32At(view, off + 72);
            e.Child = GetInt32At(view, off + 76);
            e.FirstSector = GetUInt32At(view, off + 116);
            e.Size = GetUInt32At(view, off + 120);
            entries_.push_back(std::move(e));
        }
        if (got < sectorSize_ || (s < fat_.size() && fatCrossLinked_[s])) {
            directoryBroken_ = true;
            break;
        }
        s = s < fat_.size() ? fat_[s] : kFreeSector;
    }
    if (entries_.empty()) Damaged(u"the compound file's directory is missing");
}

// The stream of that name among the root's children (walking the sibling tree), so that a
// stream of the same name inside an embedded storage never shadows the workbook's own; then,
// for a damaged tree, the first stream of that name anywhere in the directory.
std::optional<std::size_t> TOle2File::FindByName(const std::u16string& name) const {
    const std::size_t n = entries_.size();
    auto isWanted = [&](std::size_t i) {
        return entries_[i].ObjectType == StreamObject && SameTextAscii(entries_[i].Name, name);
    };
    std::optional<std::size_t> best;
    std::vector<bool> seen(n);
    std::vector<std::int32_t> pending{entries_[0].Child};
    while (!pending.empty()) {
        const std::int32_t i = pending.back();
        pending.pop_back();
        if (i < 0 || std::size_t(i) >= n || seen[i]) continue;
        seen[i] = true;
        if (isWanted(i) && (!best || std::size_t(i) < *best)) best = std::size_t(i);
        pending.push_back(entries_[i].Left);
        pending.push_back(entries_[i].Right);
    }
    if (best) return best;
    for (std::size_t i = 0; i < n; ++i)
        if (isWanted(i)) return i;
    return std::nullopt;
}

// Parts after the leading NUL name the root, then each storage down to the entry. At each
// level the sibling tree is searched node, left subtree, right subtree.
std::optional<std::size_t> TOle2File::FindByPath(const std::u16string& path) const {
    std::vector<std::u16string> parts;
    std::size_t from = 1;
    for (;;) {
        const std::size_t nul = path.find(u'\0', from);
        parts.push_back(path.substr(from, nul == std::u16string::npos ? std::u16string::npos : nul - from));
        if (nul == std::u16string::npos) break;
        from = nul + 1;
    }
    const std::size_t n = entries_.size();
    std::int32_t node = 0;
    for (std::size_t depth = 0; depth < parts.size(); ++depth) {
        std::optional<std::size_t> match;
        std::vector<bool> seen(n);
        std::vector<std::int32_t> pending{node};
        while (!pending.empty()) {
            const std::int32_t i = pending.back();
            pending.pop_back();
            if (i < 0 || std::size_t(i) >= n || seen[i]) continue;
            seen[i] = true;
            if (SameTextAscii(entries_[i].Name, parts[depth])) {
                match = std::size_t(i);
                break;
            }
            pending.push_back(entries_[i].Right);
            pending.push_back(entries_[i].Left);
        }
        if (!match) return std::nullopt;
        if (depth + 1 == parts.size()) return match;
        node = entries_[*match].Child;
    }
    return std::nullopt;
}

bool TOle2File::TrySelectStream(const std::u16string& name, bool mayFail) {
    selected_.reset();
    selectedChain_.clear();
    position_ = 0;
    const std::optional<std::size_t> found = !name.empty() && name[0] == u'\0' ? FindByPath(name) : FindByName(name);
    if (!found) {
        if (directoryBroken_) Damaged(u"the compound file's directory is broken");
        if (mayFail) return false;
        RaiseAdapterError(XlsErr::NotXls5OrUp);
    }
    const TOle2DirEntry& e = entries_[*found];
    if (e.ObjectType == StreamObject && e.Size > 0) {
        selectedSmall_ = e.Size < miniCutoff_;
        if (selectedSmall_) {
            if (miniFatBroken_) Damaged(u"the table of the compound file's small streams is broken");
            selectedChain_ = FollowChain(miniFat_, miniFatCrossLinked_, e.FirstSector,
                                         (std::size_t(e.Size) + kMiniSectorSize - 1) >> kMiniShift, miniFat_.size());
        } else {
            selectedChain_ = FollowChain(fat_, fatCrossLinked_, e.FirstSector, (std::size_t(e.Size) + sectorSize_ - 1) >> sectorShift_,
                                         sectorCount_);
        }
    }
    selected_ = e;
    return true;
}

// The mini stream lives in the root entry's chain.
const std::vector<std::uint32_t>& TOle2File::MiniStreamChain() {
    if (!miniStreamChain_) {
        const TOle2DirEntry& root = entries_[0];
        miniStreamChain_ = FollowChain(fat_, fatCrossLinked_, root.FirstSector,
                                       (std::size_t(root.Size) + sectorSize_ - 1) >> sectorShift_, sectorCount_);
    }
    return *miniStreamChain_;
}

std::int64_t TOle2File::GetStreamSize() const {
    return selected_ && selected_->ObjectType == StreamObject ? std::int64_t(selected_->Size) : 0;
}

void TOle2File::Read(void* buffer, std::size_t count) {
    if (count == 0 || !selected_) return;
    const std::int64_t size = GetStreamSize();
    if (count > std::uint64_t(size - position_))
        RaiseAdapterError(XlsErr::EndOfStream, std::uint64_t(position_) + count - std::uint64_t(size));
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        std::size_t n;
        if (selectedSmall_) {
            const std::uint64_t index = std::uint64_t(position_) >> kMiniShift;
            if (index >= selectedChain_.size()) Damaged(kChainTooShort);
            const std::uint32_t inMini = std::uint32_t(position_) & (kMiniSectorSize - 1);
            const std::uint64_t byte = (std::uint64_t(selectedChain_[index]) << kMiniShift) + inMini;
            const std::vector<std::uint32_t>& container = MiniStreamChain();
            const std::uint64_t rootIndex = byte >> sectorShift_;
            if (rootIndex >= container.size()) Damaged(u"the container of the small streams ends before they do");
            n = std::min<std::size_t>(kMiniSectorSize - inMini, count);
            RequirePresent(container[rootIndex], byte & (sectorSize_ - 1), n);
            if (out) std::memcpy(out, LoadSector(container[rootIndex]) + (byte & (sectorSize_ - 1)), n);
        } else {
            const std::uint64_t index = std::uint64_t(position_) >> sectorShift_;
            if (index >= selectedChain_.size()) Damaged(kChainTooShort);
            const std::uint32_t offset = std::uint32_t(position_) & (sectorSize_ - 1);
            if (out && offset == 0 && count >= sectorSize_) {
                n = ReadSectorRun(std::size_t(index), out, count);
            } else {
                n = std::min<std::size_t>(sectorSize_ - offset, count);
                RequirePresent(selectedChain_[index], offset, n);
                if (out) std::memcpy(out, LoadSector(selectedChain_[index]) + offset, n);
            }
        }
        if (out) out += n;
        position_ += std::int64_t(n);
        count -= n;
    }
}

void TOle2File::SeekForward(std::int64_t target) {
    // A step back is no fault of the file.
    if (target < position_) RaiseAdapterError(XlsErr::ExcelInvalid);
    Read(nullptr, static_cast<std::size_t>(target - position_));
}

void TOle2File::SetPosition(std::int64_t value) {
    if (value < 0 || value > GetStreamSize()) RaiseAdapterError(XlsErr::InvalidOleStreamOperation, std::u16string());
    position_ = value;
}

std::vector<std::uint8_t> TOle2File::ReadWholeStream() {
    position_ = 0;
    // The size is the file's word: allocate only what the chain can actually deliver.
    const std::uint64_t unit = selectedSmall_ ? kMiniSectorSize : sectorSize_;
    if (std::uint64_t(GetStreamSize()) > selectedChain_.size() * unit)
        Damaged(kChainTooShort);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(GetStreamSize()));
    Read(out.data(), out.size());
    return out;
}

}  // namespace tabulor
