/*
 * Maps a font charset to a Windows code page, and caches for each file XF number the charset of
 * that XF's font, so each XF's font is looked up only once. The cache grows to the XF map's
 * position count whenever it is asked with a larger map.
 */
#include "XlsAdapter/biff5/FontCodepageCache.h"

#include "XlsAdapter/model/WorkbookGlobals.h"

namespace tabulor {

std::int32_t CodePageOfCharset(std::int32_t charset) {
    switch (charset) {
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 238: return 1250;
        default: return 0;
    }
}

std::int32_t TFontCodepageCache::GetCharset(std::int64_t xfNumber) {
    const TBiff8XFMap* map = globals_.XFMap();
    if (!map || xfNumber < 0 || xfNumber >= map->PositionCount()) return 0;
    // XF records come before the cells: the map is complete once a cell asks.
    if (charsetPlusOne_.size() < static_cast<std::size_t>(map->PositionCount()))
        charsetPlusOne_.resize(static_cast<std::size_t>(map->PositionCount()), 0);
    // A stored 0 means not looked up yet, so charsets are kept plus one; a charset of 0 is stored
    // as 1 and is returned as 0 from the cache on the next call.
    std::int16_t& known = charsetPlusOne_[static_cast<std::size_t>(xfNumber)];
    if (known != 0) return known - 1;

    bool isStyle = false;
    const std::int32_t index = map->GetXF(xfNumber, isStyle);
    const TXFRecordList& list = map->ListOf(isStyle);
    std::int32_t charset = 0;
    if (index >= 0 && index < list.Count()) {
        const TFontRecordList& fonts = globals_.Fonts();
        const std::int32_t position = list[index]->GetFontIndex(fonts);
        if (position >= 0 && position < fonts.Count()) charset = fonts[position]->CharSet;
    }
    known = static_cast<std::int16_t>(charset + 1);
    return charset;
}

}  // namespace tabulor
