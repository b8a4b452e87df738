/*
 * Reads an Open Packaging zip archive. Content types come from the single "[Content_Types].xml"
 * part, which is parsed on the first GetContentType or GetPart call. Relationships come from each
 * source part's relationships part: GetRelationships parses that part once and caches the set
 * under the source name. GetPart combines the two, so a part reader carries its stream, its
 * content type and a reference into the relationship cache; that reference is why the package
 * reader must outlive every part reader. Malformed or repeated entries raise an exception whose
 * text names the part and the value involved.
 */
#include "XlsAdapter/package/PackageReader.h"

#include "Core/Exceptions.h"
#include "Core/XmlReader.h"

namespace tabulor {

namespace {

constexpr const char16_t* kContentTypesPart = u"[Content_Types].xml";

[[noreturn]] void Raise(const std::u16string& text) { throw EVevaRuzException(text); }

std::u16string Quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

// "Part NAME" for a part of the package, "The package" for the package itself.
std::u16string PartOrPackage(const std::u16string& sourcePartName) {
    // An empty source name stands for the package itself, whose relationships part is
    // "_rels/.rels".
    return sourcePartName.empty() ? std::u16string(u"The package") : u"Part " + sourcePartName;
}

// What stands in a content-types or relationships part where the element belongs.
[[noreturn]] void RaiseWrongElement(const std::u16string& partName, const TXmlReader& xml, bool root,
                                    const char16_t* wanted) {
    // The root element and a misplaced child element get different wording, so the message says
    // which level is wrong.
    if (root)
        Raise(u"Invalid file: part " + partName + u" has the root element " + Quoted(xml.LocalName()) + u", not " +
              Quoted(wanted) + u".");
    Raise(u"Invalid file: part " + partName + u" has an element " + Quoted(xml.LocalName()) + u" where only " +
          Quoted(wanted) + u" elements belong.");
}

[[noreturn]] void RaiseNoElement(const std::u16string& partName) {
    Raise(u"Invalid file: part " + partName + u" holds no element.");
}

// emplace keeps the first value for a key, and a repeat raises at once. Keys are compared exactly
// as written, so "xml" and "XML" count as two extensions.
void AddContentType(std::unordered_map<std::u16string, std::u16string>& map, const char16_t* keyKind,
                    std::u16string key, std::u16string value) {
    auto [at, added] = map.emplace(std::move(key), std::move(value));
    if (!added)
        Raise(std::u16string(u"Part ") + kContentTypesPart + u" gives the " + keyKind + u" " + Quoted(at->first) +
              u" a content type twice.");
}

}  // namespace

std::u16string StripLeadingSlash(const std::u16string& name) {
    // Only one leading slash is removed, so "//a" becomes "/a".
    return !name.empty() && name[0] == u'/' ? name.substr(1) : name;
}

// The last dot anywhere in the name counts: "/xl/workbook.xml" gives "xml", and a name with no dot
// comes back whole.
std::u16string ExtensionOf(const std::u16string& name) {
    const std::size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(dot + 1);
}

std::u16string AbsolutePartName(const std::u16string& name) {
    return !name.empty() && name[0] == u'/' ? name : u"/" + name;
}

// For "/xl/workbook.xml" the split falls after "/xl/", which gives "/xl/_rels/workbook.xml.rels".
// The leading slash is then stripped to match the zip entry form "xl/_rels/workbook.xml.rels". A
// name with no slash gives "_rels/NAME.rels".
std::u16string RelationshipsPartName(const std::u16string& sourcePartName) {
    if (sourcePartName.empty()) return u"_rels/.rels";
    const std::size_t slash = sourcePartName.rfind(u'/');
    const std::size_t split = slash == std::u16string::npos ? 0 : slash + 1;
    return StripLeadingSlash(sourcePartName.substr(0, split) + u"_rels/" + sourcePartName.substr(split) + u".rels");
}

// A target that starts with a slash is already absolute. Any other target is joined to the
// source's directory, and each "/../" is folded with the segment before it. For example, source
// "/xl/workbook.xml" with target "../docProps/app.xml" gives "/xl/../docProps/app.xml"; the "/../"
// sits at 3, the slash before it at 0, and erasing "xl/../" leaves "/docProps/app.xml".
std::u16string ResolveTarget(const std::u16string& sourcePartName, const std::u16string& target) {
    if (!target.empty() && target[0] == u'/') return target;
    const std::size_t slash = sourcePartName.rfind(u'/');
    std::u16string text = (slash == std::u16string::npos ? std::u16string() : sourcePartName.substr(0, slash)) + u"/" + target;
    // Each step removes at least the four characters of "/../".
    for (std::size_t c = text.find(u"/../"); c != std::u16string::npos; c = text.find(u"/../")) {
        // The c == 0 test keeps c - 1 from wrapping around when "/../" opens the text.
        const std::size_t before = c == 0 ? std::u16string::npos : text.rfind(u'/', c - 1);
        if (before == std::u16string::npos) text.erase(0, c + 4);
        else text.erase(before + 1, c + 4 - (before + 1));
    }
    return text;
}

void TRelationshipSet::Add(TRelationship r) {
    // The id is mapped to the index the item will take. A repeated id raises before anything is
    // stored, so the set keeps the first relationship with that id.
    if (!byId_.emplace(r.Id, items_.size()).second)
        Raise(u"Part " + RelationshipsPartName(source_) + u" has the relationship id " + Quoted(r.Id) + u" twice.");
    items_.push_back(std::move(r));
}

const TRelationship& TRelationshipSet::Get(const std::u16string& id) const {
    const TRelationship* r = Find(id);
    // When the relationships part itself is absent, the message says so, since that is why the id
    // is unknown.
    if (!r && partMissing_)
        Raise(PartOrPackage(source_) + u" has no relationship with the id " + Quoted(id) + u": the package has no part " +
              RelationshipsPartName(source_) + u".");
    if (!r) Raise(PartOrPackage(source_) + u" has no relationship with the id " + Quoted(id) + u".");
    return *r;
}

const TRelationship* TRelationshipSet::Find(const std::u16string& id) const {
    auto it = byId_.find(id);
    // The pointer addresses an element of items_, so a later Add may move it.
    return it == byId_.end() ? nullptr : &items_[it->second];
}

namespace {

// Matches are copied in the order the relationships part lists them.
std::vector<TRelationship> OfType(const TRelationshipSet& set, const std::u16string& type) {
    std::vector<TRelationship> out;
    for (const TRelationship& r : set.Items())
        if (r.Type == type) out.push_back(r);
    return out;
}

}  // namespace

const TRelationship& TPackagePartReader::GetRelationshipById(const std::u16string& id) const {
    return relationships_.Get(id);
}

std::vector<TRelationship> TPackagePartReader::GetRelationshipsByType(const std::u16string& type) const {
    return OfType(relationships_, type);
}

TPackageReader::TPackageReader(TStream& stream) { zip_.Open(&stream, false); }

bool TPackageReader::HasPart(const std::u16string& partName) const { return zip_.HasEntry(StripLeadingSlash(partName)); }

// Both maps are built in locals and assigned to the members only at the end. If parsing throws,
// contentTypesLoaded_ stays false and the next call parses the part again from scratch.
void TPackageReader::LoadContentTypes() {
    std::unordered_map<std::u16string, std::u16string> defaults, overrides;
    if (!zip_.HasEntry(kContentTypesPart))
        Raise(std::u16string(u"The package has no part ") + kContentTypesPart + u", which every package has.");
    auto stream = zip_.GetStream(kContentTypesPart);
    TXmlReader xml(*stream, std::u16string(u"part ") + kContentTypesPart);
    if (!xml.Read()) RaiseNoElement(kContentTypesPart);
    if (xml.LocalName() != u"Types") RaiseWrongElement(kContentTypesPart, xml, true, u"Types");
    bool more = xml.Read();
    // The loop walks the children of Types until it reaches the closing Types element or the
    // reader runs out.
    while (more && xml.LocalName() != u"Types") {
        if (xml.LocalName() == u"Default") {
            AddContentType(defaults, u"extension", xml.GetAttribute(u"Extension"), xml.GetAttribute(u"ContentType"));
        } else if (xml.LocalName() == u"Override") {
            AddContentType(overrides, u"part", xml.GetAttribute(u"PartName"), xml.GetAttribute(u"ContentType"));
        } else {
            // The embedded quotes make the message read "Default" and "Override".
            RaiseWrongElement(kContentTypesPart, xml, false, u"Default\" and \"Override");
        }
        // An element written with a separate end tag needs one more Read, so that the Read below
        // reaches the next sibling.
        if (!xml.IsEmptyElement()) xml.Read();
        more = xml.Read();
    }
    defaults_ = std::move(defaults);
    overrides_ = std::move(overrides);
    contentTypesLoaded_ = true;
}

// An override must match the part name exactly, including its leading slash. Only a name without
// one falls back to the default for its extension.
std::u16string TPackageReader::GetContentType(const std::u16string& partName) {
    if (!contentTypesLoaded_) LoadContentTypes();
    if (auto it = overrides_.find(partName); it != overrides_.end()) return it->second;
    if (auto it = defaults_.find(ExtensionOf(partName)); it != defaults_.end()) return it->second;
    Raise(u"File doesn't have a valid content-type: part " + partName + u" has none in " + kContentTypesPart + u".");
}

std::unique_ptr<TPackagePartReader> TPackageReader::GetPart(const std::u16string& partName) {
    // Content types load before the part is looked for, so a damaged "[Content_Types].xml" is
    // reported even when the part exists.
    if (!contentTypesLoaded_) LoadContentTypes();
    if (!HasPart(partName)) Raise(u"The package has no part " + partName + u".");
    auto stream = zip_.GetStream(StripLeadingSlash(partName));
    std::u16string type = GetContentType(partName);
    // The part reader keeps a reference to this cached set, which lives as long as the package
    // reader.
    const TRelationshipSet& relationships = GetRelationships(partName);
    return std::make_unique<TPackagePartReader>(partName, std::move(type), std::move(stream), relationships);
}

std::unique_ptr<TRelationshipSet> TPackageReader::ReadRelationships(const std::u16string& sourcePartName) {
    auto set = std::make_unique<TRelationshipSet>(sourcePartName);
    const std::u16string relsName = RelationshipsPartName(sourcePartName);
    // A missing relationships part is not an error here: the set stays empty and is marked, so
    // only a later Get by id fails.
    if (!zip_.HasEntry(relsName)) {
        set->SetPartMissing();
        return set;
    }
    auto stream = zip_.GetStream(relsName);
    TXmlReader xml(*stream, u"part " + relsName);
    if (!xml.Read()) RaiseNoElement(relsName);
    if (xml.LocalName() != u"Relationships") RaiseWrongElement(relsName, xml, true, u"Relationships");
    // A self-closing Relationships root has no children to read.
    if (xml.IsEmptyElement()) return set;
    bool more = xml.Read();
    while (more && xml.LocalName() != u"Relationships") {
        if (xml.LocalName() != u"Relationship") RaiseWrongElement(relsName, xml, false, u"Relationship");
        TRelationship r;
        r.Id = xml.GetAttribute(u"Id");
        r.Target = xml.GetAttribute(u"Target");
        r.Type = xml.GetAttribute(u"Type");
        r.External = xml.GetAttribute(u"TargetMode") == u"External";
        set->Add(std::move(r));
        more = xml.Read();
        // A Relationship element may be self-closing or have its own end tag; the end tag is
        // stepped over only when present.
        if (more && xml.IsEndElement() && xml.LocalName() == u"Relationship") more = xml.Read();
    }
    return set;
}

const TRelationshipSet& TPackageReader::GetRelationships(const std::u16string& sourcePartName) {
    auto it = relationships_.find(sourcePartName);
    // ReadRelationships runs before emplace, so a parse error caches nothing. The sets are held by
    // unique_ptr, which keeps references to them valid when the map rehashes.
    if (it == relationships_.end()) it = relationships_.emplace(sourcePartName, ReadRelationships(sourcePartName)).first;
    return *it->second;
}

std::vector<TRelationship> TPackageReader::GetRelationshipsByType(const std::u16string& sourcePartName,
                                                                  const std::u16string& type) {
    return OfType(GetRelationships(sourcePartName), type);
}

const TRelationship& TPackageReader::GetRelationshipById(const std::u16string& sourcePartName, const std::u16string& id) {
    return GetRelationships(sourcePartName).Get(id);
}

std::u16string TPackageReader::GetPackageRelationshipTarget(const std::u16string& type) {
    for (const TRelationship& r : GetRelationships(u"").Items())
        if (r.Type == type) return AbsolutePartName(r.Target);
    return {};
}

}  // namespace tabulor
