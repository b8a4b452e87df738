#include "wizard/RecentFolders.h"

#include "platform/AppFolders.h"
#include "platform/AsciiText.h"
#include "platform/IniFile.h"
#include "wizard/SmallDialogs.h"

namespace tabulor {

void TRecentFolders::Add(const std::string& folder)
{
    if (TrimBlanks(folder).empty())
        return;
    std::string f = IncludeTrailingDelimiter(folder);
    // Paths here are case-sensitive: "/data/Run" and "/data/run" are two folders.
    std::erase(items_, f);
    items_.insert(items_.begin(), f);
    if (items_.size() > kMaxEntries)
        items_.resize(kMaxEntries);
}

bool TRecentFolders::Load(const std::string& path)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines))
        return false;
    items_.clear();
    // Adding from the oldest keeps the file's order and drops duplicates and blank lines the
    // same way a user's additions would.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        Add(*it);
    return true;
}

bool TRecentFolders::Save(const std::string& path) const { return WriteTextLines(path, items_); }

std::string AbbreviatePath(const std::string& path, size_t maximum)
{
    if (path.size() <= maximum)
        return path;
    const std::string dots = "...";
    const char sep = path.find('/') != std::string::npos ? '/' : '\\';
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t p = path.find(sep, start);
        if (p == std::string::npos) {
            if (start < path.size())
                parts.push_back(path.substr(start));
            break;
        }
        parts.push_back(path.substr(start, p - start));
        start = p + 1;
    }
    auto fitTail = [&](const std::string& tail) {
        // The last resort keeps the end of the path, where the folder's own name is.
        if (tail.size() <= maximum)
            return tail;
        if (maximum <= dots.size())
            return dots.substr(0, maximum);
        return dots + tail.substr(tail.size() - (maximum - dots.size()));
    };
    if (parts.size() <= 2)
        return fitTail(dots + sep + parts.back());
    // Grow head and tail together for as long as the text still fits.
    std::string best;
    std::string head, tail;
    for (size_t i = 0; i < parts.size() / 2; ++i) {
        head += parts[i] + sep;
        tail = sep + parts[parts.size() - 1 - i] + tail;
        std::string text = head + dots + tail;
        if (text.size() > maximum)
            break;
        best = text;
    }
    if (best.empty())
        best = fitTail(dots + sep + parts.back());
    return best;
}

}  // namespace tabulor
