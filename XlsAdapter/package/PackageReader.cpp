#include "XlsAdapter/package/PackageReader.h"

#include "Core/Exceptions.h"
#include "Core/XmlReader.h"
#include "XlsAdapter/zip/ZipErrors.h"

namespace tabulor {

namespace {

constexpr const char16_t* kInvalidFile = u"Invalid file.";
constexpr const char16_t* kNoContentType = u"File doesn't have a valid content-type";
constexpr const char16_t* kDuplicatedKey = u"Duplicated key in uDictionary";
constexpr const char16_t* kContentTypesPart = u"[Content_Types].xml";

[[noreturn]] void Raise(const char16_t* text) { throw EVevaRuzException(text); }

void AddUnique(std::unordered_map<std::u16string, std::u16string>& map, std::u16string key, std::u16string value) {
    if (!map.emplace(std::move(key), std::move(value)).second) Raise(kDuplicatedKey);
}

}  // namespace

std::u16string StripLeadingSlash(const std::u16string& name) {
    return !name.empty() && name[0] == u'/' ? name.substr(1) : name;
}

std::u16string ExtensionOf(const std::u16string& name) {
    const std::size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(dot + 1);
}

std::u16string AbsolutePartName(const std::u16string& name) {
    return !name.empty() && name[0] == u'/' ? name : u"/" + name;
}

std::u16string RelationshipsPartName(const std::u16string& sourcePartName) {
    if (sourcePartName.empty()) return u"_rels/.rels";
    const std::size_t slash = sourcePartName.rfind(u'/');
    const std::size_t split = slash == std::u16string::npos ? 0 : slash + 1;
    return StripLeadingSlash(sourcePartName.substr(0, split) + u"_rels/" + sourcePartName.substr(split) + u".rels");
}

std::u16string ResolveTarget(const std::u16string& sourcePartName, const std::u16string& target) {
    if (!target.empty() && target[0] == u'/') return target;
    const std::size_t slash = sourcePartName.rfind(u'/');
    std::u16string text = (slash == std::u16string::npos ? std::u16string() : sourcePartName.substr(0, slash)) + u"/" + target;
    // Each step removes at least the four characters of "/../".
    for (std::size_t c = text.find(u"/../"); c != std::u16string::npos; c = text.find(u"/../")) {
        const std::size_t before = c == 0 ? std::u16string::npos : text.rfind(u'/', c - 1);
        if (before == std::u16string::npos) text.erase(0, c + 4);
        else text.erase(before + 1, c + 4 - (before + 1));
    }
    return text;
}

void TRelationshipSet::Add(TRelationship r) {
    if (!byId_.emplace(r.Id, items_.size()).second) Raise(kDuplicatedKey);
    items_.push_back(std::move(r));
}

const TRelationship* TRelationshipSet::Find(const std::u16string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &items_[it->second];
}

namespace {

std::vector<TRelationship> OfType(const TRelationshipSet& set, const std::u16string& type) {
    std::vector<TRelationship> out;
    for (const TRelationship& r : set.Items())
        if (r.Type == type) out.push_back(r);
    return out;
}

const TRelationship& ById(const TRelationshipSet& set, const std::u16string& id) {
    const TRelationship* r = set.Find(id);
    if (!r) Raise(kKeyNotFound);
    return *r;
}

}  // namespace

const TRelationship& TPackagePartReader::GetRelationshipById(const std::u16string& id) const {
    return ById(relationships_, id);
}

std::vector<TRelationship> TPackagePartReader::GetRelationshipsByType(const std::u16string& type) const {
    return OfType(relationships_, type);
}

TPackageReader::TPackageReader(TStream& stream) { zip_.Open(&stream, false); }

bool TPackageReader::HasPart(const std::u16string& partName) const { return zip_.HasEntry(StripLeadingSlash(partName)); }

void TPackageReader::LoadContentTypes() {
    std::unordered_map<std::u16string, std::u16string> defaults, overrides;
    auto stream = zip_.GetStream(kContentTypesPart);
    TXmlReader xml(*stream);
    if (!xml.Read() || xml.LocalName() != u"Types") Raise(kInvalidFile);
    bool more = xml.Read();
    while (more && xml.LocalName() != u"Types") {
        if (xml.LocalName() == u"Default") {
            AddUnique(defaults, xml.GetAttribute(u"Extension"), xml.GetAttribute(u"ContentType"));
        } else if (xml.LocalName() == u"Override") {
            AddUnique(overrides, xml.GetAttribute(u"PartName"), xml.GetAttribute(u"ContentType"));
        } else {
            Raise(kInvalidFile);
        }
        if (!xml.IsEmptyElement()) xml.Read();
        more = xml.Read();
    }
    defaults_ = std::move(defaults);
    overrides_ = std::move(overrides);
    contentTypesLoaded_ = true;
}

std::u16string TPackageReader::GetContentType(const std::u16string& partName) {
    if (!contentTypesLoaded_) LoadContentTypes();
    if (auto it = overrides_.find(partName); it != overrides_.end()) return it->second;
    if (auto it = defaults_.find(ExtensionOf(partName)); it != defaults_.end()) return it->second;
    Raise(kNoContentType);
}

std::unique_ptr<TPackagePartReader> TPackageReader::GetPart(const std::u16string& partName) {
    if (!contentTypesLoaded_) LoadContentTypes();
    auto stream = zip_.GetStream(StripLeadingSlash(partName));
    std::u16string type = GetContentType(partName);
    const TRelationshipSet& relationships = GetRelationships(partName);
    return std::make_unique<TPackagePartReader>(partName, std::move(type), std::move(stream), relationships);
}

std::unique_ptr<TRelationshipSet> TPackageReader::ReadRelationships(const std::u16string& sourcePartName) {
    auto set = std::make_unique<TRelationshipSet>();
    const std::u16string relsName = RelationshipsPartName(sourcePartName);
    if (!zip_.HasEntry(relsName)) return set;
    auto stream = zip_.GetStream(relsName);
    TXmlReader xml(*stream);
    if (!xml.Read() || xml.LocalName() != u"Relationships") Raise(kInvalidFile);
    if (xml.IsEmptyElement()) return set;
    bool more = xml.Read();
    while (more && xml.LocalName() != u"Relationships") {
        if (xml.LocalName() != u"Relationship") Raise(kInvalidFile);
        TRelationship r;
        r.Id = xml.GetAttribute(u"Id");
        r.Target = xml.GetAttribute(u"Target");
        r.Type = xml.GetAttribute(u"Type");
        r.External = xml.GetAttribute(u"TargetMode") == u"External";
        set->Add(std::move(r));
        more = xml.Read();
        if (more && xml.IsEndElement() && xml.LocalName() == u"Relationship") more = xml.Read();
    }
    return set;
}

const TRelationshipSet& TPackageReader::GetRelationships(const std::u16string& sourcePartName) {
    auto it = relationships_.find(sourcePartName);
    if (it == relationships_.end()) it = relationships_.emplace(sourcePartName, ReadRelationships(sourcePartName)).first;
    return *it->second;
}

std::vector<TRelationship> TPackageReader::GetRelationshipsByType(const std::u16string& sourcePartName,
                                                                  const std::u16string& type) {
    return OfType(GetRelationships(sourcePartName), type);
}

const TRelationship& TPackageReader::GetRelationshipById(const std::u16string& sourcePartName, const std::u16string& id) {
    return ById(GetRelationships(sourcePartName), id);
}

std::u16string TPackageReader::GetPackageRelationshipTarget(const std::u16string& type) {
    for (const TRelationship& r : GetRelationships(u"").Items())
        if (r.Type == type) return AbsolutePartName(r.Target);
    return {};
}

}  // namespace tabulor
