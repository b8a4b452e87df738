/*
 * WalkRecords splits a stream into records by reading each 4-byte header and folds continuation
 * ids into the record before them. ReadExpected turns a fixture's tab-separated rows into a
 * TExpected keyed by their first field. Utf8HexToU16 turns a hex-encoded UTF-8 field of those rows
 * into UTF-16.
 */
#pragma once

// A minimal BIFF8 record walk for tests that read real "Workbook" streams before the loader
// exists: frames records, attaches the records that continue them and groups them by section.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "XlsAdapter/model/BaseRecords.h"
#include "tsv_rows.h"

namespace tabulor::testing {

// A path that cannot be opened gives an empty vector rather than an error, so callers see it only
// as a stream with no records.
inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline bool IsContinueId(int id) {
  return id == 0x003C || id == 0x043C || id == 0x0812 || id == 0x0875 || id == 0x087F || id == 0x089F;
}

// Every record of the stream in order, each with its continuation pieces. Stops at a cut record.
inline std::vector<std::unique_ptr<TxBaseRecord>> WalkRecords(const std::vector<std::uint8_t>& stream) {
  std::vector<std::unique_ptr<TxBaseRecord>> records;
  std::size_t pos = 0;
  // Each header is a little-endian 16-bit id then a 16-bit body size: bytes 3C 00 05 00 give id
  // 0x003C and a 5-byte body.
  while (pos + 4 <= stream.size()) {
    int id = stream[pos] | (stream[pos + 1] << 8);
    std::size_t size = stream[pos + 2] | (stream[pos + 3] << 8);
    // A body that runs past the end ends the walk; the records framed before it are still
    // returned.
    if (pos + 4 + size > stream.size()) break;
    TRecordBytes body(stream.begin() + pos + 4, stream.begin() + pos + 4 + size);
    pos += 4 + size;
    // A continuation id with no record before it is kept as a record of its own rather than
    // dropped.
    if (IsContinueId(id) && !records.empty()) {
      records.back()->AddContinue(std::make_unique<TContinueRecord>(id, std::move(body)));
    } else {
      records.push_back(std::make_unique<TxBaseRecord>(id, std::move(body)));
    }
  }
  return records;
}

// "-" marks an empty string. Each pair of hex digits gives one UTF-8 byte, and an odd last digit
// is ignored. The lead byte sets the sequence length. A code point above 0xFFFF becomes a
// surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 +
// 0x200 = 0xDE00.
inline std::u16string Utf8HexToU16(const std::string& hex) {
  if (hex == "-") return u"";
  std::string utf8;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) utf8.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    char32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The expected table written by make_records_expected.py: rows by kind, fields as text.
struct TExpected {
  // Rows with the same kind stay in insertion order, so Of returns them in the order of the file.
  std::multimap<std::string, std::vector<std::string>> rows;
  std::vector<std::vector<std::string>> Of(const std::string& kind) const {
    std::vector<std::vector<std::string>> out;
    auto [a, b] = rows.equal_range(kind);
    for (auto it = a; it != b; ++it) out.push_back(it->second);
    return out;
  }
};

// The first field of each row is the kind. It is removed, and the remaining fields are stored
// under it.
inline TExpected ReadExpected(const std::string& path) {
  TExpected e;
  for (auto& fields : ReadTsvRows(path)) {
    std::string kind = fields[0];
    fields.erase(fields.begin());
    e.rows.emplace(kind, std::move(fields));
  }
  return e;
}

// Path of a records fixture under the fixtures directory.
inline std::string RecordsFixture(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/records/" + name; }

inline const char* const kRecordFixtures[] = {"lo_records", "gnumeric_records"};

}  // namespace tabulor::testing
