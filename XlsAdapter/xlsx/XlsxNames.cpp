/*
 * Maps XLSX element names to their tokens and back. kNames holds each name at its token's index,
 * and a hash-sorted table built on first use finds candidates by lookup3 hash, which a full name
 * comparison then confirms.
 */
#include "XlsAdapter/xlsx/XlsxNames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "XlsAdapter/model/StringHash.h"

namespace tabulor {

namespace {

#define TABULOR_XLSX_TEXT(name) u## #name,
// The empty entry at 0 keeps kNames[token] aligned with the enum, where xt_None is 0.
constexpr std::u16string_view kNames[] = {u"", TABULOR_XLSX_NAMES(TABULOR_XLSX_TEXT)};
#undef TABULOR_XLSX_TEXT
static_assert(std::size(kNames) == xt_Count);

struct TEntry {
    std::uint32_t Hash;
    TXlsxToken Token;
};

std::vector<TEntry> BuildTable() {
    std::vector<TEntry> table;
    // Starts at 1 so xt_None is never found. Entries with equal hashes end up adjacent after
    // sorting.
    for (std::int32_t t = 1; t < xt_Count; ++t) table.push_back({XlsxNameHash(kNames[t]), TXlsxToken(t)});
    std::sort(table.begin(), table.end(), [](const TEntry& a, const TEntry& b) { return a.Hash < b.Hash; });
    return table;
}

}  // namespace

std::uint32_t XlsxNameHash(std::u16string_view name) {
    static_assert(std::endian::native == std::endian::little, "names are hashed as UTF-16LE bytes");
    return HashLittle(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(name.data()), name.size() * 2));
}

TXlsxToken XlsxToken(std::u16string_view name) {
    // Built once, on the first lookup.
    static const std::vector<TEntry> table = BuildTable();
    if (name.empty()) return xt_None;
    const std::uint32_t hash = XlsxNameHash(name);
    // This is the first entry whose hash is not below the name's, and the loop below walks every
    // entry sharing it.
    auto it = std::lower_bound(table.begin(), table.end(), hash,
                               [](const TEntry& e, std::uint32_t h) { return e.Hash < h; });
    // The hash only finds the candidates: the name decides.
    for (; it != table.end() && it->Hash == hash; ++it)
        if (kNames[it->Token] == name) return it->Token;
    return xt_None;
}

std::u16string_view XlsxTokenName(TXlsxToken token) {
    // Guards the kNames index against values outside the enum.
    if (token <= xt_None || token >= xt_Count) return {};
    return kNames[token];
}

}  // namespace tabulor
