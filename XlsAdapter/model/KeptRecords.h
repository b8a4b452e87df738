#pragma once
#include <cstdint>
#include <memory>

#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

// A record the workbook keeps as its bytes, with a class of its own as the file format names it;
// the globals place it by its id.
template <class T>
class TKeptRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

// NAME: a defined name; the reading API does not use names.
class TNameRecord final : public TKeptRecord<TNameRecord> {
 public:
  static constexpr std::int32_t kId = biff_id::kName;
  using TKeptRecord::TKeptRecord;
};

// FILESHARING, WRITEACCESS and WRITEPROT: the file's write protection and who saved it last.
class TFileSharingRecord final : public TKeptRecord<TFileSharingRecord> {
 public:
  static constexpr std::int32_t kId = biff_id::kFileSharing;
  using TKeptRecord::TKeptRecord;
};

class TWriteAccessRecord final : public TKeptRecord<TWriteAccessRecord> {
 public:
  static constexpr std::int32_t kId = biff_id::kWriteAccess;
  using TKeptRecord::TKeptRecord;
};

class TWriteProtRecord final : public TKeptRecord<TWriteProtRecord> {
 public:
  static constexpr std::int32_t kId = biff_id::kWriteProt;
  using TKeptRecord::TKeptRecord;
};

// INTERFACEHDR and INTERFACEEND: the records between them belong to the file's protection.
class TInterfaceHdrRecord final : public TKeptRecord<TInterfaceHdrRecord> {
 public:
  static constexpr std::int32_t kId = biff_id::kInterfaceHdr;
  using TKeptRecord::TKeptRecord;
};

class TInterfaceEndRecord final : public TKeptRecord<TInterfaceEndRecord> {
 public:
  static constexpr std::int32_t kId = biff_id::kInterfaceEnd;
  using TKeptRecord::TKeptRecord;
};

}  // namespace tabulor
