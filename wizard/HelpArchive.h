#pragma once
#include <string>
#include <vector>

namespace tabulor {

// One entry of a zip archive, as far as unpacking help pages needs it.
struct THelpArchiveEntry {
    std::string name;   // as stored, '\' turned into '/'
    bool isFolder = false;
    std::string data;   // the uncompressed bytes of a file entry
};

// Reads every entry of a zip archive held in memory (stored and deflated entries). Throws
// std::runtime_error("Invalid zip file.") for anything malformed.
std::vector<THelpArchiveEntry> ReadHelpArchive(const std::string& bytes);

// True for an entry name that stays inside the folder it is unpacked into: not empty, not
// absolute (no leading '/' or '\', no drive letter), no ".." component.
bool IsSafeArchiveEntryName(const std::string& name);

// Deletes everything inside `helpFolder`, and only when it is a folder named "Help"; false (and
// nothing deleted) otherwise. Links inside it are removed, never followed.
bool EmptyHelpFolder(const std::string& helpFolder);

// Empties the help folder and unpacks the archive into it. Entries with unsafe names are skipped
// and listed in `refused`. Returns false when the archive cannot be read or the folder is not a
// "Help" folder; a missing archive is not an error (nothing is unpacked).
bool UnpackHelpArchive(const std::string& zipPath, const std::string& helpFolder,
                       std::vector<std::string>* refused = nullptr);

}  // namespace tabulor
