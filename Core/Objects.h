#pragma once
// Base classes and ownership helpers of the workbook code.
#include <cstdint>
#include <memory>
#include <string>

namespace tabulor {

// Owned and freed explicitly (by a std::unique_ptr or a containing object).
class TVevaRuzObject {
public:
    virtual ~TVevaRuzObject() = default;
    // Identity unless a class defines value equality.
    virtual bool Equals(const TVevaRuzObject* other) const { return this == other; }
};

// Shared through std::shared_ptr; freed with the last reference.
class TRefCountObject : public TVevaRuzObject {};

// Base of the event-argument objects.
class EventArgs : public TVevaRuzObject {};

struct TUri {
    std::u16string Uri;
    std::int32_t Kind = 0;
    static TUri Create(std::u16string uri, std::int32_t kind) { return TUri{std::move(uri), kind}; }
};

template <typename T>
void FreeAndNilObject(std::unique_ptr<T>& ref) {
    std::unique_ptr<T> old = std::move(ref);
    old.reset();
}

template <typename T>
void ReplaceOwnedObject(std::unique_ptr<T>& target, std::unique_ptr<T>& source) {
    target = std::move(source);
    source.reset();
}

inline bool ObjectsEqual(const TVevaRuzObject* a, const TVevaRuzObject* b) {
    return a == nullptr ? b == nullptr : a->Equals(b);
}

template <typename A, typename B>
bool InterfacesEqual(const std::shared_ptr<A>& a, const std::shared_ptr<B>& b) {
    return ObjectsEqual(a.get(), b.get());
}

}  // namespace tabulor
