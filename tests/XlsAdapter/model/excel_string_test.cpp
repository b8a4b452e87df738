/*
 * Tests TExcelString reading from record chains built by Chain, where a string can run on into
 * CONTINUE pieces. At a piece boundary inside the characters a new option byte sets the character
 * width again, while rich runs and extension data carry on with no option byte. Headers that
 * promise more bytes than the record holds must fail with reader error 14 before anything is
 * sized. Create and CopyToBytes must round-trip or fail with error 15. The file also covers the
 * plain byte-array readers, the code-page readers and the compression helpers, and checks real
 * shared-string tables against expected data.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/ExcelString.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::Chain;
using testing::RaisesRangeError;
using testing::ReaderErrorOf;

// Reads one string at byte offset pos, with a character count of countSize bytes (1 or 2). It
// copies the reader out when asked, so a caller can see where reading stopped.
TExcelString ReadString(TxBaseRecord& rec, std::size_t pos = 0, int countSize = 2, TRecordReader* out = nullptr) {
  TRecordReader reader(rec, pos);
  TExcelString s;
  s.ReadFromRecords(countSize, reader);
  if (out) *out = reader;
  return s;
}

TEST(ExcelString, EightBitAndSixteenBitCharacters) {
  // The body is a 2-byte little-endian count of 3, option byte 0x00 for 8-bit characters, and then
  // the characters.
  auto narrow = Chain(0x0204, Bytes({3, 0, 0x00, 'A', 'B', 'C'}));
  TExcelString a = ReadString(*narrow);
  EXPECT_EQ(a.Text, u"ABC");
  EXPECT_EQ(a.CharSize(), 1);
  auto wide = Chain(0x0204, Bytes({3, 0, 0x01, 'A', 0, 'B', 0, 'C', 0}));
  TExcelString b = ReadString(*wide);
  EXPECT_EQ(b.Text, u"ABC");
  EXPECT_EQ(b.CharSize(), 2);
  // Equals also compares the option byte, but the matching Hash shows that the hash comes from the
  // text alone.
  EXPECT_FALSE(a.Equals(b)) << "the option bytes differ";
  EXPECT_EQ(a.Hash, b.Hash);
  // 8-bit characters are the code units 0..255 themselves, not a code page.
  auto high = Chain(0x0204, Bytes({2, 0, 0x00, 0x80, 0xE9}));
  // The bytes 0x80 and 0xE9 become U+0080 and U+00E9 unchanged.
  EXPECT_EQ(ReadString(*high).Text, u"\u0080\u00e9");
}

TEST(ExcelString, CharactersSwitchWidthInAContinuePiece) {
  // The first piece holds count 5, the 8-bit flag and "ab". The CONTINUE piece opens with option
  // byte 0x01 and holds three 16-bit characters, so the reader ends in piece 1 at 1 + 3 * 2 = 7.
  auto rec = Chain(0x00FC, Bytes({5, 0, 0x00, 'a', 'b'}), {Bytes({0x01, 0x3B, 0x04, 'c', 0, 0x42, 0x30})});
  TRecordReader reader(*rec);
  TExcelString s;
  s.ReadFromRecords(2, reader);
  EXPECT_EQ(s.Text, u"ab\u043Bc\u3042");
  EXPECT_EQ(s.Options & 1, 1) << "the string takes the wide flag of its piece";
  EXPECT_EQ(reader.Piece(), 1u);
  EXPECT_EQ(reader.Position(), 7u);
}

TEST(ExcelString, CharactersStartingAtAPieceEndTakeTheNextOptionByte) {
  // The first piece ends just after the option byte, so reading the characters starts the next
  // piece, and that piece's own option byte 0x01 makes them 16-bit.
  auto rec = Chain(0x00FC, Bytes({2, 0, 0x00}), {Bytes({0x01, 'x', 0, 'y', 0})});
  EXPECT_EQ(ReadString(*rec).Text, u"xy");
}

TEST(ExcelString, RunsAndExtensionCrossPiecesWithoutOptionBytes) {
  // Rich, 2 runs; the characters end the first piece, the 8 run bytes come from the next piece.
  auto rec = Chain(0x00FC, Bytes({2, 0, 0x08, 2, 0, 'h', 'i'}), {Bytes({0, 0, 1, 0, 1, 0, 5, 0})});
  TRecordReader reader(*rec);
  TExcelString s;
  s.ReadFromRecords(2, reader);
  EXPECT_EQ(s.Text, u"hi");
  EXPECT_EQ(s.Runs, Bytes({0, 0, 1, 0, 1, 0, 5, 0}));
  EXPECT_EQ(s.RunCount(), 2);
  EXPECT_FALSE(reader.HasNextPiece());

  // Option 0x0C sets both the rich (0x08) and extension (0x04) flags: run count 1, extension size
  // 3, 'z', one 4-byte run, then 3 extension bytes in the next piece. TotalSize is count 2 +
  // option 1 + 1 char + (run count 2 + run 4) + (size 4 + data 3) = 17.
  auto ext = Chain(0x00FC, Bytes({1, 0, 0x0C, 1, 0, 3, 0, 0, 0, 'z', 7, 0, 0, 0}), {Bytes({0xA, 0xB, 0xC})});
  TExcelString e = ReadString(*ext);
  EXPECT_EQ(e.Text, u"z");
  EXPECT_EQ(e.ExtData, Bytes({0xA, 0xB, 0xC}));
  EXPECT_EQ(e.TotalSize(), 2 + 1 + 1 + (2 + 4) + (4 + 3));
}

TEST(ExcelString, EmptyLabelWithoutOptionByte) {
  // At offset 6 the count is 0 and the record ends there, so an empty string must be read without
  // its option byte; its hash is 0.
  auto rec = Chain(0x0204, Bytes({0, 0, 1, 0, 0x0F, 0, 0, 0}));
  TExcelString s = ReadString(*rec, 6);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Hash, 0);
}

// The four headers claim, in turn, 65535 runs, 4 GB of extension, 65535 characters, and 4
// characters when only 2 are present with no CONTINUE. Each must fail with reader error 14.
TEST(ExcelString, HostileHeadersAreRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    TRecordBytes body;
  } cases[] = {
      {"run count beyond the record", Bytes({1, 0, 0x08, 0xFF, 0xFF, 'a'})},
      {"extension size of 4 GB", Bytes({1, 0, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
      {"character count beyond the record", Bytes({0xFF, 0xFF, 0x00, 'a'})},
      {"missing continue for the characters", Bytes({4, 0, 0x00, 'a', 'b'})},
  };
  for (const auto& c : cases) {
    auto rec = Chain(0x00FC, c.body);
    EXPECT_EQ(ReaderErrorOf([&] { ReadString(*rec); }), 14) << c.what;
  }
}

TEST(ExcelString, SixteenBitCharacterSplitAcrossPiecesIsError14) {
  // After 'a' only one byte of the 16-bit 'b' is left in the first piece, which is error 14. So is
  // an empty CONTINUE piece where the option byte should be.
  auto rec = Chain(0x00FC, Bytes({2, 0, 0x01, 'a', 0, 'b'}), {Bytes({0x01, 0, 0})});
  EXPECT_EQ(ReaderErrorOf([&] { ReadString(*rec); }), 14);
  auto empty = Chain(0x00FC, Bytes({2, 0, 0x00, 'a'}), {Bytes({})});
  EXPECT_EQ(ReaderErrorOf([&] { ReadString(*empty); }), 14);
}

TEST(ExcelString, EqualsIgnoresCountSize) {
  // Record 0x0085 holds a 1-byte count with no high count byte, yet its string equals the
  // 2-byte-count one; a change of letter case still breaks equality.
  auto one = Chain(0x0085, Bytes({3, 0x00, 'a', 'b', 'c'}));
  auto two = Chain(0x0085, Bytes({3, 0, 0x00, 'a', 'b', 'c'}));
  TExcelString a = ReadString(*one, 0, 1);
  TExcelString b = ReadString(*two, 0, 2);
  EXPECT_EQ(a.CountSize, 1);
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Equals(TExcelString::Create(2, u"abC")));
}

TEST(ExcelString, CreateAndWriteReadBack) {
  // With a 1-byte count, 256 characters are refused with error 15 and 255 are accepted.
  EXPECT_EQ(ReaderErrorOf([] { TExcelString::Create(1, std::u16string(256, u'x')); }), 15);
  TExcelString::Create(1, std::u16string(255, u'x'));
  // The euro sign needs 16-bit characters and the run bytes make the string rich, so Options is
  // 0x01 | 0x08 = 0x09. CopyToBytes returns the bytes it wrote, which equal TotalSize.
  TExcelString s = TExcelString::Create(2, u"x\u20acy", false, Bytes({1, 0, 5, 0}));
  EXPECT_EQ(s.Options, 0x09);
  TRecordBytes out(s.TotalSize());
  EXPECT_EQ(s.CopyToBytes(out, 0), s.TotalSize());
  auto rec = Chain(0x00FC, out);
  TExcelString back = ReadString(*rec);
  EXPECT_TRUE(back.Equals(s));
  EXPECT_EQ(back.Hash, s.Hash);
  // The third argument forces 16-bit characters even for text that fits in 8 bits.
  TExcelString forced = TExcelString::Create(2, u"ab", true);
  EXPECT_EQ(forced.CharSize(), 2);
  TExcelString narrow = TExcelString::Create(2, u"a");
  narrow.Text.assign(1, u'\u20ac');  // a text that no longer fits its 8-bit layout
  TRecordBytes small(narrow.TotalSize());
  // CopyToBytes checks the text against the 8-bit layout chosen at Create and fails with error 15
  // instead of truncating.
  EXPECT_EQ(ReaderErrorOf([&] { narrow.CopyToBytes(small, 0); }), 15);
}

TEST(BiffString, PlainByteArrays) {
  std::int64_t size = -1;
  std::u16string text = u"junk";
  // A true first argument reads a 2-byte count. A body that holds only that count gives empty text
  // and a size of 2, and it overwrites the previous text.
  ReadBiffString(true, Bytes({5, 0}), 0, size, text);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(size, 2);

  // With a 1-byte count, the size counts count, option byte and the full 5 declared characters,
  // even though only 2 are present.
  ReadBiffString(false, Bytes({5, 0x00, 'a', 'b'}), 0, size, text);
  EXPECT_EQ(text, u"ab") << "8-bit characters past the end are cut";
  EXPECT_EQ(size, 2 + 5);

  // A cut 16-bit character is not truncated like 8-bit text; it fails with error 14.
  EXPECT_EQ(ReaderErrorOf([&] { ReadBiffString(false, Bytes({2, 0x01, 'a', 0, 'b'}), 0, size, text); }), 14);

  // Runs and extension are counted in the size but not read.
  TRecordBytes rich = Bytes({0xAA, 2, 0, 0x0C, 1, 0, 3, 0, 0, 0, 'o', 'k'});
  // Reading starts at offset 1, past a leading 0xAA byte. The size is count 2 + option 1 + run
  // count 2 + extension size 4 + 2 chars + 1 run of 4 + 3 extension bytes = 18, and
  // GetBiffStringSize reports the same value without decoding.
  ReadBiffString(true, rich, 1, size, text);
  EXPECT_EQ(text, u"ok");
  EXPECT_EQ(size, 2 + 1 + 2 + 4 + 2 + 4 + 3);
  EXPECT_EQ(GetBiffStringSize(true, rich, 1), size);

  ReadBiffString(true, Bytes({0x01, 'Z', 0}), 0, size, text, 1, true);
  EXPECT_EQ(text, u"Z");
  EXPECT_EQ(size, 3);
  // A 2-byte count cut to one byte, or an extension size field cut short, raises a range error
  // rather than reader error 14.
  EXPECT_TRUE(RaisesRangeError([&] { ReadBiffString(true, Bytes({5}), 0, size, text); }));
  EXPECT_TRUE(RaisesRangeError([&] { ReadBiffString(true, Bytes({1, 0, 0x04, 0, 0}), 0, size, text); }));
}

TEST(BiffString, CodePageStrings) {
  std::u16string text;
  // Windows-1251 "Привет" (oracle: Python's cp1251 codec).
  ReadCodePageString(false, Bytes({6, 0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}), 0, text, 1251);
  EXPECT_EQ(text, u"\u041f\u0440\u0438\u0432\u0435\u0442");
  // The version with an explicit length reads 2 bytes from offset 1, and Windows-1252 byte 0x80 is
  // the euro sign.
  ReadCodePageStringOfLength(false, Bytes({'x', 0x80, 'y'}), 1, text, 1252, 2);
  EXPECT_EQ(text, u"\u20acy");
  ReadCodePageString(true, Bytes({2, 0, 0x00, 'h', 'i'}), 0, text, 0);
  EXPECT_EQ(text, u"hi");
  // A declared length of 4 with only 1 byte left raises a range error.
  EXPECT_TRUE(RaisesRangeError([&] { ReadCodePageString(false, Bytes({4, 'a'}), 0, text, 1252); }));
}

TEST(BiffString, TextHelpers) {
  // Characters up to U+00FF fit in 8 bits, and U+0100 is the first that needs 16.
  EXPECT_FALSE(NeedsWideChars(u"\u00ff"));
  EXPECT_TRUE(NeedsWideChars(u"a\u0100"));
  TRecordBytes out(4, 0);
  // CompressString writes low bytes from the given offset. It returns false when a character will
  // not fit, after writing the characters before it, as the 'c' shows.
  EXPECT_TRUE(CompressString(u"ab", out, 1));
  EXPECT_EQ(out, Bytes({0, 'a', 'b', 0}));
  EXPECT_FALSE(CompressString(u"c\u0100d", out, 0));
  EXPECT_EQ(out[0], 'c');
  // The lossy version writes '?' for characters that do not fit and also returns false.
  EXPECT_FALSE(CompressStringLossy(u"\u0100e", out, 2));
  EXPECT_EQ(out, Bytes({'c', 'a', '?', 'e'}));
  // A length of 10 from offset 1 is cut to the 2 bytes that remain.
  EXPECT_EQ(BytesToLatin1String(Bytes({'a', 0xE9, 'c'}), 1, 10), u"\u00e9c");
}

}  // namespace
}  // namespace tabulor

namespace tabulor {
namespace {

// The shared strings of the LibreOffice and Gnumeric fixtures (long texts, 16-bit characters and
// rich runs crossing CONTINUE records) read as xlrd reads them.
TEST(ExcelString, SharedStringsOfRealFilesAgreeWithXlrd) {
  // Each SST record (0x00FC) holds two 4-byte counts, and its strings start at offset 8. The
  // second count, at offset 4, gives how many strings to read across the record's CONTINUE pieces,
  // and they must use up every byte.
  for (const char* name : testing::kRecordFixtures) {
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    std::vector<TExcelString> strings;
    std::size_t continued = 0;
    for (auto& rec : records) {
      if (rec->Id != 0x00FC) continue;
      continued = rec->PieceCount() - 1;
      TRecordReader reader(*rec, 8);
      std::int64_t unique = rec->GetCardinal(4);
      for (std::int64_t i = 0; i < unique; ++i) {
        strings.emplace_back();
        strings.back().ReadFromRecords(2, reader);
      }
      EXPECT_EQ(reader.BytesLeft(), 0) << name;
    }
    // continued holds the piece count of the last SST seen, minus one.
    EXPECT_GT(continued, 2u) << name << ": the fixture must cross CONTINUE records";
    auto expected = testing::ReadExpected(testing::RecordsFixture(std::string(name) + ".expected.tsv")).Of("sst");
    ASSERT_EQ(strings.size(), expected.size()) << name;
    for (const auto& row : expected) {
      const TExcelString& s = strings.at(std::stoul(row[0]));
      ASSERT_EQ(s.Text, testing::Utf8HexToU16(row[1])) << name << " string " << row[0];
      std::string runs;
      // Each run is 4 bytes holding two little-endian 16-bit values, written as "a:b" and joined
      // by commas, or "-" when the string has no runs.
      for (int r = 0; r < s.RunCount(); ++r) {
        if (!runs.empty()) runs += ",";
        runs += std::to_string(s.Runs[4 * r] | (s.Runs[4 * r + 1] << 8)) + ":" +
                std::to_string(s.Runs[4 * r + 2] | (s.Runs[4 * r + 3] << 8));
      }
      EXPECT_EQ(runs.empty() ? "-" : runs, row[2]) << name << " string " << row[0];
    }
  }
}

}  // namespace
}  // namespace tabulor

