/*
 * Turns rich-text runs into the run table of a BIFF8 string and builds BIFF strings with it. Each
 * run takes four bytes: its first character, then the index that the font list gives back for its
 * font.
 */
#include "XlsAdapter/model/RichStringRuns.h"

#include <algorithm>

#include "Core/Exceptions.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/RecordBytes.h"

namespace tabulor {

TRecordBytes RTFRunsToBiff8(TFontRecordList& fonts, std::vector<TRTFRun> runs) {
  // Runs arrive by value, so sorting leaves the caller's vector as it was. The stable sort keeps
  // runs that start at the same character in their given order.
  std::stable_sort(runs.begin(), runs.end(), RTFFirstCharComparer());
  TRecordBytes bytes(4 * runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // A position outside 0..0xFFFF raises before this run's font is added, but the fonts of
    // earlier runs stay in the list.
    if (runs[i].FirstChar < 0 || runs[i].FirstChar > 0xFFFF) RaiseRangeError(u"rich-text run position");
    SetWordChecked(bytes, static_cast<std::int64_t>(4 * i), runs[i].FirstChar);
    SetWordChecked(bytes, static_cast<std::int64_t>(4 * i + 2), fonts.AddFont(runs[i].Font));
  }
  return bytes;
}

TExcelString CreateExcelString(TFontRecordList& fonts, std::int32_t countSize, std::u16string text, bool forceWide,
                               const std::vector<TRTFRun>& runs) {
  return TExcelString::Create(countSize, std::move(text), forceWide,
                              runs.empty() ? TRecordBytes{} : RTFRunsToBiff8(fonts, runs));
}

}  // namespace tabulor
