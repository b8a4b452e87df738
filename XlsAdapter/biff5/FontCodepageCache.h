#pragma once
// The code page of a BIFF5/7 cell text: the one its font's charset names, looked up once per
// XF number while the workbook loads.
#include <cstdint>
#include <vector>

namespace tabulor {

class TWorkbookGlobals;

// The Windows code page of a font charset; 0 for a charset that names none.
std::int32_t CodePageOfCharset(std::int32_t charset);

class TFontCodepageCache {
public:
    // The globals must have their XF map and hold the XFs and fonts read so far.
    explicit TFontCodepageCache(const TWorkbookGlobals& globals) : globals_(globals) {}

    // The charset of the font of a file XF number; 0 for a number outside the XFs read.
    std::int32_t GetCharset(std::int64_t xfNumber);

private:
    const TWorkbookGlobals& globals_;
    // Per XF number: 0 while unknown, else charset + 1.
    std::vector<std::int16_t> charsetPlusOne_;
};

}  // namespace tabulor
