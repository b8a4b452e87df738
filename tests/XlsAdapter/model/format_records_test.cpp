/*
 * Tests TFormatRecordList and TFormatRecord. An index with no stored record gives a built-in
 * string, and indexes 14 and 22 are built from the regional date and time settings. AddFormat
 * returns a built-in index, reuses a stored one or appends a new custom index, and indexes stay
 * 64-bit. The file also checks constructor limits, the Pocket Excel table and real FORMAT records
 * against expected data. TPinnedSettings fixes the regional settings for the scope of one test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Core/FormatSettings.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/biff_walk.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::ReaderErrorOf;

// Pins the regional settings for one test.
class TPinnedSettings {
 public:
  // Builds invariant settings with the given short date pattern and separators and installs them
  // as this thread's override. settings_ owns them for as long as the override points at them, and
  // the destructor clears the override.
  TPinnedSettings(std::u16string shortDate, char16_t dateSep, char16_t timeSep) {
    TFormatSettings s;
    SetInvariantFormatSettings(s);
    s.ShortDateFormat = std::move(shortDate);
    s.DateSeparator = dateSep;
    s.TimeSeparator = timeSep;
    settings_ = std::make_unique<TVevaRuzFormatSettings>(s);
    TVevaRuzFormatSettings::SetThreadOverride(settings_.get());
  }
  ~TPinnedSettings() { TVevaRuzFormatSettings::SetThreadOverride(nullptr); }

 private:
  std::unique_ptr<TVevaRuzFormatSettings> settings_;
};

TEST(FormatRecords, BuiltInAndStoredFormats) {
  TPinnedSettings pin(u"M/d/yyyy", u'/', u':');
  TFormatRecordList list;
  struct Case {
    std::int64_t index;
    std::u16string text;
  } before[] = {{0, u""}, {5, u""}, {1, u"0"}, {3, u"#,##0"}, {13, u"# ?\?/??"}, {37, u"#,##0 _$;-#,##0 _$"},
                {49, u"@"}, {50, u""}, {200, u""}, {-1, u""}, {14, u"mm/dd/YYYY"}, {22, u"mm/dd/YYYY hh:mm"}};
  // Indexes with no built-in string, such as 0, 5, 50, 200 and -1, give empty text, while 14 and
  // 22 follow the pinned M/d/yyyy pattern.
  for (const auto& c : before) EXPECT_EQ(list.GetFormatString(c.index), c.text) << c.index;
  // A stored record at 3 replaces the built-in "#,##0". Count becomes 4, one past the highest
  // index, slot 2 holds no record, and index 4 is out of range.
  list.Add(TFormatRecord::CreateFromString(u"0.000", 3));
  EXPECT_EQ(list.GetFormatString(3), u"0.000");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Get_Item(2), nullptr);
  EXPECT_NE(list.Get_Item(3), nullptr);
  EXPECT_TRUE(testing::RaisesRangeError([&] { list.Get_Item(4); }));
}

// Index 14 always joins the parts with '/' in the order of the short date pattern. Index 22 uses
// the pinned date and time separators, and the pattern "ggg" gives the same strings as M/d/yyyy.
TEST(FormatRecords, RegionalDateFormats) {
  {
    TPinnedSettings pin(u"dd.MM.yyyy", u'.', u':');
    EXPECT_EQ(GetBuiltInFormatString(14), u"dd/mm/YYYY");
    EXPECT_EQ(GetBuiltInFormatString(22), u"dd.mm.YYYY hh:mm");
  }
  {
    TPinnedSettings pin(u"yyyy-MM-dd", u'-', u'.');
    EXPECT_EQ(GetBuiltInFormatString(14), u"YYYY/mm/dd");
    EXPECT_EQ(GetBuiltInFormatString(22), u"YYYY-mm-dd hh.mm");
  }
  {
    TPinnedSettings pin(u"ggg", u'-', u'.');
    EXPECT_EQ(GetBuiltInFormatString(14), u"mm/dd/YYYY");
    EXPECT_EQ(GetBuiltInFormatString(22), u"mm/dd/YYYY hh:mm");
  }
}

TEST(FormatRecords, AddFormatIndexes) {
  TPinnedSettings pin(u"M/d/yyyy", u'/', u':');
  TFormatRecordList empty;
  // A string equal to a built-in format returns its index without creating a record. A new string
  // gets 164, the same string again gets 164, and strings that differ in case or by a trailing
  // space get the next index.
  EXPECT_EQ(empty.AddFormat(u"0.00"), 2);
  EXPECT_EQ(empty.AddFormat(u""), 0);
  EXPECT_EQ(empty.Count(), 0) << "built-in strings create no record";
  EXPECT_EQ(empty.AddFormat(u"0.0000"), 164);
  EXPECT_EQ(empty.AddFormat(u"0.0000"), 164);
  EXPECT_EQ(empty.AddFormat(u"dd-mmm-yy"), 165) << "matching is case-sensitive";
  EXPECT_EQ(empty.AddFormat(u"0.00 "), 166);

  TFormatRecordList list;
  // With a record at 170, the next new string gets 171. When two records hold "same", AddFormat
  // returns the later one's index, 165.
  list.Add(TFormatRecord::CreateFromString(u"x", 170));
  EXPECT_EQ(list.AddFormat(u"y"), 171);
  list.Add(TFormatRecord::CreateFromString(u"same", 164));
  list.Add(TFormatRecord::CreateFromString(u"same", 165));
  EXPECT_EQ(list.AddFormat(u"same"), 165);
  EXPECT_EQ(list.FirstIndex(), 164);
}

TEST(FormatRecords, LargeXlsxIndexesStay64Bit) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  TFormatRecordList list;
  // A record at the largest 32-bit index makes Count one more than that. There is no index left
  // for a new string, so AddFormat fails with error 79, while an existing string is still found.
  list.Add(TFormatRecord::CreateFromString(u"big", kMax));
  EXPECT_EQ(list.Count(), kMax + 1);
  EXPECT_EQ(list.GetFormatString(kMax), u"big");
  EXPECT_EQ(list.GetFormatString(kMax + 1), u"");
  // No room above the highest index: refused, never wrapped to a negative index.
  EXPECT_EQ(ReaderErrorOf([&] { list.AddFormat(u"another"); }), 79);
  EXPECT_EQ(list.AddFormat(u"big"), kMax);
}

TEST(FormatRecords, ConstructorLimits) {
  // An empty string is allowed, and 255 characters are the most accepted (256 give error 78). A
  // negative index gives error 79.
  EXPECT_EQ(TFormatRecord::CreateFromString(u"", 7)->FormatString, u"");
  TFormatRecord::CreateFromString(std::u16string(255, u'0'), 200);
  EXPECT_EQ(ReaderErrorOf([] { TFormatRecord::CreateFromString(std::u16string(256, u'0'), 200); }), 78);
  EXPECT_EQ(ReaderErrorOf([] { TFormatRecord::CreateFromString(u"0", -1); }), 79);
  // The BIFF8 body is a 16-bit little-endian index (0xA4 = 164) followed by a string with a 2-byte
  // count and an option byte; a single byte is too short and raises a range error.
  TFormatRecord biff(Bytes({0xA4, 0x00, 5, 0, 0x00, '0', '.', '0', '0', '0'}));
  EXPECT_EQ(biff.Index, 164);
  EXPECT_EQ(biff.FormatString, u"0.000");
  TFormatRecord blank(Bytes({0x05, 0x00, 0, 0, 0x00}));
  EXPECT_EQ(blank.FormatString, u"");
  EXPECT_TRUE(testing::RaisesRangeError([] { TFormatRecord(Bytes({0x05})); }));
}

TEST(FormatRecords, PocketExcelTable) {
  // GetPxlFormatString looks indexes up in a fixed table, and indexes outside it, such as 100 and
  // 158, give empty text.
  TFormatRecordList list;
  EXPECT_EQ(list.GetPxlFormatString(39), u"@");
  EXPECT_EQ(list.GetPxlFormatString(100), u"");
  EXPECT_EQ(list.GetPxlFormatString(13), u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)");
  EXPECT_EQ(list.GetPxlFormatString(71), u"d \\d\\e mmmm \\d\\e yyyy");
  EXPECT_EQ(list.GetPxlFormatString(157), u"m/d/yyyy h:mm AM/PM");
  EXPECT_EQ(list.GetPxlFormatString(158), u"");
}

// Every FORMAT record of the LibreOffice and Gnumeric fixtures reads as xlrd reads it.
TEST(FormatRecords, RealFilesAgreeWithXlrd) {
  // Every FORMAT record of a fixture is added, the record count must match the expected rows, and
  // each expected index must give its string.
  for (const char* name : testing::kRecordFixtures) {
    auto records = testing::WalkRecords(testing::ReadFileBytes(testing::RecordsFixture(std::string(name) + ".workbook.bin")));
    auto expected = testing::ReadExpected(testing::RecordsFixture(std::string(name) + ".expected.tsv")).Of("format");
    TFormatRecordList list;
    for (auto& rec : records)
      if (rec->Id == kFormatRecordId) list.Add(std::make_unique<TFormatRecord>(*rec));
    ASSERT_EQ(list.Records().size(), expected.size()) << name;
    for (const auto& row : expected)
      EXPECT_EQ(list.GetFormatString(std::stoll(row[0])), testing::Utf8HexToU16(row[1])) << name << " " << row[0];
  }
}

}  // namespace
}  // namespace tabulor
