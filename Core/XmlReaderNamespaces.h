#pragma once
// Prefix bindings in scope while reading XML. Each prefix keeps its own stack of bindings, so a
// lookup is one map probe however deep the document; leaving an element drops what it declared.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tabulor {

class TNamespaceStack {
public:
    TNamespaceStack();

    void Enter() { ++depth_; }
    // Ends are applied lazily, at the next move, so that the names of an end tag or an empty
    // element still resolve in its own scope.
    void MarkPendingPop() { pendingPop_ = true; }
    // Every tag asks: the common cases are decided here, the rest out of line.
    void PopPending() {
        if (!pendingPop_) return;
        pendingPop_ = false;
        if (depth_ > 1) --depth_;
        // The bindings made at creation (level 1) always stay.
        if (declared_.size() > 2 && declared_.back().first > depth_) DropBindingsAboveDepth();
    }
    void Declare(const std::u16string& prefix, const std::u16string& uri);
    // The URI bound to the prefix, nullptr when none is.
    const std::u16string* Find(const std::u16string& prefix) {
        if (cacheValid_ && std::u16string_view(cachePrefix_) == prefix) return cacheUri_;
        return FindUncached(prefix);
    }
    int Depth() const { return depth_; }
    // Changes whenever a binding is made or dropped: while it stays, every URI found before
    // still stands where it was, with the same text.
    std::uint64_t Version() const { return version_; }

private:
    void DropBindingsAboveDepth();
    const std::u16string* FindUncached(const std::u16string& prefix);

    struct TBinding {
        int Level;
        std::u16string Uri;
    };
    std::unordered_map<std::u16string, std::vector<TBinding>> byPrefix_;
    std::vector<std::pair<int, std::u16string>> declared_;  // (level, prefix) in declaration order
    int depth_ = 1;
    std::uint64_t version_ = 0;
    bool pendingPop_ = false;
    // One-entry cache: most elements of a part share one prefix.
    bool cacheValid_ = false;
    std::u16string cachePrefix_;
    const std::u16string* cacheUri_ = nullptr;
};

}  // namespace tabulor
