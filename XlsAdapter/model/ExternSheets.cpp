/*
 * Keeps external-sheet entries without duplicates: AddExternSheet returns the index of an equal
 * entry or appends, and AddAllAtTheirIndexes uses that index to detect a repeated entry, which
 * would shift every later index.
 */
#include "XlsAdapter/model/ExternSheets.h"

#include <algorithm>

#include "Core/Messages.h"

namespace tabulor {

std::int32_t TExternSheetList::AddExternSheet(const TExternSheet& entry) {
    auto found = std::find(entries_.begin(), entries_.end(), entry);
    if (found != entries_.end()) return static_cast<std::int32_t>(found - entries_.begin());
    entries_.push_back(entry);
    return Count() - 1;
}

void TExternSheetList::AddAllAtTheirIndexes(const TExternSheetList& collected) {
    for (std::int32_t i = 0; i < collected.Count(); ++i)
        if (AddExternSheet(collected[i]) != i) RaiseAdapterError(XlsErr::ExcelInvalid);
}

}  // namespace tabulor
