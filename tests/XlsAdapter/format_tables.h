#pragma once

// The format tables of the workbook globals, as a test stand-in for the globals: what XF records,
// fonts, formats and styles are loaded into.

#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/FormatRecords.h"
#include "XlsAdapter/model/StyleRecords.h"
#include "XlsAdapter/model/XFRecords.h"

namespace tabulor::testing {

struct TFormatTables : TXFFormatTarget {
  TFontRecordList fonts;
  TFormatRecordList formats;
  TXFRecordList styleXFs, cellXFs;
  TStyleRecordList styles;
  TBorderList borders;
  TPatternList fills;
  TBiff8XFMap map{styleXFs, cellXFs};
  TFormatTables() { fills.EnsureDefaultFills(); }
  TFontRecordList& Fonts() override { return fonts; }
  TFormatRecordList& Formats() override { return formats; }
  TXFRecordList& StyleXFs() override { return styleXFs; }
  TStyleRecordList& Styles() override { return styles; }
  TBorderList& Borders() override { return borders; }
  TPatternList& Fills() override { return fills; }
  void AddBiff8(const TRecordBytes& body) { map.AddXF(TXFRecord::Create(kXFRecordId, &map, fills, borders, body)); }
};

}  // namespace tabulor::testing
