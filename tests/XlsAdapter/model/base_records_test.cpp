/*
 * Exercises the record layer: TRecordReader reading across a record body and its continue pieces,
 * and pulling further pieces from a TNextRecordSource when asked. It also covers TxBaseRecord
 * sizing, deep copying, continue attachment and range-checked body accessors, and the free helpers
 * for checked byte access, bounded increments and byte comparison. TBaseRecordList is tested for
 * its sorted flag, add and remove hooks, and copying, and the last test covers the text hashes.
 * Two helper types observe ownership: one counts live records through a global, and one feeds
 * queued records to the reader. Failures are checked through the codes that ReaderErrorOf and
 * CoreErrorOf report, or through RaisesRangeError.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/BaseRecords.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/StringHash.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::Chain;
using testing::CoreErrorOf;
using testing::RaisesRangeError;
using testing::ReaderErrorOf;

// Starting at offset 2 of a 4-byte body with one 5-byte piece leaves 2 + 5 = 7 bytes. Filling 6
// takes 2 from the body and 4 from the piece, which ends at piece 1, position 4, with 1 byte left.
TEST(RecordReader, ReadRunsOnIntoContinuePieces) {
  auto rec = Chain(0x00FC, Bytes({1, 2, 3, 4}), {Bytes({5, 6, 7, 8, 9})});
  TRecordReader reader(*rec, 2);
  EXPECT_EQ(reader.BytesLeft(), 7);
  std::uint8_t buf[6] = {};
  reader.ReadBytesFill(buf);
  EXPECT_EQ(reader.BytesLeft(), 1);
  EXPECT_EQ(TRecordBytes(buf, buf + 6), Bytes({3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(reader.Piece(), 1u);
  EXPECT_EQ(reader.Position(), 4u);
}

// After a read ends exactly at the end of piece 0, the reader still reports piece 0, position 2.
// It moves to piece 1 only when the next byte is read, which leaves it at position 1.
TEST(RecordReader, ReadEndingAtPieceEndStaysUntilNextRead) {
  auto rec = Chain(0x00FC, Bytes({1, 2}), {Bytes({3})});
  TRecordReader reader(*rec);
  std::uint8_t two[2];
  reader.ReadBytesFill(two);
  EXPECT_EQ(reader.Piece(), 0u);
  EXPECT_EQ(reader.Position(), 2u);
  EXPECT_EQ(reader.ReadByte(), 3);
  EXPECT_EQ(reader.Piece(), 1u);
  EXPECT_EQ(reader.Position(), 1u);
}

// A read longer than the 3 bytes available fails with error 14 instead of returning a short
// result. A reader created at offset 5, past the end, fails the same way on its first byte.
TEST(RecordReader, ReadingPastTheLastPieceIsError14) {
  auto rec = Chain(0x00FC, Bytes({1, 2}), {Bytes({3})});
  TRecordReader reader(*rec);
  std::uint8_t buf[4];
  EXPECT_EQ(ReaderErrorOf([&] { reader.ReadBytesFill(buf); }), 14);
  TRecordReader beyond(*rec, 5);
  EXPECT_EQ(ReaderErrorOf([&] { beyond.ReadByte(); }), 14);
}

// Here the arguments after the buffer are the count, then the offset. A count larger than the
// destination span raises a range error. So does offset 1 plus count 2 against the 2-byte buffer,
// because 3 is greater than 2.
TEST(RecordReader, CountZeroAndSmallBuffer) {
  auto rec = Chain(1, Bytes({1}));
  TRecordReader reader(*rec, 1);
  std::uint8_t buf[2];
  reader.ReadBytes(buf, 0);  // nothing to read, even at the end
  EXPECT_TRUE(RaisesRangeError([&] { reader.ReadBytes(std::span<std::uint8_t>(buf, 0), 1); }));
  EXPECT_TRUE(RaisesRangeError([&] { reader.ReadBytes(buf, 2, 1); }));
}

// TCountedRecord raises this on construction and lowers it on destruction, so a test can check
// that every record it handed out was destroyed.
int g_alive = 0;
struct TCountedRecord : TxBaseRecord {
  TCountedRecord(std::int32_t id, TRecordBytes data) : TxBaseRecord(id, std::move(data)) { ++g_alive; }
  ~TCountedRecord() override { --g_alive; }
};

// Hands out queued records front first and returns nullptr once the queue is empty, standing in
// for the records that follow in a stream.
struct TScriptedSource : TNextRecordSource {
  std::vector<std::unique_ptr<TBaseRecord>> queue;
  std::unique_ptr<TBaseRecord> ReadNextRecord() override {
    if (queue.empty()) return nullptr;
    auto r = std::move(queue.front());
    queue.erase(queue.begin());
    return r;
  }
};

// The record holds only 2 bytes, so reading 4 makes the reader fetch the next record from the
// source. Its body becomes piece 1 under the same id 0x00EB.
TEST(RecordReader, FetchesMissingPiecesFromTheSource) {
  auto rec = Chain(0x00EB, Bytes({1, 2}));
  TScriptedSource source;
  source.queue.push_back(std::make_unique<TCountedRecord>(0x00EB, Bytes({3, 4, 5})));
  TRecordReader reader(*rec);
  std::uint8_t buf[4];
  reader.ReadBytes(buf, 4, 0, &source);
  EXPECT_EQ(TRecordBytes(buf, buf + 4), Bytes({1, 2, 3, 4}));
  EXPECT_EQ(rec->PieceCount(), 2u);
  EXPECT_EQ(rec->PieceId(1), 0x00EB);
  EXPECT_EQ(g_alive, 0) << "the fetched record is freed once its body became a piece";
}

// A fetched record whose id differs from the chain's id gives error 14, and the record is still
// destroyed. A source with nothing left gives the same error.
TEST(RecordReader, FetchedRecordOfAnotherIdIsError14AndFreed) {
  auto rec = Chain(0x00EB, Bytes({1}));
  TScriptedSource source;
  source.queue.push_back(std::make_unique<TCountedRecord>(0x00EC, Bytes({3})));
  TRecordReader reader(*rec);
  std::uint8_t buf[2];
  EXPECT_EQ(ReaderErrorOf([&] { reader.ReadBytes(buf, 2, 0, &source); }), 14);
  EXPECT_EQ(g_alive, 0);
  TScriptedSource empty;
  TRecordReader again(*rec);
  EXPECT_EQ(ReaderErrorOf([&] { again.ReadBytes(buf, 2, 0, &empty); }), 14);
}

// The fetched 16-byte body is zero except bytes 14 and 15. The result 9, AB, CD shows the reader
// skipped its first 14 bytes for this id.
TEST(RecordReader, HeaderImageGroupPiecesSkipTheirHeaderFields) {
  auto rec = Chain(0x0866, Bytes({9}));
  TScriptedSource source;
  TRecordBytes next(16, 0);
  next[14] = 0xAB;
  next[15] = 0xCD;
  source.queue.push_back(std::make_unique<TxBaseRecord>(0x0866, next));
  TRecordReader reader(*rec);
  std::uint8_t buf[3];
  reader.ReadBytes(buf, 3, 0, &source);
  EXPECT_EQ(TRecordBytes(buf, buf + 3), Bytes({9, 0xAB, 0xCD}));
}

// The bodies hold 3 + 1 + 2 = 6 bytes, and TotalSize adds 4 per record header: 6 + 12 = 18. CopyTo
// makes a deep copy, so changing the original body leaves the copy's first byte at 1. The copy
// keeps all three pieces, and copying nullptr yields nullptr.
TEST(BaseRecords, ContinueChainSizesAndCopies) {
  auto rec = Chain(0x00FC, Bytes({1, 2, 3}), {Bytes({4}), Bytes({5, 6})});
  EXPECT_EQ(rec->TotalSizeNoHeaders(), 6);
  EXPECT_EQ(rec->TotalSize(), 6 + 3 * 4);
  auto copy = TBaseRecord::CopyTo(rec.get(), nullptr);
  auto* raw = dynamic_cast<TxBaseRecord*>(copy.get());
  ASSERT_NE(raw, nullptr);
  rec->Data[0] = 99;
  EXPECT_EQ(raw->Data[0], 1);
  EXPECT_EQ(raw->PieceCount(), 3u);
  EXPECT_EQ(raw->PieceData(2), Bytes({5, 6}));
  EXPECT_EQ(TBaseRecord::CopyTo(nullptr, nullptr), nullptr);
}

// 200000 empty pieces plus the body give 200001. The reset must release the chain without
// recursing once per piece, which would exhaust the stack.
TEST(BaseRecords, LongContinueChainIsFreedWithoutRecursion) {
  auto rec = Chain(0x003C, Bytes({0}));
  for (int i = 0; i < 200000; ++i) rec->AddContinue(std::make_unique<TContinueRecord>(0x003C, TRecordBytes{}));
  EXPECT_EQ(rec->PieceCount(), 200001u);
  rec.reset();
}

TEST(BaseRecords, ContinueRules) {
  struct TPlain : TNotStorableRecord {
    std::unique_ptr<TBaseRecord> Clone() const override { return nullptr; }
  } plain;
  // A TNotStorableRecord refuses any continue piece with error 4.
  EXPECT_EQ(ReaderErrorOf([&] { plain.AddContinue(std::make_unique<TContinueRecord>(0x3C, Bytes({1}))); }), 4);
  // A piece that already carries pieces cannot be attached: its order would be lost.
  auto piece = std::make_unique<TContinueRecord>(0x3C, Bytes({1}));
  piece->AddContinue(std::make_unique<TContinueRecord>(0x3C, Bytes({2})));
  auto rec = Chain(1, Bytes({0}));
  EXPECT_EQ(ReaderErrorOf([&] { rec->AddContinue(std::move(piece)); }), 2);
}

// TBoolRecord is not storable: its id is -1, and sizing or copying it raises core error 0.
TEST(BaseRecords, NotStorableRecordsCannotBeSizedOrCopied) {
  TBoolRecord rec(true);
  EXPECT_EQ(rec.GetId(), -1);
  EXPECT_EQ(CoreErrorOf([&] { rec.TotalSize(); }), 0);
  EXPECT_EQ(CoreErrorOf([&] { rec.TotalSizeNoHeaders(); }), 0);
  EXPECT_EQ(CoreErrorOf([&] { TBaseRecord::CopyTo(&rec, nullptr); }), 0);
}

TEST(BaseRecords, BoolRecordValue) {
  struct Case {
    TRecordBytes body;
    bool value;
  } cases[] = {{Bytes({1, 0}), true}, {Bytes({2, 0}), false}, {Bytes({1}), false},
               {Bytes({}), false},    {Bytes({1, 1}), false}, {Bytes({1, 0, 7}), true}};
  // Per these cases, Value is true only when the body has at least two bytes, the first is 1 and
  // the second is 0. Trailing bytes are ignored, and shorter bodies give false.
  for (const auto& c : cases) EXPECT_EQ(TBoolRecord(c.body).Value, c.value);
}

// Accessors read little-endian from the record's own body: GetCardinal(1) reads 12 FF FF 01 as
// 0x01FFFF12. CopyData(3, 3) needs 6 bytes of the 5 and fails, while CopyData(3, 2) fits.
// SetCardinal at 2 would also run past the end.
TEST(BaseRecords, OwnBodyAccessorsAreRangeChecked) {
  auto rec = Chain(1, Bytes({0x34, 0x12, 0xFF, 0xFF, 0x01}), {Bytes({9, 9})});
  EXPECT_EQ(rec->GetWord(0), 0x1234);
  EXPECT_EQ(rec->GetSmallInt(2), -1);
  EXPECT_EQ(rec->GetCardinal(1), 0x01FFFF12);
  EXPECT_TRUE(RaisesRangeError([&] { rec->GetWord(4); }));  // never reads into the next piece
  EXPECT_TRUE(RaisesRangeError([&] { rec->GetCardinal(2); }));
  EXPECT_TRUE(RaisesRangeError([&] { rec->CopyData(3, 3); }));
  EXPECT_EQ(rec->CopyData(3, 2), Bytes({0xFF, 0x01}));
  rec->SetWord(3, 0xBEEF);
  EXPECT_EQ(rec->GetWord(3), 0xBEEF);
  EXPECT_TRUE(RaisesRangeError([&] { rec->SetCardinal(2, 1); }));
}

// The same four bytes read as 0xFFFFFFFE unsigned and as -2 signed. A negative offset, or a value
// running past the end, raises a range error; an 8-byte double cannot fit in 5 bytes.
TEST(RecordBytes, CheckedHelpers) {
  TRecordBytes b = Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x00});
  EXPECT_EQ(GetCardinalChecked(b, 0), 0xFFFFFFFEll);
  EXPECT_EQ(GetInt32Checked(b, 0), -2);
  EXPECT_TRUE(RaisesRangeError([&] { GetWordChecked(b, -1); }));
  EXPECT_TRUE(RaisesRangeError([&] { GetInt32Checked(b, 2); }));
  EXPECT_TRUE(RaisesRangeError([&] { GetDoubleChecked(b, 0); }));

  TRecordBytes w = Bytes({0xFE, 0x00});
  // 0xFE + 2 passes 0xFF, so the increment is refused with error 1 and the field keeps its bytes.
  // Adding 1 reaches exactly 0xFF and is accepted.
  EXPECT_EQ(ReaderErrorOf([&] { IncWordChecked(w, 0, 2, 1, 255); }), 1);
  EXPECT_EQ(w, Bytes({0xFE, 0x00})) << "a failed increment leaves the field unchanged";
  IncWordChecked(w, 0, 1, 1, 255);
  EXPECT_EQ(w, Bytes({0xFF, 0x00}));

  std::int32_t v = 0x7FFFFFFF;
  // 0x7FFFFFFF + 1 would pass the limit, so it is refused with the given code 7 and v is not
  // changed. Likewise 3 - 4 = -1 is refused with code 9.
  EXPECT_EQ(ReaderErrorOf([&] { IncInt32Checked(v, 1, 0x7FFFFFFF, 7); }), 7);
  EXPECT_EQ(v, 0x7FFFFFFF);
  std::int32_t small = 3;
  EXPECT_EQ(ReaderErrorOf([&] { IncIntChecked(small, -4, 10, 9); }), 9);

  TRecordBytes c = Bytes({0xFF, 0xFF, 0xFF, 0xFE});
  // FF FF FF FE is 0xFEFFFFFF; adding 1 carries through to 0xFF000000. An amount of 2^32 raises a
  // range error.
  IncCardinalChecked(c, 0, 1);
  EXPECT_EQ(GetCardinalChecked(c, 0), 0xFF000000ll);
  EXPECT_TRUE(RaisesRangeError([&] { IncCardinalChecked(c, 0, 0x100000000ll); }));

  // 5 + 10 = 15 is clamped to the upper bound 12, and 5 - 10 = -5 to the lower bound 0. BitIf at
  // position 33 yields 2, the same as position 1. The mask sets bits 0 and 2 for {true, false,
  // true}, giving 5.
  EXPECT_EQ(ClampSum(5, 10, 12, 0), 12);
  EXPECT_EQ(ClampSum(5, -10, 12, 0), 0);
  EXPECT_EQ(BitIf(true, 33), 2u);
  EXPECT_EQ(BitIf(false, 3), 0u);
  bool flags[] = {true, false, true};
  EXPECT_EQ(BoolsToBitMask(flags), 5u);
}

TEST(RecordBytes, CompareAndEquality) {
  // CompareBytes ranks the shorter array first: {1, 2} is above {9} although 1 < 9. Only at equal
  // lengths does it compare byte by byte. BytesEqualAt matches the first array inside the second
  // from the offset, and a window past the end raises, even for an empty first array.
  EXPECT_EQ(CompareBytes({}, {}), 0);
  EXPECT_EQ(CompareBytes({}, Bytes({0})), -1);
  EXPECT_EQ(CompareBytes(Bytes({1, 2}), Bytes({9})), 1);
  EXPECT_EQ(CompareBytes(Bytes({1, 3}), Bytes({1, 2})), 1);
  EXPECT_EQ(CompareBytes(Bytes({1, 2}), Bytes({1, 3})), -1);
  EXPECT_TRUE(BytesEqual({}, {}));
  EXPECT_FALSE(BytesEqual(Bytes({1}), Bytes({1, 0})));
  EXPECT_TRUE(BytesEqualAt(Bytes({2, 3}), Bytes({1, 2, 3}), 1));
  EXPECT_TRUE(RaisesRangeError([&] { BytesEqualAt(Bytes({2, 3}), Bytes({1, 2, 3}), 2); }));
  EXPECT_TRUE(RaisesRangeError([&] { BytesEqualAt({}, Bytes({1}), 0); }));
}

// Orders by id difference and clones through the copy constructor, so sorting and copying in the
// list can be observed.
struct TTracked : TxBaseRecord {
  TTracked(int id) : TxBaseRecord(id, {}) {}
  std::int32_t CompareTo(const TBaseRecord& other) const override { return Id - other.GetId(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TTracked>(*this); }
};

// Logs each addition as '+' and each removal as '-', with its index.
struct TTrackingList : TBaseRecordList<TTracked> {
  std::vector<std::pair<char, int>> log;
  void ItemAdded(TTracked* r, std::int32_t i) override { log.push_back({'+', i}); }
  void ItemRemoved(TTracked* r, std::int32_t i) override { log.push_back({'-', i}); }
};

// The empty list counts as sorted, Add clears the flag, and Sort sets it. Inserting 7 before 1
// leaves the flag set, and Set clears it. Index 3 in a 3-item list, or -1, raises a range error.
TEST(RecordList, SortedFlagHooksAndCopies) {
  TTrackingList list;
  EXPECT_TRUE(list.Sorted());
  list.Add(std::make_unique<TTracked>(3));
  EXPECT_FALSE(list.Sorted());
  list.Add(std::make_unique<TTracked>(1));
  list.Sort();
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(list[0]->Id, 1);
  list.Insert(0, std::make_unique<TTracked>(7));
  EXPECT_TRUE(list.Sorted()) << "Insert keeps the flag as it was";
  list.Set(1, std::make_unique<TTracked>(2));
  EXPECT_FALSE(list.Sorted());
  EXPECT_TRUE(RaisesRangeError([&] { list[3]; }));
  EXPECT_TRUE(RaisesRangeError([&] { list.Get(-1); }));

  // Copying a list into itself fails with error 0, and copying from nullptr changes nothing, so
  // the 3 items stay.
  EXPECT_EQ(ReaderErrorOf([&] { list.CopyFrom(&list, nullptr); }), 0);
  list.CopyFrom(nullptr, nullptr);
  EXPECT_EQ(list.Count(), 3);

  TTrackingList copy;
  // The copy clones each item, so the pointers differ, and keeps the order 7, 2, 3.
  copy.CopyFrom(&list, nullptr);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_NE(copy[0], list[0]);
  EXPECT_EQ(copy[2]->Id, 3);

  list.log.clear();
  // Clear removes from the last index down, so the hook sees 2, 1, 0.
  list.Clear();
  std::vector<std::pair<char, int>> expected{{'-', 2}, {'-', 1}, {'-', 0}};
  EXPECT_EQ(list.log, expected);
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringHash, MatchesTheCatalogueValue) {
  // UTF-16LE bytes of "sheet": the documented check value of the hash with the 4 x length start.
  TRecordBytes sheet = Bytes({'s', 0, 'h', 0, 'e', 0, 'e', 0, 't', 0});
  // HashLittle with seed 0 over the UTF-16LE bytes gives the same value as TextHash of the text,
  // and empty text hashes to 0. TextHashAsciiUpper folds ASCII letters only, so é and É still hash
  // differently.
  EXPECT_EQ(HashLittle(sheet, 0), 0xC1DE88EDu);
  EXPECT_EQ(TextHash(u"sheet"), static_cast<std::int32_t>(0xC1DE88EDu));
  EXPECT_EQ(TextHash(u""), 0);
  EXPECT_EQ(TextHashAsciiUpper(u"Data"), TextHash(u"DATA"));
  EXPECT_NE(TextHashAsciiUpper(u"\u00e9"), TextHash(u"\u00c9"));
}

}  // namespace
}  // namespace tabulor
