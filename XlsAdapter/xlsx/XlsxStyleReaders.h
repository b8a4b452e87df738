#pragma once
// Readers of the elements that the styles part and the rich text of shared strings share. Each
// consumes its element whole and leaves the reader on the tag after.
#include <cstdint>

#include "Core/Font.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace tabulor {

// The children of a font, rPr or differential font element into `font`.
void ReadXlsxFont(TOpenXmlReader& reader, TVrzFont& font, std::uint32_t* parts = nullptr);

}  // namespace tabulor
