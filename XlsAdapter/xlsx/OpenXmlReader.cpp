/*
 * Reads an Open XML spreadsheet package as a stream of tags for the workbook loaders. The
 * constructor decrypts an encrypted package, checks for the zip signature when asked, finds the
 * main part and refuses packages of other kinds with a message that names them. Callers then open
 * one part at a time by relationship type, id or name; a related part can be pushed over the
 * current one and popped back later, and the archive is read under one recursive lock that the
 * streams of large parts share. Within a part, NextTag walks the tags and resolves mark-up
 * compatibility blocks to their Fallback. The attribute getters come in strict forms that raise
 * with the attribute's place and lenient forms that report the value and return a default.
 * TXlsxElementLoop drives the children of one element and skips any child its handler leaves
 * unread.
 */
#include "XlsAdapter/xlsx/OpenXmlReader.h"

#include <array>
#include <cstring>
#include <string_view>

#include "Core/CellValue.h"
#include "Core/ErrorInfo.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/crypto/EncryptedPackage.h"
#include "XlsAdapter/xlsx/ReadAheadStream.h"

namespace tabulor {

namespace {

// Views: every tag is compared with them, and views compare the lengths first.
constexpr std::u16string_view kAlternateContent = u"AlternateContent";
// Matched by local name, together with the mark-up compatibility namespace in IsMarkupFallback.
constexpr std::u16string_view kFallback = u"Fallback";
// Block size for ReadPartBytes: the buffer grows by this much per read, so a part of 100000 bytes
// takes two full reads and a third that returns 0.
constexpr std::size_t kCopyBlock = 64 * 1024;
// Parts larger than this are inflated on a thread of their own while they are parsed.
constexpr std::uint32_t kReadAheadSize = 4u << 20;

// Peeks at the first four bytes and puts the stream back where it was, so that the caller reads
// from the same place whatever the answer.
bool StartsWithZipSignature(TStream& stream) {
    const std::int64_t start = stream.Position();
    std::uint8_t b[4] = {0, 0, 0, 0};
    const std::size_t got = stream.Read(b, 4);
    stream.SetPosition(start);
    // 'P', 'K', 3, 4 is the zip local file header signature. A stream shorter than four bytes is
    // never a package.
    return got == 4 && b[0] == 'P' && b[1] == 'K' && b[2] == 3 && b[3] == 4;
}

// The office-document relationship of the strict form of the format, whose parts use another
// set of namespaces that the readers do not know.
constexpr char16_t kStrictOfficeDocument[] = u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

// Finds the text anywhere in the content type, so that both the vendor and the standard spellings
// of a type match without their full strings.
bool Contains(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

// A package is not only a workbook: binary workbooks, documents and presentations share the
// container and the office-document relationship. Their main part's content type tells them
// apart, so that the refusal says what the file is instead of failing on its first part.
void RefuseOtherPackages(TPackageReader& package, const std::u16string& mainPart, bool strict) {
    // Stays empty when the content type cannot be read, and then no check below matches except the
    // strict one.
    std::u16string type;
    try {
        type = package.GetContentType(mainPart);
    } catch (const EVevaRuzException&) {
        // No content type: the main part itself says what is wrong when it is opened.
    }
    // The binary workbook is checked first, then documents, presentations and themes. The strict
    // refusal comes only when the type names none of these, so the message says what the file is
    // before it says which form it has.
    const char16_t* refusal = nullptr;
    if (Contains(type, u"spreadsheetml.sheet.binary") || Contains(type, u"ms-excel.sheet.binary"))
        refusal = u"A binary workbook (.xlsb) is not read. Save it as .xlsx or .xls to convert it.";
    else if (Contains(type, u"wordprocessingml") || Contains(type, u"ms-word."))
        refusal = u"The package is a word-processing document, not a workbook.";
    else if (Contains(type, u"presentationml") || Contains(type, u"ms-powerpoint."))
        refusal = u"The package is a presentation, not a workbook.";
    else if (Contains(type, u"officedocument.themeManager") || Contains(type, u"officedocument.theme+"))
        refusal = u"The package is a theme (.thmx), not a workbook.";
    else if (strict)
        refusal = u"Strict Open XML is not read. Save the workbook as .xlsx (not strict) or .xls to convert it.";
    // RefusePackage throws, so a refused package never reaches its main part.
    if (refusal) RefusePackage(refusal);
}

// Spreadsheets of other programs share the zip container but have no package relationships at
// all: the refusal names the format and what to do instead of a missing main part.
void RefuseForeignZipFiles(TZippyReader& zip) {
    // The common prefix of OpenDocument mimetypes; the spreadsheet kind is checked before any
    // other kind.
    constexpr std::string_view kOpenDocument = "application/vnd.oasis.opendocument.";
    // OpenDocument files keep their type in an entry named "mimetype" as plain text.
    if (zip.HasEntry(u"mimetype")) {
        std::unique_ptr<TStream> entry = zip.GetStream(u"mimetype");
        // Zero-filled and at most 96 bytes are read, so a long or missing text cannot overrun the
        // view made of what was read.
        char text[96] = {};
        const std::size_t got = entry->Read(text, sizeof text);
        const std::string_view mimetype(text, got);
        // The spreadsheet kind gets its own message with the conversion advice; every other
        // OpenDocument kind falls through to the general refusal below.
        if (mimetype.starts_with(std::string(kOpenDocument) + "spreadsheet"))
            RefusePackage(u"An OpenDocument spreadsheet (.ods) is not read. Save it as .xlsx or .xls to convert it.");
        // The kind is taken from the characters after the prefix up to the first one outside
        // lower-case letters, digits, '-' and '.', so "application/vnd.oasis.opendocument.text"
        // gives "text".
        if (mimetype.starts_with(kOpenDocument)) {
            std::u16string kind;
            for (char c : mimetype.substr(kOpenDocument.size())) {
                if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) break;
                kind.push_back(char16_t(c));
            }
            RefusePackage(u"The package is an OpenDocument file (" + kind + u"), not a workbook.");
        }
    }
    // A package of that program holds this entry where an Open XML package has _rels/.rels.
    if (zip.HasEntry(u"Index/Document.iwa"))
        RefusePackage(u"A Numbers spreadsheet (.numbers) is not read. Export it as .xlsx to convert it.");
}

// A main part named through another namespace than the two forms of the format know (as
// pre-releases of the format wrote them): the refusal names it instead of a missing main part.
void RefuseOtherRelationshipNamespaces(TPackageReader& package) {
    // Both known forms of the relationship have already been looked up and found missing, so any
    // package relationship whose type still ends in "/officeDocument" names the main part through
    // another namespace.
    constexpr std::u16string_view kMain = u"/officeDocument";
    for (const TRelationship& r : package.GetRelationships(u"").Items())
        if (std::u16string_view(r.Type).ends_with(kMain))
            RefusePackage(u"The package names its main part through \"" + r.Type + u"\", " +
                          std::u16string(kOnlyTheFinalFormIsRead));
}

// Cuts every character up to and including the space, which takes in tabs and line ends, from both
// ends; the view shares the text of s.
std::u16string_view Trimmed(std::u16string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    // An all-blank input gives an empty view, which ForEachListItem then skips.
    return s.substr(b, e - b);
}

}  // namespace

// Every refusal becomes the "invalid file" adapter error, carrying the text that says what the
// package is instead.
void RefusePackage(const std::u16string& text) {
    throw EVevaRuzXlsAdapterException(text, static_cast<std::int32_t>(XlsErr::ExcelInvalid));
}

// Reader error 4 that names the part and what is wrong in it.
void TOpenXmlReader::RaiseInvalid(const std::u16string& what) const {
    // Prefixes the part's name so that the message points into the package; the name is empty when
    // no part is open.
    RaiseInvalidFile(u"part " + CurrentPartName() + u": " + what);
}

void TOpenXmlReader::RaiseStrayEndTag(std::u16string_view where) const {
    // Names the end tag the XML reader stands on, followed by where it was found.
    RaiseInvalid(u"the end tag </" + xml_->QualifiedName() + u"> stands " + std::u16string(where));
}

// Data that stops while elements are still open: the part was cut or never finished.
void TOpenXmlReader::RaiseUnclosed() const {
    // Raised where the XML reader ran out of data with elements still open, which tells a cut file
    // apart from malformed markup.
    RaiseDamagedOrCutShort(u"part " + CurrentPartName() + u" ends before its elements are closed");
}

// Raised by the relationship lookups that resolve against the current part when no part is open.
void TOpenXmlReader::RaiseNoPartOpen(const std::u16string& id) {
    throw EVevaRuzException(u"No part is open whose relationship \"" + id + u"\" could be looked up.");
}

// With detect set, a stream that is not a zip package leaves the reader with notAPackage_ set and
// no package, so the caller can try other formats. Without findMainPart no main part is looked up.
TOpenXmlReader::TOpenXmlReader(TStream& stream, bool findMainPart, bool recovery, std::int32_t errorActions,
                               std::u16string fileName, TEncryptionData* encryption, bool detect)
    : stream_(&stream), fileName_(std::move(fileName)), errorActions_(errorActions), recovery_(recovery) {
    // Encryption is checked before the zip signature: an encrypted package does not begin with
    // one.
    if (IsEncryptedPackage(stream)) {
        // An encrypted package with no encryption data is refused as a wrong password.
        if (!encryption) RaiseAdapterError(XlsErr::InvalidPassword);
        // The zip package is read from the decrypted stream, from its start.
        decrypted_ = OpenEncryptedPackage(stream, encryption);
        // stream_ points into decrypted_, which the reader owns, so the package reads the plain
        // bytes for as long as the reader lives.
        stream_ = decrypted_.get();
    }
    // Only the signature is checked here; a damaged zip directory still fails when the package
    // reader is built below.
    if (detect && !StartsWithZipSignature(*stream_)) {
        notAPackage_ = true;
        return;
    }
    // Everything below reads through package_, which reads from stream_.
    package_ = std::make_unique<TPackageReader>(*stream_);
    if (findMainPart) {
        // The transitional relationship is tried first; when it is missing, the strict one is
        // tried, and strict records which of the two names the main part.
        mainPartName_ = package_->GetPackageRelationshipTarget(xlsxrel::OfficeDocument);
        const bool strict = mainPartName_.empty();
        if (strict) mainPartName_ = package_->GetPackageRelationshipTarget(kStrictOfficeDocument);
        // Neither form names a main part. Each refusal throws, so the first that applies wins:
        // foreign formats, other namespaces, an empty directory, no package relationships, and
        // finally no office-document relationship.
        if (mainPartName_.empty()) {
            RefuseForeignZipFiles(package_->Zip());
            RefuseOtherRelationshipNamespaces(*package_);
            // What is missing on the way to the workbook: the whole directory, the package's
            // relationships, or the one that names the main part.
            if (package_->Zip().Files().Count() == 0)
                RefusePackage(u"The package holds no part: its zip directory is empty.");
            if (!package_->HasPart(RelationshipsPartName(u"")))
                RefusePackage(u"The package has no part _rels/.rels, which names its main part.");
            RefusePackage(u"The package has no main part: _rels/.rels names no office document.");
        }
        // Runs only when a main part was found, to refuse packages that are no workbook or are in
        // the strict form.
        RefuseOtherPackages(*package_, mainPartName_, strict);
    }
}

// The stack holds saved part readers and XML readers; they are freed before the current part, and
// all of them before the package they read.
TOpenXmlReader::~TOpenXmlReader() {
    // Saved states first: their XML readers read streams of the package.
    stack_.clear();
    // ClosePart frees the XML reader before the part stream it reads.
    ClosePart();
}

// ---- Moving between parts ----

void TOpenXmlReader::ClosePart() {
    // The XML reader goes before the part whose stream it reads.
    xml_.reset();
    // matchedUri_ points at a string owned by the old XML reader, so it must not outlive it.
    matchedUri_ = nullptr;
    part_.reset();
    // A new part starts with atEnd_ clear, or NextTag would stop at once.
    atEnd_ = false;
}

// Builds and sends the message only when the trace has a listener, so a missing part costs nothing
// when nobody listens.
void TOpenXmlReader::ReportMissingPart(const std::u16string& partName) const {
    if (!VevaRuzTrace::HasListener()) return;
    const std::u16string message =
        FormatAdapterMessage(static_cast<std::int32_t>(XlsErr::MissingPart),
                             std::array<TFormatArg, 2>{TFormatArg(fileName_), TFormatArg(partName)});
    VevaRuzTrace::ReportError(std::make_unique<TXlsxMissingPartError>(message, fileName_, partName));
}

// Closes the current part first, even when nothing opens. An empty name leaves no part open, and
// NextTag then returns false, so a missing optional relationship reads as an empty part.
void TOpenXmlReader::OpenPartStream(const std::u16string& partName, const std::u16string& mainNamespace,
                                    TPartUse use) {
    ClosePart();
    if (partName.empty()) return;
    // A part that a relationship names and the package lacks: the file is incomplete, and the
    // message says which part of which file. A part only kept for writing back is just absent.
    if (!package_->HasPart(partName)) {
        // A needed part that is missing raises, naming file and part; a part kept only for writing
        // back is reported and left closed.
        if (use == TPartUse::Needed) RaiseAdapterError(XlsErr::MissingPart, fileName_, partName);
        ReportMissingPart(partName);
        return;
    }
    {
        // The package's directory, relationships and zip streams are used under the archive lock,
        // which the read-ahead stream of a large part also takes.
        std::lock_guard<std::recursive_mutex> hold(archiveLock_);
        std::u16string type;
        // False only for a part kept for writing back whose content type cannot be read.
        if (!KeptPartContentType(partName, use, type)) return;
        const TRelationshipSet& relationships = package_->GetRelationships(partName);
        const std::u16string entry = StripLeadingSlash(partName);
        std::unique_ptr<TStream> data = package_->Zip().GetStream(entry);
        const TZipFileInfo* info = package_->Zip().Files().Find(entry);
        // The size comes from the zip directory. Above 4 MiB the part is inflated on its own
        // thread; smaller parts read through a stream that takes the same lock.
        if (info && info->UncompressedSize > kReadAheadSize)
            data = std::make_unique<TReadAheadStream>(std::move(data), archiveLock_);
        else
            data = std::make_unique<TLockedStream>(std::move(data), archiveLock_);
        part_ = std::make_unique<TPackagePartReader>(partName, std::move(type), std::move(data), relationships);
    }
    // The XML reader is made after the lock's block ends, and the part's name goes with it for its
    // messages.
    xml_ = std::make_unique<TXmlReader>(part_->Stream(), u"part " + partName);
    // Kept for InMainNamespace and ElementName, which compare each tag's namespace with it.
    mainNamespace_ = mainNamespace;
}

// Fills type and returns true when the part is to be read. For a needed part, a missing content
// type is an error that propagates.
bool TOpenXmlReader::KeptPartContentType(const std::u16string& partName, TPartUse use, std::u16string& type) {
    if (use == TPartUse::Needed) {
        type = package_->GetContentType(partName);
        return true;
    }
    // A part only kept for writing back is not read: without a content type it is left out,
    // and the trace says so, instead of costing the workbook.
    try {
        type = package_->GetContentType(partName);
        return true;
    } catch (const EVevaRuzException& e) {
        tabulor::ReportIgnoredSetting(u"part " + partName, e.Message() + u" The part is left out.");
        return false;
    }
}

std::u16string TOpenXmlReader::CurrentPartName() const { return part_ ? part_->PartName() : std::u16string(); }

// Both flags come from the main part's content type; with no part open, both are false.
void TOpenXmlReader::OpenMainPart(bool& macroEnabled, bool& isTemplate) {
    OpenPartStream(mainPartName_, xlsxns::SpreadsheetMain);
    const std::u16string& type = part_ ? part_->ContentType() : std::u16string();
    macroEnabled = type == xlsxct::MacroEnabledMain || type == xlsxct::MacroEnabledTemplate;
    isTemplate = type == xlsxct::Template || type == xlsxct::MacroEnabledTemplate;
}

// Resolves the first relationship of the main part with this type against the main part's name;
// empty when none has the type.
std::u16string TOpenXmlReader::MainRelatedPartName(const std::u16string& type) {
    std::lock_guard<std::recursive_mutex> hold(archiveLock_);
    for (const TRelationship& r : package_->GetRelationships(mainPartName_).Items())
        if (r.Type == type) return ResolveTarget(mainPartName_, r.Target);
    return {};
}

void TOpenXmlReader::OpenMainRelatedPartByType(const std::u16string& type, const std::u16string& mainNamespace,
                                               TPartUse use) {
    ClosePart();
    // The lock is not held while the part opens: its read-ahead thread takes it.
    OpenPartStream(MainRelatedPartName(type), mainNamespace, use);
}

// Shared strings and styles are needed parts: a relationship that names a missing part raises.
void TOpenXmlReader::OpenSharedStringsPart() { OpenMainRelatedPartByType(xlsxrel::SharedStrings, xlsxns::SpreadsheetMain); }
void TOpenXmlReader::OpenStylesPart() { OpenMainRelatedPartByType(xlsxrel::Styles, xlsxns::SpreadsheetMain); }
// Kept only: a connections part that is missing or has no content type is left out instead of
// failing the open.
void TOpenXmlReader::OpenConnectionsPart() {
    OpenMainRelatedPartByType(xlsxrel::Connections, xlsxns::SpreadsheetMain, TPartUse::KeptOnly);
}

// GetRelationshipById is used for an id the main part must have; the target is resolved under the
// lock and the part is opened after it is released.
void TOpenXmlReader::OpenMainRelatedPartById(const std::u16string& id, const std::u16string& mainNamespace) {
    ClosePart();
    std::u16string target;
    {
        std::lock_guard<std::recursive_mutex> hold(archiveLock_);
        target = ResolveTarget(mainPartName_, package_->GetRelationshipById(mainPartName_, id).Target);
    }
    OpenPartStream(target, mainNamespace);
}

// Opens the part that the package's own relationships name by type; an empty target leaves no part
// open.
void TOpenXmlReader::OpenPackageRelatedPart(const std::u16string& type, const std::u16string& mainNamespace) {
    ClosePart();
    std::u16string target;
    {
        std::lock_guard<std::recursive_mutex> hold(archiveLock_);
        target = package_->GetPackageRelationshipTarget(type);
    }
    OpenPartStream(target, mainNamespace);
}

void TOpenXmlReader::OpenPart(const std::u16string& partName, const std::u16string& mainNamespace) {
    OpenPartStream(partName, mainNamespace);
}

// Opens a part related to the current one over it. The current part, its XML reader, namespace and
// end state are saved, and PopPart brings them back; a push must be popped even when the related
// part was absent and nothing opened.
void TOpenXmlReader::PushAndOpenRelatedPart(const std::u16string& id, const std::u16string& mainNamespace) {
    if (!part_) RaiseNoPartOpen(id);
    // The target is resolved before anything moves, so an unknown id raises with the current part
    // still open.
    const std::u16string target = ResolveTarget(part_->PartName(), part_->GetRelationshipById(id).Target);
    stack_.push_back(TXlState{std::move(part_), std::move(xml_), mainNamespace_, atEnd_});
    try {
        OpenPartStream(target, mainNamespace);
    } catch (...) {
        // A failed open puts the saved part back before the error passes on, so the caller still
        // stands where it was.
        PopPart();
        throw;
    }
}

// Drops the current part and makes the last saved one current again, at the tag it stood on.
void TOpenXmlReader::PopPart() {
    if (stack_.empty()) throw ERangeError(u"Index out of bounds");
    ClosePart();
    TXlState& top = stack_.back();
    part_ = std::move(top.Part);
    xml_ = std::move(top.Xml);
    mainNamespace_ = std::move(top.MainNamespace);
    atEnd_ = top.AtEnd;
    stack_.pop_back();
}

// Resolves every relationship of the type against the current part's name; with no part open the
// list is empty.
std::vector<std::u16string> TOpenXmlReader::GetRelationshipTargets(const std::u16string& type) const {
    std::vector<std::u16string> targets;
    if (!part_) return targets;
    for (const TRelationship& r : part_->GetRelationshipsByType(type)) targets.push_back(ResolveTarget(part_->PartName(), r.Target));
    return targets;
}

bool TOpenXmlReader::HasRelationship(const std::u16string& id) const {
    return part_ && part_->Relationships().Find(id) != nullptr;
}

// Asks the main part's relationships, whichever part is open now.
bool TOpenXmlReader::MainPartHasRelationship(const std::u16string& id) {
    std::lock_guard<std::recursive_mutex> hold(archiveLock_);
    return package_->GetRelationships(mainPartName_).Find(id) != nullptr;
}

// The target as written, not resolved against the part's name, unlike GetRelationshipTargets.
std::u16string TOpenXmlReader::GetRelationshipTarget(const std::u16string& id) const {
    if (!part_) RaiseNoPartOpen(id);
    return part_->GetRelationshipById(id).Target;
}

// ---- Binary parts ----

bool TOpenXmlReader::ReadPartBytes(const std::u16string& partName, std::size_t leading, std::vector<std::uint8_t>& bytes,
                                   std::u16string& contentType, TPartUse use) {
    // Recursive lock: ReadMainRelatedPartBytesByType already holds it when it calls here.
    std::lock_guard<std::recursive_mutex> hold(archiveLock_);
    bytes.clear();
    contentType.clear();
    // A missing needed part raises only outside recovery and when the error actions ask for it;
    // otherwise it is reported and the call returns false.
    if (!package_->HasPart(partName)) {
        if (use == TPartUse::Needed && !recovery_ && (errorActions_ & ErrorOnMissingPart))
            RaiseAdapterError(XlsErr::MissingPart, fileName_, partName);
        ReportMissingPart(partName);
        return false;
    }
    if (!KeptPartContentType(partName, use, contentType)) return false;
    std::unique_ptr<TStream> data = package_->Zip().GetStream(StripLeadingSlash(partName));
    // Grown as the bytes arrive: the size the archive states is not trusted for an allocation.
    bytes.assign(leading, 0);
    // Each pass grows the buffer by a block and shrinks it to what was read. With leading 8 and a
    // part of 100000 bytes the size goes 65544, then 100008, and a read of 0 stops.
    for (;;) {
        const std::size_t have = bytes.size();
        bytes.resize(have + kCopyBlock);
        const std::size_t got = data->Read(bytes.data() + have, kCopyBlock);
        bytes.resize(have + got);
        if (got == 0) break;
    }
    return true;
}

bool TOpenXmlReader::ReadPartBytesFromTarget(const std::u16string& sourcePart, const std::u16string& target,
                                             std::size_t leading, std::vector<std::uint8_t>& bytes,
                                             std::u16string& contentType, TPartUse use) {
    // Cleared before any early return, so a false result always leaves both outputs empty.
    bytes.clear();
    contentType.clear();
    // A target written as "NULL" is taken as no part at all, not as a part of that name.
    if (target == u"NULL") return false;
    return ReadPartBytes(ResolveTarget(sourcePart, target), leading, bytes, contentType, use);
}

bool TOpenXmlReader::ReadRelatedPartBytesById(const std::u16string& id, std::size_t leading,
                                              std::vector<std::uint8_t>& bytes, std::u16string& contentType,
                                              TPartUse use) {
    // Uses the current part's relationships, so a part must be open.
    if (!part_) RaiseNoPartOpen(id);
    // A kept part whose id the part lacks is just absent; a needed one is an error that names it.
    const TRelationship* relationship =
        use == TPartUse::KeptOnly ? part_->Relationships().Find(id) : &part_->GetRelationshipById(id);
    if (!relationship) {
        // An id that the part lacks is reported, unless the id is empty.
        if (!id.empty()) ReportIgnoredSetting(u"r:id", id);
        bytes.clear();
        contentType.clear();
        return false;
    }
    return ReadPartBytesFromTarget(part_->PartName(), relationship->Target, leading, bytes, contentType, use);
}

bool TOpenXmlReader::ReadRelatedPartBytesFromAttribute(const std::u16string& attribute, std::size_t leading,
                                                       std::vector<std::uint8_t>& bytes, std::u16string& contentType,
                                                       TPartUse use) {
    // The id is the value of a relationship attribute of the current tag.
    return ReadRelatedPartBytesById(GetRelationshipAttribute(attribute), leading, bytes, contentType, use);
}

// Reads the first part of this type that the main part names; false when none does.
bool TOpenXmlReader::ReadMainRelatedPartBytesByType(const std::u16string& type, std::size_t leading,
                                                    std::vector<std::uint8_t>& bytes, std::u16string& contentType) {
    std::lock_guard<std::recursive_mutex> hold(archiveLock_);
    bytes.clear();
    contentType.clear();
    for (const TRelationship& r : package_->GetRelationships(mainPartName_).Items())
        if (r.Type == type) return ReadPartBytesFromTarget(mainPartName_, r.Target, leading, bytes, contentType);
    return false;
}

// ---- Walking ----

bool TOpenXmlReader::ReadRaw() {
    // Every move of the XML reader adds to moves_; TXlsxElementLoop compares the count to see
    // whether a handler read past its child.
    ++moves_;
    try {
        // A parse error that arrives at the end of the data becomes the unclosed-part error; other
        // errors pass on unchanged.
        if (xml_->Read()) return true;
    } catch (const EVevaRuzException&) {
        if (xml_->Eof()) RaiseUnclosed();
        throw;
    }
    // False at the end of the data; atEnd_ then keeps NextTag from reading again.
    atEnd_ = true;
    return false;
}

bool TOpenXmlReader::IsMarkupFallback() {
    // A Fallback only counts in the mark-up compatibility namespace; an element of that local name
    // in another namespace is left alone.
    return std::u16string_view(xml_->LocalName()) == kFallback && xml_->NamespaceUri() == xlsxns::MarkupCompatibility;
}

// On the first child of an AlternateContent block: passes over every child but the Fallback.
// True standing on the Fallback's first tag; false standing on the block's end tag.
bool TOpenXmlReader::EnterFallback() {
    // Choice elements and anything else that is not Fallback are skipped whole, children included.
    for (;;) {
        // The only end tag expected at this level is the block's own; any other end tag means the
        // markup is broken.
        if (xml_->IsEndElement()) {
            if (std::u16string_view(xml_->LocalName()) != kAlternateContent)
                RaiseStrayEndTag(u"inside an AlternateContent block");
            return false;
        }
        if (IsMarkupFallback()) {
            // An empty Fallback gives nothing to read: the loop goes on to the next sibling and
            // may end on the block's end tag.
            const bool empty = xml_->IsEmptyElement();
            if (!ReadRaw()) RaiseUnclosed();
            if (!empty) return true;
            continue;
        }
        // Skip moves past a whole element, so it counts as one move.
        ++moves_;
        if (!xml_->Skip()) RaiseUnclosed();
    }
}

// Resolves mark-up compatibility at the current tag. A loop, not recursion: blocks nest inside
// fallbacks as deep as a file likes.
bool TOpenXmlReader::Settle() {
    // Returns true on a tag the caller should see, false at the end of the data. After entering a
    // Fallback the loop goes on, so a block nested first inside the Fallback is resolved in turn.
    for (;;) {
        const std::u16string_view local = xml_->LocalName();
        if (local == kAlternateContent) {
            // An end tag of a block, or an empty block, has nothing to offer and is read past.
            if (xml_->IsEndElement() || xml_->IsEmptyElement()) {
                if (!ReadRaw()) return false;
                continue;
            }
            if (!ReadRaw()) RaiseUnclosed();
            // Standing inside a Fallback: go on from its first child. Otherwise EnterFallback
            // stopped on the block's end tag, which is read past below.
            if (EnterFallback()) continue;
            if (!ReadRaw()) return false;
            continue;
        }
        // The end of a Fallback is read past, so the caller never sees it; what follows inside the
        // block is settled again on the next pass.
        if (xml_->IsEndElement() && local == kFallback) {
            if (!ReadRaw()) return false;
            continue;
        }
        return true;
    }
}

bool TOpenXmlReader::NextTag() {
    // No part open, or the part's data has ended: there is no next tag.
    if (!xml_ || atEnd_) return false;
    if (!ReadRaw()) return false;
    return Settle();
}

const std::u16string& TOpenXmlReader::QualifiedName() const {
    static const std::u16string kNone;
    // The name getters return a shared empty string when the reader stands on no tag, so callers
    // may compare without checking first.
    return OnTag() ? xml_->QualifiedName() : kNone;
}

const std::u16string& TOpenXmlReader::LocalName() const {
    static const std::u16string kNone;
    return OnTag() ? xml_->LocalName() : kNone;
}

const std::u16string& TOpenXmlReader::Prefix() const {
    static const std::u16string kNone;
    return OnTag() ? xml_->Prefix() : kNone;
}

const std::u16string& TOpenXmlReader::NamespaceUri() const {
    static const std::u16string kNone;
    return OnTag() ? xml_->NamespaceUri() : kNone;
}

// True when the current tag's namespace is the one the part was opened with.
bool TOpenXmlReader::InMainNamespace() const {
    if (!OnTag()) return false;
    const std::u16string& uri = xml_->NamespaceUri();
    // Every tag of a sheet asks, nearly always of the same binding.
    if (&uri == matchedUri_ && xml_->NamespaceVersion() == matchedVersion_) return true;
    // Otherwise a plain comparison of lengths and characters; on a match the string's address and
    // version are kept for the next tags.
    const bool same = uri.size() == mainNamespace_.size() &&
                      std::memcmp(uri.data(), mainNamespace_.data(), uri.size() * sizeof(char16_t)) == 0;
    if (same) {
        matchedUri_ = &uri;
        matchedVersion_ = xml_->NamespaceVersion();
    }
    return same;
}

// Names in the main namespace are their local names. Others become namespace URI, a colon and the
// local name, built in elementName_, so the result is valid until the next call.
const std::u16string& TOpenXmlReader::ElementName() {
    if (!OnTag()) {
        elementName_.clear();
        return elementName_;
    }
    if (InMainNamespace()) return xml_->LocalName();
    const std::u16string& uri = xml_->NamespaceUri();
    elementName_.assign(uri);
    elementName_.push_back(u':');
    elementName_.append(xml_->LocalName());
    return elementName_;
}

TXlsxToken TOpenXmlReader::Token() { return XlsxToken(ElementName()); }

// True only on the end tag named qualifiedName, after which the reader has moved to the next tag.
bool TOpenXmlReader::AtEndOf(const std::u16string& qualifiedName) {
    if (!OnTag() || !xml_->IsEndElement()) return false;
    // Fallback end tags left before the element's own end tag are read past first, because a
    // Fallback may close around the element's last child.
    while (xml_->IsEndElement() && IsMarkupFallback())
        if (!ReadRaw()) RaiseUnclosed();
    // An end tag of another name stands where this element should close, so the markup is broken.
    if (std::u16string_view(xml_->QualifiedName()) != qualifiedName)
        RaiseStrayEndTag(u"where </" + qualifiedName + u"> belongs");
    NextTag();
    return true;
}

void TOpenXmlReader::FinishElement() {
    // Children of an element read through its attributes go with it, so that an unexpected
    // child cannot derail the loop of the element around it.
    SkipElement();
}

// Moves past the current element and all its children. On an end tag or an empty element a single
// NextTag is enough.
void TOpenXmlReader::SkipElement() {
    if (!OnTag()) RaiseUnclosed();
    if (xml_->IsEndElement() || xml_->IsEmptyElement()) {
        NextTag();
        return;
    }
    ++moves_;
    bool more;
    try {
        more = xml_->Skip();
    } catch (const EVevaRuzException&) {
        if (xml_->Eof()) RaiseUnclosed();
        throw;
    }
    // Skip ran into the end of the data: the reader stays on nothing and Eof becomes true.
    if (!more) {
        atEnd_ = true;
        return;
    }
    // Settle resolves a mark-up compatibility block that follows the skipped element.
    Settle();
}

// Returns the current element's markup, children included, and moves past it.
std::u16string TOpenXmlReader::ReadElementXml() {
    if (!OnTag()) RaiseUnclosed();
    if (xml_->IsEndElement()) RaiseStrayEndTag(u"where an element belongs");
    ++moves_;
    std::u16string text;
    try {
        text = xml_->ReadOuterXml();
    } catch (const EVevaRuzException&) {
        if (xml_->Eof()) RaiseUnclosed();
        throw;
    }
    // Empty text means the element could not be read to its end.
    if (text.empty()) RaiseUnclosed();
    // No tag left and the XML reader at its end: the element was the last thing in the part.
    if (xml_->QualifiedName().empty() && xml_->Eof()) atEnd_ = true;
    else Settle();
    return text;
}

// Reads the text of a simple element and moves past it. An empty element gives an empty text; an
// element with child elements is an invalid file.
void TOpenXmlReader::ReadValueInto(std::u16string& text) {
    text.clear();
    if (!OnTag()) return;
    if (xml_->IsEndElement()) RaiseStrayEndTag(u"where a value belongs");
    if (!xml_->IsEmptyElement()) {
        try {
            if (!xml_->ReadTextContent(text))
                RaiseInvalid(u"the value of <" + xml_->QualifiedName() + u"> holds an element");
        } catch (const EVevaRuzXlsAdapterException&) {
            throw;
        } catch (const EVevaRuzException&) {
            if (xml_->Eof()) RaiseUnclosed();
            throw;
        }
        // ReadTextContent leaves the reader on the element's end tag, which is read here so that
        // NextTag reaches the sibling.
        if (!ReadRaw()) RaiseUnclosed();  // the element's own end tag
    }
    NextTag();
}

std::u16string TOpenXmlReader::ReadValue() {
    std::u16string text;
    ReadValueInto(text);
    return text;
}

// Text that is no number raises the conversion error without the place of the element.
std::int32_t TOpenXmlReader::ReadValueAsInt() { return TextToInt(ReadValue()); }

double TOpenXmlReader::ReadValueAsDouble() { return ParseFloatText(ReadValue(), 0); }

// Returns the markup between the element's tags and moves past the element; an empty element gives
// an empty text.
std::u16string TOpenXmlReader::ReadInnerXml() {
    if (!OnTag() || xml_->IsEndElement()) return {};
    if (xml_->IsEmptyElement()) {
        NextTag();
        return {};
    }
    ++moves_;
    std::u16string text;
    try {
        text = xml_->ReadInnerXml();
    } catch (const EVevaRuzException&) {
        if (xml_->Eof()) RaiseUnclosed();
        throw;
    }
    NextTag();
    return text;
}

// True when no part is open, when the reader has run out, or when the XML reader is at its end.
bool TOpenXmlReader::Eof() const { return !xml_ || atEnd_ || xml_->Eof(); }

// ---- Attributes ----

std::u16string TOpenXmlReader::GetAttribute(const std::u16string& name) const {
    return OnTag() ? xml_->GetAttribute(name) : std::u16string();
}

std::u16string TOpenXmlReader::GetAttribute(const std::u16string& name, const std::u16string& namespaceUri) const {
    return OnTag() ? xml_->GetAttribute(name, namespaceUri) : std::u16string();
}

// An attribute written with an empty value counts as absent.
bool TOpenXmlReader::HasAttribute(const std::u16string& name) const {
    const std::u16string* v = FindAttribute(name);
    return v && !v->empty();
}

// Each attribute gets the namespace its prefix is bound to at this tag.
std::vector<TXlsxAttribute> TOpenXmlReader::GetAttributes() const {
    std::vector<TXlsxAttribute> out;
    if (!OnTag()) return out;
    for (const TXmlAtt& a : xml_->GetAttributes())
        out.push_back(TXlsxAttribute{xml_->NamespaceOfPrefix(a.Prefix), a.Name, a.Value, a.Prefix});
    return out;
}

// Text appended to conversion errors so that they name the part, the element and the attribute.
std::u16string TOpenXmlReader::AttributePlace(const std::u16string& name) const {
    return u" (part " + CurrentPartName() + u", element <" + (OnTag() ? xml_->QualifiedName() : std::u16string()) +
           u">, attribute " + name + u")";
}

// Runs parse, and turns the three error kinds that a bad value raises into the same kind with the
// attribute's place added, keeping the core error's code.
template <class F>
auto TOpenXmlReader::Strictly(const std::u16string& name, F&& parse) const -> decltype(parse()) {
    try {
        return parse();
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + AttributePlace(name));
    } catch (const EVevaRuzCoreException& e) {
        throw EVevaRuzCoreException(e.Message() + AttributePlace(name), e.ErrorCode);
    } catch (const ERangeError& e) {
        throw ERangeError(e.Message() + AttributePlace(name));
    }
}

// Runs parse; if the value is bad, reports the attribute's text and returns defaultValue. Errors
// of other kinds still pass on.
template <class T, class F>
T TOpenXmlReader::Leniently(const std::u16string& name, T defaultValue, F&& parse) const {
    try {
        return parse();
    } catch (const EConvertError&) {
    } catch (const EVevaRuzCoreException&) {
    } catch (const ERangeError&) {
    }
    const std::u16string* v = FindAttribute(name);
    ReportIgnoredSetting(name, v ? *v : std::u16string());
    return defaultValue;
}

namespace {

// In all these parsers an absent or empty attribute gives the default without parsing.
bool ParseBool(const std::u16string* v, bool defaultValue) {
    if (!v || v->empty()) return defaultValue;
    return ParseXmlBoolean(*v) != 0;
}

std::int32_t ParseInt(const std::u16string* v, std::int32_t defaultValue) {
    if (!v || v->empty()) return defaultValue;
    return TextToInt(*v);
}

std::int64_t ParseInt64(const std::u16string* v, std::int64_t defaultValue) {
    if (!v || v->empty()) return defaultValue;
    return TextToInt64(*v);
}

double ParseDouble(const std::u16string* v, double defaultValue) {
    if (!v || v->empty()) return defaultValue;
    return ParseFloatText(*v, 0);
}

std::int64_t ParseHex(const std::u16string* v, std::int64_t defaultValue) {
    if (!v || v->empty()) return defaultValue;
    // The hex digits are handed on with a '$' in front of them.
    return TextToInt64(u"$" + *v);
}

TCellAddress ParseCellAddress(const std::u16string* v) {
    if (!v || v->empty()) return TCellAddress();
    return TCellAddress::CreateFromText(*v);
}

TXlsCellRange ParseRange(const std::u16string* v, bool oneBased) {
    if (!v || v->empty()) return TXlsCellRange::Null();
    const TXlsCellRange r = TXlsCellRange::CreateFromText(*v);
    // With oneBased false the range is shifted to zero-based rows and columns.
    return oneBased ? r : r.ToZeroBased();
}

// Calls item(text) for each non-blank item of a space-separated list.
template <class F>
void ForEachListItem(const std::u16string* v, F&& item) {
    // No attribute gives no call. Runs of spaces give empty items, which are skipped, and so are
    // items that trim to nothing.
    if (!v) return;
    std::u16string_view rest(*v);
    while (!rest.empty()) {
        const std::size_t space = rest.find(u' ');
        const std::u16string_view text = Trimmed(rest.substr(0, space));
        if (!text.empty()) item(text);
        if (space == std::u16string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
}

}  // namespace

bool TOpenXmlReader::GetAttributeAsBool(const std::u16string& name, bool defaultValue) const {
    return Strictly(name, [&] { return ParseBool(FindAttribute(name), defaultValue); });
}

std::int32_t TOpenXmlReader::GetAttributeAsInt(const std::u16string& name, std::int32_t defaultValue) const {
    return Strictly(name, [&] { return ParseInt(FindAttribute(name), defaultValue); });
}

std::int64_t TOpenXmlReader::GetAttributeAsInt64(const std::u16string& name, std::int64_t defaultValue) const {
    return Strictly(name, [&] { return ParseInt64(FindAttribute(name), defaultValue); });
}

double TOpenXmlReader::GetAttributeAsDouble(const std::u16string& name, double defaultValue) const {
    return Strictly(name, [&] { return ParseDouble(FindAttribute(name), defaultValue); });
}

std::int64_t TOpenXmlReader::GetAttributeAsHex(const std::u16string& name, std::int64_t defaultValue) const {
    return Strictly(name, [&] { return ParseHex(FindAttribute(name), defaultValue); });
}

// The setting is named by the current element and the attribute, and the message says the default
// is taken.
void TOpenXmlReader::ReportIgnoredSetting(const std::u16string& name, const std::u16string& value) const {
    const std::u16string setting = LocalName() + u" " + name;
    tabulor::ReportIgnoredSetting(setting, u"'" + value + u"' is no valid value of " + name + u" in " + LocalName() +
                                               u" (part " + CurrentPartName() + u"): the default is taken.");
}

void TOpenXmlReader::NoteIgnoredSetting(const std::u16string& name) const {
    const std::u16string* v = FindAttribute(name);
    ReportIgnoredSetting(name, v ? *v : std::u16string());
}

void TOpenXmlReader::NoteIgnoredSetting(const std::u16string& name, const std::u16string& value) const {
    ReportIgnoredSetting(name, value);
}

// Returns the value's position in names, so with names {"none", "single", "double"} the value
// "double" gives 2. The comparison is exact and case-sensitive; an unknown value is reported and
// gives the default.
std::int32_t TOpenXmlReader::GetSettingAsChoice(const std::u16string& name,
                                                std::initializer_list<std::u16string_view> names,
                                                std::int32_t defaultValue) const {
    const std::u16string* v = FindAttribute(name);
    if (!v || v->empty()) return defaultValue;
    std::int32_t i = 0;
    for (std::u16string_view n : names) {
        if (*v == n) return i;
        ++i;
    }
    ReportIgnoredSetting(name, *v);
    return defaultValue;
}

namespace {

// An index in 0 to 2147483647; anything else raises the conversion error.
std::int64_t ParseIndex(const std::u16string* v, std::int64_t defaultValue) {
    if (!v || v->empty()) return defaultValue;
    const std::int64_t value = TextToInt64(*v);
    // So "-1" and "2147483648" raise; inside Strictly the message names the attribute, inside
    // Leniently the default is taken.
    if (value < 0 || value > 0x7FFFFFFF) throw EConvertError(u"'" + *v + u"' is not an index from 0 to 2147483647");
    return value;
}

}  // namespace

std::int64_t TOpenXmlReader::GetAttributeAsIndex(const std::u16string& name, std::int64_t defaultValue) const {
    return Strictly(name, [&] { return ParseIndex(FindAttribute(name), defaultValue); });
}

std::int64_t TOpenXmlReader::GetSettingAsIndex(const std::u16string& name, std::int64_t defaultValue) const {
    return Leniently(name, defaultValue, [&] { return ParseIndex(FindAttribute(name), defaultValue); });
}

bool TOpenXmlReader::GetSettingAsBool(const std::u16string& name, bool defaultValue) const {
    return Leniently(name, defaultValue, [&] { return ParseBool(FindAttribute(name), defaultValue); });
}

std::int32_t TOpenXmlReader::GetSettingAsInt(const std::u16string& name, std::int32_t defaultValue) const {
    return Leniently(name, defaultValue, [&] { return ParseInt(FindAttribute(name), defaultValue); });
}

std::int64_t TOpenXmlReader::GetSettingAsInt64(const std::u16string& name, std::int64_t defaultValue) const {
    return Leniently(name, defaultValue, [&] { return ParseInt64(FindAttribute(name), defaultValue); });
}

double TOpenXmlReader::GetSettingAsDouble(const std::u16string& name, double defaultValue) const {
    return Leniently(name, defaultValue, [&] { return ParseDouble(FindAttribute(name), defaultValue); });
}

std::int64_t TOpenXmlReader::GetSettingAsHex(const std::u16string& name, std::int64_t defaultValue) const {
    return Leniently(name, defaultValue, [&] { return ParseHex(FindAttribute(name), defaultValue); });
}

TCellAddress TOpenXmlReader::GetSettingAsCellAddress(const std::u16string& name) const {
    return Leniently(name, TCellAddress(), [&] { return ParseCellAddress(FindAttribute(name)); });
}

TXlsCellRange TOpenXmlReader::GetSettingAsRange(const std::u16string& name, bool oneBased) const {
    return Leniently(name, TXlsCellRange::Null(), [&] { return ParseRange(FindAttribute(name), oneBased); });
}

// Bad items are dropped and the good ones kept, with a single report for the attribute: "A1:B2 ?
// C3" gives two ranges and one report.
std::vector<TXlsCellRange> TOpenXmlReader::GetSettingAsRangeList(const std::u16string& name, bool oneBased) const {
    std::vector<TXlsCellRange> out;
    bool ignored = false;
    ForEachListItem(FindAttribute(name), [&](std::u16string_view item) {
        try {
            const TXlsCellRange r = TXlsCellRange::CreateFromText(item);
            out.push_back(oneBased ? r : r.ToZeroBased());
        } catch (const EVevaRuzException&) {
            ignored = true;
        }
    });
    if (ignored) NoteIgnoredSetting(name);
    return out;
}

// A hex value from 0 to FFFF; anything else is reported and gives 0, as does an absent attribute.
std::uint16_t TOpenXmlReader::GetSettingAsPasswordHash(const std::u16string& name) const {
    const std::u16string* v = FindAttribute(name);
    if (!v || v->empty()) return 0;
    std::int64_t value = 0;
    if (TryTextToInt64(u"$" + *v, value) && value >= 0 && value <= 0xFFFF) return static_cast<std::uint16_t>(value);
    ReportIgnoredSetting(name, *v);
    return 0;
}

// Whole 60000ths of a degree: "5400000" gives 90. Text that is no integer raises with the
// attribute's place.
double TOpenXmlReader::GetAttributeAsAngle(const std::u16string& name, double defaultValue) const {
    const std::u16string* v = FindAttribute(name);
    if (!v || v->empty()) return defaultValue;
    return static_cast<double>(Strictly(name, [&] { return TextToInt64(*v); })) / 60000.0;
}

// A value ending in '%' is in percent, anything else in thousandths of a percent: "50%" and
// "50000" both give 0.5. Absent gives 0.
double TOpenXmlReader::GetAttributeAsPercent(const std::u16string& name) const {
    const std::u16string* v = FindAttribute(name);
    if (!v || v->empty()) return 0;
    if (v->back() == u'%') return ParseFloatText(std::u16string_view(*v).substr(0, v->size() - 1), 0) / 100.0;
    return ParseFloatText(*v, 0) / 100000.0;
}

// A length with a two-letter unit is turned into drawing units; "2.5cm" gives 2.5 * 360000 =
// 900000.
std::int64_t TOpenXmlReader::GetAttributeAsLength(const std::u16string& name, std::int64_t defaultValue) const {
    const std::u16string* v = FindAttribute(name);
    if (!v || v->empty()) return defaultValue;
    // A value needs at least one digit before a unit, so texts of fewer than three characters are
    // read as plain integers.
    if (v->size() >= 3) {
        // Drawing units per unit: 914400 to the inch, 12700 to the point.
        const std::u16string_view unit = std::u16string_view(*v).substr(v->size() - 2);
        double perUnit = 0;
        switch (PackTagChars(unit) & 0xFFFFFFFF) {
            case PackTagConst("cm"): perUnit = 360000; break;
            case PackTagConst("in"): perUnit = 914400; break;
            case PackTagConst("mm"): perUnit = 36000; break;
            case PackTagConst("pc"):
            case PackTagConst("pi"): perUnit = 152400; break;
            case PackTagConst("pt"): perUnit = 12700; break;
            default: break;
        }
        // The product is cut toward zero when it becomes an integer.
        if (perUnit != 0)
            return static_cast<std::int64_t>(ParseFloatText(std::u16string_view(*v).substr(0, v->size() - 2), 0) * perUnit);
    }
    // No unit, or a suffix the switch does not know: the text must be an integer of drawing units,
    // or the conversion error is raised.
    return TextToInt64(*v);
}

TCellAddress TOpenXmlReader::GetAttributeAsCellAddress(const std::u16string& name) const {
    return Strictly(name, [&] { return ParseCellAddress(FindAttribute(name)); });
}

TXlsCellRange TOpenXmlReader::GetAttributeAsRange(const std::u16string& name, bool oneBased) const {
    return Strictly(name, [&] { return ParseRange(FindAttribute(name), oneBased); });
}

// Unlike GetSettingAsRangeList, the first bad item raises with the attribute's place and no ranges
// are returned.
std::vector<TXlsCellRange> TOpenXmlReader::GetAttributeAsRangeList(const std::u16string& name, bool oneBased) const {
    std::vector<TXlsCellRange> out;
    Strictly(name, [&] {
        ForEachListItem(FindAttribute(name), [&](std::u16string_view item) {
            const TXlsCellRange r = TXlsCellRange::CreateFromText(item);
            out.push_back(oneBased ? r : r.ToZeroBased());
        });
        // The value only gives Strictly a return type; the ranges go into out.
        return 0;
    });
    return out;
}

// ---- The element loop ----

bool TXlsxElementLoop::Next() {
    // Returns true standing on each child tag of the element the loop started on, and false once
    // past its end tag.
    if (done_) return false;
    if (!started_) {
        started_ = true;
        // An empty element has no children: move past it and end at once.
        if (reader_.IsEmptyElement()) {
            reader_.NextTag();
            done_ = true;
            return false;
        }
        // The first call must stand on the element's start tag; its name is what AtEndOf waits
        // for.
        name_ = reader_.QualifiedName();
        if (!reader_.NextTag()) reader_.RaiseUnclosed();
    } else if (reader_.MoveCount() == lastMove_) {
        reader_.SkipElement();  // the handler left its child where it was
    }
    // On the element's own end tag AtEndOf moves past it, so the caller's loop goes on from the
    // element's next sibling.
    if (reader_.AtEndOf(name_)) {
        done_ = true;
        return false;
    }
    // The data ran out inside the element.
    if (!reader_.OnTag() || reader_.IsEndElement()) reader_.RaiseUnclosed();
    // Remembered so that the next call can see whether the handler moved.
    lastMove_ = reader_.MoveCount();
    return true;
}

}  // namespace tabulor
