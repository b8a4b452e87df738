/*
 * Turns a zip archive of help pages into files inside a folder named "Help". ReadHelpArchive
 * inflates every entry into memory, and IsSafeArchiveEntryName screens each name. EmptyHelpFolder
 * clears the folder's contents. UnpackHelpArchive runs these in that order: it empties the folder
 * first, so an archive that is missing or unreadable still leaves the folder empty.
 */
#include "wizard/HelpArchive.h"

#include "platform/AppFolders.h"

#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/zip/ZipReader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tabulor {

namespace fs = std::filesystem;

namespace {

// The per-entry cap rejects an entry whose declared size is too large before any memory is
// reserved for it. The larger value is handed to the reader as its inflate limit for the archive.
constexpr uint64_t kMaxEntrySize = 64u * 1024 * 1024;
constexpr uint64_t kMaxArchiveSize = 256u * 1024 * 1024;

}  // namespace

std::vector<THelpArchiveEntry> ReadHelpArchive(const std::string& b)
{
    try {
        TZippyReader zip;
        // The archive bytes are copied into a memory stream for the reader.
        zip.Open(new TMemoryStream(std::vector<std::uint8_t>(b.begin(), b.end())), true);
        zip.SetInflateLimit(kMaxArchiveSize);
        std::vector<THelpArchiveEntry> entries;
        const TZipFileList& files = zip.Files();
        for (std::size_t i = 0; i < files.Count(); ++i) {
            const TZipFileInfo& info = files.GetItemsByIndex(i);
            THelpArchiveEntry e;
            e.name = Utf16ToUtf8(info.FileName);
            // Only a trailing '/' marks a folder entry, and an empty name never counts as a
            // folder.
            e.isFolder = !e.name.empty() && e.name.back() == '/';
            if (!e.isFolder) {
                if (info.UncompressedSize > kMaxEntrySize)
                    throw std::runtime_error("too large");
                std::unique_ptr<TStream> in = zip.GetStream(info.FileName);
                e.data.resize(info.UncompressedSize);
                std::size_t got = 0;
                // Read may return fewer bytes than asked, so reading repeats until the buffer is
                // full or a read returns 0. A stream that ends early fails the check below.
                while (got < e.data.size()) {
                    std::size_t n = in->Read(e.data.data() + got, e.data.size() - got);
                    if (n == 0)
                        break;
                    got += n;
                }
                if (got != e.data.size())
                    throw std::runtime_error("short entry");
            }
            entries.push_back(std::move(e));
        }
        return entries;
    } catch (const std::exception&) {
        throw std::runtime_error("Invalid zip file.");
    }
}

bool IsSafeArchiveEntryName(const std::string& raw)
{
    std::string name = raw;
    // Backslashes are turned into slashes first, so "a\..\b" is caught by the same component check
    // as "a/../b".
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name[0] == '/')
        return false;
    // A second character ':' rejects drive-qualified names such as "C:x" or "C:/x".
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    // The `<=` also lets the empty part after a trailing slash be examined. For "docs/../x" the
    // parts are "docs", "..", and the name is rejected at "..".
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
    // Trailing slashes are dropped so that ".../Help/" yields "Help" as its last name. A lone "/"
    // is kept.
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    if (ExtractFileName(f) != "Help" || !DirectoryExists(f))
        return false;
    std::error_code ec;
    fs::path folder(f);
    if (fs::is_symlink(folder, ec))
        return false;  // a "Help" that points elsewhere is not ours to empty
    // An error while iterating stops the loop and makes the result false. A failed removal of a
    // single item is ignored.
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
    // With the folder already emptied, a missing archive leaves it empty and still counts as
    // success.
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
        // Parent folders are created even when the archive has no folder entry for them.
        ForceDirectories(ExtractFilePath(target));
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(e.data.data(), std::streamsize(e.data.size()));
    }
    return true;
}

}  // namespace tabulor
