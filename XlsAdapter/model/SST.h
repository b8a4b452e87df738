#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/CellRecords.h"
#include "XlsAdapter/model/ExcelString.h"

namespace tabulor {

// One distinct string of the workbook and, at the same time, the record of every text cell
// that shows it. Cells only count their references; the table owns the entry.
class TSSTEntry final : public TCellRecord {
 public:
  static constexpr int32_t kId = biff_id::kLabelSst;
  explicit TSSTEntry(TExcelString str) : Str(std::move(str)) {}
  // Reads one string (16-bit count) at the reader's position and moves past it.
  static std::unique_ptr<TSSTEntry> CreateFromRecords(TRecordReader& reader);

  int32_t GetId() const override { return kId; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSSTEntry>(Str); }
  void GetValue(const IFontSource& fonts, TCellValue& value) const override;
  void ReleaseCellRecord() override { ReleaseRef(); }
  void AddRef() { ++Refs; }
  void ReleaseRef() { --Refs; }
  bool Equals(const TSSTEntry& other) const { return Str.Equals(other.Str); }

  TExcelString Str;
  int32_t Refs = 0;
};

// The SST record as read, with its CONTINUE pieces; it fills the table and goes.
class TSSTRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kSst;
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSSTRecord>(*this); }
  int64_t UniqueCount() const { return GetCardinal(4); }
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override;
};

// The shared string table: a dictionary of distinct strings and, while a file loads, the
// strings by their position in the file's own table.
class TSST {
 public:
  TSST();
  ~TSST();
  TSST(const TSST&) = delete;
  TSST& operator=(const TSST&) = delete;

  void LoadFromSSTRecord(TSSTRecord& record);
  // Adds a string (run bytes as stored, 4 per run) without index; the caller gets a reference.
  TSSTEntry* AddRichString(std::u16string text, TRecordBytes runBytes = {});
  // Adds the next string of an XLSX shared-strings part.
  void AddXlsxString(std::u16string text, TRecordBytes runBytes = {});
  // Reader error 4 when the index names no string of the file's table; it says which string the
  // cell named and how many the table holds.
  TSSTEntry* GetEntryForCell(int64_t index);
  void ClearIndexList() { FIndexList.reset(); }
  // Takes the other table's strings (cells keep pointing at them); the other gets this one's.
  void TakeContentsFrom(TSST& other) {
    FEntries.swap(other.FEntries);
    FIndexList.swap(other.FIndexList);
  }

  int32_t EntryCount() const { return static_cast<int32_t>(FEntries.size()); }
  int32_t IndexCount() const { return FIndexList ? static_cast<int32_t>(FIndexList->size()) : 0; }
  // "holds 10 strings": what a refusal of a cell that names a string past them says of the table.
  std::u16string HeldStringsText() const;
  size_t IndexCapacity() const { return FIndexList ? FIndexList->capacity() : 0; }

  // Children of an XLSX shared-strings part other than its strings, kept as XML text for
  // writing back.
  void AddFutureStorage(std::u16string element) { FFutureStorage.push_back(std::move(element)); }
  const std::vector<std::u16string>& FutureStorage() const { return FFutureStorage; }

 private:
  // "it names string 12 (counted from 0), and the string table holds 10 strings".
  std::u16string MissingStringText(int64_t index) const;
  struct Hash {
    size_t operator()(const TSSTEntry* e) const { return static_cast<uint32_t>(e->Str.Hash); }
  };
  struct Equal {
    bool operator()(const TSSTEntry* a, const TSSTEntry* b) const { return a->Equals(*b); }
  };
  // The entry equal to the given one (which is then dropped), or the given one, now owned.
  TSSTEntry* Intern(std::unique_ptr<TSSTEntry> entry);
  void FreeEntries();
  std::vector<std::u16string> FFutureStorage;

  std::unordered_set<TSSTEntry*, Hash, Equal> FEntries;
  std::unique_ptr<std::vector<TSSTEntry*>> FIndexList;
};

}  // namespace tabulor
