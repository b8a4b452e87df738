#pragma once
#include <string>
#include <string_view>

namespace tabulor {

// Zip entry names without the UTF-8 flag are code page 437 (the DOS code page).
std::u16string DecodeCp437(std::string_view bytes);

}  // namespace tabulor
