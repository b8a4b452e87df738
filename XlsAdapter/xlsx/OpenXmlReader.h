#pragma once
// The reader the XLSX loaders read through: it opens the package (an encrypted package is
// refused or decrypted first), finds the main workbook part, moves between the parts related
// to it, and walks the current part's XML tag by tag with typed attribute access. Mark-up
// compatibility blocks are resolved on the way: the reader delivers a block's Fallback content
// and passes over its Choices.
//
// The element loop every part loader uses (TXlsxElementLoop does the bookkeeping): standing on
// an element's start tag,
//
//     TXlsxElementLoop children(reader);
//     while (children.Next()) {                       // standing on a child's start tag
//         switch (reader.Token()) {
//             case xt_numFmts: ReadNumFmts(reader); break;   // consumes the child whole
//             default: reader.SkipElement();                 // or ReadElementXml() to keep it
//         }
//     }
//     // now on the tag after the element's end tag
//
// A handler consumes its child whole and ends on the tag after it: an element read through its
// attributes alone ends with FinishElement, one whose children are read runs a loop of its own,
// one that is dropped goes through SkipElement. A handler that leaves the reader where it was
// gets its child skipped by Next(), so a loop over file data always advances.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Core/CellAddress.h"
#include "Core/Stream.h"
#include "Core/XmlReader.h"
#include "XlsAdapter/package/PackageReader.h"
#include "XlsAdapter/xlsx/XlsxNames.h"

namespace tabulor {

// A package that is no workbook the readers know: reader error 4 with a text that says what it is.
[[noreturn]] void RefusePackage(const std::u16string& text);
// How a refusal of a pre-release package ends, whichever part shows the old form.
inline constexpr std::u16string_view kOnlyTheFinalFormIsRead =
    u"which is not read: only the final form of the format is. Save it as .xlsx or .xls to convert it.";

class TEncryptionData;

struct TXlsxAttribute {
    std::u16string NamespaceUri;
    std::u16string LocalName;
    std::u16string Value;
    std::u16string Prefix;
};

// What a move into a related part saves: the part, its XML reader and its main namespace.
struct TXlState {
    std::unique_ptr<TPackagePartReader> Part;
    std::unique_ptr<TXmlReader> Xml;
    std::u16string MainNamespace;
    bool AtEnd = false;
};

// Whether the reader needs a part or only keeps it for writing back: a needed part that a
// relationship names and the package lacks fails the open (reader error 85), a kept one is
// just absent (reported through the trace).
enum class TPartUse { Needed, KeptOnly };

class TOpenXmlReader {
public:
    // The error-action bit that makes a missing binary part an error (set by default).
    static constexpr std::int32_t ErrorOnMissingPart = 0x10;

    // Opens the package at the stream's position (the stream must outlive the reader). With
    // detect set, a stream that is no zip package only sets NotAPackage(). An encrypted package
    // without encryption data is reader error 52. findMainPart: a package without main part is
    // reader error 4, and so is a package whose main part is no workbook (a binary workbook,
    // a document, a presentation) or is in the strict form, each with a text that says so.
    TOpenXmlReader(TStream& stream, bool findMainPart, bool recovery, std::int32_t errorActions,
                   std::u16string fileName, TEncryptionData* encryption, bool detect);
    ~TOpenXmlReader();
    TOpenXmlReader(const TOpenXmlReader&) = delete;
    TOpenXmlReader& operator=(const TOpenXmlReader&) = delete;

    bool NotAPackage() const { return notAPackage_; }
    // The package was encrypted and is read through its decrypting stream.
    bool Decrypted() const { return decrypted_ != nullptr; }
    const std::u16string& MainPartName() const { return mainPartName_; }
    const std::u16string& FileName() const { return fileName_; }
    TPackageReader& Package() { return *package_; }

    // ---- Moving between parts (each closes the current part first, unless it says otherwise) ----
    void OpenMainPart(bool& macroEnabled, bool& isTemplate);
    void OpenMainRelatedPartByType(const std::u16string& type, const std::u16string& mainNamespace,
                                   TPartUse use = TPartUse::Needed);
    // The part that the main part's first relationship of that type names, resolved; empty when
    // there is none.
    std::u16string MainRelatedPartName(const std::u16string& type);
    void OpenSharedStringsPart();
    void OpenStylesPart();
    void OpenConnectionsPart();
    // An id the main part does not have is an error that names the id and the part.
    void OpenMainRelatedPartById(const std::u16string& id, const std::u16string& mainNamespace = xlsxns::SpreadsheetMain);
    void OpenPackageRelatedPart(const std::u16string& type, const std::u16string& mainNamespace);
    // The empty name opens nothing.
    void OpenPart(const std::u16string& partName, const std::u16string& mainNamespace);
    // Keeps the current part on the stack and opens its relationship with that id.
    void PushAndOpenRelatedPart(const std::u16string& id, const std::u16string& mainNamespace);
    // "Index out of bounds" on an empty stack.
    void PopPart();
    void ClosePart();
    bool HasPart() const { return xml_ != nullptr; }
    // The current part's name (empty when none is open).
    std::u16string CurrentPartName() const;

    // Relationships of the current part: the targets of a type, resolved, in order; one target
    // by id as written.
    std::vector<std::u16string> GetRelationshipTargets(const std::u16string& type) const;
    std::u16string GetRelationshipTarget(const std::u16string& id) const;
    // Whether the current part, or the main part, has a relationship with that id.
    bool HasRelationship(const std::u16string& id) const;
    bool MainPartHasRelationship(const std::u16string& id);

    // Binary parts. The whole content of the part with `leading` zero bytes in front, and its
    // content type; false with nothing when the target is "NULL" or, under the recovery flag or
    // without the missing-part error action, when the package lacks the part (reported through
    // the trace); otherwise a missing part is reader error 85. A part only kept for writing back
    // (TPartUse::KeptOnly) is just absent when the package lacks it, and so is one whose
    // relationship id the current part does not have.
    bool ReadRelatedPartBytesById(const std::u16string& id, std::size_t leading, std::vector<std::uint8_t>& bytes,
                                  std::u16string& contentType, TPartUse use = TPartUse::Needed);
    bool ReadRelatedPartBytesFromAttribute(const std::u16string& attribute, std::size_t leading,
                                           std::vector<std::uint8_t>& bytes, std::u16string& contentType,
                                           TPartUse use = TPartUse::Needed);
    bool ReadMainRelatedPartBytesByType(const std::u16string& type, std::size_t leading, std::vector<std::uint8_t>& bytes,
                                        std::u16string& contentType);
    bool ReadPartBytesFromTarget(const std::u16string& sourcePart, const std::u16string& target, std::size_t leading,
                                 std::vector<std::uint8_t>& bytes, std::u16string& contentType,
                                 TPartUse use = TPartUse::Needed);

    // ---- Walking the current part ----
    // The next start or end tag, mark-up compatibility resolved; false at the end.
    bool NextTag();
    bool IsEndElement() const { return !xml_ || xml_->IsEndElement(); }
    bool IsEmptyElement() const { return xml_ && xml_->IsEmptyElement(); }
    const std::u16string& QualifiedName() const;
    const std::u16string& LocalName() const;
    const std::u16string& Prefix() const;
    const std::u16string& NamespaceUri() const;
    // The local name in the current main namespace, else namespace URI + ":" + local name.
    const std::u16string& ElementName();
    // The token of ElementName(); xt_None for names no reader knows.
    TXlsxToken Token();
    // True (and on the next tag) at the end tag of `qualifiedName`; reader error 4 at any other
    // end tag; false at a start tag.
    bool AtEndOf(const std::u16string& qualifiedName);
    // For an element whose children are not read: on to the tag after it.
    void FinishElement();
    // Past the element, children and all, onto the next tag.
    void SkipElement();
    // The element as XML text, then the next tag.
    std::u16string ReadElementXml();
    // The element's text (the reader then stands on the next tag).
    std::u16string ReadValue();
    // The same into a buffer the caller keeps, so that hot loops allocate nothing.
    void ReadValueInto(std::u16string& text);
    std::int32_t ReadValueAsInt();
    double ReadValueAsDouble();
    std::u16string ReadInnerXml();
    bool Eof() const;
    // Standing on a tag of an open part (not before the first one, not past the last one).
    bool OnTag() const { return xml_ && !atEnd_; }
    // Reader error 4 naming the current part and what is wrong in it.
    [[noreturn]] void RaiseInvalid(const std::u16string& what) const;
    // Reader error 4 for the end tag the reader stands on, which stands `where` ("where a value
    // belongs").
    [[noreturn]] void RaiseStrayEndTag(std::u16string_view where) const;
    // The current part ends while elements are open: the damaged-or-cut-short error naming it.
    [[noreturn]] void RaiseUnclosed() const;
    // The current tag is in the part's main namespace.
    bool InMainNamespace() const;
    // Moves made so far; a loop compares it to see that a handler consumed its element.
    std::uint64_t MoveCount() const { return moves_; }

    // ---- Attributes of the current tag (a missing attribute gives the default) ----
    std::u16string GetAttribute(const std::u16string& name) const;
    std::u16string GetAttribute(const std::u16string& name, const std::u16string& namespaceUri) const;
    std::u16string GetRelationshipAttribute(const std::u16string& name) const {
        return GetAttribute(name, xlsxns::Relationships);
    }
    // Null when absent; no copy.
    const std::u16string* FindAttribute(const std::u16string& name) const { return OnTag() ? xml_->FindAttribute(name) : nullptr; }
    std::size_t AttributeCount() const { return OnTag() ? xml_->AttributeCount() : 0; }
    bool HasAttribute(const std::u16string& name) const;
    std::vector<TXlsxAttribute> GetAttributes() const;
    bool GetAttributeAsBool(const std::u16string& name, bool defaultValue) const;
    std::int32_t GetAttributeAsInt(const std::u16string& name, std::int32_t defaultValue) const;
    std::int64_t GetAttributeAsInt64(const std::u16string& name, std::int64_t defaultValue) const;
    double GetAttributeAsDouble(const std::u16string& name, double defaultValue) const;
    std::int64_t GetAttributeAsHex(const std::u16string& name, std::int64_t defaultValue) const;
    // The getters above are strict: a value that is no value of its kind raises the error of its
    // kind with the part, the element and the attribute named. They serve what the conversion
    // reads (cell values and styles, number formats, the date system, sheets and rows).
    //
    // Settings the conversion never reads: a value that is no value of its kind takes the
    // default (a password hash: none, 0; a cell or range: none), and the trace notes it, so that
    // a view, print or editing setting written oddly never costs the workbook.
    bool GetSettingAsBool(const std::u16string& name, bool defaultValue) const;
    std::int32_t GetSettingAsInt(const std::u16string& name, std::int32_t defaultValue) const;
    std::int64_t GetSettingAsInt64(const std::u16string& name, std::int64_t defaultValue) const;
    double GetSettingAsDouble(const std::u16string& name, double defaultValue) const;
    std::int64_t GetSettingAsHex(const std::u16string& name, std::int64_t defaultValue) const;
    TCellAddress GetSettingAsCellAddress(const std::u16string& name) const;
    TXlsCellRange GetSettingAsRange(const std::u16string& name, bool oneBased) const;
    // Items that are no range are left out.
    std::vector<TXlsCellRange> GetSettingAsRangeList(const std::u16string& name, bool oneBased) const;
    // A 16-bit password hash written in hexadecimal.
    std::uint16_t GetSettingAsPasswordHash(const std::u16string& name) const;
    // A setting whose value is one of a list of names: the position of the value in `names`;
    // the default for a missing or empty value and, with a note, for one that is none of them.
    std::int32_t GetSettingAsChoice(const std::u16string& name, std::initializer_list<std::u16string_view> names,
                                    std::int32_t defaultValue) const;
    // An index of the format (an unsigned integer) that the model holds in 31 bits: a value
    // that is no integer, or one outside 0 to 2147483647, raises the conversion error with the
    // part, the element and the attribute named; a missing or empty one gives the default.
    std::int64_t GetAttributeAsIndex(const std::u16string& name, std::int64_t defaultValue) const;
    // The same for a setting: such a value gives the default, and the trace notes it.
    std::int64_t GetSettingAsIndex(const std::u16string& name, std::int64_t defaultValue) const;
    // Notes that the setting's value (read, but out of the range its field holds) gave way to
    // the default.
    void NoteIgnoredSetting(const std::u16string& name) const;
    // The same for a value found otherwise (an attribute of another namespace).
    void NoteIgnoredSetting(const std::u16string& name, const std::u16string& value) const;
    // " (part P, element <E>, attribute A)": where a refused value stands.
    std::u16string AttributePlace(const std::u16string& name) const;
    double GetAttributeAsAngle(const std::u16string& name, double defaultValue) const;
    double GetAttributeAsPercent(const std::u16string& name) const;
    std::int64_t GetAttributeAsLength(const std::u16string& name, std::int64_t defaultValue) const;
    TCellAddress GetAttributeAsCellAddress(const std::u16string& name) const;
    // 0-based unless oneBased is set or the range is empty; a missing attribute gives the
    // empty (null) range.
    TXlsCellRange GetAttributeAsRange(const std::u16string& name, bool oneBased) const;
    std::vector<TXlsCellRange> GetAttributeAsRangeList(const std::u16string& name, bool oneBased) const;

private:
    void OpenPartStream(const std::u16string& partName, const std::u16string& mainNamespace,
                        TPartUse use = TPartUse::Needed);
    void ReportMissingPart(const std::u16string& partName) const;
    // The part's content type into `type`; false when a kept-only part has none (noted).
    bool KeptPartContentType(const std::u16string& partName, TPartUse use, std::u16string& type);
    void ReportIgnoredSetting(const std::u16string& name, const std::u16string& value) const;
    // parse() with a refusal that names the attribute's place.
    template <class F>
    auto Strictly(const std::u16string& name, F&& parse) const -> decltype(parse());
    // parse(), or the default with a note when the value is no value of its kind.
    template <class T, class F>
    T Leniently(const std::u16string& name, T defaultValue, F&& parse) const;
    [[noreturn]] static void RaiseNoPartOpen(const std::u16string& id);
    bool ReadRaw();
    bool Settle();
    bool EnterFallback();
    bool IsMarkupFallback();
    bool ReadPartBytes(const std::u16string& partName, std::size_t leading, std::vector<std::uint8_t>& bytes,
                       std::u16string& contentType, TPartUse use);

    // Held by every read of the archive while a read-ahead thread may be inflating a part.
    std::recursive_mutex archiveLock_;
    TStream* stream_ = nullptr;
    std::unique_ptr<TStream> decrypted_;
    std::unique_ptr<TPackageReader> package_;
    std::u16string fileName_;
    std::int32_t errorActions_;
    bool recovery_;
    bool notAPackage_ = false;
    std::u16string mainPartName_;
    std::unique_ptr<TPackagePartReader> part_;
    std::unique_ptr<TXmlReader> xml_;
    std::u16string mainNamespace_;
    // The URI InMainNamespace found equal last and the namespace version then: while neither
    // the bindings, the part nor the main namespace change, the same URI needs no compare.
    // ClosePart clears it, and every change of xml_ or mainNamespace_ comes after a ClosePart.
    mutable const std::u16string* matchedUri_ = nullptr;
    mutable std::uint64_t matchedVersion_ = 0;
    std::vector<TXlState> stack_;
    bool atEnd_ = false;
    std::u16string elementName_;
    std::uint64_t moves_ = 0;
};

// The element loop: constructed on a start tag; Next() stands on each child's start tag in turn
// and returns false once the element's end tag is passed.
class TXlsxElementLoop {
public:
    explicit TXlsxElementLoop(TOpenXmlReader& reader) : reader_(reader) {}
    bool Next();
    // The element's qualified name.
    const std::u16string& Name() const { return name_; }

private:
    TOpenXmlReader& reader_;
    std::u16string name_;
    bool started_ = false;
    bool done_ = false;
    std::uint64_t lastMove_ = 0;
};

}  // namespace tabulor
