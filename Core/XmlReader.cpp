/*
 * Pull parser over a TStream that reads UTF-16 units for the workbook code. Read moves to the next
 * start or end tag and skips comments, processing instructions and CDATA between tags; document
 * type markup is refused. It fills the element's qualified name, prefix and local name, and keeps
 * attributes in reused atts_ slots counted by attCount_. Namespace declarations go to namespaces_
 * and to declarations_. openElements_ counts open elements. A start tag enters a namespace scope,
 * and end or empty tags mark that scope to be popped at the next Read. Fast paths scan the
 * buffered units in one pass and fall back to careful unit-by-unit reading, which also raises the
 * errors. Every error throws with the subject added.
 */
#include "Core/XmlReader.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "Core/Exceptions.h"
#include "Core/XmlReaderErrors.h"

namespace tabulor {

// Throws the message unchanged; used when there is no subject to name.
void RaiseXmlError(const char16_t* text) { throw EVevaRuzException(text); }

// Example: "Bad file." with subject "sheet1.xml" gives "Bad file in sheet1.xml.". One trailing
// period is dropped so the sentence ends once.
std::u16string WithSubject(const std::u16string& text, const std::u16string& subject) {
    if (subject.empty()) return text;
    std::u16string out = text;
    if (!out.empty() && out.back() == u'.') out.pop_back();
    return out + u" in " + subject + u".";
}

// Raised when numeric text does not parse: a character reference, or the content read by
// ReadValueAsInt.
void RaiseXmlConvertError(const std::u16string& text) {
    throw EConvertError(u"'" + text + u"' is not a valid integer value");
}

namespace {

// Slots below this index are found by name alone and are not checked for repeats. Only slots from
// this index on go through CheckOverflowAttributes.
constexpr std::size_t kInlineAttributes = 11;

inline bool IsWhitespace(int c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x10; }

// Characters that end a name: whitespace, '/', '=' and '>', all below 0x40.
constexpr std::uint64_t kNameEnds = (1ull << 0x20) | (1ull << 0x09) | (1ull << 0x0A) | (1ull << 0x0D) |
                                    (1ull << 0x10) | (1ull << '/') | (1ull << '=') | (1ull << '>');
// Example: '=' is 0x3D, so bit 61 of the mask is set and EndsName returns true for it. Units of 64
// and above never end a name.
inline bool EndsName(char16_t c) { return c < 64 && ((kNameEnds >> c) & 1); }
// Compared by length first: every attribute of every tag asks.
inline bool IsXmlns(std::u16string_view s) {
    return s.size() == 5 && std::char_traits<char16_t>::compare(s.data(), u"xmlns", 5) == 0;
}
// Gives the value of one hex digit in either case, or -1, which callers use to stop or reject.
inline int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Example: U+1F600 gives 0xD83D 0xDE00; anything below 0x10000 is pushed as one unit.
void AppendCodePoint(std::u16string& out, std::uint32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(char16_t(cp));
    }
}

// Writes tab, line feed and carriage return as character references, together with quotes and
// markup characters, so they keep their form inside the double-quoted values ReadOuterXml writes.
void AppendEscapedAttribute(std::u16string& out, const std::u16string& value) {
    for (char16_t c : value) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'"': out += u"&quot;"; break;
            case u'\t': out += u"&#9;"; break;
            case u'\n': out += u"&#10;"; break;
            case u'\r': out += u"&#13;"; break;
            default: out.push_back(c);
        }
    }
}

}  // namespace

// Without a subject, errors carry the bare message.
TXmlReader::TXmlReader(TStream& stream) : source_(stream) {}

// The source checks the first bytes as it is made; its complaint names the document too.
TXmlReader::TXmlReader(TStream& stream, const std::u16string& subject) try : subject_(subject), source_(stream) {
} catch (const EVevaRuzException& e) {
    // Rethrows the same message with the subject added by WithSubject.
    throw EVevaRuzException(WithSubject(e.Message(), subject));
}

void TXmlReader::Fail(const char16_t* text) const {
    // Without a subject the text stands as it is.
    throw EVevaRuzException(WithSubject(text, subject_));
}

// "<!" followed by anything but a comment or CDATA: document type markup is refused, and the
// message says so rather than calling the document broken.
void TXmlReader::FailDeclaration(int first) {
    // rest is the remainder of the keyword expected after "<!D" or "<!E". Any other unit, or a
    // mismatch while reading the remainder, leaves rest null and gives the generic invalid-file
    // error.
    const char16_t* rest = first == u'D' ? u"OCTYPE" : first == u'E' ? u"NTITY" : nullptr;
    for (const char16_t* k = rest; k && *k; ++k)
        if (source_.Next() != *k) rest = nullptr;
    if (!rest) Fail(kXmlInvalidFile);
    // Only an ASCII lower-case first unit is raised, so "the XML" starts the sentence as "The
    // XML".
    std::u16string who = subject_.empty() ? std::u16string(u"the XML") : subject_;
    if (who[0] >= u'a' && who[0] <= u'z') who[0] = char16_t(who[0] - u'a' + u'A');
    throw EVevaRuzException(who + (first == u'D' ? u" declares a DTD, which is not read."
                                                 : u" declares an entity, which is not read."));
}

void TXmlReader::FailRepeatedAttribute(const std::u16string& name) const {
    // With no subject, the generic duplicated-key message replaces the one that names the
    // attribute.
    if (subject_.empty()) RaiseXmlError(kXmlDuplicatedKey);
    throw EVevaRuzException(u"An element in " + subject_ + u" has the attribute \"" + name + u"\" twice.");
}

void TXmlReader::ClearTag() {
    // Only counts and flags are reset; the strings in atts_ and declarations_ keep their storage
    // for the next tag.
    attCount_ = 0;
    declarationCount_ = 0;
    isEndElement_ = false;
    isEmptyElement_ = false;
}

// The units ready in the buffer, refilled when it is empty; the end of the data raises atEnd.
std::size_t TXmlReader::Buffered(const char16_t* atEnd) {
    // Available is asked first so a refill happens only when the buffer is drained. Ensure(1)
    // giving 0 means end of data, and Fail never returns.
    std::size_t avail = source_.Available();
    if (avail == 0) {
        avail = source_.Ensure(1);
        if (avail == 0) Fail(atEnd);
    }
    return avail;
}

void TXmlReader::Append(std::u16string& out, const char16_t* p, std::size_t n) {
    // The min keeps the subtraction from wrapping when out is already over the limit. Example:
    // limit 10 with 8 held fails for n 3, since 3 > 2.
    if (n > maxValueLength_ - std::min(out.size(), maxValueLength_)) Fail(kXmlInvalidFile);
    out.append(p, n);
}

// Returns false only at end of data. On true the source stands at the '<' itself, and any text
// before it has been dropped.
bool TXmlReader::SkipToTagStart() {
    for (;;) {
        std::size_t avail = source_.Available();
        if (avail == 0) {
            avail = source_.Ensure(1);
            if (avail == 0) return false;
        }
        const char16_t* p = source_.Data();
        // Searches only the buffered units. Without a '<' the whole buffer is dropped and the loop
        // refills.
        const char16_t* q = std::char_traits<char16_t>::find(p, avail, u'<');
        if (q) {
            source_.Advance(static_cast<std::size_t>(q - p));
            return true;
        }
        source_.Advance(avail);
    }
}

// Most tags have single spaces or none: the first unit usually settles it.
void TXmlReader::SkipWhitespaceInTag() {
    const std::size_t avail = source_.Available();
    const char16_t* p = source_.Data();
    std::size_t i = 0;
    while (i < avail && IsWhitespace(p[i])) ++i;
    source_.Advance(i);
    // i equal to avail means the whitespace may go on past the buffer, or the buffer was empty, so
    // the slow path refills and keeps skipping.
    if (i == avail) SkipWhitespaceInTagSlow();
}

void TXmlReader::SkipWhitespaceInTagSlow() {
    for (;;) {
        // Unlike SkipToTagStart, running out of data here is an error, because a tag is still
        // open.
        const std::size_t avail = Buffered(kXmlInvalidFile);
        const char16_t* p = source_.Data();
        std::size_t i = 0;
        while (i < avail && IsWhitespace(p[i])) ++i;
        source_.Advance(i);
        if (i < avail) return;
    }
}

void TXmlReader::SkipComment() {
    for (;;) {
        const int c = source_.Next();
        if (c < 0) Fail(kXmlUnexpectedEnd);
        // Ends at the first "--", which must be followed by '>'. A "--" inside a comment is
        // therefore an error.
        if (c == u'-' && source_.Peek() == u'-') {
            source_.Advance(1);
            if (source_.Next() != u'>') Fail(kXmlInvalidFile);
            return;
        }
    }
}

void TXmlReader::SkipProcessingInstruction() {
    for (;;) {
        const int c = source_.Next();
        if (c < 0) Fail(kXmlUnexpectedEnd);
        // Next has already taken the '?', and Advance takes the '>'.
        if (c == u'?' && source_.Peek() == u'>') {
            source_.Advance(1);
            return;
        }
    }
}

// A null out discards the content, as for CDATA between tags. Otherwise each unit is appended
// under the length limit. The closing "]]>" is consumed but not copied.
void TXmlReader::ReadCData(std::u16string* out) {
    for (;;) {
        const int c = source_.Next();
        if (c < 0) Fail(kXmlUnexpectedEnd);
        if (c == u']' && source_.Peek(0) == u']' && source_.Peek(1) == u'>') {
            source_.Advance(2);
            return;
        }
        if (out) {
            const char16_t ch = char16_t(c);
            Append(*out, &ch, 1);
        }
    }
}

// Also notes where the last ':' stands (lastColon_).
void TXmlReader::ReadName(std::u16string& out) {
    // Nearly every name lies whole in the buffer: one scan and one copy, the rest the careful way.
    const std::size_t avail = source_.Available();
    const char16_t* p = source_.Data();
    std::size_t i = 0, colon = std::u16string::npos;
    for (; i < avail && !EndsName(p[i]); ++i)
        if (p[i] == u':') colon = i;
    // The fast path needs a name end inside the buffer (i < avail), so the name is known to be
    // complete, and a non-empty name within MaxNameLength. Every other case, including the errors,
    // goes to ReadNameSlow.
    if (i > 0 && i < avail && i <= MaxNameLength) {
        // clear and append: assign takes the general replace path, several times slower here.
        out.clear();
        out.append(p, i);
        source_.Advance(i);
        // colon counts from the start of the name: "x:row" gives lastColon_ 1.
        lastColon_ = colon;
        return;
    }
    ReadNameSlow(out);
}

void TXmlReader::ReadNameSlow(std::u16string& out) {
    out.clear();
    lastColon_ = std::u16string::npos;
    for (;;) {
        const std::size_t avail = Buffered(kXmlUnexpectedEnd);
        const char16_t* p = source_.Data();
        std::size_t i = 0;
        for (; i < avail && !EndsName(p[i]); ++i)
            if (p[i] == u':') lastColon_ = out.size() + i;
        out.append(p, i);
        source_.Advance(i);
        // Checked after each chunk, so an overlong name fails before all of it is held.
        if (out.size() > MaxNameLength) Fail(kXmlInvalidFile);
        if (i < avail) break;
    }
    // An empty name, as in "< a" or "</>", is an error.
    if (out.empty()) Fail(kXmlInvalidFile);
}

void TXmlReader::ReadElementName() {
    ReadName(qualifiedName_);
    hasPrefix_ = lastColon_ != std::u16string::npos;
    if (hasPrefix_) {
        // Example: "x:c" gives prefix "x" and local name "c".
        prefix_.assign(qualifiedName_, 0, lastColon_);
        localName_.assign(qualifiedName_, lastColon_ + 1, std::u16string::npos);
    } else {
        prefix_.clear();
    }
}

bool TXmlReader::Read() {
    // Each call starts with no attributes and no end or empty flag; the previous tag's data is
    // gone.
    ClearTag();
    for (;;) {
        if (!SkipToTagStart()) {
            // A part that stops inside an element is damaged, not finished.
            if (openElements_ > 0) Fail(kXmlInvalidFile);
            // Past the last tag there is no current tag: no name of the last one stays behind
            // for a caller that reads on through ReadOuterXml or Skip.
            qualifiedName_.clear();
            localName_.clear();
            prefix_.clear();
            hasPrefix_ = false;
            return false;
        }
        // The source moves past the '<'. Peek then looks without consuming, so each branch below
        // decides how much to take.
        source_.Advance(1);
        const int c = source_.Peek();
        if (c < 0) Fail(kXmlInvalidFile);
        if (c == u'!') {
            source_.Advance(1);
            const int d = source_.Next();
            if (d == u'-') {
                // Only "<!--" starts a comment; "<!-" followed by anything else is invalid.
                if (source_.Next() != u'-') Fail(kXmlInvalidFile);
                SkipComment();
            } else if (d == u'[') {
                // "<![CDATA[" is checked unit by unit; CDATA between tags is read and discarded.
                for (const char16_t* k = u"CDATA["; *k; ++k) {
                    const int e = source_.Next();
                    if (e < 0) Fail(kXmlUnexpectedEnd);
                    if (e != *k) Fail(kXmlInvalidFile);
                }
                ReadCData(nullptr);
            } else {
                // FailDeclaration always throws.
                FailDeclaration(d);
            }
            continue;
        }
        if (c == u'?') {
            source_.Advance(1);
            SkipProcessingInstruction();
            continue;
        }
        if (c == u'/') {
            source_.Advance(1);
            // An end tag with no element open is an error.
            if (openElements_ <= 0) Fail(kXmlInvalidFile);
            // The pending pop from the previous tag is applied first. Then this end tag's own
            // scope is marked for the next Read, so its prefixes still resolve while it is
            // current.
            namespaces_.PopPending();
            namespaces_.MarkPendingPop();
            --openElements_;
            isEndElement_ = true;
            ReadElementName();
            SkipWhitespaceInTag();
            // The end tag's name is not compared with the start tag's here; ReadEndElement
            // compares it when a caller asks.
            if (source_.Next() != u'>') Fail(kXmlInvalidFile);
            return true;
        }
        // The scope is entered before the attributes are read, so ReadAttributes can declare into
        // it.
        namespaces_.PopPending();
        namespaces_.Enter();
        ++openElements_;
        ReadElementName();
        ReadAttributes();
        return true;
    }
}

// The attributes of nearly every tag stand whole in the buffer and hold no reference, escape
// or namespace declaration: such a tag is read in one pass over the buffer. Anything else
// (or a tag the buffer cuts) is left untouched for the careful reading below, which then
// also raises the errors.
bool TXmlReader::ReadPlainAttributesInBuffer() {
    const char16_t* const start = source_.Data();
    const char16_t* const end = start + source_.Available();
    const char16_t* p = start;
    auto skipWhitespace = [&] {
        while (p < end && IsWhitespace(*p)) ++p;
        return p < end;
    };
    for (;;) {
        if (!skipWhitespace()) break;
        // Reaching '>' or "/>" means every attribute was plain. Only now is the buffer consumed
        // and the tag accepted.
        if (*p == u'>' || *p == u'/') {
            if (*p == u'/') {
                // A '/' that is the last buffered unit cannot be judged, so the careful path takes
                // over.
                if (p + 1 >= end || p[1] != u'>') break;
                isEmptyElement_ = true;
                // An empty element closes at once: its scope is marked for popping and the open
                // count drops back.
                namespaces_.MarkPendingPop();
                --openElements_;
                ++p;
            }
            source_.Advance(static_cast<std::size_t>(p + 1 - start));
            return true;
        }
        const char16_t* name = p;
        const char16_t* colon = nullptr;
        for (; p < end && !EndsName(*p); ++p)
            if (*p == u':') colon = p;
        const std::size_t nameLength = static_cast<std::size_t>(p - name);
        // Empty or overlong names break out so the careful path raises the error.
        if (nameLength == 0 || nameLength > MaxNameLength) break;
        if (!skipWhitespace() || *p != u'=') break;
        ++p;
        if (!skipWhitespace() || (*p != u'"' && *p != u'\'')) break;
        const char16_t quote = *p++;
        const char16_t* value = p;
        while (p < end && *p != quote && *p != u'&' && *p != u'_') ++p;
        if (p == end || *p != quote) break;
        const std::size_t valueLength = static_cast<std::size_t>(p - value);
        if (valueLength > maxValueLength_) break;
        ++p;  // the closing quote
        const std::u16string_view qualified(name, nameLength);
        const std::size_t split = colon ? static_cast<std::size_t>(colon - name) : 0;
        const std::u16string_view prefix = colon ? qualified.substr(0, split) : std::u16string_view();
        const std::u16string_view local = colon ? qualified.substr(split + 1) : qualified;
        // xmlns and xmlns:p must go through Declare, so a tag holding one falls back entirely.
        if (IsXmlns(prefix) || (prefix.empty() && IsXmlns(local))) break;  // a declaration
        // Slots grow only as needed and are reused across tags.
        if (atts_.size() <= attCount_) atts_.emplace_back();
        TXmlAtt& att = atts_[attCount_++];
        // clear and append: assign takes the general replace path, several times slower here.
        att.Prefix.clear();
        att.Prefix.append(prefix.data(), prefix.size());
        att.Name.clear();
        att.Name.append(local.data(), local.size());
        att.Value.clear();
        att.Value.append(value, valueLength);
    }
    // The slots filled so far are discarded. The source was never advanced, so the careful path
    // rereads the whole tag from its start.
    attCount_ = 0;
    return false;
}

void TXmlReader::ReadAttributes() {
    if (ReadPlainAttributesInBuffer()) {
        // Tags read the fast way also get the repeat check on slots past the inline ones.
        if (attCount_ > kInlineAttributes) CheckOverflowAttributes();
        return;
    }
    for (;;) {
        SkipWhitespaceInTag();
        const int c = source_.Peek();
        if (c == u'/') {
            source_.Advance(1);
            if (source_.Next() != u'>') Fail(kXmlInvalidFile);
            isEmptyElement_ = true;
            namespaces_.MarkPendingPop();
            --openElements_;
            break;
        }
        if (c == u'>') {
            source_.Advance(1);
            break;
        }
        if (atts_.size() <= attCount_) atts_.emplace_back();
        // attCount_ is not raised yet. The slot counts only if it turns out to be an ordinary
        // attribute, so a declaration leaves it free for the next one.
        TXmlAtt& att = atts_[attCount_];
        // The name goes straight into its place; a prefix is split off it.
        ReadName(att.Name);
        if (lastColon_ == std::u16string::npos) {
            att.Prefix.clear();
        } else {
            // Example: "r:id" gives Prefix "r" and Name "id".
            att.Prefix.assign(att.Name, 0, lastColon_);
            att.Name.erase(0, lastColon_ + 1);
        }
        SkipWhitespaceInTag();
        if (source_.Next() != u'=') Fail(kXmlInvalidFile);
        SkipWhitespaceInTag();
        const int quote = source_.Next();
        if (quote != u'"' && quote != u'\'') Fail(kXmlInvalidFile);
        ReadAttributeValue(char16_t(quote), att.Value);
        const bool prefixed = IsXmlns(att.Prefix);
        if (prefixed || (att.Prefix.empty() && IsXmlns(att.Name))) {
            const std::u16string prefix = prefixed ? att.Name : std::u16string();
            // Declarations also go into declarations_ so ReadOuterXml can write them back. A bare
            // "xmlns" declares the default namespace with an empty prefix.
            namespaces_.Declare(prefix, att.Value);
            if (declarations_.size() <= declarationCount_) declarations_.emplace_back();
            declarations_[declarationCount_++] = {prefix, att.Value};
        } else {
            ++attCount_;
        }
    }
    if (attCount_ > kInlineAttributes) CheckOverflowAttributes();
}

// Attributes past the inline ones are told apart by namespace URI and local name; two that
// agree in both are the same attribute twice.
void TXmlReader::CheckOverflowAttributes() {
    // Each key is the resolved URI, then ':', then the local name. Resolving a prefix that was
    // never declared raises the namespace-not-found error.
    std::unordered_set<std::u16string> keys;
    for (std::size_t i = kInlineAttributes; i < attCount_; ++i) {
        std::u16string key = UriOfAttribute(atts_[i]);
        key.push_back(u':');
        key += atts_[i].Name;
        if (!keys.insert(std::move(key)).second) FailRepeatedAttribute(atts_[i].Name);
    }
}

void TXmlReader::ReadAttributeValue(char16_t quote, std::u16string& out) {
    out.clear();
    for (;;) {
        // End of data inside a value counts as an invalid file, not as an unexpected end.
        const std::size_t avail = Buffered(kXmlInvalidFile);
        const char16_t* p = source_.Data();
        std::size_t i = 0;
        while (i < avail && p[i] != quote && p[i] != u'&' && p[i] != u'_') ++i;
        Append(out, p, i);
        source_.Advance(i);
        // No stop unit was found before the buffer ran out: refill and go on.
        if (i == avail) continue;
        const char16_t c = p[i];
        if (c == quote) {
            source_.Advance(1);
            return;
        }
        if (c == u'&') {
            source_.Advance(1);
            AppendEntity(out);
        } else {
            // TryEscape consumes either the whole escape or just the '_'.
            TryEscape(out);
        }
    }
}

// Called just after '&'; the reference body is gathered up to the ';'.
void TXmlReader::AppendEntity(std::u16string& out) {
    std::u16string body;
    while (body.size() < 11) {
        const int c = source_.Next();
        if (c < 0) Fail(kXmlUnexpectedEnd);
        if (c == u';') break;
        body.push_back(char16_t(c));
    }
    // "#65" and "#x41" both give 'A'. Only a lower-case 'x' marks hex.
    if (body.size() > 1 && body[0] == u'#') {
        const bool hex = body[1] == u'x';
        const std::size_t first = hex ? 2 : 1;
        // A bare "#x" has no digits and is a conversion error.
        if (first >= body.size()) RaiseXmlConvertError(body);
        std::uint32_t cp = 0;
        for (std::size_t i = first; i < body.size(); ++i) {
            const int digit = hex ? HexValue(body[i]) : (body[i] >= u'0' && body[i] <= u'9' ? body[i] - u'0' : -1);
            if (digit < 0) RaiseXmlConvertError(body);
            cp = cp * (hex ? 16 : 10) + std::uint32_t(digit);
            // Checked inside the loop, so the value cannot pass 32 bits before the check.
            if (cp > 0x10FFFF) Fail(kXmlInvalidFile);
        }
        AppendCodePoint(out, cp);
        return;
    }
    // Only the five predefined entities are known; any other name is an invalid file.
    if (body == u"amp") out.push_back(u'&');
    else if (body == u"lt") out.push_back(u'<');
    else if (body == u"gt") out.push_back(u'>');
    else if (body == u"quot") out.push_back(u'"');
    else if (body == u"apos") out.push_back(u'\'');
    else Fail(kXmlInvalidFile);
}

// At a '_': "_xHHHH_" becomes the unit U+HHHH. Anything short of that leaves the '_' as text
// and lets the caller go on with the character after it.
bool TXmlReader::TryEscape(std::u16string& out) {
    // Asks for the seven units of "_xHHHH_" so Peek can see the whole candidate.
    source_.Ensure(7);
    if (source_.Peek(1) == u'x') {
        std::uint32_t unit = 0;
        std::size_t digits = 0;
        while (digits < 4) {
            // Example: "_x0041_" gives 'A'. "_x41_" stops after two digits, so its '_' stays as
            // text.
            const int h = HexValue(source_.Peek(2 + digits));
            if (h < 0) break;
            unit = unit * 16 + std::uint32_t(h);
            ++digits;
        }
        if (digits == 4 && source_.Peek(6) == u'_') {
            source_.Advance(7);
            out.push_back(char16_t(unit));
            return true;
        }
    }
    source_.Advance(1);
    out.push_back(u'_');
    return false;
}

const std::u16string& TXmlReader::UriOfAttribute(const TXmlAtt& att) {
    // An unprefixed attribute has no namespace. The static empty string lets the function return a
    // reference in every case.
    static const std::u16string kNone;
    if (att.Prefix.empty()) return kNone;
    return LookupNamespace(att.Prefix);
}

const std::u16string& TXmlReader::LookupNamespace(const std::u16string& prefix) {
    const std::u16string* uri = namespaces_.Find(prefix);
    // A prefix that was never declared is an error, not an empty URI.
    if (!uri) Fail(kXmlNamespaceNotFound);
    return *uri;
}

const std::u16string& TXmlReader::NamespaceUri() { return LookupNamespace(prefix_); }

std::u16string TXmlReader::NamespaceOfPrefix(const std::u16string& prefix) {
    // An empty prefix gives an empty URI without a lookup; NamespaceUri looks up even the empty
    // prefix.
    if (prefix.empty()) return {};
    return LookupNamespace(prefix);
}

const std::u16string* TXmlReader::FindAttribute(const std::u16string& localName) {
    // Views compare the lengths first; strings would compare the units of every name.
    const std::u16string_view name(localName);
    // Inline slots match on local name whatever their prefix; slots past them match only
    // unprefixed attributes.
    const std::size_t inlineCount = std::min(attCount_, kInlineAttributes);
    for (std::size_t i = 0; i < inlineCount; ++i)
        if (std::u16string_view(atts_[i].Name) == name) return &atts_[i].Value;
    for (std::size_t i = inlineCount; i < attCount_; ++i)
        if (atts_[i].Prefix.empty() && std::u16string_view(atts_[i].Name) == name) return &atts_[i].Value;
    return nullptr;
}

std::u16string TXmlReader::GetAttribute(const std::u16string& localName) {
    const std::u16string* v = FindAttribute(localName);
    return v ? *v : std::u16string();
}

std::u16string TXmlReader::GetAttribute(const std::u16string& localName, const std::u16string& namespaceUri) {
    // Matches on local name and resolved URI, so an empty URI finds unprefixed attributes.
    // Resolving a prefix can raise the namespace-not-found error.
    for (std::size_t i = 0; i < attCount_; ++i)
        if (atts_[i].Name == localName && UriOfAttribute(atts_[i]) == namespaceUri) return atts_[i].Value;
    return {};
}

std::vector<TXmlAtt> TXmlReader::GetAttributes() const {
    // Copies only the live slots; those past attCount_ hold data from earlier tags.
    return std::vector<TXmlAtt>(atts_.begin(), atts_.begin() + static_cast<std::ptrdiff_t>(attCount_));
}

bool TXmlReader::ReadTextContent(std::u16string& text) {
    text.clear();
    // An empty element gives true with empty text.
    if (isEmptyElement_) return true;
    {
        // The common case, plain text whole in the buffer up to the end tag, in one step.
        const std::size_t avail = source_.Available();
        const char16_t* p = source_.Data();
        std::size_t i = 0;
        while (i < avail && p[i] != u'<' && p[i] != u'&' && p[i] != u'\r' && p[i] != u'_') ++i;
        // The fast path is taken only when the text stops at "</" inside the buffer and is within
        // the limit. Otherwise nothing was consumed, and the careful loop starts again from the
        // same spot.
        if (i + 1 < avail && p[i] == u'<' && p[i + 1] == u'/' && i <= maxValueLength_) {
            text.append(p, i);
            source_.Advance(i);
            return true;
        }
    }
    for (;;) {
        const std::size_t avail = Buffered(kXmlUnexpectedEnd);
        const char16_t* p = source_.Data();
        std::size_t i = 0;
        while (i < avail && p[i] != u'<' && p[i] != u'&' && p[i] != u'\r' && p[i] != u'_') ++i;
        Append(text, p, i);
        source_.Advance(i);
        if (i == avail) continue;
        switch (p[i]) {
            case u'&':
                source_.Advance(1);
                AppendEntity(text);
                break;
            // CR LF and a lone CR each become one LF.
            case u'\r':
                source_.Advance(1);
                if (source_.Peek() == u'\n') source_.Advance(1);
                text.push_back(u'\n');
                break;
            case u'_':
                TryEscape(text);
                break;
            default: {  // '<'
                // Nine units are enough for Peek to check "<![CDATA[".
                source_.Ensure(9);
                const int d = source_.Peek(1);
                // Stops at the '<' of the end tag and leaves that tag for the next Read.
                if (d == u'/') return true;
                if (d == u'?') {
                    source_.Advance(2);
                    SkipProcessingInstruction();
                } else if (d == u'!' && source_.Peek(2) == u'-' && source_.Peek(3) == u'-') {
                    source_.Advance(4);
                    SkipComment();
                } else if (d == u'!') {
                    const char16_t* k = u"<![CDATA[";
                    for (std::size_t j = 0; j < 9; ++j)
                        if (source_.Peek(j) != k[j]) Fail(kXmlInvalidFile);
                    source_.Advance(9);
                    ReadCData(&text);
                } else {
                    // A child start tag drops the text gathered so far and gives false, with the
                    // source at that '<'.
                    text.clear();
                    return false;
                }
            }
        }
    }
}

std::u16string TXmlReader::ReadValue() {
    if (isEmptyElement_) {
        // An empty element's value is empty; Read moves past it.
        Read();
        return {};
    }
    std::u16string text;
    // A child element inside the value is an invalid file.
    if (!ReadTextContent(text)) Fail(kXmlInvalidFile);
    // Read consumes the end tag, so afterwards that end tag is the current tag.
    Read();
    return text;
}

std::int32_t TXmlReader::ReadValueAsInt() {
    const std::u16string raw = ReadValue();
    // Units at or below space are trimmed from both ends, so tabs and line breaks around the
    // digits are allowed.
    std::size_t b = 0, e = raw.size();
    while (b < e && raw[b] <= u' ') ++b;
    while (e > b && raw[e - 1] <= u' ') --e;
    std::size_t i = b;
    bool negative = false;
    if (i < e && (raw[i] == u'+' || raw[i] == u'-')) negative = raw[i++] == u'-';
    if (i == e) RaiseXmlConvertError(raw.substr(b, e - b));
    std::int64_t value = 0;
    for (; i < e; ++i) {
        if (raw[i] < u'0' || raw[i] > u'9') RaiseXmlConvertError(raw.substr(b, e - b));
        value = value * 10 + (raw[i] - u'0');
        // The cap of 2147483648 lets INT32_MIN's magnitude through. "-2147483648" passes, and
        // "2147483648" fails the check after negation.
        if (value > std::int64_t{2147483648}) RaiseXmlConvertError(raw.substr(b, e - b));
    }
    if (negative) value = -value;
    if (value > INT32_MAX) RaiseXmlConvertError(raw.substr(b, e - b));
    return static_cast<std::int32_t>(value);
}

// Scans to the end tag of the current element, tag by tag, counting every element opened and
// closed (comments, CDATA and quoted attribute values cannot end it early). The raw text up
// to that end tag goes to raw when asked for.
void TXmlReader::EndCurrentElementByScan(std::u16string* raw) {
    // depth 1 stands for the current element. Each nested start tag raises it and each end tag
    // lowers it.
    std::int64_t depth = 1;
    auto copy = [&](int c) {
        if (raw) {
            const char16_t ch = char16_t(c);
            Append(*raw, &ch, 1);
        }
    };
    // Copies every unit up to and including the terminator; running out of data first is an error.
    auto copyThrough = [&](const char16_t* terminator) {
        const std::size_t len = std::char_traits<char16_t>::length(terminator);
        for (;;) {
            bool match = true;
            for (std::size_t j = 0; j < len; ++j)
                if (source_.Peek(j) != terminator[j]) {
                    match = false;
                    break;
                }
            if (match) {
                for (std::size_t j = 0; j < len; ++j) copy(source_.Next());
                return;
            }
            const int c = source_.Next();
            if (c < 0) Fail(kXmlUnexpectedEnd);
            copy(c);
        }
    };
    for (;;) {
        const std::size_t avail = Buffered(kXmlUnexpectedEnd);
        const char16_t* p = source_.Data();
        const char16_t* q = std::char_traits<char16_t>::find(p, avail, u'<');
        const std::size_t run = q ? static_cast<std::size_t>(q - p) : avail;
        if (raw) Append(*raw, p, run);
        source_.Advance(run);
        if (!q) continue;
        // Nine units are enough for Peek to see "<!--" or "<![" ahead.
        source_.Ensure(9);
        const int d = source_.Peek(1);
        if (d == u'/') {
            if (--depth == 0) {
                for (;;) {  // the element's own end tag: consumed, not copied
                    const int c = source_.Next();
                    if (c < 0) Fail(kXmlUnexpectedEnd);
                    if (c == u'>') break;
                }
                break;
            }
            copyThrough(u">");
        } else if (d == u'!') {
            // Only "<!--" and "<![" are known here. The '[' case is copied through "]]>" without
            // checking for "CDATA[".
            if (source_.Peek(2) == u'-' && source_.Peek(3) == u'-') {
                copy(source_.Next());
                copyThrough(u"-->");
            } else if (source_.Peek(2) == u'[') {
                copy(source_.Next());
                copyThrough(u"]]>");
            } else {
                Fail(kXmlInvalidFile);
            }
        } else if (d == u'?') {
            copy(source_.Next());
            copyThrough(u"?>");
        } else {
            // A start tag: through its '>' outside quotes; "/>" opens nothing.
            int quote = 0, previous = 0;
            for (;;) {
                const int c = source_.Next();
                if (c < 0) Fail(kXmlUnexpectedEnd);
                copy(c);
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'>') {
                    // Example: "<a/>" leaves depth as it is; "<a>" raises it by one.
                    if (previous != u'/') ++depth;
                    break;
                }
                previous = c;
            }
        }
    }
    // The scan consumed the end tag itself, so the state is set as if Read had returned it. Nested
    // start tags were copied raw and never entered a scope, so only the current element's scope is
    // marked.
    namespaces_.MarkPendingPop();
    --openElements_;
    attCount_ = 0;
    declarationCount_ = 0;
    isEndElement_ = true;
    isEmptyElement_ = false;
}

bool TXmlReader::Skip() {
    // An end tag or empty element has nothing to skip. Otherwise the subtree is scanned away, and
    // Read then moves to the tag after it.
    if (!isEndElement_ && !isEmptyElement_) EndCurrentElementByScan(nullptr);
    return Read();
}

std::u16string TXmlReader::ReadInnerXml() {
    // After the scan the reader stands on the element's end tag.
    if (isEndElement_ || isEmptyElement_) return {};
    std::u16string raw;
    EndCurrentElementByScan(&raw);
    return raw;
}

std::u16string TXmlReader::ReadOuterXml() {
    if (isEndElement_) return {};
    // The start tag is rebuilt from the parsed parts, declarations first and then attributes, all
    // double-quoted and escaped. The original quoting and spacing are not kept.
    std::u16string out = u"<" + qualifiedName_;
    for (std::size_t i = 0; i < declarationCount_; ++i) {
        out += declarations_[i].first.empty() ? u" xmlns" : u" xmlns:" + declarations_[i].first;
        out += u"=\"";
        AppendEscapedAttribute(out, declarations_[i].second);
        out += u"\"";
    }
    for (std::size_t i = 0; i < attCount_; ++i) {
        out += u" ";
        if (!atts_[i].Prefix.empty()) out += atts_[i].Prefix + u":";
        out += atts_[i].Name + u"=\"";
        AppendEscapedAttribute(out, atts_[i].Value);
        out += u"\"";
    }
    if (isEmptyElement_) {
        out += u"/>";
    } else {
        const std::u16string name = qualifiedName_;
        out += u">";
        out += ReadInnerXml();
        out += u"</" + name + u">";
    }
    // Read moves past the element, so the current tag becomes the one that follows it.
    Read();
    return out;
}

bool TXmlReader::ReadEndElement(const std::u16string& qualifiedName) {
    // Compares the full qualified name, prefix included; a mismatch is an invalid file.
    if (qualifiedName_ != qualifiedName) Fail(kXmlInvalidFile);
    return Read();
}

}  // namespace tabulor
