/*
 * Checks TPackageReader on zip packages: content types from [Content_Types].xml, package-level and
 * part-level relationships, part lookup, the error text for broken or missing pieces, and the
 * part-name helpers. The large test compares every row of a table of expected values against
 * readers kept open per workbook. The smaller tests use crafted zips to pin down override
 * matching, document order, lazy errors and path resolution.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "XlsAdapter/ContainerTestUtil.h"
#include "XlsAdapter/package/PackageReader.h"

namespace tabulor {
namespace {

using testutil::ErrorOf;
using testutil::kContainerFixtures;

// The stream is declared before the reader so it is built first and outlives the reader that takes
// it.
struct OpenPackage {
    explicit OpenPackage(const std::string& path) : file(path), package(file) {}
    TFileStream file;
    TPackageReader package;
};

// Content types and relationships of every part of the fixture and corpus workbooks agree
// with a zipfile + ElementTree reading; relationship targets resolve like posixpath.normpath.
TEST(PackageReader, MatchesElementTree) {
    auto rows = testutil::ReadTable(kContainerFixtures + "package_expected.tsv");
    ASSERT_GT(rows.size(), 500u);
    // Each workbook is opened once and reused by every row that names it.
    std::map<std::string, std::unique_ptr<OpenPackage>> open;
    for (const auto& row : rows) {
        const std::string path = (row[1] == "corpus" ? std::string(TABULOR_CORPUS) : std::string(TABULOR_FIXTURES)) + "/" + row[2];
        auto& pkg = open[path];
        if (!pkg) pkg = std::make_unique<OpenPackage>(path);
        TPackageReader& p = pkg->package;
        const std::u16string part = Utf8ToUtf16(row[3]);
        // Rows marked "ct" check a content type; all other rows check one relationship.
        if (row[0] == "ct") {
            EXPECT_EQ(Utf16ToUtf8(p.GetContentType(part)), row[4]) << row[2] << " " << row[3];
            continue;
        }
        const TRelationship& r = p.GetRelationshipById(part, Utf8ToUtf16(row[4]));
        EXPECT_EQ(Utf16ToUtf8(r.Type), row[5]);
        EXPECT_EQ(Utf16ToUtf8(r.Target), row[6]);
        EXPECT_EQ(r.External, row[7] == "1");
        if (!r.External) {
            // An empty part name means the package relationships, whose relative targets resolve
            // from the root "/".
            EXPECT_EQ(Utf16ToUtf8(ResolveTarget(part.empty() ? u"/" : part, r.Target)), row[8]) << row[2];
        }
    }
    // Every workbook names its main part through the package relationships (transitional or
    // strict), and it opens.
    for (auto& [path, pkg] : open) {
        std::u16string main = pkg->package.GetPackageRelationshipTarget(
            u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
        // Falls back to the strict relationship type when the transitional one names no part.
        if (main.empty())
            main = pkg->package.GetPackageRelationshipTarget(u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
        ASSERT_FALSE(main.empty()) << path;
        auto part = pkg->package.GetPart(main);
        EXPECT_GT(part->Stream().Size(), 0) << path;
    }
}

TEST(PackageReader, ContentTypesAndRelationships) {
    OpenPackage pkg(kContainerFixtures + "package/edge.zip");
    TPackageReader& p = pkg.package;
    // An override matches only its exact part name, so "/xl/Workbook.xml" falls back to the
    // default for its extension.
    EXPECT_EQ(p.GetContentType(u"/xl/workbook.xml"), u"wb/main");           // the override wins
    EXPECT_EQ(p.GetContentType(u"/xl/Workbook.xml"), u"application/xml");   // overrides match exactly
    EXPECT_EQ(ErrorOf([&] { p.GetContentType(u"/xl/data.bin"); }),
              "File doesn't have a valid content-type: part /xl/data.bin has none in [Content_Types].xml.");
    EXPECT_TRUE(p.HasPart(u"/xl/styles.xml"));
    EXPECT_FALSE(p.HasPart(u"/xl/missing.xml"));
    EXPECT_EQ(ErrorOf([&] { p.GetPart(u"/xl/missing.xml"); }), "The package has no part /xl/missing.xml.");

    EXPECT_EQ(p.GetPackageRelationshipTarget(u"urn:office"), u"/xl/workbook.xml");
    EXPECT_EQ(p.GetPackageRelationshipTarget(u"urn:none"), u"");
    // The empty part name addresses the package's own relationships.
    EXPECT_TRUE(p.GetRelationshipById(u"", u"rId2").External);

    auto wb = p.GetPart(u"/xl/workbook.xml");
    EXPECT_EQ(wb->ContentType(), u"wb/main");
    EXPECT_EQ(ErrorOf([&] { wb->GetRelationshipById(u"rId1"); }),
              "Part /xl/workbook.xml has no relationship with the id \"rId1\".");  // <Relationships/>
    EXPECT_EQ(ErrorOf([&] { p.GetRelationshipById(u"", u"rId9"); }),
              "The package has no relationship with the id \"rId9\".");
    auto styles = p.GetPart(u"/xl/styles.xml");
    auto t1 = styles->GetRelationshipsByType(u"t1");
    // Relationships of one type come back in document order, skipping "b", which has another type.
    ASSERT_EQ(t1.size(), 2u);  // in document order
    EXPECT_EQ(t1[0].Id, u"a");
    EXPECT_EQ(t1[1].Id, u"c");
    EXPECT_EQ(styles->GetRelationshipById(u"b").Target, u"/abs.xml");
    // Each GetPart call gives its own reader; asking for 16 bytes returns the 9 the part holds.
    auto data = p.GetPart(u"/xl/styles.xml");  // a second reader of the same part
    std::uint8_t buffer[16];
    EXPECT_EQ(data->Stream().Read(buffer, sizeof buffer), 9u);
    // Opening a part also needs its content type, so a part without one cannot be read.
    EXPECT_EQ(ErrorOf([&] { p.GetPart(u"/xl/data.bin"); }),
              "File doesn't have a valid content-type: part /xl/data.bin has none in [Content_Types].xml.");
}

TEST(PackageReader, BrokenPackages) {
    const std::pair<const char*, const char*> cases[] = {
        // Each says what is wrong and in which part.
        {"bad_rels_child.zip",
         "Invalid file: part _rels/.rels has an element \"Foo\" where only \"Relationship\" elements belong."},
        {"dup_default.zip", "Part [Content_Types].xml gives the extension \"xml\" a content type twice."},
        {"bad_types_root.zip", "Invalid file: part [Content_Types].xml has the root element \"Typez\", not \"Types\"."},
        {"no_content_types.zip", "The package has no part [Content_Types].xml, which every package has."},
        {"dup_rel_id.zip", "Part _rels/.rels has the relationship id \"x\" twice."},
    };
    for (const auto& [name, error] : cases) {
        OpenPackage pkg(kContainerFixtures + "package/" + name);
        // The packages open without error; each fault only surfaces when relationships or parts
        // are first looked up.
        EXPECT_EQ(ErrorOf([&] {
                      pkg.package.GetPackageRelationshipTarget(u"t");
                      pkg.package.GetPart(u"/a.xml");
                  }),
                  error)
            << name;
    }
    TMemoryStream notZip(std::vector<std::uint8_t>(100, 'x'));
    // A stream that is not a zip fails when the reader is constructed.
    EXPECT_EQ(ErrorOf([&] { TPackageReader p(notZip); }), "Invalid zip file.");
}

TEST(PackageReader, PartNameHelpers) {
    EXPECT_EQ(ResolveTarget(u"/xl/worksheets/sheet1.xml", u"../drawings/drawing1.xml"), u"/xl/drawings/drawing1.xml");
    EXPECT_EQ(ResolveTarget(u"/xl/workbook.xml", u"/xl/styles.xml"), u"/xl/styles.xml");
    EXPECT_EQ(ResolveTarget(u"/xl/workbook.xml", u"worksheets/sheet1.xml"), u"/xl/worksheets/sheet1.xml");
    // ".." segments are collapsed against the source's folder but "." segments stay.
    EXPECT_EQ(ResolveTarget(u"/xl/a/b/c.xml", u"../../x/./y.xml"), u"/xl/x/./y.xml");  // "./" stays
    // Going above the root drops the leading slash, giving "x.xml".
    EXPECT_EQ(ResolveTarget(u"/a.xml", u"../x.xml"), u"x.xml");
    EXPECT_EQ(RelationshipsPartName(u"/xl/workbook.xml"), u"xl/_rels/workbook.xml.rels");
    // The empty name stands for the package, whose relationships live in "_rels/.rels".
    EXPECT_EQ(RelationshipsPartName(u""), u"_rels/.rels");
    // Only one leading slash is removed.
    EXPECT_EQ(StripLeadingSlash(u"//a"), u"/a");
    EXPECT_EQ(ExtensionOf(u"/xl/a.b.xml"), u"xml");
    // A name without a dot is returned whole.
    EXPECT_EQ(ExtensionOf(u"noext"), u"noext");
    EXPECT_EQ(AbsolutePartName(u"xl/a.xml"), u"/xl/a.xml");
}

}  // namespace
}  // namespace tabulor
