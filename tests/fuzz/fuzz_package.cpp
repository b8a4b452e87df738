// Package reader: content types, relationships of every part, the main part.
#include "FuzzCommon.h"
#include "XlsAdapter/package/PackageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor;
    TMemoryStream stream = fuzz::StreamOf(data, size);
    try {
        TPackageReader package(stream);
        package.Zip().SetInflateLimit(4 << 20);
        const std::u16string main = package.GetPackageRelationshipTarget(
            u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
        // At most 200 zip entries are visited; each has its own try, so one bad part does not end
        // the walk.
        for (std::size_t i = 0; i < package.Zip().Files().Count() && i < 200; ++i) {
            try {
                // The part name is the zip entry name with a leading slash.
                const std::u16string name = u"/" + package.Zip().Files().GetItemsByIndex(i).FileName;
                package.GetContentType(name);
                // Each relationship target is resolved against its part; the result is dropped.
                for (const TRelationship& r : package.GetRelationships(name).Items()) ResolveTarget(name, r.Target);
                auto part = package.GetPart(name);
                fuzz::Drain(part->Stream(), 1 << 20, 4096);
            } catch (const EVevaRuzException&) {
            }
        }
        // An empty name means no package relationship of that type was found, so no main part is
        // fetched.
        if (!main.empty()) package.GetPart(main);
    } catch (const EVevaRuzException&) {
    }
    return 0;
}
