/*
 * Keeps properties in a vector in the order they were first set, finding them by a linear scan
 * that matches set and name together. Set overwrites the value and type of a match in place, so
 * the property keeps its position.
 */
#include "XlsAdapter/model/DocumentProperties.h"

namespace tabulor {

void TDocumentProperties::Set(TPropertySet set, const std::u16string& name, std::u16string value, std::u16string type) {
    for (TDocumentProperty& p : items_) {
        if (p.Set == set && p.Name == name) {
            p.Value = std::move(value);
            p.Type = std::move(type);
            return;
        }
    }
    items_.push_back(TDocumentProperty{set, name, std::move(value), std::move(type)});
}

const TDocumentProperty* TDocumentProperties::Find(TPropertySet set, const std::u16string& name) const {
    for (const TDocumentProperty& p : items_)
        if (p.Set == set && p.Name == name) return &p;
    return nullptr;
}

}  // namespace tabulor
