/*
 * Tests the Open XML package reader and the table of element names. Small packages are built in
 * memory with BuildZip, wrapped in TOpenPackage, and read through TOpenXmlReader: tags are walked
 * with NextTag or TXlsxElementLoop, attributes are read as typed values, relationships lead to
 * other parts, and parts are pushed and popped. The name tests pin hash values, check that every
 * token round-trips through its name, and check that a hash collision is not mistaken for a known
 * name. Failures are checked either by reader error number through ReaderErrorOf or by full
 * message text through ErrorOfText.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxNames.h"
#include "XlsAdapter/XlsxTestPackage.h"
#include "XlsAdapter/record_test_util.h"

using tabulor::testing::ReaderErrorOf;

namespace tabulor {
namespace {

using testutil::kMainNs;

// Members are initialised in declaration order and the reader is built from stream, so stream must
// stay declared first.
struct TOpenPackage {
    explicit TOpenPackage(std::vector<std::uint8_t> bytes)
        : stream(std::move(bytes)),
          reader(stream, true, false, TOpenXmlReader::ErrorOnMissingPart, u"test.xlsx", nullptr, true) {}
    TMemoryStream stream;
    TOpenXmlReader reader;
};

// A package whose workbook part is the given XML.
std::vector<std::uint8_t> PackageWithWorkbook(const std::string& workbookXml, testutil::TPartList extra = {}) {
    // A minimal package. The content types declare defaults for rels, xml and bin, plus an
    // override that gives the workbook the macro-enabled main type. _rels/.rels points rId1 at
    // xl/workbook.xml. There is no workbook relationships part unless extra supplies one.
    testutil::TPartList parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + testutil::kRelTypes + "officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {"xl/workbook.xml", workbookXml},
    };
    // Extra parts are appended after the three base parts.
    for (auto& e : extra) parts.push_back(e);
    return testutil::BuildZip(parts);
}

// Returns what() of any std::exception, or "no error", so that tests can compare whole messages.
std::string ErrorOfText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Reopens the workbook part and discards the macro and template flags. Tests use it to return the
// reader to the main part after visiting another part.
void OpenMain(TOpenXmlReader& r) {
    bool macros = false, isTemplate = false;
    r.OpenMainPart(macros, isTemplate);
}

// The element names the reader delivers, start tags as "name", end tags as "/name".
std::vector<std::string> Walk(TOpenXmlReader& r) {
    // An empty element yields only its start name. For example, <a/> gives "a", while <d>text</d>
    // gives "d" and "/d".
    std::vector<std::string> seen;
    while (r.NextTag()) seen.push_back((r.IsEndElement() ? "/" : "") + Utf16ToUtf8(r.ElementName()));
    return seen;
}

std::vector<std::string> WalkWorkbook(const std::string& body, const std::string& extraNs = "") {
    // The body is wrapped in a workbook root in the main namespace; extraNs must start with a
    // space to read as another attribute.
    TOpenPackage p(PackageWithWorkbook("<workbook xmlns=\"" + kMainNs + "\"" + extraNs + ">" + body + "</workbook>"));
    bool macros = false, isTemplate = false;
    p.reader.OpenMainPart(macros, isTemplate);
    return Walk(p.reader);
}

// The leading space lets this namespace declaration be appended directly after the default xmlns.
const std::string kMc = " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// These constants pin the hash output for a few names, so any change to the hash function shows up
// here.
TEST(XlsxNames, HashesOfTheExamples) {
    EXPECT_EQ(XlsxNameHash(u"sheet"), 0xC1DE88EDu);
    EXPECT_EQ(XlsxNameHash(u"row"), 0x4B63D014u);
    EXPECT_EQ(XlsxNameHash(u"workbook"), 0x3AB445BAu);
    EXPECT_EQ(XlsxNameHash(u"sheetData"), 0x55B98C93u);
    EXPECT_EQ(XlsxNameHash(u"si"), 0x1E552411u);
}

TEST(XlsxNames, EveryKnownNameFindsItsTokenAndNothingElseDoes) {
    // Every token from 1 up to but not including xt_Count must map back to itself through its
    // name.
    for (std::int32_t t = 1; t < xt_Count; ++t) EXPECT_EQ(XlsxToken(XlsxTokenName(TXlsxToken(t))), t);
    EXPECT_EQ(XlsxToken(u"sheetdata"), xt_None);  // case matters
    EXPECT_EQ(XlsxToken(u""), xt_None);
    // A name qualified by its namespace URI is not a token, even though its local part is.
    EXPECT_EQ(XlsxToken(u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main:row"), xt_None);
}

// "pqptuaa" has the hash of "cellStyles" (found by search); a lookup keyed by the hash alone
// would take it for that element.
TEST(XlsxNames, ANameSharingTheHashOfAKnownNameIsNotTakenForIt) {
    // ASSERT rather than EXPECT: the lookup check only means something while the two hashes still
    // collide.
    ASSERT_EQ(XlsxNameHash(u"pqptuaa"), XlsxNameHash(u"cellStyles"));
    EXPECT_EQ(XlsxToken(u"pqptuaa"), xt_None);
    EXPECT_EQ(XlsxToken(u"cellStyles"), xt_cellStyles);
}

TEST(OpenXmlReader, OpensTheMainPartAndReportsMacros) {
    TOpenPackage p(PackageWithWorkbook("<workbook xmlns=\"" + kMainNs + "\"><sheets/></workbook>"));
    // A real zip is not flagged as NotAPackage.
    EXPECT_FALSE(p.reader.NotAPackage());
    EXPECT_EQ(p.reader.MainPartName(), u"/xl/workbook.xml");
    bool macros = false, isTemplate = true;
    p.reader.OpenMainPart(macros, isTemplate);
    // The override content type marks the workbook as macro-enabled. isTemplate starts true and
    // comes back false, which shows that OpenMainPart writes both flags.
    EXPECT_TRUE(macros);
    EXPECT_FALSE(isTemplate);
    ASSERT_TRUE(p.reader.NextTag());
    EXPECT_EQ(p.reader.Token(), xt_workbook);
}

TEST(OpenXmlReader, DetectModeLeavesOtherStreamsAlone) {
    TMemoryStream stream(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
    // A stream that is not a zip is only flagged as NotAPackage, and its position stays at 0 for
    // whatever reads it next.
    TOpenXmlReader reader(stream, true, false, 0x10, u"x", nullptr, true);
    EXPECT_TRUE(reader.NotAPackage());
    EXPECT_EQ(stream.Position(), 0);
}

TEST(OpenXmlReader, APackageWithoutMainPartIsReaderError4) {
    auto zip = testutil::BuildZip({{"[Content_Types].xml",
                                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                                   {"_rels/.rels",
                                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"}});
    // Without an officeDocument relationship, construction itself fails with reader error 4.
    EXPECT_EQ(ReaderErrorOf([&] { TOpenPackage p(zip); }), 4);
}

TEST(OpenXmlReader, FallbackIsReadAndChoicesArePassedOver) {
    // The Choice content <b/> is dropped and the Fallback children c and d are delivered in place.
    // The AlternateContent and Fallback tags never appear.
    EXPECT_EQ(WalkWorkbook("<a/><mc:AlternateContent><mc:Choice Requires=\"x14\"><b/></mc:Choice>"
                           "<mc:Fallback><c/><d>text</d></mc:Fallback></mc:AlternateContent><e/>",
                           kMc),
              (std::vector<std::string>{"workbook", "a", "c", "d", "/d", "e", "/workbook"}));
    // Only a Choice: the block gives nothing.
    EXPECT_EQ(WalkWorkbook("<mc:AlternateContent><mc:Choice Requires=\"x14\"><b/></mc:Choice></mc:AlternateContent><e/>", kMc),
              (std::vector<std::string>{"workbook", "e", "/workbook"}));
    // An empty block and an empty fallback give nothing either.
    EXPECT_EQ(WalkWorkbook("<mc:AlternateContent/><mc:AlternateContent><mc:Fallback/></mc:AlternateContent><e/>", kMc),
              (std::vector<std::string>{"workbook", "e", "/workbook"}));
}

TEST(OpenXmlReader, DeeplyNestedBlocksAreResolvedWithoutRecursion) {
    // The body nests 100000 AlternateContent/Fallback pairs, each with a Choice to drop. Handling
    // each level by recursion would risk exhausting the stack.
    const int depth = 100000;
    std::string body;
    body.reserve(depth * 80);
    for (int i = 0; i < depth; ++i) body += "<mc:AlternateContent><mc:Choice Requires=\"x\"><q/></mc:Choice><mc:Fallback>";
    body += "<inner/>";
    for (int i = 0; i < depth; ++i) body += "</mc:Fallback></mc:AlternateContent>";
    EXPECT_EQ(WalkWorkbook(body + "<e/>", kMc), (std::vector<std::string>{"workbook", "inner", "e", "/workbook"}));
}

TEST(OpenXmlReader, ElementNameOfAForeignNamespace) {
    // The prefix x14 is bound to a namespace other than the main one.
    TOpenPackage p(PackageWithWorkbook("<workbook xmlns=\"" + kMainNs +
                                       "\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
                                       "<x14:foo/></workbook>"));
    bool macros = false, isTemplate = false;
    p.reader.OpenMainPart(macros, isTemplate);
    ASSERT_TRUE(p.reader.NextTag());
    // The first NextTag gives workbook and the second gives x14:foo.
    ASSERT_TRUE(p.reader.NextTag());
    // ElementName qualifies the name with the namespace URI rather than the prefix. LocalName and
    // Prefix still give the parts.
    EXPECT_EQ(p.reader.ElementName(), u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main:foo");
    EXPECT_EQ(p.reader.Token(), xt_None);
    EXPECT_EQ(p.reader.LocalName(), u"foo");
    EXPECT_EQ(p.reader.Prefix(), u"x14");
}

TEST(OpenXmlReader, TypedAttributes) {
    // All of the typed attributes are on a single element x, and r is bound to the relationships
    // namespace for r:id.
    TOpenPackage p(PackageWithWorkbook(
        "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + testutil::kRelNs +
        "\"><x p1=\"50%\" p2=\"50000\" b1=\"on\" b2=\"0\" b3=\"yes\" i=\"-12\" d=\"1.5E2\" h=\"FF00FF00\" a=\"5400000\""
        " len=\"2.5in\" len2=\"10pt\" cell=\"$C$7\" range=\"B2:D4\" list=\" A1  B2:C3 \" r:id=\"rId7\" empty=\"\"/></workbook>"));
    bool macros = false, isTemplate = false;
    p.reader.OpenMainPart(macros, isTemplate);
    p.reader.NextTag();
    p.reader.NextTag();
    TOpenXmlReader& r = p.reader;
    // Both the "50%" form and the plain 50000 form read as one half. A missing attribute reads as
    // 0.
    EXPECT_DOUBLE_EQ(r.GetAttributeAsPercent(u"p1"), 0.5);
    EXPECT_DOUBLE_EQ(r.GetAttributeAsPercent(u"p2"), 0.5);
    EXPECT_DOUBLE_EQ(r.GetAttributeAsPercent(u"missing"), 0.0);
    EXPECT_TRUE(r.GetAttributeAsBool(u"b1", false));
    EXPECT_FALSE(r.GetAttributeAsBool(u"b2", true));
    // An empty value gives the default, while "yes" is refused with a core exception.
    EXPECT_TRUE(r.GetAttributeAsBool(u"empty", true));
    EXPECT_THROW(r.GetAttributeAsBool(u"b3", false), EVevaRuzCoreException);
    EXPECT_EQ(r.GetAttributeAsInt(u"i", 0), -12);
    EXPECT_EQ(r.GetAttributeAsInt(u"missing", 9), 9);
    // "1.5E2" is not an integer, so reading it as one throws EConvertError, although it reads as
    // the double 150.
    EXPECT_THROW(r.GetAttributeAsInt(u"d", 0), EConvertError);
    EXPECT_DOUBLE_EQ(r.GetAttributeAsDouble(u"d", 0), 150.0);
    EXPECT_EQ(r.GetAttributeAsHex(u"h", 0), 0xFF00FF00);
    // 5400000 reads as 90 degrees, that is, 60000 units per degree.
    EXPECT_DOUBLE_EQ(r.GetAttributeAsAngle(u"a", 0), 90.0);
    // Lengths come back as 914400 per inch, so 2.5in gives 2286000. Points come back as 12700
    // each, so 10pt gives 127000.
    EXPECT_EQ(r.GetAttributeAsLength(u"len", 0), 2286000);
    EXPECT_EQ(r.GetAttributeAsLength(u"len2", 0), 127000);
    // The $ signs of an absolute reference are ignored: $C$7 is row 7, column 3.
    const TCellAddress cell = r.GetAttributeAsCellAddress(u"cell");
    EXPECT_EQ(cell.Row, 7);
    EXPECT_EQ(cell.Col, 3);
    EXPECT_TRUE(r.GetAttributeAsCellAddress(u"missing").IsNull());
    // With true, B2 reads as 2,2; with false, the same range comes back one lower in each
    // coordinate.
    EXPECT_EQ(r.GetAttributeAsRange(u"range", true), TXlsCellRange::Create(2, 2, 4, 4));
    EXPECT_EQ(r.GetAttributeAsRange(u"range", false), TXlsCellRange::Create(1, 1, 3, 3));
    EXPECT_TRUE(r.GetAttributeAsRange(u"missing", false).IsNull());
    // Entries are split on runs of spaces, and leading or trailing spaces are ignored. A lone cell
    // such as A1 becomes a one-cell range.
    EXPECT_EQ(r.GetAttributeAsRangeList(u"list", true),
              (std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 1, 1, 1), TXlsCellRange::Create(2, 2, 3, 3)}));
    // r:id is found by its local name "id" within the relationships namespace.
    EXPECT_EQ(r.GetRelationshipAttribute(u"id"), u"rId7");
    // An attribute whose value is empty counts as absent.
    EXPECT_FALSE(r.HasAttribute(u"empty"));
    EXPECT_TRUE(r.HasAttribute(u"i"));
}

TEST(OpenXmlReader, ElementLoopWalksChildrenAndSkipsWhatAHandlerLeaves) {
    TOpenPackage p(PackageWithWorkbook("<workbook xmlns=\"" + kMainNs +
                                       "\"><sheets><sheet name=\"a\"><deep><deeper/></deep></sheet><x/>"
                                       "<sheet name=\"b\"/></sheets><v>  kept  </v><extLst/></workbook>"));
    bool macros = false, isTemplate = false;
    TOpenXmlReader& r = p.reader;
    r.OpenMainPart(macros, isTemplate);
    ASSERT_TRUE(r.NextTag());
    std::vector<std::u16string> names;
    std::u16string value;
    // The loop visits the children of the current element, which is workbook after the NextTag
    // above.
    TXlsxElementLoop top(r);
    while (top.Next()) {
        switch (r.Token()) {
            case xt_sheets: {
                TXlsxElementLoop sheets(r);
                while (sheets.Next())
                    if (r.Token() == xt_sheet) {
                        names.push_back(r.GetAttribute(u"name"));
                        // FinishElement passes over deep and deeper once the name has been read.
                        // The unhandled x is skipped by the loop itself.
                        r.FinishElement();
                    }  // anything else is left where it is: the loop skips it
                break;
            }
            // ReadValue keeps the surrounding spaces.
            case xt_v: value = r.ReadValue(); break;
            default: r.SkipElement();
        }
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(value, u"  kept  ");
    // The top loop consumed the workbook end tag, so no tags remain.
    EXPECT_FALSE(r.NextTag());
}

TEST(OpenXmlReader, StructureThatDoesNotCloseIsReaderError4) {
    // Two ways of not closing: the text ends inside sheet, or workbook closes while sheets is
    // still open.
    for (const std::string& xml : {std::string("<workbook xmlns=\"" + kMainNs + "\"><sheets><sheet>"),
                                   std::string("<workbook xmlns=\"" + kMainNs + "\"><sheets></workbook>")}) {
        TOpenPackage p(PackageWithWorkbook(xml));
        bool macros = false, isTemplate = false;
        p.reader.OpenMainPart(macros, isTemplate);
        p.reader.NextTag();
        // Both cases must surface as reader error 4 from inside the nested loops.
        EXPECT_EQ(ReaderErrorOf([&] {
                      TXlsxElementLoop loop(p.reader);
                      while (loop.Next()) {
                          TXlsxElementLoop inner(p.reader);
                          while (inner.Next()) p.reader.SkipElement();
                      }
                  }),
                  4)
            << xml;
    }
}

TEST(OpenXmlReader, RelatedPartsAndBinaryParts) {
    const std::string workbook = "<workbook xmlns=\"" + kMainNs + "\"/>";
    // rId1 leads to a worksheet, rId2 to binary bytes that exist, rId3 to a part absent from the
    // zip, and rId4 to the target "NULL".
    testutil::TPartList extra = {
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + testutil::kRelTypes + "worksheet\" Target=\"worksheets/s.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + testutil::kRelTypes + "printerSettings\" Target=\"bin/p.bin\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + testutil::kRelTypes + "printerSettings\" Target=\"bin/gone.bin\"/>"
         "<Relationship Id=\"rId4\" Type=\"" + testutil::kRelTypes + "printerSettings\" Target=\"NULL\"/>"
         "</Relationships>"},
        {"xl/worksheets/s.xml", "<worksheet xmlns=\"" + kMainNs + "\"><sheetData/></worksheet>"},
        {"xl/bin/p.bin", "PRINTER"},
    };
    TOpenPackage p(PackageWithWorkbook(workbook, extra));
    TOpenXmlReader& r = p.reader;
    // The id is resolved through the workbook's relationships, and the target is taken relative to
    // /xl/.
    r.OpenMainRelatedPartById(u"rId1");
    EXPECT_EQ(r.CurrentPartName(), u"/xl/worksheets/s.xml");
    ASSERT_TRUE(r.NextTag());
    EXPECT_EQ(r.Token(), xt_worksheet);
    // An unknown id names both the part searched and the id.
    EXPECT_EQ(ErrorOfText([&] { r.OpenMainRelatedPartById(u"rId9"); }),
              "Part /xl/workbook.xml has no relationship with the id \"rId9\".");

    // Returns the reader to the workbook part before reading the binary related parts.
    OpenMain(r);
    std::vector<std::uint8_t> bytes;
    std::u16string type;
    // With 2 as the second argument, the part's bytes are preceded by two zero bytes, as the
    // comparison below shows.
    EXPECT_TRUE(r.ReadRelatedPartBytesById(u"rId2", 2, bytes, type));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\0\0PRINTER", 9));
    EXPECT_EQ(type, u"application/octet-stream");
    // The target "NULL" gives false without an error.
    EXPECT_FALSE(r.ReadRelatedPartBytesById(u"rId4", 0, bytes, type));
    try {
        r.ReadRelatedPartBytesById(u"rId3", 0, bytes, type);
        ADD_FAILURE() << "a missing part must be an error";
    } catch (const EVevaRuzXlsAdapterException& e) {
        // The message carries the file name that was given to the constructor.
        EXPECT_EQ(e.ErrorCode, 85);
        EXPECT_EQ(std::string(e.what()), "The file \"test.xlsx\" doesn't contain the part \"/xl/bin/gone.bin\".");
    }
    // Under recovery the part is only missed.
    TMemoryStream again(PackageWithWorkbook(workbook, extra));
    // Same construction except for the third argument, whose true value is what turns the missing
    // part below into a plain false.
    TOpenXmlReader lenient(again, true, true, TOpenXmlReader::ErrorOnMissingPart, u"t", nullptr, true);
    OpenMain(lenient);
    EXPECT_FALSE(lenient.ReadRelatedPartBytesById(u"rId3", 0, bytes, type));
    // The vector still held the earlier part's bytes, so checking that it is empty shows the call
    // cleared it.
    EXPECT_TRUE(bytes.empty());

    // A pushed part comes back where it was.
    OpenMain(r);
    r.NextTag();
    // The current position at the workbook element is saved, and the worksheet is opened for
    // reading.
    r.PushAndOpenRelatedPart(u"rId1", xlsxns::SpreadsheetMain);
    ASSERT_TRUE(r.NextTag());
    EXPECT_EQ(r.Token(), xt_worksheet);
    // PopPart restores the saved position, so Token is workbook again.
    r.PopPart();
    EXPECT_EQ(r.Token(), xt_workbook);
    // Popping with nothing pushed throws "Index out of bounds".
    EXPECT_EQ(ErrorOfText([&] { r.PopPart(); }), "Index out of bounds");
}

}  // namespace
}  // namespace tabulor
