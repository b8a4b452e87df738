/*
 * Holds the 56-entry PALETTE record body and keeps three views of it in step: the RGB colours,
 * their L*a*b* values for distance comparisons, and a multiset of ARGB values for membership
 * tests. The constructor completes a short or under-counted body from the built-in default table,
 * and then ReadColors fills all three views from the bytes. SetColor later writes the bytes for
 * one position and updates the three views for that position only. Each SetColor call also raises
 * a process-wide counter, which PaletteVersion reads. IsDefault compares against the same table
 * that DefaultBody serialises, and Default builds one record from that body.
 */
#include "XlsAdapter/model/Palette.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Core/Messages.h"
#include "XlsAdapter/model/RecordBytes.h"

namespace tabulor {
namespace {

// The count word plus four bytes per entry: 2 + 4 * 56 = 226.
constexpr std::size_t kBodySize = 2 + 4 * kPaletteSize;

constexpr std::uint32_t kDefaultColors[kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Serialises the default table into a full body. Red, green and blue come from bits 16, 8 and 0 of
// each table value, while the count's high byte and each entry's fourth (reserved) byte stay zero.
TRecordBytes DefaultBody() {
  TRecordBytes body(kBodySize, 0);
  body[0] = kPaletteSize;
  for (int i = 0; i < kPaletteSize; ++i) {
    body[2 + 4 * i] = static_cast<std::uint8_t>(kDefaultColors[i] >> 16);
    body[3 + 4 * i] = static_cast<std::uint8_t>(kDefaultColors[i] >> 8);
    body[4 + 4 * i] = static_cast<std::uint8_t>(kDefaultColors[i]);
  }
  return body;
}

// Shared by every palette record. It is atomic so that SetColor calls on different records in
// different threads each count once.
std::atomic<std::uint32_t> g_paletteVersion{0};

void CheckPosition(std::int32_t position) {
  if (position < 0 || position >= kPaletteSize)
    RaiseAdapterError(XlsErr::PropertyIndexOutOfRange, position, u"Palette Color Index", 0, kPaletteSize - 1);
}

// sRGB component (0..255) to linear light.
double Linear(std::uint8_t component) {
  // Example: 255 gives c = 1 and linear 1, while 0 takes the straight segment and gives 0.
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabF(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;
  // Below epsilon the cube root is replaced by the linear segment, so f(0) = 16/116 and black
  // comes out with L = 0.
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

}  // namespace

TLabColor TLabColor::FromColor(const TUIColor& color) {
  const double r = Linear(color.R()), g = Linear(color.G()), b = Linear(color.B());
  // sRGB to XYZ, each divided by the D65 white point's coordinate.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  // White (linear 1, 1, 1) gives x, y and z of about 1, so fx = fy = fz = 1 and the result is L
  // 100 with a and b about 0.
  return TLabColor{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

std::int32_t PaletteVersion() { return static_cast<std::int32_t>(g_paletteVersion.load()); }

TPaletteRecord::TPaletteRecord(std::int32_t id, TRecordBytes data) : TxBaseRecord(id, std::move(data)) {
  bool shortBody = Data.size() < kBodySize;
  // The size test comes first, so a body under 2 bytes never reaches the word read, which would
  // raise the range error.
  bool fewColors = Data.size() < 2 || GetWordChecked(Data, 0) < kPaletteSize;
  if (shortBody || fewColors) {
    // Keep what the file gives, take the rest from the default palette. A longer body that states
    // fewer colours is cut to the 56 entries the palette holds.
    TRecordBytes body = DefaultBody();
    // Example: a 10-byte body keeps its count and its first two entries, and entries 2..55 stay
    // default. The count copied here is overwritten on the next line.
    std::copy_n(Data.begin(), std::min(Data.size(), kBodySize), body.begin());
    SetWordChecked(body, 0, kPaletteSize);
    Data = std::move(body);
  }
  ReadColors();
}

void TPaletteRecord::ReadColors() {
  colorSet_.clear();
  for (int i = 0; i < kPaletteSize; ++i) {
    // Each entry comes from bytes 2..4 of its 4-byte slot with alpha forced to 255, and the
    // reserved byte is not read.
    colors_[i] = TUIColor::FromArgbValue(0xFF000000u | (Data[2 + 4 * i] << 16) | (Data[3 + 4 * i] << 8) | Data[4 + 4 * i]);
    // A multiset is used because the palette may list the same colour at several positions.
    colorSet_.insert(colors_[i].ToArgb());
    labColors_[i] = TLabColor::FromColor(colors_[i]);
  }
}

std::uint32_t TPaletteRecord::GetColorValue(std::int32_t position) const {
  CheckPosition(position);
  // The four entry bytes are read as a little-endian cardinal, so red sits in the low byte, then
  // green and blue, with the reserved byte in the high byte.
  return static_cast<std::uint32_t>(GetCardinalChecked(Data, 2 + 4 * position));
}

TUIColor TPaletteRecord::GetColor(std::int32_t position) const {
  CheckPosition(position);
  return colors_[position];
}

TLabColor TPaletteRecord::GetLabColor(std::int32_t position) const {
  CheckPosition(position);
  return labColors_[position];
}

void TPaletteRecord::SetColor(std::int32_t position, const TUIColor& color) {
  if (position < 0 || position >= kPaletteSize) RaiseAdapterError(XlsErr::TooManyEntries, position, kPaletteSize - 1);
  std::size_t at = 2 + 4 * static_cast<std::size_t>(position);
  // Only one instance of the old colour is removed, so other positions holding that colour still
  // count for ContainsColor.
  auto old = colorSet_.find(colors_[position].ToArgb());
  if (old != colorSet_.end()) colorSet_.erase(old);
  Data[at] = color.R();
  Data[at + 1] = color.G();
  Data[at + 2] = color.B();
  // Built from the three components only, so any alpha that color carries is not kept.
  colors_[position] = TUIColor::FromRgb(color.R(), color.G(), color.B());
  colorSet_.insert(colors_[position].ToArgb());
  labColors_[position] = TLabColor::FromColor(colors_[position]);
  g_paletteVersion.fetch_add(1);
}

bool TPaletteRecord::IsDefault() const {
  for (int i = 0; i < kPaletteSize; ++i)
    if ((colors_[i].ToArgb() & 0xFFFFFFu) != kDefaultColors[i]) return false;
  return true;
}

const TPaletteRecord& TPaletteRecord::Default() {
  // A function-local static, so the language constructs it once, on the first call, even with
  // concurrent callers. The full default body means the constructor has nothing to complete.
  static const TPaletteRecord palette(kPaletteRecordId, DefaultBody());
  return palette;
}

}  // namespace tabulor
