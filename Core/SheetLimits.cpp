#include "Core/SheetLimits.h"

namespace tabulor {

namespace {
// 0: current sheet sizes; 1: Excel 97-2003 sizes. Read only by the functions below.
const std::int32_t g_limitsMode = 0;
}  // namespace

std::int32_t MaxRow() { return g_limitsMode == 1 ? 65535 : 1048575; }
std::int32_t MaxColumn() { return g_limitsMode == 1 ? 255 : 16383; }
std::int32_t MaxColumnLetters() { return g_limitsMode == 1 ? 2 : 3; }
std::int32_t MaxRowXFIndex() { return g_limitsMode == 1 ? 4000 : 65535; }

}  // namespace tabulor
