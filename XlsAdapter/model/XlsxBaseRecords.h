#pragma once
// Records read from XLSX parts. They have no BIFF form: their id is 0 and they write nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "XlsAdapter/model/BaseRecords.h"

namespace tabulor {

class TXlsxBaseRecord : public TBaseRecord {
public:
    std::int32_t GetId() const override { return 0; }
    std::int32_t TotalSize() const override { return 0; }
    std::int32_t TotalSizeNoHeaders() const override { return 0; }
};

// An element the workbook model keeps as its XML text without interpreting it.
class TFutureStorageRecord final : public TXlsxBaseRecord {
public:
    explicit TFutureStorageRecord(std::u16string xml) : Xml(std::move(xml)) {}
    std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFutureStorageRecord>(*this); }
    std::u16string Xml;
};

}  // namespace tabulor
