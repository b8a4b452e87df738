/*
 * Checks TXmlReader, a pull reader over a TStream. Each Read moves to the next start or end tag,
 * and calls such as ReadValue, ReadTextContent, Skip, ReadInnerXml and ReadOuterXml consume an
 * element's content and leave the reader on a later tag. Documents come through TMemoryStream or
 * through a stream that gives one byte per read, and ErrorOf turns any raised error into its
 * message so expected failures compare as strings. The tests cover encoding detection, entity and
 * _xHHHH_ decoding, namespace scopes, duplicate attributes, named sources in messages, text cut
 * near the 65536 mark, deep nesting and the value length limit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "Core/XmlReader.h"

namespace tabulor {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct Doc {
    // The reader is built from stream, and members initialise in declaration order, so stream must
    // stay declared before reader.
    explicit Doc(const std::string& utf8) : stream(Bytes(utf8)), reader(stream) {}
    explicit Doc(std::vector<std::uint8_t> bytes) : stream(std::move(bytes)), reader(stream) {}
    TMemoryStream stream;
    TXmlReader reader;
};

// EConvertError is tried first and marked with the prefix "convert: " so conversion failures read
// apart from other reader errors. A call that raises nothing yields "no error", and other
// exception types pass on to the test framework.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EConvertError& e) {
        return std::string("convert: ") + e.what();
    } catch (const EVevaRuzException& e) {
        return e.what();
    }
    return "no error";
}

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// The text of the first element of a document.
std::u16string FirstValue(const std::string& xml) {
    Doc d(xml);
    // Read moves onto the first element, and ReadValue returns its text.
    d.reader.Read();
    return d.reader.ReadValue();
}

TEST(XmlReader, EncodingsFromTheFirstBytes) {
    // Without a byte order mark, a zero after each ASCII byte marks little-endian UTF-16. FE FF
    // marks big-endian, and EF BB BF marks UTF-8.
    std::vector<std::uint8_t> le = {'<', 0, 'a', 0, '>', 0, 0xFC, 0, '<', 0, '/', 0, 'a', 0, '>', 0};
    std::vector<std::uint8_t> be = {0xFE, 0xFF, 0, '<', 0, 'a', 0, '>', 0x20, 0xAC, 0, '<', 0, '/', 0, 'a', 0, '>'};
    std::vector<std::uint8_t> bom8 = {0xEF, 0xBB, 0xBF, '<', 'a', '>', 0xC3, 0xBC, '<', '/', 'a', '>'};
    for (auto [bytes, expected] : {std::pair{le, u"\u00fc"}, std::pair{be, u"\u20ac"}, std::pair{bom8, u"\u00fc"}}) {
        Doc d(bytes);
        ASSERT_TRUE(d.reader.Read());
        EXPECT_EQ(d.reader.LocalName(), u"a");
        EXPECT_EQ(d.reader.ReadValue(), expected);
    }
    // Two bytes are too few, so constructing the reader raises before any Read.
    EXPECT_EQ(ErrorOf([] { Doc d("<a"); }), "Invalid XML file.");
}

TEST(XmlReader, EntitiesReferencesAndEscapes) {
    struct Case {
        const char* xml;
        std::u16string value;
        const char* error;
    };
    // Character references need a lower-case x and at least one digit, or integer conversion
    // raises; unknown entities and code points above U+10FFFF are invalid. An _xHHHH_ escape needs
    // exactly four hex digits, in either case. Line ends become a line feed in text, comments and
    // processing instructions vanish, CDATA is kept raw, and blanks are kept. A cut UTF-8 sequence
    // becomes U+FFFD, and text followed by a child element cannot be read as one value.
    const Case cases[] = {
        {"<a>&#x41;&#65;</a>", u"AA", nullptr},
        {"<a>&amp;&lt;&gt;&quot;&apos;</a>", u"&<>\"'", nullptr},
        {"<a>&#x1F600;</a>", u"\U0001F600", nullptr},
        {"<a>&#X41;</a>", u"", "convert: '#X41' is not a valid integer value"},
        {"<a>&#x;</a>", u"", "convert: '#x' is not a valid integer value"},
        {"<a>&nbsp;</a>", u"", "Invalid XML file."},
        {"<a>&#x110000;</a>", u"", "Invalid XML file."},
        {"<a>&#9999999999;</a>", u"", "Invalid XML file."},
        {"<a>&amp more text</a>", u"", "Invalid XML file."},  // no ';' among 11 characters: an unknown entity
        {"<a>&am", u"", "Reached the end of the xml file."},
        {"<a>x_x000D_y_x00D_z_x000d_</a>", u"x\ry_x00D_z\r", nullptr},
        {"<a>_x_x0041_ _x004g_</a>", u"_xA _x004g_", nullptr},
        {"<a>a\r\nb\rc\nd</a>", u"a\nb\nc\nd", nullptr},
        {"<a>1<!-- note --><?pi x?>2<![CDATA[<3>&amp;]]></a>", u"12<3>&amp;", nullptr},
        {"<a>  kept  </a>", u"  kept  ", nullptr},
        {"<a/>", u"", nullptr},
        {"<a>\xC3</a>", u"\uFFFD", nullptr},
        {"<a>x<b/></a>", u"", "Invalid XML file."},
        {"<a>endless text", u"", "Reached the end of the xml file."},
    };
    for (const Case& c : cases) {
        std::u16string got;
        // FirstValue runs inside ErrorOf, so an expected error and a wrong value are reported
        // separately.
        std::string error = ErrorOf([&] { got = FirstValue(c.xml); });
        EXPECT_EQ(error, c.error ? c.error : "no error") << c.xml;
        if (!c.error) {
            EXPECT_EQ(U8(got), U8(c.value)) << c.xml;
        }
    }
}

TEST(XmlReader, AttributeValues) {
    // Attributes accept either quote and blanks around the equals sign.
    Doc d("<a x='a\r\nb' y=\"&lt;_x0041_&#x42;\" z = \"it's\"/>");
    ASSERT_TRUE(d.reader.Read());
    EXPECT_TRUE(d.reader.IsEmptyElement());
    EXPECT_EQ(d.reader.GetAttribute(u"x"), u"a\r\nb");  // no line-end conversion in attributes
    EXPECT_EQ(d.reader.GetAttribute(u"y"), u"<AB");
    EXPECT_EQ(d.reader.GetAttribute(u"z"), u"it's");
    EXPECT_EQ(d.reader.GetAttribute(u"missing"), u"");
    EXPECT_EQ(d.reader.AttributeCount(), 3u);
    // The empty element has no end event, so the next Read finds nothing.
    EXPECT_FALSE(d.reader.Read());
}

TEST(XmlReader, ManyAttributesAllFound) {
    std::string xml = "<a xmlns:p='urn:p' xmlns:q='urn:q'";
    for (int i = 1; i <= 12; ++i) xml += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
    xml += " p:k='pk' q:k='qk'/>";  // same local name, different namespaces: both fine
    Doc d(xml);
    ASSERT_TRUE(d.reader.Read());
    // Twelve plain attributes and two prefixed ones make fourteen.
    EXPECT_EQ(d.reader.AttributeCount(), 14u);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(U8(d.reader.GetAttribute(Utf8ToUtf16("n" + std::to_string(i)))), std::to_string(i));
    // A prefixed attribute is found by local name and namespace URI.
    EXPECT_EQ(d.reader.GetAttribute(u"k", u"urn:q"), u"qk");
    EXPECT_EQ(d.reader.GetAttribute(u"k", u"urn:p"), u"pk");
    EXPECT_EQ(d.reader.GetAttribute(u"k"), u"");  // beyond the inline ones only unprefixed names match

    std::string dup = "<a xmlns:p='u' xmlns:q='u'";
    for (int i = 1; i <= 11; ++i) dup += " n" + std::to_string(i) + "='x'";
    dup += " p:k='1' q:k='2'/>";  // two prefixes, one URI: the same attribute twice
    // Thirteen attributes take the reader past the first eleven. There, two prefixes bound to one
    // URI make the same key and raise.
    EXPECT_EQ(ErrorOf([&] { Doc e(dup); e.reader.Read(); }), "Duplicated key in uDictionary");
}

TEST(XmlReader, NamespaceScopes) {
    Doc d("<a xmlns:x='u' xmlns='d'><x:b xmlns:x='inner'/><x:c/></a><x:c/>");
    ASSERT_TRUE(d.reader.Read());
    EXPECT_EQ(d.reader.NamespaceUri(), u"d");
    ASSERT_TRUE(d.reader.Read());
    EXPECT_EQ(d.reader.Prefix(), u"x");
    EXPECT_EQ(d.reader.NamespaceUri(), u"inner");
    ASSERT_TRUE(d.reader.Read());
    EXPECT_EQ(d.reader.NamespaceUri(), u"u");  // the inner binding ended with b
    ASSERT_TRUE(d.reader.Read());
    EXPECT_TRUE(d.reader.IsEndElement());
    EXPECT_EQ(d.reader.NamespaceUri(), u"d");  // an end tag still sees its element's scope
    ASSERT_TRUE(d.reader.Read());
    // The fifth Read reaches the x:c after a has closed, where x is no longer bound.
    EXPECT_EQ(ErrorOf([&] { d.reader.NamespaceUri(); }), "Namespace not found.");
    EXPECT_EQ(d.reader.NamespaceOfPrefix(u""), u"");
    // The empty prefix maps to the empty namespace, and xml maps to xml.
    EXPECT_EQ(d.reader.NamespaceOfPrefix(u"xml"), u"xml");
}

TEST(XmlReader, MalformedTags) {
    // DTD and entity declarations are refused with their own messages. Any other <! word and any
    // malformed attribute, tag or comment is invalid. A declaration, comments and a processing
    // instruction around one root are accepted.
    const char* cases[][2] = {
        {"<!DOCTYPE a><a/>", "The XML declares a DTD, which is not read."},
        {"<!ENTITY e 'x'><a/>", "The XML declares an entity, which is not read."},
        {"<!DOCTOR a><a/>", "Invalid XML file."},
        {"<a x></a>", "Invalid XML file."},
        {"<a x=1></a>", "Invalid XML file."},
        {"<a/ ></a>", "Invalid XML file."},
        {"<></a>", "Invalid XML file."},
        {"< a/>", "Invalid XML file."},
        {"<a =''/>", "Invalid XML file."},
        {"<a><!-- x -- y --></a>", "Invalid XML file."},
        {"<a><!-- never ends", "Reached the end of the xml file."},
        {"<a x='never ends", "Invalid XML file."},
        {"</a>", "Invalid XML file."},
        {"<a><b>", "Invalid XML file."},  // ends inside open elements
        {"<?xml version='1.0'?><!-- c --><a/><?pi?>", "no error"},
    };
    for (auto& c : cases) {
        std::string error = ErrorOf([&] {
            Doc d(c[0]);
            // At most ten Reads, so a reader that kept returning true could not hang the test.
            for (int i = 0; i < 10 && d.reader.Read(); ++i) {
            }
        });
        EXPECT_EQ(error, c[1]) << c[0];
    }
}

// A reader told what it reads names it in every error: the message says where.
TEST(XmlReader, NamedDocumentsSayWhere) {
    auto errorIn = [](const std::string& xml) {
        return ErrorOf([&] {
            TMemoryStream stream(Bytes(xml));
            TXmlReader reader(stream, u"part /xl/workbook.xml");
            // Calling NamespaceUri on each tag makes the unbound prefix of x:a raise.
            for (int i = 0; i < 10 && reader.Read(); ++i) reader.NamespaceUri();
        });
    };
    const char* cases[][2] = {
        {"<?xml version='1.0'?><!DOCTYPE workbook [<!ENTITY e 'x'>]><workbook/>",
         "Part /xl/workbook.xml declares a DTD, which is not read."},
        {"<a x='1' x='2'/>", "no error"},  // among the first eleven the first one counts
        {"<a a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a10='' a11='' b='' b=''/>",
         "An element in part /xl/workbook.xml has the attribute \"b\" twice."},
        {"<a><b>", "Invalid XML file in part /xl/workbook.xml."},
        {"<a><!-- never ends", "Reached the end of the xml file in part /xl/workbook.xml."},
        {"<x:a/>", "Namespace not found in part /xl/workbook.xml."},
        {"<", "Invalid XML file in part /xl/workbook.xml."},  // fewer than 3 bytes
    };
    for (auto& c : cases) EXPECT_EQ(errorIn(c[0]), c[1]) << c[0];
}

// The last event is never repeated: a part cut inside an element ends in an error.
TEST(XmlReader, TruncatedPartDoesNotRepeatTheLastTag) {
    // The events before the cut are a, b, the end of b, and c. The next Read raises instead of
    // repeating c, so moves ends at 4.
    Doc d("<a><b>1</b><c>");
    int moves = 0;
    EXPECT_EQ(ErrorOf([&] {
                  while (d.reader.Read()) ++moves;
              }),
              "Invalid XML file.");
    EXPECT_EQ(moves, 4);
}

TEST(XmlReader, SkipAndInnerXml) {
    {
        // Skip from the outer a passes the nested a of the same name and lands on b.
        Doc d("<r><a><a>1</a></a><b/></r>");
        d.reader.Read();
        d.reader.Read();
        ASSERT_TRUE(d.reader.Skip());
        EXPECT_EQ(d.reader.LocalName(), u"b");
    }
    {
        // A nested element of the same name written empty with attributes, and an end tag
        // inside a comment, CDATA and an attribute, do not end the element early.
        Doc d("<r><a><a x='1'/><!-- </a> --><![CDATA[</a>]]><c v='</a>'>t</c></a><b/></r>");
        d.reader.Read();
        d.reader.Read();
        // The inner text comes back as written, single quotes included, and the reader stops on
        // a's end tag.
        EXPECT_EQ(U8(d.reader.ReadInnerXml()), "<a x='1'/><!-- </a> --><![CDATA[</a>]]><c v='</a>'>t</c>");
        EXPECT_TRUE(d.reader.IsEndElement());
        ASSERT_TRUE(d.reader.Read());
        EXPECT_EQ(d.reader.LocalName(), u"b");
        ASSERT_TRUE(d.reader.Read());
        EXPECT_EQ(d.reader.LocalName(), u"r");
        EXPECT_FALSE(d.reader.Read());
    }
    {
        Doc d("<r><a><b>never closed</b>");
        d.reader.Read();
        d.reader.Read();
        // Skip on an a that never closes reaches the end of input and raises.
        EXPECT_EQ(ErrorOf([&] { d.reader.Skip(); }), "Reached the end of the xml file.");
    }
}

TEST(XmlReader, TextContentStopsBeforeAChild) {
    Doc d("<a>text<b>in b</b></a>");
    d.reader.Read();
    std::u16string text = u"stale";
    // Text followed by a child gives false and clears the string, leaving the reader where the
    // next Read finds b.
    EXPECT_FALSE(d.reader.ReadTextContent(text));
    EXPECT_EQ(text, u"");
    ASSERT_TRUE(d.reader.Read());
    EXPECT_EQ(d.reader.LocalName(), u"b");
    // ReadValue leaves the reader on b's end tag.
    EXPECT_EQ(d.reader.ReadValue(), u"in b");
    EXPECT_TRUE(d.reader.IsEndElement());
}

TEST(XmlReader, OuterXmlReadsBackAsTheSameElement) {
    Doc d("<r><x:a xmlns:x='urn:x' k='1 &amp; &lt;2&gt; &quot;q&quot;' x:m='y'><b>t&amp;</b><c/></x:a><z/></r>");
    d.reader.Read();
    d.reader.Read();
    // The outer XML carries its namespace declaration, so it parses on its own, and the reader
    // moves on to z.
    const std::string outer = U8(d.reader.ReadOuterXml());
    EXPECT_EQ(d.reader.LocalName(), u"z");
    Doc again(outer);
    ASSERT_TRUE(again.reader.Read());
    EXPECT_EQ(again.reader.NamespaceUri(), u"urn:x");
    // The escaped attribute and element text decode back to the originals.
    EXPECT_EQ(again.reader.GetAttribute(u"k"), u"1 & <2> \"q\"");
    EXPECT_EQ(again.reader.GetAttribute(u"m", u"urn:x"), u"y");
    ASSERT_TRUE(again.reader.Read());
    EXPECT_EQ(again.reader.ReadValue(), u"t&");
}

// Past the last tag no tag is current: the root read as XML leaves no name behind.
TEST(XmlReader, NoTagAfterTheLastOne) {
    Doc d("<r a='1'><b/></r>\n");
    ASSERT_TRUE(d.reader.Read());
    // Attribute quotes are written as double quotes, and the trailing newline leaves no further
    // tag.
    EXPECT_EQ(U8(d.reader.ReadOuterXml()), "<r a=\"1\"><b/></r>");
    EXPECT_EQ(d.reader.QualifiedName(), u"");
    EXPECT_EQ(d.reader.LocalName(), u"");
    EXPECT_TRUE(d.reader.Eof());
    EXPECT_FALSE(d.reader.Read());
}

TEST(XmlReader, ReadValueAsIntAndEndElement) {
    Doc d("<r><n> -42 </n><m>x1</m></r>");
    d.reader.Read();
    d.reader.Read();
    // Blanks around the number are allowed. ReadEndElement then matches n's end tag, so the next
    // value read is m's.
    EXPECT_EQ(d.reader.ReadValueAsInt(), -42);
    EXPECT_TRUE(d.reader.ReadEndElement(u"n"));
    EXPECT_EQ(ErrorOf([&] { d.reader.ReadValueAsInt(); }), "convert: 'x1' is not a valid integer value");
    // A wrong end-tag name is invalid.
    EXPECT_EQ(ErrorOf([&] { d.reader.ReadEndElement(u"other"); }), "Invalid XML file.");
}

// Malformed UTF-8 becomes U+FFFD without stalling, however many continuation bytes follow,
// and characters cut by the block boundary arrive whole.
TEST(XmlReader, Utf8AcrossBlocksAndMalformedBytes) {
    std::string xml = "<a>";
    xml += std::string(100000, '\x80');
    xml += "</a>";
    // Each of the 100000 stray continuation bytes becomes one U+FFFD.
    EXPECT_EQ(FirstValue(xml), std::u16string(100000, u'\uFFFD'));

    std::string text;
    std::u16string expected;
    for (int i = 0; i < 40000; ++i) {
        // Each pair of a 3-byte and a 4-byte character takes 7 bytes and gives three UTF-16 units,
        // so 40000 pairs make 280000 bytes.
        text += "\xE2\x82\xAC\xF0\x9F\x98\x80";  // euro sign, emoji
        expected += u"\u20ac\U0001F600";
    }
    // Shifting by zero to three blanks changes where each multibyte character falls against the
    // block edges.
    for (int shift = 0; shift < 4; ++shift)
        EXPECT_EQ(FirstValue("<a>" + std::string(shift, ' ') + text + "</a>"), std::u16string(shift, u' ') + expected);
}

// A tag is read the same wherever the blocks the source is decoded in cut it: names,
// prefixes, values (plain, with a reference or an escape, not ASCII) and the empty mark.
TEST(XmlReader, TagsCutByTheBlockBoundaryReadTheSame) {
    const std::string tag = "<c r=\"A1\" p:s = '7' t=\"&lt;\xC3\xBC_x0041_\" k=\"\xE2\x82\xACv\"/>";
    // Each step moves the tag one byte later, from before the 65536 mark to past it, so the mark
    // falls at many points inside the tag.
    for (std::size_t pad = 65536 - tag.size() - 4; pad < 65536 + 2; ++pad) {
        Doc d("<a xmlns:p='urn:p'>" + std::string(pad, ' ') + tag + "</a>");
        ASSERT_TRUE(d.reader.Read());
        ASSERT_TRUE(d.reader.Read());
        EXPECT_EQ(d.reader.LocalName(), u"c") << pad;
        EXPECT_TRUE(d.reader.IsEmptyElement()) << pad;
        ASSERT_EQ(d.reader.AttributeCount(), 4u) << pad;
        EXPECT_EQ(d.reader.GetAttribute(u"r"), u"A1") << pad;
        // The prefix p resolves through the root's declaration even when the tag is cut.
        EXPECT_EQ(d.reader.GetAttribute(u"s", u"urn:p"), u"7") << pad;
        EXPECT_EQ(d.reader.GetAttribute(u"t"), u"<\u00fcA") << pad;
        EXPECT_EQ(d.reader.GetAttribute(u"k"), u"\u20acv") << pad;
        ASSERT_TRUE(d.reader.Read());
        EXPECT_TRUE(d.reader.IsEndElement());
        EXPECT_EQ(d.reader.LocalName(), u"a");
        EXPECT_FALSE(d.reader.Read());
    }
}

// A source that delivers one byte per read is not taken for a finished one.
class TrickleStream : public TStream {
public:
    explicit TrickleStream(std::string s) : s_(std::move(s)) {}
    std::size_t Read(void* b, std::size_t n) override {
        // Returns 0 only at the end or when asked for nothing, and otherwise exactly one byte.
        if (pos_ >= s_.size() || n == 0) return 0;
        static_cast<char*>(b)[0] = s_[pos_++];
        return 1;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return std::int64_t(pos_); }
    // Size reports the whole text even though reads trickle.
    std::int64_t Size() override { return std::int64_t(s_.size()); }

private:
    std::string s_;
    std::size_t pos_ = 0;
};

TEST(XmlReader, TrickleSource) {
    // Multibyte characters and escapes that arrive one byte at a time decode the same.
    TrickleStream s("<a k='v'>\xC3\xBC_x0041_</a>");
    TXmlReader r(s);
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.GetAttribute(u"k"), u"v");
    EXPECT_EQ(r.ReadValue(), u"\u00fcA");
    EXPECT_FALSE(r.Read());
}

// A million nested elements, each declaring a prefix: no recursion, no quadratic lookup.
TEST(XmlReader, DeepNesting) {
    const int depth = 1000000;
    std::string xml;
    // Each level takes 17 bytes to open and 6 to close, so 30 per level is enough.
    xml.reserve(depth * 30);
    for (int i = 0; i < depth; ++i) xml += "<p:e xmlns:p='u'>";
    for (int i = 0; i < depth; ++i) xml += "</p:e>";
    Doc d(xml);
    int starts = 0, ends = 0;
    while (d.reader.Read()) {
        if (d.reader.IsEndElement()) ++ends;
        else ++starts;
        // Reached once, at the 500000th start, where the innermost binding still resolves.
        if (starts == depth / 2 && ends == 0) {
            EXPECT_EQ(d.reader.NamespaceUri(), u"u");
        }
    }
    EXPECT_EQ(starts, depth);
    EXPECT_EQ(ends, depth);

    // Skip from the outer p:e must pass a million levels and land on after.
    Doc s("<r>" + xml + "<after/></r>");
    s.reader.Read();
    s.reader.Read();
    ASSERT_TRUE(s.reader.Skip());
    EXPECT_EQ(s.reader.LocalName(), u"after");
}

TEST(XmlReader, ValueLengthLimit) {
    Doc d("<a>" + std::string(5000, 'x') + "</a>");
    // The limit is set before reading; 5000 characters exceed 4096, so the value is refused as
    // invalid.
    d.reader.SetMaxValueLength(4096);
    d.reader.Read();
    EXPECT_EQ(ErrorOf([&] { d.reader.ReadValue(); }), "Invalid XML file.");
}

}  // namespace
}  // namespace tabulor
