#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

class TBaseRecordLoader;

// BOF: opens a section. Only BIFF8 bodies are accepted (reader error 16 otherwise).
class TBOFRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kBof;
  static constexpr int32_t kGlobals = 0x0005;
  static constexpr int32_t kWorksheet = 0x0010;
  static constexpr int32_t kChart = 0x0020;
  static constexpr int32_t kMacroSheet = 0x0040;

  TBOFRecord(int32_t id, TRecordBytes body);
  static std::unique_ptr<TBOFRecord> CreateGlobalsBOF(int32_t version);
  static std::unique_ptr<TBOFRecord> CreateBiff8From(const TRecordBytes& biff5Body);
  static std::unique_ptr<TBOFRecord> CreateForSheetType(int32_t kind);

  int32_t SheetType() const { return GetWord(2); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBOFRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override;

 private:
  static TRecordBytes Template();
};

// EOF: closes a section.
class TEOFRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kEof;
  TEOFRecord() : TxBaseRecord(kId, {}) {}
  TEOFRecord(int32_t id, TRecordBytes body) : TxBaseRecord(id, std::move(body)) {}
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TEOFRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override;
};

// A section of the workbook stream: the globals or one sheet, between its BOF and EOF.
class TBaseSection {
 public:
  virtual ~TBaseSection() = default;
  // Reads the section's records up to its EOF; bof is the record that opened it.
  virtual void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) = 0;
  // Reader error 29 while the BOF or the EOF is missing.
  virtual int64_t TotalSize() const;

  const TBOFRecord* GetBOF() const { return FBOF.get(); }
  const TEOFRecord* GetEOF() const { return FEOF.get(); }
  void SetBOF(std::unique_ptr<TBOFRecord> record) { FBOF = std::move(record); }
  void SetEOF(std::unique_ptr<TEOFRecord> record) { FEOF = std::move(record); }

 protected:
  std::unique_ptr<TBOFRecord> FBOF;
  std::unique_ptr<TEOFRecord> FEOF;
};

// Takes a record of the given class out of a loaded record, or gives nullptr (and keeps it).
template <class T>
std::unique_ptr<T> RecordAs(std::unique_ptr<TBaseRecord>& record) {
  if (auto* typed = dynamic_cast<T*>(record.get())) {
    record.release();
    return std::unique_ptr<T>(typed);
  }
  return nullptr;
}

}  // namespace tabulor
