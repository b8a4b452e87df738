/*
 * TTestWorkbook::Build turns its fields into an ordered list of (entry name, content) pairs and
 * passes it to BuildZip. BuildZip writes each entry's local header and data, then the central
 * directory, then the end record, with every number written through PutLE. Sheet numbering ties
 * the generated parts together: sheet N gets a content-type override, a workbook <sheet> entry, a
 * relationship rIdN and the part worksheets/sheetN.xml. WorksheetXml and SstXml wrap caller markup
 * in the spreadsheetml main namespace, so tests only write the children.
 */
#pragma once
// Small XLSX packages built in memory for the part-reader and sheet-reader tests: a zip writer
// (stored or deflated entries) and a workbook skeleton whose sheet, shared-strings and styles
// parts a test supplies as XML text.
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/Stream.h"

namespace tabulor::testutil {

using TPartList = std::vector<std::pair<std::string, std::string>>;

// Appends the low `bytes` bytes of v, least significant first, as zip fields are little-endian;
// e.g. v=0x04034b50 with bytes=4 pushes 50 4b 03 04. Bits of v above the field width are dropped.
inline void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A zip archive of the entries in order; deflated when asked (raw deflate, as zip stores it).
inline std::vector<std::uint8_t> BuildZip(const TPartList& entries, bool deflateEntries = true) {
    // out collects local headers and data in entry order, central collects the matching directory
    // records, which are appended after all entry data.
    std::vector<std::uint8_t> out, central;
    for (const auto& [name, content] : entries) {
        const auto* data = reinterpret_cast<const Bytef*>(content.data());
        // CRC-32 of the uncompressed content, which both the local and the central header record.
        const std::uint32_t crc = crc32(0, data, static_cast<uInt>(content.size()));
        std::vector<std::uint8_t> packed;
        std::uint16_t method = 0;
        if (deflateEntries) {
            z_stream z{};
            // Window bits of -15 select raw deflate with no zlib header or checksum, at level 6
            // and memory level 8.
            deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            // deflateBound gives the worst-case output size for this input, so the single Z_FINISH
            // call below can finish in one pass; the 16 bytes are extra room.
            packed.resize(deflateBound(&z, content.size()) + 16);
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = static_cast<uInt>(content.size());
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            deflate(&z, Z_FINISH);
            // Trims the buffer to the bytes deflate actually produced.
            packed.resize(z.total_out);
            deflateEnd(&z);
            // Method 8 marks deflated data; the stored branch leaves method at 0.
            method = 8;
        } else {
            packed.assign(content.begin(), content.end());
        }
        // Offset of this local header, which the central record points back to.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // Local header: signature, version needed 20, flags 0, method, time and date 0, CRC,
        // compressed size, uncompressed size, name length, extra length 0, then the name and the
        // data.
        PutLE(out, 0x04034b50, 4);
        PutLE(out, 20, 2);
        PutLE(out, 0, 2);
        PutLE(out, method, 2);
        PutLE(out, 0, 4);
        PutLE(out, crc, 4);
        PutLE(out, static_cast<std::uint32_t>(packed.size()), 4);
        PutLE(out, static_cast<std::uint32_t>(content.size()), 4);
        PutLE(out, static_cast<std::uint32_t>(name.size()), 2);
        PutLE(out, 0, 2);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), packed.begin(), packed.end());

        // Central record: signature, version made by and version needed 20, flags, method, time
        // and date, CRC, both sizes, name length, extra, comment, disk start and internal
        // attributes 0, external attributes 0, local header offset, then the name.
        PutLE(central, 0x02014b50, 4);
        PutLE(central, 20, 2);
        PutLE(central, 20, 2);
        PutLE(central, 0, 2);
        PutLE(central, method, 2);
        PutLE(central, 0, 4);
        PutLE(central, crc, 4);
        PutLE(central, static_cast<std::uint32_t>(packed.size()), 4);
        PutLE(central, static_cast<std::uint32_t>(content.size()), 4);
        PutLE(central, static_cast<std::uint32_t>(name.size()), 2);
        PutLE(central, 0, 2);
        PutLE(central, 0, 2);
        PutLE(central, 0, 2);
        PutLE(central, 0, 2);
        PutLE(central, 0, 4);
        PutLE(central, offset, 4);
        central.insert(central.end(), name.begin(), name.end());
    }
    // The central directory begins right after the last entry's data.
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    // End record: signature, both disk numbers 0, the entry count on this disk and in total,
    // directory size and offset, comment length 0.
    PutLE(out, 0x06054b50, 4);
    PutLE(out, 0, 2);
    PutLE(out, 0, 2);
    PutLE(out, static_cast<std::uint32_t>(entries.size()), 2);
    PutLE(out, static_cast<std::uint32_t>(entries.size()), 2);
    PutLE(out, static_cast<std::uint32_t>(central.size()), 4);
    PutLE(out, centralOffset, 4);
    PutLE(out, 0, 2);
    return out;
}

inline const std::string kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Each relationship type is this prefix plus a name such as worksheet or styles.
inline const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A worksheet part around the given children of <worksheet>.
inline std::string WorksheetXml(const std::string& body, const std::string& extraNs = "") {
    // extraNs is inserted unchanged after the r prefix declaration, so it must begin with a space
    // and hold complete attribute text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMainNs +
           "\" xmlns:r=\"" + kRelNs + "\"" + extraNs + ">" + body + "</worksheet>";
}

// items is placed unchanged between the <sst> tags.
inline std::string SstXml(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + kMainNs + "\">" + items + "</sst>";
}

struct TTestWorkbook {
    // One sheet part per entry (its XML); sheet names Sheet1, Sheet2, ...
    std::vector<std::string> Sheets;
    std::string SharedStrings;  // empty: no shared-strings part
    std::string Styles;         // empty: no styles part
    std::string WorkbookPr;     // e.g. "<workbookPr date1904=\"1\"/>"
    TPartList Extra;            // further entries, added as they are
    // The index text must be the 1-based sheet number, since it forms the sheetN.xml.rels name;
    // Build does not check that such a sheet exists.
    TPartList SheetRels;        // (sheet index as text, relationships XML) pairs
    // Passed to BuildZip: false stores every entry uncompressed.
    bool Deflate = true;

    std::vector<std::uint8_t> Build() const {
        TPartList parts;
        // Content types by extension, then overrides for the workbook and each sheet part;
        // shared-strings and styles parts fall under the xml default.
        std::string types =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
        for (std::size_t i = 0; i < Sheets.size(); ++i)
            types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
                     ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        types += "</Types>";
        parts.emplace_back("[Content_Types].xml", types);
        // Package-level relationship that leads the reader to the workbook part.
        parts.emplace_back("_rels/.rels",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"" + kRelTypes +
                               "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + kMainNs +
                               "\" xmlns:r=\"" + kRelNs + "\">" + WorkbookPr + "<sheets>";
        std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // Sheet N (1-based) uses name SheetN, sheetId N and rIdN in both the workbook and its
        // relationships, so rIdN resolves to worksheets/sheetN.xml.
        for (std::size_t i = 0; i < Sheets.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            workbook += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelTypes + "worksheet\" Target=\"worksheets/sheet" +
                    n + ".xml\"/>";
        }
        workbook += "</sheets></workbook>";
        // The fixed ids rIdS and rIdY cannot clash with the numeric rIdN of the sheets.
        if (!SharedStrings.empty())
            rels += "<Relationship Id=\"rIdS\" Type=\"" + kRelTypes + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        if (!Styles.empty()) rels += "<Relationship Id=\"rIdY\" Type=\"" + kRelTypes + "styles\" Target=\"styles.xml\"/>";
        rels += "</Relationships>";
        parts.emplace_back("xl/workbook.xml", workbook);
        parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
        // Zip entry order follows this list; Extra entries go last and are not checked against the
        // names of generated parts.
        for (std::size_t i = 0; i < Sheets.size(); ++i)
            parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", Sheets[i]);
        for (const auto& [index, xml] : SheetRels)
            parts.emplace_back("xl/worksheets/_rels/sheet" + index + ".xml.rels", xml);
        if (!SharedStrings.empty()) parts.emplace_back("xl/sharedStrings.xml", SharedStrings);
        if (!Styles.empty()) parts.emplace_back("xl/styles.xml", Styles);
        for (const auto& e : Extra) parts.push_back(e);
        return BuildZip(parts, Deflate);
    }
};

}  // namespace tabulor::testutil
