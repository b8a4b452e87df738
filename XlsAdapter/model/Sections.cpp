/*
 * Builds, checks and loads the BOF and EOF records that open and close each section of a BIFF8
 * stream. Every new BOF body starts from one fixed template. Only the sheet type word changes, or
 * byte 13 for the globals. Loading hands an EOF to the section being read and refuses any BOF that
 * reaches the record targets.
 */
#include "XlsAdapter/model/Sections.h"

#include "Core/Messages.h"
#include "XlsAdapter/model/LoadTargets.h"
#include "XlsAdapter/model/RecordBytes.h"

namespace tabulor {

TBOFRecord::TBOFRecord(int32_t id, TRecordBytes body) : TxBaseRecord(id, std::move(body)) {
  // The version word and the section type must both be there before anything reads them.
  if (Data.size() < 4) RaiseAdapterError(XlsErr::ExcelInvalid);
  // This is checked only after the size test, because GetWord(0) needs both bytes. Any version
  // word other than 0x0600 is refused as an old format.
  if (GetWord(0) != 0x0600) RaiseAdapterError(XlsErr::UnsupportedOldVersion);
}

TRecordBytes TBOFRecord::Template() {
  return {0x00, 0x06, 0x05, 0x00, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06, 0x04, 0x00, 0x00};
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateGlobalsBOF(int32_t version) {
  TRecordBytes body = Template();
  // Version 5, and versions from 6 up, change byte 13. Lower versions, 4 among them, keep the
  // template's byte.
  if (version == 5) body[13] = 6;
  else if (version >= 6) body[13] = 7;
  return std::make_unique<TBOFRecord>(kId, std::move(body));
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateBiff8From(const TRecordBytes& biff5Body) {
  // A globals type gets the globals BOF. Any other type is written into the template as it stands.
  const uint16_t type = GetWordChecked(biff5Body, 2);
  if (type == kGlobals) return CreateGlobalsBOF(4);
  TRecordBytes body = Template();
  SetWordChecked(body, 2, type);
  return std::make_unique<TBOFRecord>(kId, std::move(body));
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateForSheetType(int32_t kind) {
  TRecordBytes body = Template();
  switch (kind) {
    case 0:
    case 2: SetWordChecked(body, 2, kWorksheet); break;
    case 1: SetWordChecked(body, 2, kChart); break;
    case 3: SetWordChecked(body, 2, kMacroSheet); break;
    // Other kinds keep the template's type word.
    default: break;
  }
  return std::make_unique<TBOFRecord>(kId, std::move(body));
}

std::unique_ptr<TBaseRecord> TBOFRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>, ISheetLoadTarget&, TRCX&, TLoaderInfo&,
                                                       TBaseRecordLoader*) {
  // Each section reads its opening BOF itself, so a BOF that arrives here as a record is invalid.
  RaiseAdapterError(XlsErr::ExcelInvalid);
}

std::unique_ptr<TBaseRecord> TBOFRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>, IGlobalsLoadTarget&,
                                                          TWorkbookLoader*) {
  RaiseAdapterError(XlsErr::ExcelInvalid);
}

std::unique_ptr<TBaseRecord> TEOFRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX&,
                                                       TLoaderInfo& info, TBaseRecordLoader*) {
  sheet.Section().SetEOF(RecordAs<TEOFRecord>(self));
  // Setting Eof ends the loop in TSheet::LoadFromStream. Returning nullptr leaves nothing for
  // KeepRecord.
  info.Eof = true;
  return nullptr;
}

std::unique_ptr<TBaseRecord> TEOFRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self,
                                                          IGlobalsLoadTarget& globals, TWorkbookLoader*) {
  globals.Section().SetEOF(RecordAs<TEOFRecord>(self));
  return nullptr;
}

int64_t TBaseSection::TotalSize() const {
  // The size is the BOF's total size plus the EOF's.
  if (!FBOF || !FEOF) RaiseAdapterError(XlsErr::SectionNotLoaded);
  return static_cast<int64_t>(FBOF->TotalSize()) + FEOF->TotalSize();
}

}  // namespace tabulor
