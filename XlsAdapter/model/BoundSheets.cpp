/*
 * Keeps a workbook's BOUNDSHEET records beside a map from sheet name, ASCII case ignored, to sheet
 * index. A record's body is a stream position, an option word and a one-byte-counted name from
 * byte 6, and SetName rebuilds the name part whole. The map is not tied to the records: callers
 * keep the two in step, and Add, Delete and ShiftIndexes move the indexes of the records past an
 * insertion or removal point. TBoundSheetList pairs the two and keeps optional tab ids.
 */
#include "XlsAdapter/model/BoundSheets.h"

#include <algorithm>
#include <string>

#include "Core/Messages.h"
#include "Core/TextHelpers.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/StringHash.h"

namespace tabulor {
namespace {

// Bytes 0-3 hold the stream position and bytes 4-5 the option word, so the name starts here.
constexpr std::size_t kNameOffset = 6;


// Keeps the first six bytes of head and replaces the rest with the encoded name, so a longer old
// body is cut and a shorter one grown.
TRecordBytes NameBytes(TRecordBytes head, const std::u16string& name) {
  TExcelString s = TExcelString::Create(1, name);
  head.resize(kNameOffset + static_cast<std::size_t>(s.TotalSize()));
  s.CopyToBytes(head, kNameOffset);
  return head;
}

std::u16string Decimal(std::int64_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

std::unique_ptr<TBoundSheetRecord> TBoundSheetRecord::CreateFromName(std::int32_t options, const std::u16string& name,
                                                                     std::int64_t streamPosition) {
  TRecordBytes head(kNameOffset, 0);
  SetCardinalChecked(head, 0, streamPosition);
  SetWordChecked(head, 4, options);
  return std::make_unique<TBoundSheetRecord>(kBoundSheetRecordId, NameBytes(std::move(head), name));
}

std::unique_ptr<TBoundSheetRecord> TBoundSheetRecord::CreateFromXlsx(std::int32_t options, std::u16string relationshipId,
                                                                     const std::u16string& name) {
  auto record = CreateFromName(options, name, 0);
  record->RelationshipId = std::move(relationshipId);
  return record;
}

std::u16string TBoundSheetRecord::GetName() const {
  // The reader may fetch nothing here (no source), so reading through a const record is safe.
  TRecordReader reader(const_cast<TBoundSheetRecord&>(*this), kNameOffset);
  TExcelString name;
  name.ReadFromRecords(1, reader);
  return name.Text;
}

void TBoundSheetRecord::SetName(const std::u16string& name) {
  TRecordBytes head = CopyData(0, kNameOffset);
  Data = NameBytes(std::move(head), name);
  // The new name lies wholly in Data; stale continuation pieces would otherwise be read by GetName
  // as the tail of the name.
  Continues.clear();
}

std::int32_t TBoundSheetRecord::GetSheetKind() const { return GetByteChecked(Data, 5); }

std::int32_t TBoundSheetRecordList::GetSheetVisible(std::int64_t i) const {
  // Uses the low two bits of byte 4: 1 gives 0, 2 gives 1, and 0 or 3 give 2.
  switch (GetByteChecked(Get(i)->Data, 4) & 3) {
    case 1: return 0;
    case 2: return 1;
    default: return 2;
  }
}

void TBoundSheetRecordList::SetSheetVisible(std::int64_t i, std::int32_t value) {
  TBoundSheetRecord* record = Get(i);
  // Any value but 0 or 1 writes 0, and the upper six bits of byte 4 are kept.
  std::uint8_t bits = value == 0 ? 1 : value == 1 ? 2 : 0;
  std::uint8_t old = GetByteChecked(record->Data, 4);
  record->Data[4] = static_cast<std::uint8_t>((old & 0xFC) | bits);
}

std::size_t TSheetNameList::THash::operator()(const std::u16string& s) const {
  // Hashing the folded text makes names that TEqual finds equal hash alike.
  return static_cast<std::uint32_t>(TextHashAsciiUpper(s));
}

bool TSheetNameList::TEqual::operator()(const std::u16string& a, const std::u16string& b) const {
  return SameTextAscii(a, b);
}

void TSheetNameList::Add(const TBoundSheetRecordList& records, std::int32_t from, std::int32_t index,
                         const std::u16string& name) {
  if (names_.count(name)) RaiseAdapterError(XlsErr::DuplicatedSheetName, name);
  // Shifting before inserting keeps the new name's own index from moving.
  ShiftIndexes(records, from, 1);
  names_[name] = index;
}

std::u16string TSheetNameList::AddUnique(const TBoundSheetRecordList& records, std::int32_t from, std::int32_t index,
                                         const std::u16string& baseName) {
  // Counting starts past the name count: three names and base "Sheet" try "Sheet4", then "Sheet5",
  // until one is free.
  for (std::int64_t n = static_cast<std::int64_t>(names_.size()) + 1;; ++n) {
    std::u16string name = baseName + Decimal(n);
    if (!names_.count(name)) {
      Add(records, from, index, name);
      return name;
    }
  }
}

void TSheetNameList::Delete(const std::u16string& name, const TBoundSheetRecordList& records, std::int32_t index) {
  names_.erase(name);
  ShiftIndexes(records, index + 1, -1);
}

void TSheetNameList::ShiftIndexes(const TBoundSheetRecordList& records, std::int32_t from, std::int32_t delta) {
  // A negative from counts as 0, and records whose names are not in the map are skipped.
  for (std::int32_t i = std::max(from, 0); i < records.Count(); ++i) {
    auto found = names_.find(records[i]->GetName());
    if (found != names_.end()) found->second += delta;
  }
}

void TSheetNameList::Rename(const std::u16string& oldName, const std::u16string& newName) {
  if (oldName == newName) return;
  auto found = names_.find(oldName);
  if (found == names_.end()) RaiseAdapterError(XlsErr::InternalError);
  std::int32_t index = found->second;
  // A case-only rename such as "sheet1" to "Sheet1" finds its own entry and is allowed;
  // reinserting stores the new spelling at the same index.
  if (names_.count(newName) && !TEqual()(oldName, newName)) RaiseAdapterError(XlsErr::DuplicatedSheetName, newName);
  names_.erase(found);
  names_[newName] = index;
}

std::int32_t TSheetNameList::IndexOf(const std::u16string& name) const {
  std::int32_t index = Find(name);
  if (index < 0) RaiseCoreError(CoreErr::SheetDoesNotExist, name);
  return index;
}

std::int32_t TSheetNameList::Find(const std::u16string& name) const {
  auto found = names_.find(name);
  return found == names_.end() ? -1 : found->second;
}

std::u16string TSheetNameList::MakeValidSheetName(const std::u16string& name) {
  // Cuts the name to 31 UTF-16 units and replaces the forbidden characters, so "a:b/c'" becomes
  // "a.b_c_"; an empty name becomes one space.
  std::u16string result = name.substr(0, 31);
  for (char16_t& ch : result) {
    if (ch == u'/' || ch == u'\\' || ch == u'?' || ch == u'[' || ch == u']' || ch == u'*') ch = u'_';
    else if (ch == u':') ch = u'.';
  }
  if (result.empty()) return u" ";
  if (result.back() == u'\'') result.back() = u'_';
  return result;
}

void TBoundSheetList::Add(std::unique_ptr<TBoundSheetRecord> record) {
  // Registering the name first means a duplicate throws while Records is still unchanged, and a
  // from equal to Count shifts nothing.
  NameList.Add(Records, Records.Count(), Records.Count(), record->GetName());
  Records.Add(std::move(record));
}

void TBoundSheetList::TakeContentsFrom(TBoundSheetList& other) {
  Records.Clear();
  NameList = TSheetNameList();
  tabIds_.clear();
  maxTabId_ = 0;
  while (other.Records.Count() > 0) Add(other.Records.Extract(0));
  other.NameList = TSheetNameList();
  for (std::uint32_t id : other.tabIds_) AddTabId(id);
  other.tabIds_.clear();
  other.maxTabId_ = 0;
}

void TBoundSheetList::AddTabId(std::uint32_t id) {
  tabIds_.push_back(id);
  // An id above 0x7FFFFFFF is stored as given but capped in maxTabId_ so that it fits the int32.
  if (static_cast<std::int64_t>(id) > maxTabId_) maxTabId_ = static_cast<std::int32_t>(std::min<std::uint32_t>(id, 0x7FFFFFFF));
}

std::int64_t TBoundSheetList::GetTabId(std::int32_t i) {
  // Ids out of step with the records are all dropped: 3 sheets with 2 ids leave none, and
  // GetTabId(2) then returns 3.
  if (static_cast<std::int64_t>(tabIds_.size()) != Records.Count()) tabIds_.clear();
  if (i >= 0 && i < static_cast<std::int32_t>(tabIds_.size())) return tabIds_[static_cast<std::size_t>(i)];
  return std::int64_t{i} + 1;
}

const TSheetInfo& TSheetInfo::Empty() {
  static const TSheetInfo empty;
  return empty;
}

}  // namespace tabulor
