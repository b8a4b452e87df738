#include "wizard/HelpArchive.h"

#include "platform/AppFolders.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tabulor {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxEntrySize = 64u * 1024 * 1024;
constexpr uint64_t kMaxArchiveSize = 256u * 1024 * 1024;

[[noreturn]] void Invalid() { throw std::runtime_error("Invalid zip file."); }

uint32_t U16(const std::string& b, uint64_t at)
{
    if (at + 2 > b.size())
        Invalid();
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}

uint32_t U32(const std::string& b, uint64_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

std::string Inflate(const std::string& in, uint64_t from, uint64_t size, uint64_t expected)
{
    if (expected > kMaxEntrySize)
        Invalid();
    std::string out(size_t(expected), '\0');
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        Invalid();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + from));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    uint64_t produced = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != expected)
        Invalid();
    return out;
}

}  // namespace

std::vector<THelpArchiveEntry> ReadHelpArchive(const std::string& b)
{
    if (b.size() < 22)
        Invalid();
    // The end record sits in the last 22 + 65535 bytes (its comment may be up to 65535 long).
    uint64_t eocd = 0;
    bool found = false;
    uint64_t lowest = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
    for (uint64_t p = b.size() - 22 + 1; p-- > lowest;) {
        if (U32(b, p) == 0x06054b50u) {
            eocd = p;
            found = true;
            break;
        }
    }
    if (!found)
        Invalid();
    uint32_t count = U16(b, eocd + 10);
    uint64_t cdSize = U32(b, eocd + 12);
    uint64_t cdOffset = U32(b, eocd + 16);
    if (cdOffset + cdSize > eocd)
        Invalid();
    std::vector<THelpArchiveEntry> entries;
    uint64_t p = cdOffset;
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (p + 46 > eocd || U32(b, p) != 0x02014b50u)
            Invalid();
        uint32_t flags = U16(b, p + 8);
        uint32_t method = U16(b, p + 10);
        uint64_t compSize = U32(b, p + 20);
        uint64_t size = U32(b, p + 24);
        uint32_t nameLen = U16(b, p + 28);
        uint32_t extraLen = U16(b, p + 30);
        uint32_t commentLen = U16(b, p + 32);
        uint64_t local = U32(b, p + 42);
        if (p + 46 + nameLen > eocd)
            Invalid();
        THelpArchiveEntry e;
        e.name = b.substr(size_t(p + 46), nameLen);
        for (char& c : e.name)
            if (c == '\\')
                c = '/';
        e.isFolder = !e.name.empty() && e.name.back() == '/';
        p += 46 + uint64_t(nameLen) + extraLen + commentLen;
        if (e.isFolder) {
            entries.push_back(std::move(e));
            continue;
        }
        if (flags & 1u)  // encrypted entries have no place in a help archive
            Invalid();
        if (local + 30 > b.size() || U32(b, local) != 0x04034b50u)
            Invalid();
        uint64_t dataAt = local + 30 + U16(b, local + 26) + U16(b, local + 28);
        if (dataAt + compSize > b.size())
            Invalid();
        total += size;
        if (total > kMaxArchiveSize)
            Invalid();
        if (method == 0) {
            if (compSize != size)
                Invalid();
            e.data = b.substr(size_t(dataAt), size_t(size));
        } else if (method == 8) {
            e.data = Inflate(b, dataAt, compSize, size);
        } else {
            Invalid();
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

bool IsSafeArchiveEntryName(const std::string& raw)
{
    std::string name = raw;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name[0] == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return name.find('\0') == std::string::npos;
}

bool EmptyHelpFolder(const std::string& helpFolder)
{
    std::string f = helpFolder;
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    if (ExtractFileName(f) != "Help" || !DirectoryExists(f))
        return false;
    std::error_code ec;
    fs::path folder(f);
    if (fs::is_symlink(folder, ec))
        return false;  // a "Help" that points elsewhere is not ours to empty
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code rmEc;
        fs::remove_all(it->path(), rmEc);
    }
    return !ec;
}

bool UnpackHelpArchive(const std::string& zipPath, const std::string& helpFolder,
                       std::vector<std::string>* refused)
{
    if (!EmptyHelpFolder(helpFolder))
        return false;
    if (!FileExists(zipPath))
        return true;
    std::ifstream in(zipPath, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<THelpArchiveEntry> entries;
    try {
        entries = ReadHelpArchive(ss.str());
    } catch (const std::exception&) {
        return false;
    }
    std::string root = IncludeTrailingDelimiter(helpFolder);
    for (const auto& e : entries) {
        if (!IsSafeArchiveEntryName(e.name)) {
            if (refused)
                refused->push_back(e.name);
            continue;
        }
        std::string target = root + e.name;
        if (e.isFolder) {
            ForceDirectories(target);
            continue;
        }
        ForceDirectories(ExtractFilePath(target));
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(e.data.data(), std::streamsize(e.data.size()));
    }
    return true;
}

}  // namespace tabulor
