#pragma once
// Helpers of the XLS loader and reading API tests: a minimal compound-file writer for hand-made
// record streams, a BIFF8 record builder, and an error-number probe.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Exceptions.h"

namespace tabulor::xlstest {

inline void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A compound file with one stream held in regular sectors (mini-stream cutoff 0), laid out as
// the published format describes: the FAT sectors first, then the directory, then the stream;
// streams of any size up to the 109 FAT sectors that the header lists (about 7 MB).
inline std::vector<std::uint8_t> MakeCompoundFile(const std::u16string& streamName,
                                                  const std::vector<std::uint8_t>& stream) {
    constexpr std::uint32_t kSector = 512, kPerFatSector = kSector / 4;
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    const std::uint32_t dataSectors = std::uint32_t((stream.size() + kSector - 1) / kSector);
    std::uint32_t fatSectors = 1;
    while (fatSectors * kPerFatSector < fatSectors + 1 + dataSectors) ++fatSectors;
    const std::uint32_t dirSector = fatSectors, firstData = fatSectors + 1, total = firstData + dataSectors;
    std::vector<std::uint8_t> file(kSector * (1 + std::size_t(total)), 0);
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), sig, 8);
    PutU16(file, 24, 0x3E);
    PutU16(file, 26, 3);
    PutU16(file, 28, 0xFFFE);
    PutU16(file, 30, 9);
    PutU16(file, 32, 6);
    PutU32(file, 44, fatSectors);
    PutU32(file, 48, dirSector);
    PutU32(file, 56, 0);     // mini-stream cutoff
    PutU32(file, 60, kEnd);  // no mini FAT
    PutU32(file, 68, kEnd);  // no DIFAT sectors
    for (std::uint32_t i = 0; i < 109; ++i) PutU32(file, 76 + 4 * i, i < fatSectors ? i : kFree);
    auto sectorAt = [&](std::uint32_t s) { return kSector * (1 + std::size_t(s)); };
    for (std::uint32_t s = 0; s < fatSectors * kPerFatSector; ++s) {
        std::uint32_t next = kFree;
        if (s < fatSectors) next = kFatSect;
        else if (s == dirSector) next = kEnd;
        else if (s < total) next = s + 1 == total ? kEnd : s + 1;
        PutU32(file, sectorAt(s / kPerFatSector) + 4 * (s % kPerFatSector), next);
    }
    const std::size_t dir = sectorAt(dirSector);
    auto entry = [&](int index, const std::u16string& name, int type, std::uint32_t child, std::uint32_t start,
                     std::uint32_t size) {
        const std::size_t at = dir + 128 * index;
        for (std::size_t i = 0; i < name.size() && i < 31; ++i) PutU16(file, at + 2 * i, name[i]);
        PutU16(file, at + 64, std::uint32_t(2 * (std::min<std::size_t>(name.size(), 31) + 1)));
        file[at + 66] = std::uint8_t(type);
        file[at + 67] = 1;
        PutU32(file, at + 68, kFree);
        PutU32(file, at + 72, kFree);
        PutU32(file, at + 76, child);
        PutU32(file, at + 116, start);
        PutU32(file, at + 120, size);
    };
    entry(0, u"Root Entry", 5, 1, kEnd, 0);
    entry(1, streamName, 2, kFree, stream.empty() ? kEnd : firstData, std::uint32_t(stream.size()));
    for (int i = 2; i < 4; ++i) {
        PutU32(file, dir + 128 * i + 68, kFree);
        PutU32(file, dir + 128 * i + 72, kFree);
        PutU32(file, dir + 128 * i + 76, kFree);
    }
    if (!stream.empty()) std::memcpy(file.data() + sectorAt(firstData), stream.data(), stream.size());
    return file;
}

// Appends one record (header and body) to a stream.
inline void AddRecord(std::vector<std::uint8_t>& stream, std::uint16_t id, const std::vector<std::uint8_t>& body) {
    stream.push_back(std::uint8_t(id));
    stream.push_back(std::uint8_t(id >> 8));
    stream.push_back(std::uint8_t(body.size()));
    stream.push_back(std::uint8_t(body.size() >> 8));
    stream.insert(stream.end(), body.begin(), body.end());
}

// The body of a BOF record of the given substream type (5 globals, 0x10 worksheet).
inline std::vector<std::uint8_t> BofBody(std::uint16_t type, std::uint16_t version = 0x0600) {
    std::vector<std::uint8_t> b(16, 0);
    PutU16(b, 0, version);
    PutU16(b, 2, type);
    return b;
}

// The body of a BOUNDSHEET record naming a visible worksheet (compressed 8-bit name).
inline std::vector<std::uint8_t> BoundSheetBody(const std::string& name) {
    std::vector<std::uint8_t> b = {0, 0, 0, 0, 0, 0, std::uint8_t(name.size()), 0};
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// The error number of a numbered reader or core error that f raises; -1 when none is raised.
inline int ErrorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVevaRuzXlsAdapterException& e) {
        return e.ErrorCode;
    } catch (const EVevaRuzCoreException& e) {
        return 1000 + e.ErrorCode;
    }
    return -1;
}

// The rows of a CSV file (',' separated, '"' quoting, quoted fields may hold line breaks).
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

inline std::string XlsFixture(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/xls/" + name; }

}  // namespace tabulor::xlstest
