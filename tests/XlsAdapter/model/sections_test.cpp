/*
 * Tests how a workbook stream is split into BIFF sections: the globals, then one section per
 * sheet, each opened by a BOF and closed by an EOF. Streams are assembled record by record with
 * PutRecord and loaded with LoadBiffSections into globals and a sheet list; the tests cover BOF
 * templates, sheet kinds, where reading stops, what may stand between sections, nested substreams
 * and streams cut short.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/model/BiffSections.h"
#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/SheetList.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/biff_stream_loader.h"
#include "XlsAdapter/record_test_util.h"

namespace tabulor {
namespace {

using testing::Bytes;
using testing::PutRecord;
using testing::ReaderErrorOf;
using testing::TXlsStreamLoader;

// A 16-byte BOF body: version word, section-type word, then zeros; these tests use type 5 for the
// globals and 0x10 for worksheets.
TRecordBytes Bof(int type, int version = 0x0600) {
  return Bytes({version & 0xFF, version >> 8, type & 0xFF, type >> 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

const TRecordBytes kEof;
const TRecordBytes kNumberA1 = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});  // 1.0 at A1

struct Book {
  TWorkbookGlobals globals;
  TSheetList sheets;
};

// The returned Book owns both the globals the loader fills and the sheet list.
std::unique_ptr<Book> LoadStream(std::vector<uint8_t> stream) {
  auto book = std::make_unique<Book>();
  TXlsStreamLoader loader(stream, book->globals);
  LoadBiffSections(*loader, book->globals, book->sheets);
  return book;
}

std::vector<uint8_t> Globals() {
  std::vector<uint8_t> s;
  PutRecord(s, 0x0809, Bof(5));
  PutRecord(s, 0x000A, kEof);
  return s;
}

TEST(BOFRecord, VersionAndTemplates) {
  // A BOF of version 0x0500 is refused with error 16, and a two-byte body with error 4.
  EXPECT_EQ(ReaderErrorOf([] { TBOFRecord(0x0809, Bof(0x10, 0x0500)); }), 16);
  EXPECT_EQ(ReaderErrorOf([] { TBOFRecord(0x0809, Bytes({0, 6})); }), 4);
  const TRecordBytes tmpl = Bytes({0x00, 0x06, 0x05, 0x00, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06, 0x04, 0x00, 0x00});
  EXPECT_EQ(TBOFRecord::CreateGlobalsBOF(4)->Data, tmpl);
  TRecordBytes v5 = tmpl;
  v5[13] = 6;
  EXPECT_EQ(TBOFRecord::CreateGlobalsBOF(5)->Data, v5);
  EXPECT_EQ(TBOFRecord::CreateGlobalsBOF(6)->Data[13], 7);
  TRecordBytes sheet = tmpl;
  sheet[2] = 0x10;
  // An older 8-byte BOF is widened to the BIFF8 template, keeping only its section type at byte 2.
  EXPECT_EQ(TBOFRecord::CreateBiff8From(Bytes({0, 5, 0x10, 0, 0, 0, 0, 0}))->Data, sheet);
  EXPECT_EQ(TBOFRecord::CreateBiff8From(Bytes({0, 5, 0x05, 0, 0, 0, 0, 0}))->Data, tmpl);
  // Sheet types 0 and 2 both give a worksheet BOF, and an unknown type gives 0x05.
  EXPECT_EQ(TBOFRecord::CreateForSheetType(0)->SheetType(), 0x10);
  EXPECT_EQ(TBOFRecord::CreateForSheetType(1)->SheetType(), 0x20);
  EXPECT_EQ(TBOFRecord::CreateForSheetType(2)->SheetType(), 0x10);
  EXPECT_EQ(TBOFRecord::CreateForSheetType(3)->SheetType(), 0x40);
  EXPECT_EQ(TBOFRecord::CreateForSheetType(9)->SheetType(), 0x05);
}

TEST(Sections, SheetsOfEveryKind) {
  std::vector<uint8_t> s = Globals();
  for (int type : {0x10, 0x40, 0x20, 0x99}) {
    PutRecord(s, 0x0809, Bof(type));
    PutRecord(s, 0x0203, kNumberA1);
    PutRecord(s, 0x000A, kEof);
  }
  auto book = LoadStream(s);
  ASSERT_EQ(book->sheets.Count(), 4);
  // Loaded sheet types map back from the BOF: 0x10 to 0, 0x40 to 3, 0x20 to 1 and the unknown 0x99
  // to 4.
  EXPECT_EQ(book->sheets[0].SheetType(), 0);
  EXPECT_EQ(book->sheets[1].SheetType(), 3);
  EXPECT_EQ(book->sheets[2].SheetType(), 1);
  EXPECT_EQ(book->sheets[3].SheetType(), 4);
  EXPECT_EQ(book->sheets[0].Cells().Count(), 1);
  EXPECT_EQ(book->sheets[1].Cells().Count(), 1);
  EXPECT_EQ(book->sheets[3].Cells().Count(), 0);  // kept unread
  // A sheet of unknown kind keeps its records in OtherRecords instead of reading cells.
  EXPECT_EQ(book->sheets[3].OtherRecords().Count(), 2);
  for (int i = 0; i < book->sheets.Count(); ++i) {
    EXPECT_NE(book->sheets[i].GetBOF(), nullptr);
    EXPECT_NE(book->sheets[i].GetEOF(), nullptr);
    EXPECT_EQ(book->sheets[i].GetDefaultRowHeight(), 255);
  }
  EXPECT_TRUE(book->sheets[2].GetPrintLandscape());
  EXPECT_FALSE(book->sheets[0].GetPrintLandscape());
}

TEST(Sections, ReadingStopsOnceEveryBoundSheetIsRead) {
  std::vector<uint8_t> s;
  PutRecord(s, 0x0809, Bof(5));
  for (char name : {'A', 'B', 'C'}) PutRecord(s, 0x0085, Bytes({0, 0, 0, 0, 0, 0, 1, 0, name}));
  PutRecord(s, 0x000A, kEof);
  for (int i = 0; i < 3; ++i) {
    PutRecord(s, 0x0809, Bof(0x10));
    PutRecord(s, 0x000A, kEof);
  }
  // Outside every section this record gives error 4, so loading without error shows that reading
  // stopped after the third bound sheet.
  PutRecord(s, 0x003D, TRecordBytes(18));  // never reached
  auto book = LoadStream(s);
  EXPECT_EQ(book->sheets.Count(), 3);
  EXPECT_EQ(book->globals.SheetCount(), 3);
  EXPECT_EQ(book->globals.GetSheetName(2), u"C");
}

TEST(Sections, WhatMayStandBetweenSections) {
  std::vector<uint8_t> s = Globals();
  PutRecord(s, 0x000A, kEof);  // a stray EOF is skipped
  PutRecord(s, 0x0809, Bof(0x10));
  PutRecord(s, 0x000A, kEof);
  EXPECT_EQ(LoadStream(s)->sheets.Count(), 1);
  s = Globals();
  PutRecord(s, 0x003D, TRecordBytes(18));  // WINDOW1 outside every section
  EXPECT_EQ(ReaderErrorOf([&] { LoadStream(s); }), 4);
  // A record id 0 ends the stream.
  s = Globals();
  PutRecord(s, 0x0000, {});
  PutRecord(s, 0x0809, Bof(0x10));
  PutRecord(s, 0x000A, kEof);
  EXPECT_EQ(LoadStream(s)->sheets.Count(), 0);
}

TEST(Sections, BofInsideTheGlobalsIsInvalid) {
  std::vector<uint8_t> s;
  PutRecord(s, 0x0809, Bof(5));
  PutRecord(s, 0x0809, Bof(0x10));
  PutRecord(s, 0x000A, kEof);
  PutRecord(s, 0x000A, kEof);
  EXPECT_EQ(ReaderErrorOf([&] { LoadStream(s); }), 4);
}

// A chart on a worksheet is a substream of its own, nested in the sheet's section.
TEST(Sections, EmbeddedSubstreamsAreSkippedWhole) {
  std::vector<uint8_t> s = Globals();
  PutRecord(s, 0x0809, Bof(0x10));
  PutRecord(s, 0x0809, Bof(0x20));
  PutRecord(s, 0x0203, kNumberA1);       // inside the chart: never a cell of the sheet
  PutRecord(s, 0x0809, Bof(0x20));       // nested deeper
  PutRecord(s, 0x003D, Bytes({1}));      // would be invalid anywhere else
  PutRecord(s, 0x000A, kEof);
  PutRecord(s, 0x00A0, Bytes({1, 0, 2, 0}));
  PutRecord(s, 0x000A, kEof);            // closes the chart
  PutRecord(s, 0x0203, Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}));  // 2.0 at A2
  PutRecord(s, 0x000A, kEof);            // closes the sheet
  PutRecord(s, 0x0809, Bof(0x10));
  PutRecord(s, 0x000A, kEof);
  auto book = LoadStream(s);
  ASSERT_EQ(book->sheets.Count(), 2);
  const TCellList& cells = book->sheets[0].Cells();
  EXPECT_EQ(cells.Count(), 2);
  // Row 0 exists but holds no cell, because the chart's A1 number was skipped; the sheet's own 2.0
  // is in row 1.
  EXPECT_EQ(cells.GetRow(0).Count(), 0);
  EXPECT_EQ(book->sheets[0].GetZoom(), 100);  // the chart's SCL stayed in the chart
  int32_t xf;
  TCellValue value;
  cells.GetValue(1, xf, value, -1, 0);
  EXPECT_EQ(value.AsNumber(), 2.0);
}

TEST(Sections, StreamsThatEndEarly) {
  // No EOF anywhere: the stream's end closes the open section.
  std::vector<uint8_t> s;
  PutRecord(s, 0x0809, Bof(5));
  // DATEMODE with value 1 takes effect though no EOF closes the globals.
  PutRecord(s, 0x0022, Bytes({1, 0}));
  auto book = LoadStream(s);
  EXPECT_TRUE(book->globals.Dates1904());
  s = Globals();
  PutRecord(s, 0x0809, Bof(0x10));
  PutRecord(s, 0x0809, Bof(0x20));  // an embedded chart cut off
  PutRecord(s, 0x0203, kNumberA1);
  book = LoadStream(s);
  // The sheet still counts though neither it nor its chart is closed.
  EXPECT_EQ(book->sheets.Count(), 1);
  s = Globals();
  PutRecord(s, 0x0809, Bof(0x99));  // an unsupported sheet cut off
  PutRecord(s, 0x0809, Bof(0x20));
  EXPECT_EQ(LoadStream(s)->sheets.Count(), 1);
}

TEST(Sections, SizeNeedsBothEnds) {
  // A sheet built without a stream has neither BOF nor EOF, and TotalSize refuses it with error
  // 29.
  TWorkSheet sheet(nullptr);
  EXPECT_EQ(ReaderErrorOf([&] { sheet.TotalSize(); }), 29);
  sheet.FixMissingRecords();
  // 20 + 4 matches a 16-byte BOF body and an empty EOF body, each behind a 4-byte record header.
  EXPECT_EQ(sheet.TotalSize(), 20 + 4);
}

}  // namespace
}  // namespace tabulor
