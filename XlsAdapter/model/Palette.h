#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "Core/ExcelColor.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

constexpr std::int32_t kPaletteRecordId = biff_id::kPalette;
constexpr std::int32_t kPaletteSize = 56;

// A colour in the CIE L*a*b* space (D65 white): how far apart two colours look is the distance
// between their values, which finds the palette entry nearest to a colour.
struct TLabColor {
  double L = 0;
  double A = 0;
  double B = 0;
  static TLabColor FromColor(const TUIColor& color);
};

// PALETTE: the 56 colours that BIFF8 colour indexes 8..63 denote. The body is always 226 bytes:
// the count (56) and 56 entries of red, green, blue and a reserved byte.
class TPaletteRecord : public TxBaseRecord {
 public:
  // A short body, or one that states fewer than 56 colours, is completed from the default palette.
  TPaletteRecord(std::int32_t id, TRecordBytes data);

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPaletteRecord>(*this); }

  // Positions 0..55; others raise adapter error 31.
  std::uint32_t GetColorValue(std::int32_t position) const;
  TUIColor GetColor(std::int32_t position) const;
  TLabColor GetLabColor(std::int32_t position) const;
  // Positions 0..55; others raise adapter error 1. Raises the palette version.
  void SetColor(std::int32_t position, const TUIColor& color);
  bool ContainsColor(const TUIColor& color) const { return colorSet_.count(color.ToArgb()) != 0; }
  bool IsDefault() const;

  // The default palette, made once.
  static const TPaletteRecord& Default();

 private:
  void ReadColors();
  std::array<TUIColor, kPaletteSize> colors_{};
  std::array<TLabColor, kPaletteSize> labColors_{};
  std::unordered_multiset<std::uint32_t> colorSet_;
};

// A process-wide counter raised each time a palette entry is set (wrapping at the 32-bit limit).
std::int32_t PaletteVersion();

}  // namespace tabulor
