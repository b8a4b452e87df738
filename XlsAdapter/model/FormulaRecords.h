/*
 * Declares the records around a formula cell. TFormulaRecord holds a cell's cached result, its
 * position, options and raw tokens, and owns any ARRAY or TABLE record attached to it.
 * TStringRecord carries the text result of the formula before it, and TBiff8ShrFmlaRecord is
 * gathered into the load context's shared formula list. The STRING and SHRFMLA types are byte
 * records built on TxBaseRecord; their LoadIntoSheet consumes them instead of storing them as
 * cells.
 */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/CellValue.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/CellRecords.h"

namespace tabulor {

// ARRAY and TABLE records ride along with the formula that they follow, unread.
class TArrayRecord final : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  // A copy keeps the raw bytes as they are.
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TArrayRecord>(*this); }
};
class TTableRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kTable;
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TTableRecord>(*this); }
};

// A formula cell, read for the result the file cached with it; the tokens are kept unread.
class TFormulaRecord final : public TCellRecord {
 public:
  static constexpr int32_t kId = biff_id::kFormula;
  // A body shorter than the 22 fixed bytes is reader error 14.
  static std::unique_ptr<TFormulaRecord> CreateFormulaRecord(const TRecordBytes& body);
  // This reads the same 22-byte layout as CreateFormulaRecord.
  static std::unique_ptr<TFormulaRecord> CreateFormulaRecord406(const TRecordBytes& body);
  static std::unique_ptr<TFormulaRecord> CreateFromXlsx(int32_t row, int32_t col, bool assignsToName, uint16_t options,
                                        const TSingleFormulaValue& cached, std::u16string formulaText);

  TFormulaRecord() = default;
  // This copy clones the owned ARRAY and TABLE records rather than sharing them.
  TFormulaRecord(const TFormulaRecord& other);
  int32_t GetId() const override { return kId; }
  bool NeedsArrange() const override { return true; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFormulaRecord>(*this); }
  void GetValue(const IFontSource& fonts, TCellValue& value) const override;
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
  bool GetAssignsToName() const { return AssignsToName; }
  // Replaces the cached result of any kind with text.
  void SetStringResult(const std::u16string& text) { Value = TSingleFormulaValue::CreateString(text); }

  // Read from the words at 0 and 2 of a BIFF body, or passed in for XLSX.
  int32_t Row = 0;
  int32_t Col = 0;
  TSingleFormulaValue Value;
  // The word at 14 of a BIFF body.
  uint16_t Options = 0;
  // Bytes 16..19 of the body, copied untouched.
  std::array<uint8_t, 4> Chn{};
  // Raw token bytes from offset 22 on; they stay empty for an XLSX formula.
  std::vector<uint8_t> Tokens;
  // Set only by CreateFromXlsx; the BIFF road leaves it empty.
  std::u16string FormulaText;
  bool AssignsToName = false;
  // Null unless attached; owned, and deep-copied by the copy constructor.
  std::unique_ptr<TArrayRecord> ArrayRecord;
  std::unique_ptr<TTableRecord> TableRecord;
};

// The string result of the formula just before it.
class TStringRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kString;
  using TxBaseRecord::TxBaseRecord;
  // Builds a body sized exactly to the encoded string.
  static std::unique_ptr<TStringRecord> CreateFromText(const std::u16string& text);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TStringRecord>(*this); }
  // Reader error 14 when the text runs past the body and its CONTINUE pieces.
  std::u16string GetText();
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
};

// SHRFMLA: kept as bytes in TLoaderInfo::SharedFormulas after the formula it follows.
class TBiff8ShrFmlaRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kId = biff_id::kShrFmla;
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBiff8ShrFmlaRecord>(*this); }
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override;
};

}  // namespace tabulor
