#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "XlsAdapter/model/BaseRecords.h"

namespace tabulor {

// Option byte bits of a BIFF8 string.
constexpr std::uint8_t kStringWide = 0x01;
constexpr std::uint8_t kStringHasExt = 0x04;
constexpr std::uint8_t kStringRich = 0x08;

// A BIFF8 Unicode string: count, option byte, optional run and extension headers, characters
// (8-bit or UTF-16LE), run bytes (4 per run: first character, font) and extension bytes.
struct TExcelString {
  std::int32_t CountSize = 2;
  std::uint8_t Options = 0;
  std::u16string Text;
  TRecordBytes Runs;
  TRecordBytes ExtData;
  std::int32_t Hash = 0;

  void Clear();
  // Reads a string at the reader's position, moving on through the record's continuation pieces.
  // On return the reader stands just after the string's extension bytes.
  void ReadFromRecords(std::int32_t countSize, TRecordReader& reader);
  // A string built from a text; runs are given as stored bytes (4 per run, sorted by character).
  // A 1-byte count with 256 or more characters raises adapter error 15.
  static TExcelString Create(std::int32_t countSize, std::u16string text, bool forceWide = false,
                             TRecordBytes runs = {});

  bool IsRich() const { return (Options & kStringRich) != 0; }
  bool HasExt() const { return (Options & kStringHasExt) != 0; }
  std::int32_t CharSize() const { return (Options & kStringWide) ? 2 : 1; }
  std::int32_t RunCount() const { return static_cast<std::int32_t>(Runs.size() / 4); }
  const std::u16string& GetText() const { return Text; }
  std::int32_t GetHash() const { return Hash; }
  bool IsEmpty() const { return Text.empty(); }
  // Same options, text, runs and extension bytes; CountSize and Hash take no part.
  bool Equals(const TExcelString& other) const;
  std::int64_t TotalSize() const;
  // Writes the stored layout at pos (the count only when asked); returns the bytes written.
  std::int64_t CopyToBytesEx(std::span<std::uint8_t> bytes, std::int64_t pos, bool withCount) const;
  std::int64_t CopyToBytes(std::span<std::uint8_t> bytes, std::int64_t pos) const {
    return CopyToBytesEx(bytes, pos, true);
  }
};

// Appends `count` characters read across continuation pieces. Each piece the characters run into
// starts with an option byte whose bit 0 sets the width in that piece; a piece that turns wide
// also sets bit 0 of `options`. A 16-bit character split between two pieces is adapter error 14.
void ReadContinuedChars(TRecordReader& reader, std::u16string& text, std::int64_t count, std::uint8_t& options,
                        std::uint8_t currentOptions);

// Reads one BIFF8 string in a plain byte array (no continuation). `size` receives the bytes the
// string occupies, runs and extension included (they are not read).
void ReadBiffString(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos, std::int64_t& size,
                    std::u16string& text, std::int64_t givenCount = 0, bool useGivenCount = false);
std::int64_t GetBiffStringSize(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos,
                               std::int64_t givenCount = 0, bool useGivenCount = false);

// 8-bit strings of BIFF5/7 files in the workbook's code page. A code page of 0 means a BIFF8 string.
// The count is of characters: in a double-byte code page a character may take two bytes. When
// that many characters run past the array but that many bytes do not, the count is taken as one of
// bytes; a count beyond the bytes of the array is a range error.
void ReadCodePageString(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos, std::u16string& text,
                        std::int32_t codePage);
// The same with the count given and no count field at pos; returns the bytes the string takes.
std::int64_t ReadCodePageStringOfLength(bool wideCount, std::span<const std::uint8_t> bytes, std::int64_t pos,
                                        std::u16string& text, std::int32_t codePage, std::int64_t count);

bool NeedsWideChars(std::u16string_view text);
// Each character as one byte from pos; false at the first character above 255.
bool CompressString(std::u16string_view text, std::span<std::uint8_t> bytes, std::int64_t pos);
// Each character as one byte, '?' for characters above 255; false when any was replaced.
bool CompressStringLossy(std::u16string_view text, std::span<std::uint8_t> bytes, std::int64_t pos);
// count characters, each the code of one byte; count is cut to the bytes that remain.
std::u16string BytesToLatin1String(std::span<const std::uint8_t> bytes, std::int64_t pos, std::int64_t count);

}  // namespace tabulor
