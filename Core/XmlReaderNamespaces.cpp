/*
 * Implements the out-of-line parts of the prefix binding stack. The constructor seeds two
 * permanent bindings, Declare pushes a binding for the current depth, the drop step unwinds
 * bindings once depth has fallen, and the uncached lookup refills the one-entry cache that Find
 * checks first.
 */
#include "Core/XmlReaderNamespaces.h"

namespace tabulor {

TNamespaceStack::TNamespaceStack() {
    // These two level-1 bindings are the first entries of declared_, which is why the drop step
    // stops once two entries remain.
    Declare(u"xml", u"xml");
    Declare(u"", u"");
}

// Unwinds declared_ from the back while its level is above depth_, popping the matching per-prefix
// binding each time. For example, after returning from depth 3 to 2, every level-3 binding goes. A
// prefix whose stack empties is erased, so Find then returns null for it.
void TNamespaceStack::DropBindingsAboveDepth() {
    while (declared_.size() > 2 && declared_.back().first > depth_) {
        auto it = byPrefix_.find(declared_.back().second);
        it->second.pop_back();
        if (it->second.empty()) byPrefix_.erase(it);
        declared_.pop_back();
        cacheValid_ = false;
        ++version_;
    }
}

void TNamespaceStack::Declare(const std::u16string& prefix, const std::u16string& uri) {
    // Vectors of bindings may reallocate: forget any pointer into them.
    cacheValid_ = false;
    ++version_;
    byPrefix_[prefix].push_back(TBinding{depth_, uri});
    declared_.emplace_back(depth_, prefix);
}

// On a hit, the cache points at the innermost binding's Uri; the next Declare or drop invalidates
// it.
const std::u16string* TNamespaceStack::FindUncached(const std::u16string& prefix) {
    auto it = byPrefix_.find(prefix);
    if (it == byPrefix_.end()) return nullptr;
    cacheValid_ = true;
    cachePrefix_ = prefix;
    cacheUri_ = &it->second.back().Uri;
    return cacheUri_;
}

}  // namespace tabulor
