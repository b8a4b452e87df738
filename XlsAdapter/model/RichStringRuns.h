#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/CellValue.h"
#include "XlsAdapter/model/ExcelString.h"

namespace tabulor {

class TFontRecordList;

// Runs as stored in BIFF8 strings: sorted by first character, each with the number of its font in
// the font list (an equal font is reused, a new one added).
TRecordBytes RTFRunsToBiff8(TFontRecordList& fonts, std::vector<TRTFRun> runs);

// A BIFF string from a text and rich-text runs (a count size of 1 with 256 or more characters
// raises adapter error 15).
TExcelString CreateExcelString(TFontRecordList& fonts, std::int32_t countSize, std::u16string text, bool forceWide,
                               const std::vector<TRTFRun>& runs);

}  // namespace tabulor
