#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

constexpr std::int32_t kBoundSheetRecordId = biff_id::kBoundSheet;

// BOUNDSHEET: stream position of the sheet's BOF (u32 at 0), visibility (byte 4), sheet kind
// (byte 5) and the name (BIFF8 string with an 8-bit count at 6, possibly continued).
class TBoundSheetRecord : public TxBaseRecord {
 public:
  TBoundSheetRecord(std::int32_t id, TRecordBytes data) : TxBaseRecord(id, std::move(data)) {}
  // A name of 256 or more characters raises adapter error 15.
  static std::unique_ptr<TBoundSheetRecord> CreateFromName(std::int32_t options, const std::u16string& name,
                                                           std::int64_t streamPosition);
  static std::unique_ptr<TBoundSheetRecord> CreateFromXlsx(std::int32_t options, std::u16string relationshipId,
                                                           const std::u16string& name);

  std::u16string RelationshipId;

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBoundSheetRecord>(*this); }
  std::u16string GetName() const;
  void SetName(const std::u16string& name);
  std::int64_t GetStreamPosition() const { return GetCardinal(0); }
  void SetStreamPosition(std::int64_t value) { SetCardinal(0, value); }
  std::int32_t GetOptions() const { return GetWord(4); }
  std::int32_t GetSheetKind() const;
};

class TBoundSheetRecordList : public TBaseRecordList<TBoundSheetRecord> {
 public:
  std::u16string GetSheetName(std::int64_t i) const { return Get(i)->GetName(); }
  void SetSheetName(std::int64_t i, const std::u16string& name) { Get(i)->SetName(name); }
  // 0 hidden, 1 very hidden, 2 visible.
  std::int32_t GetSheetVisible(std::int64_t i) const;
  void SetSheetVisible(std::int64_t i, std::int32_t value);
};

// Sheet names to 0-based sheet indexes. Names match when equal after folding ASCII a-z to A-Z;
// every other character compares exactly.
class TSheetNameList {
 public:
  // A name already present raises adapter error 35; the names of the records from `from` on move
  // up by one first.
  void Add(const TBoundSheetRecordList& records, std::int32_t from, std::int32_t index, const std::u16string& name);
  std::u16string AddUnique(const TBoundSheetRecordList& records, std::int32_t from, std::int32_t index,
                           const std::u16string& baseName);
  void Delete(const std::u16string& name, const TBoundSheetRecordList& records, std::int32_t index);
  void ShiftIndexes(const TBoundSheetRecordList& records, std::int32_t from, std::int32_t delta);
  void Rename(const std::u16string& oldName, const std::u16string& newName);
  // The index of a name; a missing name raises core error 9.
  std::int32_t IndexOf(const std::u16string& name) const;
  // The index of a name, or -1.
  std::int32_t Find(const std::u16string& name) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(names_.size()); }

  static std::u16string MakeValidSheetName(const std::u16string& name);

 private:
  struct THash {
    std::size_t operator()(const std::u16string& s) const;
  };
  struct TEqual {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  std::unordered_map<std::u16string, std::int32_t, THash, TEqual> names_;
};

class TBoundSheetList {
 public:
  TSheetNameList NameList;
  TBoundSheetRecordList Records;

  // Adds the record's name with the next index, then the record; a duplicate name raises
  // adapter error 35 and the record is not added (it is freed).
  void Add(std::unique_ptr<TBoundSheetRecord> record);
  void AddTabId(std::uint32_t id);
  // Replaces this list's sheets with the other's, which is left empty.
  void TakeContentsFrom(TBoundSheetList& other);
  std::int64_t GetTabId(std::int32_t i);
  std::int32_t Count() const { return Records.Count(); }
  std::int32_t MaxTabId() const { return maxTabId_; }
  const std::vector<std::uint32_t>& TabIds() const { return tabIds_; }

 private:
  std::vector<std::uint32_t> tabIds_;
  std::int32_t maxTabId_ = 0;
};

class TSheet;
class TWorkbookGlobals;

// The context of an operation that copies or refers between sheets. Nothing in it is owned.
class TSheetInfo {
 public:
  TSheetInfo(std::int32_t sheetIndex = -1, bool option = false, TSheet* destSheet = nullptr,
             TSheet* sourceSheet = nullptr, TWorkbookGlobals* sourceGlobals = nullptr,
             TWorkbookGlobals* destGlobals = nullptr, std::int32_t insSheet = -1, std::int32_t formulaSheet = -1)
      : InsSheet(insSheet),
        FormulaSheet(formulaSheet),
        GetSheet(sheetIndex),
        DestSheet(destSheet),
        SourceSheet(sourceSheet),
        SourceGlobals(sourceGlobals),
        DestGlobals(destGlobals),
        Option(option) {}

  std::int32_t InsSheet;
  std::int32_t FormulaSheet;
  std::int32_t GetSheet;
  TSheet* DestSheet;
  TSheet* SourceSheet;
  TWorkbookGlobals* SourceGlobals;
  TWorkbookGlobals* DestGlobals;
  bool Option;
  void* Extra = nullptr;

  // The shared instance with no sheets, no globals and indexes -1.
  static const TSheetInfo& Empty();
};

}  // namespace tabulor
