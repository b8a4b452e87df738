#pragma once
#include <cstdint>

namespace tabulor {

// The fields of a ROW record, kept inline in its row.
struct TRowData {
  uint16_t Height = 0;    // twips, 0..8192
  uint16_t Reserved = 0;  // the kept word at offset 10
  uint8_t Options = 0;    // bits 0-2 outline, 4 collapsed, 5 hidden, 6 custom height, 7 formatted
  uint8_t ExtraFlags = 0; // bit 1 thick top, bit 2 thick bottom, bit 4 phonetic
  int32_t XF = 0;         // cell XF index, meaningful when formatted

  int32_t OutlineLevel() const { return Options & 7; }
  bool IsCollapsed() const { return (Options & 0x10) != 0; }
  bool IsHidden() const { return (Options & 0x20) != 0; }
  bool IsCustomHeight() const { return (Options & 0x40) != 0; }
  bool IsFormatted() const { return (Options & 0x80) != 0; }
  bool IsAutoHeight() const { return !IsCustomHeight(); }
  int32_t GetXF() const { return IsFormatted() ? XF : 0; }
  bool IsDefault(int32_t defaultHeight, bool defaultHidden) const;
  static TRowData Standard(int32_t height);
};

}  // namespace tabulor
