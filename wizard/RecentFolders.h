#pragma once
#include <string>
#include <vector>

namespace tabulor {

// The recent data folders: full paths with a trailing '/', newest first, at most 20.
class TRecentFolders {
public:
    static constexpr size_t kMaxEntries = 20;

    // Moves or inserts a folder at the top. A folder blank after trimming changes nothing; an
    // equal entry (compared exactly, as
    // paths are case-sensitive) is replaced; the oldest entries beyond 20 are dropped.
    void Add(const std::string& folder);

    const std::vector<std::string>& Items() const { return items_; }
    void Clear() { items_.clear(); }

    // "dir.cfg": one folder per line. A missing file loads nothing; blank lines are skipped and
    // the list is capped as when adding.
    bool Load(const std::string& path);
    bool Save(const std::string& path) const;

private:
    std::vector<std::string> items_;
};

// A display text of a path that is at most `maximum` characters long: the path itself when it
// fits, else its first and last folders around "...". Never longer than `maximum`.
std::string AbbreviatePath(const std::string& path, size_t maximum);

}  // namespace tabulor
