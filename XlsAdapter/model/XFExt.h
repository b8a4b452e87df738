#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Core/Gradient.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

class TBaseRecordLoader;

constexpr std::int32_t kXFCrcRecordId = biff_id::kXFCrc;
constexpr std::int32_t kXFExtRecordId = biff_id::kXFExt;

// XFCRC: the number of XF records and the check sum of their bodies that the XFEXT records
// belong to. Loading it stores both in the load context.
class TXFCRCRecord : public TBaseRecord {
 public:
  explicit TXFCRCRecord(std::span<const std::uint8_t> body);
  // The record as a loader reads it; nullptr, noted in the trace, for a body cut short: without its
  // count and check sum it ties no XFEXT record to the XFs, as where there is none.
  static std::unique_ptr<TXFCRCRecord> Read(TRecordBytes body);
  std::int32_t Count = 0;
  std::uint32_t Crc = 0;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TXFCRCRecord>(*this); }
  std::int32_t GetId() const override { return kXFCrcRecordId; }
  std::int32_t TotalSize() const override { return 24; }
  std::int32_t TotalSizeNoHeaders() const override { return 20; }
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override;
};

// One property of an XFEXT record.
struct TXFExtProp {
  std::uint16_t Type = 0;
  TRecordBytes Data;
};

// XFEXT: full colours, a gradient, a font colour or scheme, or an indent for one XF. Kept raw;
// loading it appends it to the load context's list.
class TXFExtRecord : public TxBaseRecord {
 public:
  TXFExtRecord(std::int32_t id, TRecordBytes data) : TxBaseRecord(id, std::move(data)) {}
  // The record as a loader reads it, so that every property it lists lies whole in its body and
  // reads when it is applied, once the globals close: a body cut short of its header takes the
  // defaults of the fields it lacks (no property), and the properties past the last one that lies
  // whole and reads go. The trace notes either: the XF keeps its own colours there.
  static std::unique_ptr<TXFExtRecord> Create(std::int32_t id, TRecordBytes data);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TXFExtRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override;
  std::int32_t GetXFIndex() const { return GetWord(14); }
  std::int32_t GetPropertyCount() const { return GetWord(18); }
  // Reads the property at pos and moves pos past it. A size below 4 or beyond the body is the
  // range error.
  TXFExtProp ReadProperty(std::int64_t& pos) const;
};

// Whether the XFEXT records met belong to the XF records read: the XFCRC count and check sum
// match the loader's, at least one XFEXT was met and the loader does not switch them off.
bool XFExtApplies(const TWorkbookLoader& context, const TBaseRecordLoader& loader);

// The gradient of an XFEXT gradient property: linear (type 0) or rectangular (type 1); any other
// type gives none.
IExcelGradient ReadXFExtGradient(std::span<const std::uint8_t> data);

}  // namespace tabulor
