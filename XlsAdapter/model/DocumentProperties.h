#pragma once
// The document properties of a workbook file: the core properties (title, author, dates), the
// extended ones the writing application adds (application, company, manager) and the custom
// ones its author defined, each as the file states it.
#include <string>
#include <vector>

namespace tabulor {

enum class TPropertySet { Core, Extended, Custom };

struct TDocumentProperty {
    TPropertySet Set = TPropertySet::Core;
    // The element name of a core or extended property ("title", "creator", "Company"), the name
    // its author gave a custom one.
    std::u16string Name;
    // The text as stored: dates in the W3C form the file uses, numbers and booleans as written.
    std::u16string Value;
    // A custom property's value type as the file names it ("lpwstr", "i4", "r8", "bool",
    // "filetime"); empty for the others.
    std::u16string Type;
};

class TDocumentProperties {
public:
    void Clear() { items_.clear(); }
    // A property named again replaces the value it had.
    void Set(TPropertySet set, const std::u16string& name, std::u16string value, std::u16string type = {});
    // The property of that set and name, or nullptr.
    const TDocumentProperty* Find(TPropertySet set, const std::u16string& name) const;
    // The value, or the empty text when the file does not have the property.
    std::u16string Get(TPropertySet set, const std::u16string& name) const {
        const TDocumentProperty* p = Find(set, name);
        return p ? p->Value : std::u16string();
    }
    // In the order the file lists them.
    const std::vector<TDocumentProperty>& Items() const { return items_; }

private:
    std::vector<TDocumentProperty> items_;
};

}  // namespace tabulor
