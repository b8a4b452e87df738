#pragma once
// External-sheet entries: which workbook and which sheets a formula reference points into.
// Formulas are read for their cached results, so the loaders collect these only to hand them to
// the workbook in the order the formulas numbered them.
#include <cstdint>
#include <vector>

namespace tabulor {

struct TExternSheet {
    std::int32_t SupBook = 0;
    std::int32_t FirstSheet = 0;
    std::int32_t LastSheet = 0;
    bool operator==(const TExternSheet&) const = default;
};

class TExternSheetList {
public:
    // The index of an equal entry, or of the entry appended.
    std::int32_t AddExternSheet(const TExternSheet& entry);
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
    const TExternSheet& operator[](std::int32_t i) const { return entries_.at(static_cast<std::size_t>(i)); }
    // Adds every entry of `collected` in order; each must land at its own index, as the formulas
    // that use them count on. An entry that does not is reader error 4 (the file repeats one).
    void AddAllAtTheirIndexes(const TExternSheetList& collected);
    void Clear() { entries_.clear(); }

private:
    std::vector<TExternSheet> entries_;
};

}  // namespace tabulor
