/*
 * Tests the sheet list. TBoundSheetList keeps TBoundSheetRecord objects in Records and their names
 * in NameList, and refuses a name equal to an existing one once ASCII letters are folded. Record
 * tests cover options, stream position, a name that runs into a continue piece, visibility,
 * renaming and the XLSX relationship id. The list tests cover valid-name repair, tab ids and
 * unique names. The last test reads real fixture workbooks and compares each sheet's name and
 * visibility with an expected table.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/BoundSheets.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::CoreErrorOf;
using testing::ReaderErrorOf;

// Builds a sheet record from a name, always with stream position 0x1234.
std::unique_ptr<TBoundSheetRecord> Sheet(const std::u16string& name, int options = 0) {
  return TBoundSheetRecord::CreateFromName(options, name, 0x1234);
}

TEST(BoundSheets, NamesAreUniqueIgnoringAsciiCaseOnly) {
  TBoundSheetList list;
  list.Add(Sheet(u"Data"));
  // "DATA" matches "Data" once ASCII case is folded, so it is refused with error 35. É and é
  // differ outside ASCII, so both are kept. Find returns -1 for a missing name, while IndexOf
  // raises core error 9.
  EXPECT_EQ(ReaderErrorOf([&] { list.Add(Sheet(u"DATA")); }), 35);
  EXPECT_EQ(list.Count(), 1) << "the duplicate is not added";
  list.Add(Sheet(u"\u00c9t\u00e9"));
  list.Add(Sheet(u"\u00e9t\u00e9"));  // differs only in the case of a non-ASCII letter
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.NameList.Find(u"data"), 0);
  EXPECT_EQ(list.NameList.Find(u"\u00e9t\u00e9"), 2);
  EXPECT_EQ(list.NameList.Find(u"missing"), -1);
  EXPECT_EQ(list.NameList.IndexOf(u"\u00c9T\u00e9"), 1);
  EXPECT_EQ(CoreErrorOf([&] { list.NameList.IndexOf(u"missing"); }), 9);
}

TEST(BoundSheets, RecordFields) {
  // With options 0x0201 the sheet kind is 2. SetName keeps the stream position. A 256-character
  // name is refused with error 15, and a 5-byte body is too short for GetSheetKind.
  auto rec = TBoundSheetRecord::CreateFromName(0x0201, u"Tab\u0416", 0xA0B0C0D0);
  EXPECT_EQ(rec->GetStreamPosition(), 0xA0B0C0D0ll);
  EXPECT_EQ(rec->GetOptions(), 0x0201);
  EXPECT_EQ(rec->GetSheetKind(), 2);
  EXPECT_EQ(rec->GetName(), u"Tab\u0416");
  rec->SetName(u"Other");
  EXPECT_EQ(rec->GetName(), u"Other");
  EXPECT_EQ(rec->GetStreamPosition(), 0xA0B0C0D0ll);
  EXPECT_EQ(ReaderErrorOf([] { TBoundSheetRecord::CreateFromName(0, std::u16string(256, u'x'), 0); }), 15);
  auto xlsx = TBoundSheetRecord::CreateFromXlsx(0, u"rId3", u"S");
  EXPECT_EQ(xlsx->RelationshipId, u"rId3");
  auto copy = xlsx->Clone();
  EXPECT_EQ(dynamic_cast<TBoundSheetRecord&>(*copy).RelationshipId, u"rId3");
  TBoundSheetRecord shortBody(kBoundSheetRecordId, Bytes({0, 0, 0, 0, 0}));
  EXPECT_TRUE(testing::RaisesRangeError([&] { shortBody.GetSheetKind(); }));
}

TEST(BoundSheets, NameRunningIntoAContinueRecord) {
  // The body gives the length 5 and the first two characters. GetName reads the remaining three
  // from the continue piece as two-byte characters and joins them into "Sheet".
  TBoundSheetRecord rec(kBoundSheetRecordId, Bytes({0, 0, 0, 0, 0, 0, 5, 0x00, 'S', 'h'}));
  rec.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes({0x01, 'e', 0, 'e', 0, 't', 0})));
  EXPECT_EQ(rec.GetName(), u"Sheet");
}

TEST(BoundSheets, Visibility) {
  TBoundSheetList list;
  list.Add(Sheet(u"a", 0x0002));
  list.Add(Sheet(u"b", 0x00FC));
  list.Add(Sheet(u"c", 0x0001));
  list.Add(Sheet(u"d", 0x0003));
  // The expected values are not the raw option bits: 0x02 gives 1, 0xFC and 0x03 give 2, and 0x01
  // gives 0. Setting sheet 1 to 0 turns its byte at offset 4 from 0xFC into 0xFD and keeps the
  // other bits.
  EXPECT_EQ(list.Records.GetSheetVisible(0), 1);
  EXPECT_EQ(list.Records.GetSheetVisible(1), 2);
  EXPECT_EQ(list.Records.GetSheetVisible(2), 0);
  EXPECT_EQ(list.Records.GetSheetVisible(3), 2);
  list.Records.SetSheetVisible(1, 0);
  EXPECT_EQ(list.Records[1]->Data[4], 0xFD);
}

TEST(BoundSheets, MakeValidSheetName) {
  struct Case {
    std::u16string in, out;
  } cases[] = {{u"a:b/c", u"a.b_c"}, {u"", u" "}, {u"x'", u"x_"}, {u"[q]*?\\", u"_q____"},
               {std::u16string(40, u'n'), std::u16string(31, u'n')}};
  // A colon becomes a dot, and the other forbidden characters and a trailing quote become
  // underscores. An empty name becomes a space, and a long name is cut to 31 characters.
  for (const auto& c : cases) EXPECT_EQ(TSheetNameList::MakeValidSheetName(c.in), c.out);
}

TEST(BoundSheets, TabIds) {
  TBoundSheetList list;
  // With no tab ids stored, GetTabId(i) returns i + 1.
  EXPECT_EQ(list.GetTabId(5), 6);
  list.Add(Sheet(u"a"));
  list.Add(Sheet(u"b"));
  list.AddTabId(7);
  list.AddTabId(3);
  EXPECT_EQ(list.MaxTabId(), 7);
  EXPECT_EQ(list.GetTabId(1), 3);
  list.AddTabId(9);  // more ids than sheets: the ids are dropped
  // Once the stored ids outnumber the sheets they are dropped, and sheet 1 gets 2 again.
  EXPECT_EQ(list.GetTabId(1), 2);
}

TEST(BoundSheets, AddUniqueAndRename) {
  TBoundSheetList list;
  list.Add(Sheet(u"Sheet1"));
  // "Sheet1" is taken, so AddUnique returns "Sheet2". Renaming to "SHEET1" clashes with it and is
  // refused with error 35.
  std::u16string name = list.NameList.AddUnique(list.Records, 1, 1, u"Sheet");
  EXPECT_EQ(name, u"Sheet2");
  list.NameList.Rename(u"Sheet2", u"Renamed");
  EXPECT_EQ(list.NameList.Find(u"renamed"), 1);
  EXPECT_EQ(ReaderErrorOf([&] { list.NameList.Rename(u"Renamed", u"SHEET1"); }), 35);
}

TEST(BoundSheets, RealFilesAgreeWithXlrd) {
  for (const char* name : testing::kRecordFixtures) {
    // Each fixture's BOUNDSHEET bodies become list entries. The expected visibility column maps 0,
    // 1 and any other value to 2, 0 and 1.
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    auto expected = testing::ReadExpected(testing::RecordsFixture(std::string(name) + ".expected.tsv")).Of("sheet");
    TBoundSheetList list;
    for (auto& rec : records)
      if (rec->Id == kBoundSheetRecordId) list.Add(std::make_unique<TBoundSheetRecord>(rec->Id, rec->Data));
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size())) << name;
    for (const auto& row : expected) {
      int i = std::stoi(row[0]);
      EXPECT_EQ(list.Records.GetSheetName(i), testing::Utf8HexToU16(row[1])) << name;
      EXPECT_EQ(list.NameList.Find(testing::Utf8HexToU16(row[1])), i);
      EXPECT_EQ(list.Records.GetSheetVisible(i), std::stoi(row[2]) == 0 ? 2 : std::stoi(row[2]) == 1 ? 0 : 1);
    }
  }
}

}  // namespace
}  // namespace tabulor
