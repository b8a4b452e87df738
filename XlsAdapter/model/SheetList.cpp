/*
 * Keeps the workbook's sheets as owned pointers in a vector; Checked turns an index outside
 * 0..Count()-1 into a range error before any access, and operator[] also raises on a null slot.
 */
#include "XlsAdapter/model/SheetList.h"

#include "Core/Exceptions.h"
#include "XlsAdapter/model/Sheet.h"

namespace tabulor {

TSheetList::TSheetList() { sheets_.reserve(4); }

TSheetList::~TSheetList() = default;

std::int32_t TSheetList::Add(std::unique_ptr<TSheet> sheet) {
  sheets_.push_back(std::move(sheet));
  return Count() - 1;
}

std::size_t TSheetList::Checked(std::int64_t index) const {
  if (index < 0 || index >= Count()) RaiseRangeError(u"sheet list index");
  return static_cast<std::size_t>(index);
}

TSheet& TSheetList::operator[](std::int64_t index) const {
  TSheet* sheet = sheets_[Checked(index)].get();
  // A slot can hold null, because Add, Insert and Set accept any pointer, so indexing it raises
  // instead of returning a null reference.
  if (!sheet) RaiseRangeError(u"empty sheet slot");
  return *sheet;
}

void TSheetList::Insert(std::int64_t index, std::unique_ptr<TSheet> sheet) {
  // Insert accepts index == Count(), which appends; Checked would reject that value.
  if (index < 0 || index > Count()) RaiseRangeError(u"sheet list index");
  sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(index), std::move(sheet));
}

void TSheetList::Set(std::int64_t index, std::unique_ptr<TSheet> sheet) { sheets_[Checked(index)] = std::move(sheet); }

void TSheetList::Delete(std::int64_t index) {
  sheets_.erase(sheets_.begin() + static_cast<std::ptrdiff_t>(Checked(index)));
}

void TSheetList::TakeContentsFrom(TSheetList& other) {
  // Runs over this list's count and indexes other with the same i, so other needs at least as many
  // sheets, or operator[] raises part way through.
  for (std::int32_t i = 0; i < Count(); ++i) (*this)[i].TakeContentsFrom(other[i]);
}

}  // namespace tabulor
