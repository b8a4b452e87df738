#pragma once
// A small forward-only pull reader for the XML parts of a package: it steps from tag to tag,
// exposes the current tag's names and attributes, and reads an element's text. It resolves
// namespace prefixes, expands the predefined entities and character references and the
// _xHHHH_ escapes of spreadsheet text, and skips comments, processing instructions and the
// XML declaration. It does not validate and has no document type support.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/XmlReaderNamespaces.h"
#include "Core/XmlReaderSource.h"
#include "Core/Stream.h"

namespace tabulor {

struct TXmlAtt {
    std::u16string Name;    // local name
    std::u16string Value;
    std::u16string Prefix;
};

class TXmlReader {
public:
    // Longest text a single value, attribute value or raw inner XML may have, in UTF-16
    // units; longer ones raise "Invalid XML file." instead of exhausting memory.
    static constexpr std::size_t DefaultMaxValueLength = std::size_t{16} << 20;
    static constexpr std::size_t MaxNameLength = 64 * 1024;

    // Reads from the stream's current position; the stream must outlive the reader.
    explicit TXmlReader(TStream& stream);
    // The same for a named document: subject says what it is in a sentence ("part
    // /xl/workbook.xml", "stream EncryptionInfo"), and every error names it.
    TXmlReader(TStream& stream, const std::u16string& subject);

    // Moves to the next start or end tag; false at the end of the data. Raises "Invalid XML
    // file." when the data ends while an element is still open.
    bool Read();

    const std::u16string& QualifiedName() const { return qualifiedName_; }
    // A name without prefix is its own local name: no second copy is kept of it.
    const std::u16string& LocalName() const { return hasPrefix_ ? localName_ : qualifiedName_; }
    const std::u16string& Prefix() const { return prefix_; }
    const std::u16string& NamespaceUri();
    // See TNamespaceStack::Version.
    std::uint64_t NamespaceVersion() const { return namespaces_.Version(); }
    // The empty text for the empty prefix; raises "Namespace not found." when unbound.
    std::u16string NamespaceOfPrefix(const std::u16string& prefix);
    bool IsEndElement() const { return isEndElement_; }
    bool IsEmptyElement() const { return isEmptyElement_; }

    // Empty when there is no such attribute. Without a URI: the first of the first 11
    // attributes with that local name whatever its prefix, beyond them only an unprefixed one.
    std::u16string GetAttribute(const std::u16string& localName);
    std::u16string GetAttribute(const std::u16string& localName, const std::u16string& namespaceUri);
    // Null when absent; avoids a copy on hot paths.
    const std::u16string* FindAttribute(const std::u16string& localName);
    std::size_t AttributeCount() const { return attCount_; }
    std::vector<TXmlAtt> GetAttributes() const;

    // The text of a simple element; afterwards the reader stands on its end tag. Raises
    // "Invalid XML file." when a child element follows.
    std::u16string ReadValue();
    std::int32_t ReadValueAsInt();
    // True with the text when only text follows up to the end tag; false with the empty text
    // when a child element comes first (the reader then stands just before it).
    bool ReadTextContent(std::u16string& text);
    // Moves past the end of the current element and on to the next tag.
    bool Skip();
    // The raw text between the start tag and its end tag; afterwards the reader stands on the
    // end tag.
    std::u16string ReadInnerXml();
    // The element rebuilt as XML text, then the next tag.
    std::u16string ReadOuterXml();
    // The current tag must have that qualified name; then Read.
    bool ReadEndElement(const std::u16string& qualifiedName);
    bool Eof() { return source_.AtEnd(); }

    void SetMaxValueLength(std::size_t units) { maxValueLength_ = units; }

private:
    [[noreturn]] void Fail(const char16_t* text) const;
    [[noreturn]] void FailDeclaration(int first);
    [[noreturn]] void FailRepeatedAttribute(const std::u16string& name) const;
    const std::u16string& LookupNamespace(const std::u16string& prefix);
    void ClearTag();
    bool SkipToTagStart();
    void SkipComment();
    void SkipProcessingInstruction();
    void ReadCData(std::u16string* out);
    void ReadName(std::u16string& out);
    void ReadNameSlow(std::u16string& out);
    // Reads an element's qualified name and splits it.
    void ReadElementName();
    void ReadAttributes();
    bool ReadPlainAttributesInBuffer();
    void ReadAttributeValue(char16_t quote, std::u16string& out);
    void AppendEntity(std::u16string& out);
    bool TryEscape(std::u16string& out);
    void SkipWhitespaceInTag();
    void SkipWhitespaceInTagSlow();
    void CheckOverflowAttributes();
    void EndCurrentElementByScan(std::u16string* raw);
    void Append(std::u16string& out, const char16_t* p, std::size_t n);
    std::size_t Buffered(const char16_t* atEnd);
    const std::u16string& UriOfAttribute(const TXmlAtt& att);

    std::u16string subject_;
    TXmlStreamReader source_;
    TNamespaceStack namespaces_;
    std::u16string qualifiedName_, localName_, prefix_;
    bool hasPrefix_ = false;  // localName_ holds the local name; else it is qualifiedName_
    bool isEndElement_ = false;
    bool isEmptyElement_ = false;
    std::vector<TXmlAtt> atts_;  // reused: only the first attCount_ are current
    std::size_t attCount_ = 0;
    std::vector<std::pair<std::u16string, std::u16string>> declarations_;  // on the current tag
    std::size_t declarationCount_ = 0;
    std::size_t lastColon_ = std::u16string::npos;
    std::int64_t openElements_ = 0;
    std::size_t maxValueLength_ = DefaultMaxValueLength;
};

}  // namespace tabulor
