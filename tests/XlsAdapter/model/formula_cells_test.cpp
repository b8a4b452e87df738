/*
 * Tests TFormulaRecord, which decodes the 8 cached-result bytes of a FORMULA body into a number,
 * boolean, error, string or empty value. The FormulaLoad fixture loads records into a TWorkSheet
 * through LoadIntoSheet. In that path a STRING record supplies the text result of the formula
 * loaded just before it, even across a shared-formula record, but must not reach a formula that
 * another cell record has since replaced. A STRING or shared formula with no formula before it
 * fails with error 4, and a STRING cut short fails with error 14.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/FormulaRecords.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/biff_stream_loader.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::ReaderErrorOf;

// A FORMULA body at row 0, column col with the 8 result bytes given and two token bytes.
TRecordBytes FormulaBody(int col, std::initializer_list<int> result) {
  // The body holds row, column and XF as 16-bit values, then the result bytes. They are followed
  // by 2 option bytes, 4 more bytes, a token count of 2 and the tokens 0x1E 0x01.
  TRecordBytes body = Bytes({0, 0, col, 0, 0, 0});
  for (int b : result) body.push_back(static_cast<uint8_t>(b));
  for (int b : {0, 0, 0, 0, 0, 0, 2, 0, 0x1E, 0x01}) body.push_back(static_cast<uint8_t>(b));
  return body;
}

TSingleFormulaValue Cached(std::initializer_list<int> result) {
  return TFormulaRecord::CreateFormulaRecord(FormulaBody(0, result))->Value;
}

TEST(FormulaCells, CachedResults) {
  // The result bytes are the little-endian double 0x4045400000000000, which is 42.5.
  const TSingleFormulaValue number = Cached({0, 0, 0, 0, 0, 0x40, 0x45, 0x40});
  EXPECT_TRUE(number.IsNumber());
  EXPECT_EQ(number.Number, 42.5);
  // When the last two bytes are 0xFFFF, the first byte picks the kind. Kind 1 is a boolean and
  // kind 2 an error, each with its value in byte 2, though error code 0x63 reads as empty. Kind 3
  // is a string whose text arrives later, and kind 9 reads as empty.
  EXPECT_TRUE(Cached({1, 0, 1, 0, 0, 0, 0xFF, 0xFF}).IsBoolean());
  EXPECT_EQ(Cached({1, 0, 1, 0, 0, 0, 0xFF, 0xFF}).Number, 1);
  EXPECT_EQ(Cached({1, 0, 0, 0, 0, 0, 0xFF, 0xFF}).Number, 0);
  EXPECT_TRUE(Cached({2, 0, 7, 0, 0, 0, 0xFF, 0xFF}).IsError());
  EXPECT_EQ(Cached({2, 0, 7, 0, 0, 0, 0xFF, 0xFF}).Number, 7);
  EXPECT_TRUE(Cached({2, 0, 0x63, 0, 0, 0, 0xFF, 0xFF}).IsEmpty());
  EXPECT_TRUE(Cached({3, 0, 0, 0, 0, 0, 0xFF, 0xFF}).IsString());
  EXPECT_TRUE(Cached({9, 0, 0, 0, 0, 0, 0xFF, 0xFF}).IsEmpty());
  // 0x3FF0000000000000 is 1.0. An 8-byte body too short to hold the result fails with error 14.
  auto record = TFormulaRecord::CreateFormulaRecord(FormulaBody(3, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(record->Col, 3);
  EXPECT_EQ(record->Tokens, Bytes({0x1E, 0x01}));  // after the token count
  EXPECT_EQ(ReaderErrorOf([] { TFormulaRecord::CreateFormulaRecord(Bytes({0, 0, 0, 0, 0, 0, 0, 0})); }), 14);
  TCellList list;
  TCellValue value;
  // The cell value is a formula with empty text whose cached result carries the 1.0.
  record->GetValue(list.Fonts(), value);
  EXPECT_TRUE(value.IsFormula());
  EXPECT_TRUE(value.Text.Value.empty());
  EXPECT_EQ(value.FormulaResult.Number, 1);
}

TEST(FormulaCells, XlsxCachedResults) {
  EXPECT_TRUE(TFormulaRecord::CreateFromXlsx(0, 0, false, 0, {}, u"A1")->Value.IsEmpty());
  EXPECT_EQ(TFormulaRecord::CreateFromXlsx(0, 0, false, 0, TSingleFormulaValue::CreateString(u"t"), u"")->Value.Text,
            u"t");
}

class FormulaLoad : public ::testing::Test {
 protected:
  TWorkbookGlobals globals;
  TWorkSheet sheet{&globals};
  TLoaderInfo info;
  testing::TXlsStreamLoader loader{{}, globals};

  // LoadIntoSheet takes ownership of the record, so the call goes through a raw pointer taken
  // before the unique_ptr is moved.
  void Load(std::unique_ptr<TBaseRecord> record, int row, int col) {
    TRCX rcx{row, col, 0};
    TBaseRecord* raw = record.get();
    raw->LoadIntoSheet(std::move(record), sheet, rcx, info, &*loader);
  }
  TSingleFormulaValue ResultAt(int row, int col) {
    int32_t xf;
    TCellValue v;
    sheet.Cells().GetValue(row, xf, v, -1, col);
    EXPECT_TRUE(v.IsFormula());
    return v.FormulaResult;
  }
  static std::unique_ptr<TStringRecord> StringOf(const std::u16string& text) { return TStringRecord::CreateFromText(text); }
};

TEST_F(FormulaLoad, StringRecordGivesTheTextOfTheFormulaBeforeIt) {
  // With no formula loaded yet, both a STRING and a shared formula fail with error 4.
  EXPECT_EQ(ReaderErrorOf([&] { Load(StringOf(u"early"), 0, 0); }), 4);
  EXPECT_EQ(ReaderErrorOf([&] { Load(std::make_unique<TBiff8ShrFmlaRecord>(0x04BC, Bytes({0, 0})), 0, 0); }), 4);
  Load(TFormulaRecord::CreateFormulaRecord(FormulaBody(1, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF})), 2, 1);
  EXPECT_EQ(ResultAt(2, 1).Text, u"");
  // The STRING is loaded at column 0 yet fills the formula at row 2, column 1, because it applies
  // to the formula loaded before it.
  Load(StringOf(u"abc"), 2, 0);
  EXPECT_EQ(ResultAt(2, 1).Text, u"abc");
  // A number result is replaced by a STRING record as well; shared formulas are accepted now.
  Load(TFormulaRecord::CreateFormulaRecord(FormulaBody(2, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F})), 3, 2);
  Load(std::make_unique<TBiff8ShrFmlaRecord>(0x04BC, Bytes({0, 0})), 3, 0);
  Load(StringOf(u"\u20ACx"), 3, 0);
  EXPECT_TRUE(ResultAt(3, 2).IsString());
  EXPECT_EQ(ResultAt(3, 2).Text, u"\u20ACx");
}

TEST_F(FormulaLoad, StringAfterTheFormulaWasReplacedTouchesNothing) {
  Load(TFormulaRecord::CreateFormulaRecord(FormulaBody(0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF})), 1, 0);
  Load(std::make_unique<TNumberRecord>(5.0), 1, 0);  // same cell: the formula is freed
  Load(StringOf(u"late"), 1, 0);                     // must not reach the freed formula
  int32_t xf;
  TCellValue v;
  sheet.Cells().GetValue(1, xf, v, -1, 0);
  EXPECT_TRUE(v.IsNumber());
  EXPECT_EQ(v.AsNumber(), 5);
}

TEST_F(FormulaLoad, LongStringResultAcrossContinue) {
  Load(TFormulaRecord::CreateFormulaRecord(FormulaBody(0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF})), 0, 0);
  // The first piece holds count 4, the 8-bit flag and "ab". The CONTINUE piece opens with option
  // byte 1 and holds 'c' and 'd' as 16-bit characters; without it only 2 of the 4 characters
  // exist, which is error 14.
  auto record = std::make_unique<TStringRecord>(TStringRecord::kId, Bytes({4, 0, 0, 'a', 'b'}));
  record->AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes({1, 'c', 0, 'd', 0})));
  Load(std::move(record), 0, 0);
  EXPECT_EQ(ResultAt(0, 0).Text, u"abcd");
  auto cut = std::make_unique<TStringRecord>(TStringRecord::kId, Bytes({4, 0, 0, 'a', 'b'}));
  EXPECT_EQ(ReaderErrorOf([&] { Load(std::move(cut), 0, 0); }), 14);
}

}  // namespace
}  // namespace tabulor
