/*
 * XmlEventLines reads from the reader's current position and writes one tab-separated line per
 * event: S for an element start, an A line for each attribute sorted by namespace URI, local name
 * and value, a T line for non-empty text, and E for an element end. EscapeEventText keeps every
 * value on one line, so the output can be compared line by line with the fixture script's
 * serialisation.
 */
#pragma once
// The event serialisation of make_xml_fixtures.py, built by pulling every tag of a part.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Utf.h"
#include "Core/XmlReader.h"

namespace tabulor::testutil {

inline std::string EscapeEventText(const std::u16string& s) {
    std::string out;
    for (char c : Utf16ToUtf8(s)) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

inline std::string XmlEventLines(TXmlReader& r, std::size_t* lineCount) {
    std::string out;
    std::size_t lines = 0;
    auto line = [&](const std::string& s) {
        out += s;
        out += '\n';
        ++lines;
    };
    auto endLine = [&] { line("E\t" + Utf16ToUtf8(r.NamespaceUri()) + "\t" + Utf16ToUtf8(r.LocalName())); };
    // pending says whether the reader stands on a node, and each branch advances the reader
    // exactly once.
    bool pending = r.Read();
    while (pending) {
        if (r.IsEndElement()) {
            endLine();
            pending = r.Read();
            continue;
        }
        line("S\t" + Utf16ToUtf8(r.NamespaceUri()) + "\t" + Utf16ToUtf8(r.LocalName()));
        std::vector<std::tuple<std::string, std::string, std::string>> atts;
        for (const TXmlAtt& a : r.GetAttributes())
            atts.emplace_back(a.Prefix.empty() ? std::string() : Utf16ToUtf8(r.NamespaceOfPrefix(a.Prefix)),
                              Utf16ToUtf8(a.Name), EscapeEventText(a.Value));
        std::sort(atts.begin(), atts.end());
        for (const auto& [uri, local, value] : atts) line("A\t" + uri + "\t" + local + "\t" + value);
        // An empty element gets its E line at once and no text line.
        if (r.IsEmptyElement()) {
            endLine();
            pending = r.Read();
            continue;
        }
        std::u16string text;
        // Text is read only for elements that are not empty, and empty text writes no T line.
        if (r.ReadTextContent(text)) {
            if (!text.empty()) line("T\t" + EscapeEventText(text));
        }
        pending = r.Read();
    }
    // lineCount may be null; otherwise it receives the number of lines written.
    if (lineCount) *lineCount = lines;
    return out;
}

}  // namespace tabulor::testutil
