#pragma once
// Windows locale identifiers (LCIDs) of number-format locale tags, mapped to locale names.

#include <cstdint>
#include <span>

namespace tabulor {

struct TLcidEntry {
  uint32_t Lcid;
  const char* Name;  // "de-DE"
};

std::span<const TLcidEntry> LcidTable();

// The locale name of an identifier, or nullptr when the table has none.
const char* LocaleNameForLcid(uint32_t lcid);

}  // namespace tabulor
