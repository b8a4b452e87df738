/*
 * Reads FORMAT records, an index word followed by a BIFF8 string, and keeps the workbook's number
 * formats by index. Indexes without a record fall back to built-in tables. Read uses the normal
 * string reader and, only on a record-reading error, ReadDespiteBadCount for two malformed count
 * layouts. TFormatRecordList holds the records in a map by index with a reverse map from text to
 * index. AddFormat looks in the reverse map, then in a lazily built map of built-in texts, and
 * only then appends a record at the next free custom index. Built-in indexes 14 and 22 follow the
 * current regional date settings.
 */
#include "XlsAdapter/model/FormatRecords.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/FormatSettings.h"
#include "Core/Messages.h"
#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/model/RecordBytes.h"

namespace tabulor {
namespace {

// CreateFromString allows up to 255 characters; 256 raise FormatStringTooLong.
constexpr std::size_t kMaxFormatStringLength = 255;

// The table is indexed by built-in number 0..49. An empty text marks an index with no fixed text
// here, and entries 14 and 22 are replaced by regional texts in GetBuiltInFormatString.
const std::array<const char16_t*, 50> kBuiltInFormats = {
    u"", u"0", u"0.00", u"#,##0", u"#,##0.00", u"", u"", u"", u"", u"0%",
    u"0.00%", u"0.00E+00", u"# ?/?", u"# ?\?/?\?", u"mm/dd/YYYY", u"DD-MMM-YY", u"DD-MMM", u"MMM-YY",
    u"h:mm AM/PM", u"h:mm:ss AM/PM", u"h:mm", u"h:mm:ss", u"mm/dd/YYYY h:mm", u"", u"", u"", u"", u"", u"", u"",
    u"", u"", u"", u"", u"", u"", u"", u"#,##0 _$;-#,##0 _$", u"#,##0 _$;[Red]-#,##0 _$",
    u"#,##0.00 _$;-#,##0.00 _$", u"#,##0.00 _$;[Red]-#,##0.00 _$", u"", u"", u"", u"", u"mm:ss", u"[h]:mm:ss",
    u"mm:ss.0", u"##0.0E+0", u"@"};

struct TPxlEntry {
  int index;
  const char16_t* text;
};

// The table is sparse and searched linearly; numbers not listed, such as 42..49, give an empty
// text.
const TPxlEntry kPxlFormats[] = {
    {1, u"0.00"}, {2, u"0.00_);(0.00)"}, {3, u"#,##0.00"}, {4, u"#,##0.00_);(#,##0.00)"}, {5, u"#,##0"},
    {6, u"#,##0_);(#,##0)"}, {7, u"0"}, {8, u"0);(0)"}, {9, u"$#,##0.00"}, {10, u"$#,##0.00_);($#,##0.00)"},
    {11, u"$#,##0"}, {12, u"$#,##0_);($#,##0)"},
    {13, u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"?\?_);_(@_)"},
    {14, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"?\?_);_(@_)"},
    {15, u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)"}, {16, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {17, u"m/d"}, {18, u"m/d/yy"}, {19, u"mm/dd/yy"}, {20, u"d-mmm"}, {21, u"d-mmm-yy"}, {22, u"dd-mmm-yy"},
    {23, u"mmm-yy"}, {24, u"mmmm-yy"}, {25, u"mmmm d\\, yyyy"}, {26, u"m/d/yy h:mm AM/PM"}, {27, u"m/d/yy h:mm"},
    {28, u"h:mm AM/PM"}, {29, u"h:mm"}, {30, u"h:mm:ss AM/PM"}, {31, u"h:mm:ss"}, {32, u"0.00%"}, {33, u"0%"},
    {34, u"?/?"}, {35, u"# ?\?/?\?"}, {36, u"# ?\?\?/?\?\?"}, {37, u"0.00E+00"}, {38, u"0.E+00"}, {39, u"@"},
    {40, u"mm:ss.0"}, {41, u"[hh]:mm:ss"}, {50, u"yyyy/m/d"}, {51, u"yyyy/m/d h:mm AM/PM"}, {52, u"yy-mm-dd"},
    {53, u"d\\.m"}, {54, u"d\\.m\\.yy"}, {58, u"d\\. mmm"}, {59, u"d\\. mmm yy"}, {60, u"mmmm yy"},
    {61, u"d\\. mmmm yyyy"}, {62, u"d\\.m\\.yy h:mm AM/PM"}, {63, u"d\\.m\\.yy h:mm"}, {64, u"dd mm yy"},
    {65, u"d/m"}, {66, u"d/m/yy"}, {67, u"dd/mm/yy"}, {68, u"d mmmm yyyy"}, {69, u"d/m/yy h:mm AM/PM"},
    {70, u"d/m/yy h:mm"}, {71, u"d \\d\\e mmmm \\d\\e yyyy"}, {155, u"mmmm"}, {156, u"m/d/yyyy"},
    {157, u"m/d/yyyy h:mm AM/PM"},
};

// The order of day, month and year in the regional short date pattern.
enum class TDateOrder { DayFirst, MonthFirst, YearFirst, None };

// The first d, m or y letter decides the order, so "yyyy-MM-dd" gives YearFirst; a pattern with
// none of them gives None.
TDateOrder ShortDateOrder() {
  const std::u16string& pattern = TVevaRuzFormatSettings::GetCurrent().Settings().ShortDateFormat;
  for (char16_t ch : pattern) {
    if (ch == u'd' || ch == u'D') return TDateOrder::DayFirst;
    if (ch == u'm' || ch == u'M') return TDateOrder::MonthFirst;
    if (ch == u'y' || ch == u'Y') return TDateOrder::YearFirst;
  }
  return TDateOrder::None;
}

// None falls to the month-first form; for example, DayFirst with '/' gives "dd/mm/YYYY".
std::u16string DatePart(TDateOrder order, char16_t sep) {
  std::u16string s(1, sep);
  switch (order) {
    case TDateOrder::DayFirst: return u"dd" + s + u"mm" + s + u"YYYY";
    case TDateOrder::YearFirst: return u"YYYY" + s + u"mm" + s + u"dd";
    default: return u"mm" + s + u"dd" + s + u"YYYY";
  }
}

}  // namespace

TFormatRecord::TFormatRecord(std::span<const std::uint8_t> body) {
  // The body is copied into a one-piece raw record so plain bodies go through the same Read path
  // as records with continuations.
  TxBaseRecord raw(kFormatRecordId, TRecordBytes(body.begin(), body.end()));
  Read(raw);
}

TFormatRecord::TFormatRecord(TxBaseRecord& raw) { Read(raw); }

// Two faults of a writer seen in the wild, both in a record without CONTINUE whose text is
// plainly all there: a count one beyond the characters the record holds (the text stops at the
// end, complete), and the count stored as a zero word with the character count in the options
// byte (00 00 n, then exactly n 8-bit characters). Such a text is read as the record holds it.
// A count further beyond is a record cut short: its format is not guessed.
namespace {
bool ReadDespiteBadCount(const TxBaseRecord& raw, std::u16string& text) {
  const TRecordBytes& d = raw.Data;
  // Six bytes are the minimum: index word, count word, options byte and at least one character.
  if (raw.PieceCount() != 1 || d.size() < 6) return false;
  const std::size_t count = d[2] | std::size_t(d[3]) << 8, options = d[4], left = d.size() - 5;
  // For example, body bytes i i 00 00 03 'a' 'b' 'c' give count 0, options 3 and 3 bytes left, so
  // the text is "abc".
  if (count == 0 && options == left) {
    text.assign(d.begin() + 5, d.end());
    return true;
  }
  const bool wide = options == 1;
  // Options must be exactly 0 or 1, and a wide text needs an even number of bytes left.
  if ((options != 0 && !wide) || (wide && left % 2 != 0)) return false;
  const std::size_t held = wide ? left / 2 : left;
  // For example, options 1 with 6 bytes left holds 3 characters and is accepted only when the
  // count is 4.
  if (count != held + 1) return false;
  text.clear();
  // Wide characters are read little-endian; 8-bit characters take their byte value as the code.
  for (std::size_t i = 0; i < held; ++i) text += wide ? char16_t(d[5 + 2 * i] | d[6 + 2 * i] << 8) : char16_t(d[5 + i]);
  return true;
}
}  // namespace

void TFormatRecord::Read(TxBaseRecord& raw) {
  // The index word is at offset 0 and the string, with a 2-byte count, starts at offset 2.
  Index = GetWordChecked(raw.Data, 0);
  TRecordReader reader(raw, 2);
  TExcelString text;
  try {
    text.ReadFromRecords(2, reader);
  } catch (const EVevaRuzXlsAdapterException& e) {
    // Only ErrorReadingRecord is retried, and a body that fits neither fallback layout rethrows
    // the original exception. Text may hold partial content from the failed read, but both
    // fallback paths replace it.
    if (e.ErrorCode != static_cast<std::int32_t>(XlsErr::ErrorReadingRecord) || !ReadDespiteBadCount(raw, text.Text))
      throw;
  }
  FormatString = std::move(text.Text);
}

std::unique_ptr<TFormatRecord> TFormatRecord::CreateFromString(std::u16string formatString, std::int64_t index) {
  if (formatString.size() > kMaxFormatStringLength)
    RaiseAdapterError(XlsErr::FormatStringTooLong, formatString);
  // The index is taken as 64-bit so a value just past the 32-bit range raises TooManyNumberFormats
  // instead of being cut to a negative number.
  if (index < 0 || index > std::numeric_limits<std::int32_t>::max()) RaiseAdapterError(XlsErr::TooManyNumberFormats);
  return std::unique_ptr<TFormatRecord>(new TFormatRecord(static_cast<std::int32_t>(index), std::move(formatString)));
}

std::int32_t TFormatRecord::TotalSizeNoHeaders() const {
  // The size is the index word plus the text written as a BIFF8 string with a 2-byte count.
  return static_cast<std::int32_t>(2 + TExcelString::Create(2, FormatString).TotalSize());
}

std::int32_t TFormatRecord::TotalSize() const { return 4 + TotalSizeNoHeaders(); }

void TFormatRecordList::Add(std::unique_ptr<TFormatRecord> record) {
  if (!record) return;
  const std::int32_t index = record->Index;
  if (index < 0) RaiseAdapterError(XlsErr::TooManyNumberFormats);
  // firstIndex_ is the lowest index seen and count_ is one past the highest, not a number of
  // records; for example, adding 164 and then 170 gives 164 and 171.
  firstIndex_ = count_ == 0 ? index : std::min<std::int64_t>(firstIndex_, index);
  count_ = std::max<std::int64_t>(count_, std::int64_t{index} + 1);
  auto found = records_.find(index);
  // When a record is replaced, its old text is unmapped only if it still points to this index,
  // since a later record with the same text may own that entry.
  if (found != records_.end()) {
    auto old = indexOfFormat_.find(found->second->FormatString);
    if (old != indexOfFormat_.end() && old->second == index) indexOfFormat_.erase(old);
  }
  // When two indexes share a text, the reverse map keeps the one added last.
  indexOfFormat_[record->FormatString] = index;
  records_[index] = std::move(record);
}

std::u16string TFormatRecordList::GetFormatString(std::int64_t index) const {
  // An index below count_ with no record still falls through to the built-in table.
  if (index >= 0 && index < count_ && index <= std::numeric_limits<std::int32_t>::max()) {
    auto found = records_.find(static_cast<std::int32_t>(index));
    if (found != records_.end()) return found->second->FormatString;
  }
  // An index of 50 or more without a record gives an empty text instead of a range error.
  if (index < 0 || index >= static_cast<std::int64_t>(kBuiltInFormats.size())) return u"";
  return GetBuiltInFormatString(index);
}

std::u16string TFormatRecordList::GetPxlFormatString(std::int64_t index) const {
  if (index >= 0 && index < count_ && index <= std::numeric_limits<std::int32_t>::max()) {
    auto found = records_.find(static_cast<std::int32_t>(index));
    if (found != records_.end()) return found->second->FormatString;
  }
  // 157 is the highest number in kPxlFormats.
  if (index < 0 || index > 157) return u"";
  return GetPxlBuiltInFormatString(index);
}

// A custom record's text is found before a built-in one with the same text, and a text equal to a
// built-in returns the built-in index without adding a record.
std::int64_t TFormatRecordList::AddFormat(const std::u16string& formatString) {
  auto found = indexOfFormat_.find(formatString);
  if (found != indexOfFormat_.end()) return found->second;
  if (!builtInIndexOfFormat_) {
    builtInIndexOfFormat_.emplace();
    // The loop runs downward so the lowest index wins for repeated texts; for example, "" maps to
    // 0, not 5. The texts of 14 and 22 are those of the settings when the map is first built.
    for (std::int32_t i = static_cast<std::int32_t>(kBuiltInFormats.size()) - 1; i >= 0; --i)
      (*builtInIndexOfFormat_)[GetBuiltInFormatString(i)] = i;
  }
  auto builtIn = builtInIndexOfFormat_->find(formatString);
  if (builtIn != builtInIndexOfFormat_->end()) return builtIn->second;
  // Computed in 64 bits: a list whose highest index is 2^31 - 1 has no room left, which
  // CreateFromString reports as adapter error 79 instead of wrapping to a negative index.
  std::int64_t index = std::max<std::int64_t>(kFirstCustomFormatIndex, count_);
  Add(TFormatRecord::CreateFromString(formatString, index));
  return index;
}

TFormatRecord* TFormatRecordList::Get_Item(std::int64_t index) const {
  // An index inside the range that has no record gives null, not an error.
  if (index < 0 || index >= count_) RaiseRangeError(u"format list index");
  auto found = records_.find(static_cast<std::int32_t>(index));
  return found == records_.end() ? nullptr : found->second.get();
}

std::u16string GetBuiltInFormatString(std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(kBuiltInFormats.size()))
    RaiseRangeError(u"built-in format index");
  if (index == 14) return RegionalShortDateFormat();
  if (index == 22) return RegionalShortDateTimeFormat();
  return kBuiltInFormats[static_cast<std::size_t>(index)];
}

std::u16string RegionalShortDateFormat() { return DatePart(ShortDateOrder(), u'/'); }

// Unlike the date-only form, which always uses '/', this uses the settings' separators; for
// example, DayFirst with '.' and ':' gives "dd.mm.YYYY hh:mm".
std::u16string RegionalShortDateTimeFormat() {
  TDateOrder order = ShortDateOrder();
  if (order == TDateOrder::None) return u"mm/dd/YYYY hh:mm";
  const TFormatSettings& settings = TVevaRuzFormatSettings::GetCurrent().Settings();
  return DatePart(order, settings.DateSeparator) + u" hh" + std::u16string(1, settings.TimeSeparator) + u"mm";
}

std::u16string GetPxlBuiltInFormatString(std::int64_t index) {
  if (index < 0 || index > 157) RaiseRangeError(u"Pocket Excel format index");
  // Linear search; a number in range but not listed gives an empty text.
  for (const auto& entry : kPxlFormats)
    if (entry.index == index) return entry.text;
  return u"";
}

}  // namespace tabulor
