/*
 * Reads and writes BIFF strings, which are laid out as a one- or two-byte character count, an
 * options byte (flags for 16-bit characters, rich-text runs and extension data), the run count and
 * extension size when flagged, the characters, the 4-byte runs and the extension bytes.
 * ReadFromRecords reads from a record reader, and ReadContinuedChars follows the characters across
 * pieces, each of which starts with a fresh options byte. The free functions read the same layout
 * from a flat byte span or as code-page text. TotalSize measures what CopyToBytesEx writes, and
 * the Compress helpers narrow UTF-16 text to one byte per character.
 */
#include "XlsAdapter/model/ExcelString.h"

#include "Core/Exceptions.h"

#include <algorithm>

#include "Core/Messages.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/StringHash.h"
#include "platform/CodePages.h"

namespace tabulor {

namespace {

// Wide input is read as little-endian pairs, and an odd trailing byte is dropped by the i + 1 <
// bytes test. Narrow bytes map one-to-one onto code units 0..255.
void AppendChars(std::u16string& text, const std::uint8_t* p, std::size_t bytes, bool wide) {
  if (wide) {
    for (std::size_t i = 0; i + 1 < bytes; i += 2) text.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
  } else {
    for (std::size_t i = 0; i < bytes; ++i) text.push_back(static_cast<char16_t>(p[i]));
  }
}

std::int64_t ReadCount(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos) {
  return wideCount ? GetWordChecked(bytes, pos) : GetByteChecked(bytes, pos);
}

}  // namespace

void TExcelString::Clear() { *this = TExcelString{0, 0, {}, {}, {}, 0}; }

void TExcelString::ReadFromRecords(std::int32_t countSize, TRecordReader& reader) {
  Clear();
  CountSize = countSize;
  std::int64_t count = countSize == 1 ? reader.ReadByte() : reader.ReadWord();
  // A zero count in a piece of exactly 8 bytes with no following piece ends the read here: no
  // options byte is read and the text stays empty.
  if (count == 0 && !reader.HasNextPiece() && reader.PieceData().size() == 8) {
    Hash = TextHash(Text);
    return;
  }
  Options = reader.ReadByte();
  std::int64_t runBytes = 0;
  std::int64_t extBytes = 0;
  // Each run takes 4 bytes, so 3 runs reserve 12 bytes.
  if (IsRich()) runBytes = 4 * static_cast<std::int64_t>(reader.ReadWord());
  if (HasExt()) extBytes = reader.ReadCardinal();
  // Every character takes at least one byte: a header that promises more than the record holds is
  // refused before anything is allocated for it.
  if (count + runBytes + extBytes > reader.BytesLeft()) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  Runs.resize(static_cast<std::size_t>(runBytes));
  ExtData.resize(static_cast<std::size_t>(extBytes));
  std::uint8_t options = Options;
  // A copy of Options is passed and then written back. It gains the wide flag if any continued
  // piece switched to 16-bit characters.
  ReadContinuedChars(reader, Text, count, options, Options);
  Options = options;
  // The run bytes and then the extension bytes follow the characters, in that order.
  reader.ReadBytesFill(Runs);
  reader.ReadBytesFill(ExtData);
  Hash = TextHash(Text);
}

// Appends count characters to text, which may already hold some. When a piece ends, the next
// piece's first byte sets the character width for that piece.
void ReadContinuedChars(TRecordReader& reader, std::u16string& text, std::int64_t count, std::uint8_t& options,
                        std::uint8_t currentOptions) {
  if (count <= 0) return;
  if (count > reader.BytesLeft()) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  std::size_t target = text.size() + static_cast<std::size_t>(count);
  text.reserve(target);
  std::uint8_t inEffect = currentOptions;
  while (text.size() < target) {
    const TRecordBytes& data = reader.PieceData();
    std::size_t pos = reader.Position();
    if (pos > data.size()) RaiseAdapterError(XlsErr::ErrorReadingRecord);
    if (pos == data.size()) {
      reader.MoveToNextPiece();
      const TRecordBytes& next = reader.PieceData();
      if (next.empty()) RaiseAdapterError(XlsErr::ErrorReadingRecord);
      inEffect = next[0];
      if (inEffect & kStringWide) options |= kStringWide;
      reader.AdvanceInPiece(1);
      continue;
    }
    bool wide = (inEffect & kStringWide) != 0;
    std::size_t width = wide ? 2 : 1;
    // Takes what is still wanted or what the piece holds, whichever is smaller. For example, 10
    // narrow characters with 4 bytes left take 4 here. The other 6 come from the next piece,
    // needing 12 bytes if that piece is wide.
    std::size_t wanted = (target - text.size()) * width;
    std::size_t take = std::min(wanted, data.size() - pos);
    // Half a character at the end of a piece cannot be read back reliably.
    if (wide && (take & 1)) RaiseAdapterError(XlsErr::ErrorReadingRecord);
    AppendChars(text, data.data() + pos, take, wide);
    reader.AdvanceInPiece(take);
  }
}

// A one-byte count allows at most 255 characters. The text is marked wide if forced or if any code
// unit is above 255, and rich whenever runs are given.
TExcelString TExcelString::Create(std::int32_t countSize, std::u16string text, bool forceWide, TRecordBytes runs) {
  if (countSize == 1 && text.size() >= 256) RaiseAdapterError(XlsErr::InvalidString);
  TExcelString s;
  s.CountSize = countSize;
  s.Options = (forceWide || NeedsWideChars(text)) ? kStringWide : 0;
  if (!runs.empty()) {
    s.Options |= kStringRich;
    s.Runs = std::move(runs);
  }
  s.Text = std::move(text);
  s.Hash = TextHash(s.Text);
  return s;
}

// CountSize and Hash are not compared; options, text, run bytes and extension bytes must all
// match.
bool TExcelString::Equals(const TExcelString& other) const {
  return Options == other.Options && Text == other.Text && BytesEqual(Runs, other.Runs) &&
         BytesEqual(ExtData, other.ExtData);
}

std::int64_t TExcelString::TotalSize() const {
  // For example, a two-byte count and narrow "abc" with no runs or extension give 2 + 1 + 3 = 6
  // bytes.
  std::int64_t size = CountSize + 1 + static_cast<std::int64_t>(Text.size()) * CharSize();
  if (IsRich()) size += 2 + static_cast<std::int64_t>(Runs.size());
  if (HasExt()) size += 4 + static_cast<std::int64_t>(ExtData.size());
  return size;
}

// With withCount false the count is left out and the options byte comes first. Returns the number
// of bytes written, and the checked setters raise when bytes is too short.
std::int64_t TExcelString::CopyToBytesEx(std::span<std::uint8_t> bytes, std::int64_t pos, bool withCount) const {
  std::int64_t start = pos;
  if (withCount) {
    if (CountSize == 1) {
      if (Text.size() > 255) RaiseAdapterError(XlsErr::InvalidString);
      CheckFieldRange(pos, 1, static_cast<std::int64_t>(bytes.size()));
      bytes[static_cast<std::size_t>(pos)] = static_cast<std::uint8_t>(Text.size());
    } else {
      if (Text.size() > 0xFFFF) RaiseAdapterError(XlsErr::InvalidString);
      SetWordChecked(bytes, pos, static_cast<std::int64_t>(Text.size()));
    }
    pos += CountSize;
  }
  CheckFieldRange(pos, 1, static_cast<std::int64_t>(bytes.size()));
  bytes[static_cast<std::size_t>(pos++)] = Options;
  if (IsRich()) {
    SetWordChecked(bytes, pos, RunCount());
    pos += 2;
  }
  if (HasExt()) {
    SetCardinalChecked(bytes, pos, static_cast<std::int64_t>(ExtData.size()));
    pos += 4;
  }
  if (CharSize() == 2) {
    for (char16_t ch : Text) {
      SetWordChecked(bytes, pos, ch);
      pos += 2;
    }
  } else {
    CheckFieldRange(pos, static_cast<std::int64_t>(Text.size()), static_cast<std::int64_t>(bytes.size()));
    // Raises if the options say narrow but the text holds a character above 255.
    if (!CompressString(Text, bytes, pos)) RaiseAdapterError(XlsErr::InvalidString);
    pos += static_cast<std::int64_t>(Text.size());
  }
  for (const TRecordBytes* block : {&Runs, &ExtData}) {
    CheckFieldRange(pos, static_cast<std::int64_t>(block->size()), static_cast<std::int64_t>(bytes.size()));
    std::copy(block->begin(), block->end(), bytes.begin() + pos);
    pos += static_cast<std::int64_t>(block->size());
  }
  return pos - start;
}

void ReadBiffString(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos, std::int64_t& size,
                    std::u16string& text, std::int64_t givenCount, bool useGivenCount) {
  text.clear();
  std::int64_t count = givenCount;
  std::int64_t p = pos;
  // useGivenCount means the count was read elsewhere and pos points at the options byte.
  if (!useGivenCount) {
    count = ReadCount(wideCount, bytes, p);
    p += wideCount ? 2 : 1;
  }
  const std::int64_t length = static_cast<std::int64_t>(bytes.size());
  // Nothing follows the count: text stays empty and size covers only the count.
  if (p >= length) {
    size = p - pos;
    return;
  }
  std::uint8_t options = bytes[static_cast<std::size_t>(p++)];
  std::int64_t runCount = 0;
  std::int64_t extSize = 0;
  // If the options call for runs or extension data but fewer than two bytes remain, that field
  // counts as zero.
  if ((options & kStringRich) && length - p >= 2) {
    runCount = GetWordChecked(bytes, p);
    p += 2;
  }
  if ((options & kStringHasExt) && length - p >= 2) {
    extSize = GetCardinalChecked(bytes, p);
    p += 4;
  }
  const bool wide = (options & kStringWide) != 0;
  if (count < 0) count = 0;
  if (wide) {
    // A 16-bit text must be whole: a cut character or a missing tail is not guessed at.
    if (count * 2 > length - p) RaiseAdapterError(XlsErr::ErrorReadingRecord);
    text.reserve(static_cast<std::size_t>(count));
    AppendChars(text, bytes.data() + p, static_cast<std::size_t>(count * 2), true);
  } else {
    // Narrow text is cut to the bytes present rather than raising.
    std::int64_t have = std::min(count, length - p);
    text.reserve(static_cast<std::size_t>(have));
    AppendChars(text, bytes.data() + p, static_cast<std::size_t>(have), false);
  }
  // size is the full declared length even when narrow text was cut, so the caller can step past
  // the whole string. For example, a one-byte count of 2 with wide characters and no runs gives 2
  // + 4 = 6.
  size = (p - pos) + count * (wide ? 2 : 1) + 4 * runCount + extSize;
}

// Same arithmetic as ReadBiffString without reading characters, but the options byte is read with
// a range check. For example, a one-byte count of 5, narrow, with 2 runs gives 1 + 1 + 2 + 5 + 8 =
// 17.
std::int64_t GetBiffStringSize(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos,
                               std::int64_t givenCount, bool useGivenCount) {
  std::int64_t count = givenCount;
  std::int64_t p = pos;
  if (!useGivenCount) {
    count = ReadCount(wideCount, bytes, p);
    p += wideCount ? 2 : 1;
  }
  std::uint8_t options = GetByteChecked(bytes, p++);
  std::int64_t extra = 0;
  if (options & kStringRich) {
    extra += 4 * static_cast<std::int64_t>(GetWordChecked(bytes, p));
    p += 2;
  }
  if (options & kStringHasExt) {
    extra += GetCardinalChecked(bytes, p);
    p += 4;
  }
  return (p - pos) + count * ((options & kStringWide) ? 2 : 1) + extra;
}

void ReadCodePageString(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos, std::u16string& text,
                        std::int32_t codePage) {
  // Code page 0 means the BIFF layout with an options byte. Otherwise the count is followed
  // directly by bytes in that code page.
  if (codePage == 0) {
    std::int64_t size = 0;
    ReadBiffString(wideCount, bytes, pos, size, text);
    return;
  }
  std::int64_t count = ReadCount(wideCount, bytes, pos);
  ReadCodePageStringOfLength(wideCount, bytes, pos + (wideCount ? 2 : 1), text, codePage, count);
}

std::int64_t ReadCodePageStringOfLength(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos,
                                        std::u16string& text, std::int32_t codePage, std::int64_t count) {
  if (codePage == 0) {
    std::int64_t size = 0;
    ReadBiffString(wideCount, bytes, pos, size, text, count, true);
    return size;
  }
  const auto size = static_cast<std::int64_t>(bytes.size());
  CheckFieldRange(pos, 0, size);
  if (count < 0) count = 0;
  // A count of characters: in a double-byte code page their bytes decide where the text ends.
  // Characters that run past the record where as many bytes end it exactly are a count of bytes,
  // as a text at the end of its record may have been written: it is read as such. Where they end
  // it neither way the record was cut short, and the text is not guessed.
  auto taken = static_cast<std::int64_t>(CodePageTextBytes(
      codePage, bytes.subspan(static_cast<std::size_t>(pos)), static_cast<std::size_t>(count)));
  // For example, with count 5 and 5 bytes left, a code page needing 7 bytes makes taken 5. With
  // count 3 and 5 bytes left it raises.
  if (taken > size - pos) {
    if (count < size - pos) RaiseAdapterError(XlsErr::ErrorReadingRecord);
    taken = count;
  }
  CheckFieldRange(pos, taken, size);
  text = DecodeCodePage(codePage, bytes.subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(taken)));
  return taken;
}

bool NeedsWideChars(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t ch) { return ch > 255; });
}

// The whole range is checked first. At the first character above 255 it returns false, with the
// characters before it already written.
bool CompressString(std::u16string_view text, std::span<std::uint8_t> bytes, std::int64_t pos) {
  CheckFieldRange(pos, static_cast<std::int64_t>(text.size()), static_cast<std::int64_t>(bytes.size()));
  for (char16_t ch : text) {
    if (ch > 255) return false;
    bytes[static_cast<std::size_t>(pos++)] = static_cast<std::uint8_t>(ch);
  }
  return true;
}

// Each character above 255 is written as '?', and the result reports whether the copy was exact.
bool CompressStringLossy(std::u16string_view text, std::span<std::uint8_t> bytes, std::int64_t pos) {
  CheckFieldRange(pos, static_cast<std::int64_t>(text.size()), static_cast<std::int64_t>(bytes.size()));
  bool exact = true;
  for (char16_t ch : text) {
    if (ch > 255) exact = false;
    bytes[static_cast<std::size_t>(pos++)] = ch > 255 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(ch);
  }
  return exact;
}

std::u16string BytesToLatin1String(std::span<const std::uint8_t> bytes, std::int64_t pos, std::int64_t count) {
  std::u16string text;
  std::int64_t length = static_cast<std::int64_t>(bytes.size());
  if (pos < 0 || pos > length) RaiseRangeError(u"string position");
  // pos outside [0, length] raises; the count is clipped to the bytes present, and a negative
  // count gives empty text.
  count = std::max<std::int64_t>(0, std::min(count, length - pos));
  AppendChars(text, bytes.data() + pos, static_cast<std::size_t>(count), false);
  return text;
}

}  // namespace tabulor
