#include "XlsAdapter/xlsx/XlsxDocumentParts.h"

#include <memory>
#include <string>

#include "Core/XmlReader.h"
#include "XlsAdapter/model/DocumentProperties.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace tabulor {
namespace {

constexpr char16_t kCoreProperties[] =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
constexpr char16_t kExtendedProperties[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
constexpr char16_t kCustomProperties[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";

// The part, or nullptr when there is no name or the package lacks it.
std::unique_ptr<TPackagePartReader> OptionalPart(TOpenXmlReader& reader, const std::u16string& partName) {
    // No part of the reader may be open: its read-ahead would share the archive.
    reader.ClosePart();
    if (partName.empty() || !reader.Package().HasPart(partName)) return nullptr;
    return reader.Package().GetPart(partName);
}

// Standing on an element's start tag: calls child(xml) on each child's start tag, which must
// return the next Read's answer standing on the tag after that child; ends on the tag after the
// element, returning whether there is one.
template <class F>
bool ForEachChild(TXmlReader& xml, F&& child) {
    if (xml.IsEmptyElement()) return xml.Read();
    bool more = xml.Read();
    while (more && !xml.IsEndElement()) more = child(xml);
    return more && xml.Read();
}

// Standing on a start tag: the element's text when it holds only text (true), past it either way.
bool ReadSimpleElement(TXmlReader& xml, std::u16string& text, bool& more) {
    text.clear();
    if (xml.IsEmptyElement()) {
        more = xml.Read();
        return true;
    }
    if (xml.ReadTextContent(text)) {
        more = xml.Read() && xml.Read();  // its end tag, then the next one
        return true;
    }
    more = xml.Skip();
    return false;
}

// Core and extended properties: every child of the root that holds a text is one property.
void ReadFlatProperties(TOpenXmlReader& reader, const std::u16string& relationshipType, TPropertySet set,
                        TDocumentProperties& properties) {
    std::unique_ptr<TPackagePartReader> part =
        OptionalPart(reader, reader.Package().GetPackageRelationshipTarget(relationshipType));
    if (!part) return;
    TXmlReader xml(part->Stream(), u"part " + part->PartName());
    if (!xml.Read()) return;
    ForEachChild(xml, [&](TXmlReader& x) {
        const std::u16string name = x.LocalName();
        std::u16string text;
        bool more = false;
        // Lists (the sheet titles, the heading pairs) are the application's index of the parts.
        if (ReadSimpleElement(x, text, more)) properties.Set(set, name, std::move(text));
        return more;
    });
}

// Custom properties: a name on each property element, the value in its one typed child.
void ReadCustomProperties(TOpenXmlReader& reader, TDocumentProperties& properties) {
    std::unique_ptr<TPackagePartReader> part =
        OptionalPart(reader, reader.Package().GetPackageRelationshipTarget(kCustomProperties));
    if (!part) return;
    TXmlReader xml(part->Stream(), u"part " + part->PartName());
    if (!xml.Read()) return;
    ForEachChild(xml, [&](TXmlReader& property) {
        const std::u16string name = property.GetAttribute(u"name");
        return ForEachChild(property, [&](TXmlReader& value) {
            const std::u16string type = value.LocalName();
            std::u16string text;
            bool more = false;
            if (ReadSimpleElement(value, text, more) && !name.empty())
                properties.Set(TPropertySet::Custom, name, std::move(text), type);
            return more;
        });
    });
}

}  // namespace

void LoadXlsxTheme(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    reader.ClosePart();
    std::unique_ptr<TPackagePartReader> part = OptionalPart(reader, reader.MainRelatedPartName(xlsxrel::Theme));
    if (part) globals.GetTheme().ReadThemeXml(part->Stream(), u"part " + part->PartName());
}

void LoadXlsxDocumentProperties(TOpenXmlReader& reader, TDocumentProperties& properties) {
    properties.Clear();
    ReadFlatProperties(reader, kCoreProperties, TPropertySet::Core, properties);
    ReadFlatProperties(reader, kExtendedProperties, TPropertySet::Extended, properties);
    ReadCustomProperties(reader, properties);
}

}  // namespace tabulor
