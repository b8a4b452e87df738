#pragma once
// An Open Packaging view of a zip archive: parts by name, each with its content type from
// "[Content_Types].xml", and the relationships of each part from its relationships part. Each
// is read once, on first use.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Stream.h"
#include "XlsAdapter/zip/ZipReader.h"

namespace tabulor {

struct TRelationship {
    std::u16string Id;
    std::u16string Target;  // as written
    std::u16string Type;
    bool External = false;  // TargetMode="External"
};

// The relationships of one source part, in the order the relationships part lists them.
class TRelationshipSet {
public:
    // sourcePartName: the part the relationships belong to (empty: the package), for messages.
    explicit TRelationshipSet(std::u16string sourcePartName = {}) : source_(std::move(sourcePartName)) {}
    void Add(TRelationship r);  // a repeated Id is an error that names it and the part
    const TRelationship* Find(const std::u16string& id) const;
    // The relationship with that id; none is an error that names the id and the part.
    const TRelationship& Get(const std::u16string& id) const;
    const std::vector<TRelationship>& Items() const { return items_; }
    // The package has no relationships part for the source: a missing id then says so.
    void SetPartMissing() { partMissing_ = true; }

private:
    std::u16string source_;
    bool partMissing_ = false;
    std::vector<TRelationship> items_;
    std::unordered_map<std::u16string, std::size_t> byId_;
};

class TPackagePartReader {
public:
    TPackagePartReader(std::u16string partName, std::u16string contentType, std::unique_ptr<TStream> stream,
                       const TRelationshipSet& relationships)
        : partName_(std::move(partName)),
          contentType_(std::move(contentType)),
          stream_(std::move(stream)),
          relationships_(relationships) {}

    const std::u16string& PartName() const { return partName_; }
    const std::u16string& ContentType() const { return contentType_; }
    TStream& Stream() { return *stream_; }
    // An id the part has no relationship for is an error that names both.
    const TRelationship& GetRelationshipById(const std::u16string& id) const;
    std::vector<TRelationship> GetRelationshipsByType(const std::u16string& type) const;
    const TRelationshipSet& Relationships() const { return relationships_; }

private:
    std::u16string partName_;
    std::u16string contentType_;
    std::unique_ptr<TStream> stream_;
    const TRelationshipSet& relationships_;  // owned by the package reader's cache
};

class TPackageReader {
public:
    // Opens the zip archive over the stream (not owned; it must outlive the reader).
    explicit TPackageReader(TStream& stream);

    bool HasPart(const std::u16string& partName) const;
    // The part's data stream with its content type and relationships; the package reader
    // must outlive the part reader. A part the package lacks is an error that names it.
    std::unique_ptr<TPackagePartReader> GetPart(const std::u16string& partName);
    // The override for the name as given, else the default for its extension; neither is an
    // error that names the part.
    std::u16string GetContentType(const std::u16string& partName);
    // The relationships of a source part (the empty name: the package's own).
    const TRelationshipSet& GetRelationships(const std::u16string& sourcePartName);
    std::vector<TRelationship> GetRelationshipsByType(const std::u16string& sourcePartName, const std::u16string& type);
    const TRelationship& GetRelationshipById(const std::u16string& sourcePartName, const std::u16string& id);
    // The absolute target of the first package relationship of that type; empty when none.
    std::u16string GetPackageRelationshipTarget(const std::u16string& type);

    TZippyReader& Zip() { return zip_; }

private:
    void LoadContentTypes();
    std::unique_ptr<TRelationshipSet> ReadRelationships(const std::u16string& sourcePartName);

    TZippyReader zip_;
    bool contentTypesLoaded_ = false;
    std::unordered_map<std::u16string, std::u16string> defaults_;   // extension -> type
    std::unordered_map<std::u16string, std::u16string> overrides_;  // part name -> type
    std::unordered_map<std::u16string, std::unique_ptr<TRelationshipSet>> relationships_;
};

// Part-name helpers.
std::u16string StripLeadingSlash(const std::u16string& name);
std::u16string ExtensionOf(const std::u16string& name);
std::u16string AbsolutePartName(const std::u16string& name);
std::u16string RelationshipsPartName(const std::u16string& sourcePartName);
std::u16string ResolveTarget(const std::u16string& sourcePartName, const std::u16string& target);

}  // namespace tabulor
