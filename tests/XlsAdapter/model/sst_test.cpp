#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/SST.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::ReaderErrorOf;

// counts, then the strings; each string is count (u16), option byte, characters.
TSSTRecord Table(uint32_t uniqueCount, std::initializer_list<int> strings) {
  TRecordBytes body = Bytes({9, 0, 0, 0});
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(uniqueCount >> (8 * i)));
  for (int b : strings) body.push_back(static_cast<uint8_t>(b));
  return TSSTRecord(TSSTRecord::kId, body);
}

TEST(SST, EqualStringsShareOneEntry) {
  TSST sst;
  TSSTRecord record = Table(3, {1, 0, 0, 'a', 1, 0, 0, 'b', 1, 0, 0, 'a', 3, 0, 0, 'a', 'b', 'c', 3, 0, 0, 'A', 'B', 'C'});
  sst.LoadFromSSTRecord(record);
  EXPECT_EQ(sst.IndexCount(), 5);
  EXPECT_EQ(sst.EntryCount(), 4);  // "a" once; "abc" and "ABC" apart
  TSSTEntry* first = sst.GetEntryForCell(0);
  TSSTEntry* third = sst.GetEntryForCell(2);
  EXPECT_EQ(first, third);
  EXPECT_EQ(first->Refs, 2);
  EXPECT_NE(sst.GetEntryForCell(3), sst.GetEntryForCell(4));
  EXPECT_EQ(ReaderErrorOf([&] { sst.GetEntryForCell(5); }), 4);
  EXPECT_EQ(ReaderErrorOf([&] { sst.GetEntryForCell(-1); }), 4);
  sst.ClearIndexList();
  EXPECT_EQ(ReaderErrorOf([&] { sst.GetEntryForCell(0); }), 4);
  EXPECT_EQ(sst.EntryCount(), 4);
}

TEST(SST, RunsMakeADifferentEntry) {
  TSST sst;
  TSSTEntry* plain = sst.AddRichString(u"abc");
  TSSTEntry* rich = sst.AddRichString(u"abc", Bytes({0, 0, 5, 0}));
  EXPECT_NE(plain, rich);
  EXPECT_EQ(sst.AddRichString(u"abc"), plain);
  EXPECT_EQ(plain->Refs, 2);
  EXPECT_EQ(rich->Refs, 1);
}

TEST(SST, EmptyTableAndIndexBeforeAnyTable) {
  TSST sst;
  EXPECT_EQ(ReaderErrorOf([&] { sst.GetEntryForCell(0); }), 4);
  TSSTRecord empty = Table(0, {});
  sst.LoadFromSSTRecord(empty);
  EXPECT_EQ(sst.IndexCount(), 0);
  EXPECT_EQ(ReaderErrorOf([&] { sst.GetEntryForCell(0); }), 4);
}

// What a cell that names a missing string is told, before the record's place is put in front.
TEST(SST, AMissingStringSaysWhichAndHowManyTheTableHolds) {
  auto message = [](const std::function<void()>& fn) {
    try {
      fn();
    } catch (const EVevaRuzXlsAdapterException& e) {
      return std::string(e.what());
    }
    return std::string("no refusal");
  };
  TSST sst;
  EXPECT_EQ(message([&] { sst.GetEntryForCell(0); }),
            "Error reading Excel records. File invalid (it names string 0, and no string table comes before it).");
  TSSTRecord one = Table(1761, {1, 0, 0, 'a'});
  sst.LoadFromSSTRecord(one);
  EXPECT_EQ(message([&] { sst.GetEntryForCell(1); }),
            "Error reading Excel records. File invalid (it names string 1 (counted from 0), and the string table holds 1 "
            "string).");
}

TEST(SST, StringsCrossContinuePieces) {
  // "ab" in the record, then 5 characters whose third one starts a CONTINUE that switches to
  // 16-bit characters, then "z" whole in the same piece.
  TSSTRecord record = Table(2, {2, 0, 0, 'a', 'b', 5, 0, 0, 'c', 'd'});
  record.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes({1, 'e', 0, 0xAC, 0x20, 'g', 0, 1, 0, 0, 'z'})));
  TSST sst;
  sst.LoadFromSSTRecord(record);
  ASSERT_EQ(sst.IndexCount(), 3);
  TFontRecordList fonts;
  TCellValue value;
  sst.GetEntryForCell(1)->GetValue(fonts, value);
  EXPECT_EQ(value.AsString().Value, u"cde\u20ACg");
  EXPECT_EQ(sst.GetEntryForCell(1)->Str.Options & 1, 1);
  sst.GetEntryForCell(2)->GetValue(fonts, value);
  EXPECT_EQ(value.AsString().Value, u"z");
  // A string that runs out of pieces: reader error 14.
  TSSTRecord cut = Table(1, {4, 0, 0, 'a', 'b'});
  EXPECT_EQ(ReaderErrorOf([&] { sst.LoadFromSSTRecord(cut); }), 14);
}

TEST(SST, ForgedUniqueCountReservesOnlyWhatTheRecordCanHold) {
  TSSTRecord record = Table(0xFFFFFFFF, {1, 0, 0, 'a'});
  TSST sst;
  // The counts only size the table: it holds the one string its body holds.
  sst.LoadFromSSTRecord(record);
  EXPECT_EQ(sst.IndexCount(), 1);
  EXPECT_LE(sst.IndexCapacity(), 4u);
}

}  // namespace
}  // namespace tabulor
