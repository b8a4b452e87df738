#pragma once
// TEMPORARY: the load-time XF map has not landed yet. Until it does, file XF numbers are stored
// as they are. Replace MapFileXF by TBiff8XFMap::GetCellXF and delete this header when it lands.
#include <cstdint>

namespace tabulor {
class TBiff8XFMap;
inline int32_t MapFileXF(const TBiff8XFMap*, int32_t fileXF) { return fileXF; }
}  // namespace tabulor
