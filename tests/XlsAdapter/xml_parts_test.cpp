#include <gtest/gtest.h>

#include <map>

#include "ContainerTestUtil.h"
#include "XmlEventDigest.h"
#include "XlsAdapter/zip/ZipReader.h"

namespace tabulor {
namespace {

// Every XML part of the fixture workbooks (openpyxl, LibreOffice) and of the corpus's XLSX
// files gives the same elements, attributes and leaf texts as Python's xml.sax.
TEST(XmlParts, EventsMatchSax) {
    auto rows = testutil::ReadTable(testutil::kContainerFixtures + "xml_events.tsv");
    ASSERT_GT(rows.size(), 100u);
    std::map<std::string, std::unique_ptr<TZippyReader>> open;
    for (const auto& row : rows) {
        const std::string path = (row[0] == "corpus" ? std::string(TABULOR_CORPUS) : std::string(TABULOR_FIXTURES)) + "/" + row[1];
        auto& zip = open[path];
        if (!zip) {
            zip = std::make_unique<TZippyReader>();
            zip->Open(new TFileStream(path), true);
        }
        auto stream = zip->GetStream(Utf8ToUtf16(row[2]));
        std::size_t lines = 0;
        std::string events;
        try {
            TXmlReader reader(*stream);
            events = testutil::XmlEventLines(reader, &lines);
        } catch (const std::exception& e) {
            ADD_FAILURE() << row[1] << " " << row[2] << ": " << e.what();
            continue;
        }
        std::vector<std::uint8_t> bytes(events.begin(), events.end());
        EXPECT_EQ(std::to_string(lines), row[3]) << row[1] << " " << row[2];
        EXPECT_EQ(testutil::Sha256Hex(bytes), row[4]) << row[1] << " " << row[2];
    }
}

}  // namespace
}  // namespace tabulor

namespace tabulor {
namespace {

std::unique_ptr<TStream> HostilePart(TZippyReader& zip, const std::string& name) {
    zip.Open(new TFileStream(testutil::kContainerFixtures + "xml/" + name), true);
    return zip.GetStream(u"part.xml");
}

// Hostile parts end in a plain error or read through, in bounded memory and without recursion.
TEST(XmlParts, HostileParts) {
    {
        TZippyReader zip;
        auto part = HostilePart(zip, "h_deep_nesting.zip");
        TXmlReader xml(*part);
        std::size_t tags = 0;
        while (xml.Read()) {
            if (++tags == 999999) {
                EXPECT_EQ(xml.NamespaceUri(), u"urn:p");
            }
        }
        EXPECT_EQ(tags, 2000000u);
    }
    {
        TZippyReader zip;
        auto part = HostilePart(zip, "h_endless_text.zip");
        TXmlReader xml(*part);
        xml.Read();
        xml.Read();
        EXPECT_EQ(testutil::ErrorOf([&] { xml.ReadValue(); }), "Invalid XML file.");  // longer than any value may be
    }
    {
        TZippyReader zip;
        auto part = HostilePart(zip, "h_endless_text.zip");
        TXmlReader xml(*part);
        EXPECT_EQ(testutil::ErrorOf([&] {
                      while (xml.Read()) {
                      }
                  }),
                  "Invalid XML file.");  // the part ends inside open elements
    }
    {
        TZippyReader zip;
        auto part = HostilePart(zip, "h_billion_laughs.zip");
        TXmlReader xml(*part);
        EXPECT_EQ(testutil::ErrorOf([&] { xml.Read(); }), "The XML declares a DTD, which is not read.");  // no document types at all
    }
    {
        TZippyReader zip;
        auto part = HostilePart(zip, "h_many_attributes.zip");
        TXmlReader xml(*part);
        ASSERT_TRUE(xml.Read());
        EXPECT_EQ(xml.AttributeCount(), 20000u);
        EXPECT_EQ(xml.GetAttribute(u"n19999"), u"19999");
        EXPECT_FALSE(xml.Read());
    }
}

}  // namespace
}  // namespace tabulor
