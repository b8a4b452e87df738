#include "XlsAdapter/model/SST.h"

#include <algorithm>

#include "Core/CellValue.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/LoadTargets.h"

namespace tabulor {

std::unique_ptr<TSSTEntry> TSSTEntry::CreateFromRecords(TRecordReader& reader) {
  TExcelString str;
  str.ReadFromRecords(2, reader);
  return std::make_unique<TSSTEntry>(std::move(str));
}

void TSSTEntry::GetValue(const IFontSource& fonts, TCellValue& value) const {
  if (Str.Runs.empty()) value = TCellValue::CreateString(Str.Text);
  else value = TCellValue::CreateRichString(TRichString::CreateFromBiff8Runs(Str.Text, Str.Runs, fonts));
}

std::unique_ptr<TBaseRecord> TSSTRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self,
                                                          IGlobalsLoadTarget& globals, TWorkbookLoader*) {
  globals.SharedStrings().LoadFromSSTRecord(*this);
  return nullptr;  // self goes with the return
}

TSST::TSST() { FEntries.reserve(16); }

TSST::~TSST() { FreeEntries(); }

void TSST::FreeEntries() {
  for (TSSTEntry* e : FEntries) delete e;
  FEntries.clear();
}

TSSTEntry* TSST::Intern(std::unique_ptr<TSSTEntry> entry) {
  auto found = FEntries.find(entry.get());
  if (found != FEntries.end()) return *found;
  TSSTEntry* raw = entry.release();
  try {
    FEntries.insert(raw);
  } catch (...) {
    delete raw;
    throw;
  }
  return raw;
}

void TSST::LoadFromSSTRecord(TSSTRecord& record) {
  // The stated count only sizes the containers, and never beyond what the record and its
  // CONTINUE pieces can hold (3 bytes at least per string): a forged count must not make a
  // small file reserve gigabytes.
  int64_t bytes = 0;
  for (size_t i = 0; i < record.PieceCount(); ++i) bytes += static_cast<int64_t>(record.PieceData(i).size());
  const int64_t presize = std::clamp<int64_t>(record.UniqueCount(), 0, std::max<int64_t>(0, bytes - 8) / 3);

  // A second table (a file with two globals sections) replaces the index list only: cells
  // loaded before it may still refer to the entries there are.
  FIndexList.reset();
  FEntries.reserve(FEntries.size() + static_cast<size_t>(presize));
  FIndexList = std::make_unique<std::vector<TSSTEntry*>>();
  FIndexList->reserve(static_cast<size_t>(presize));

  // The strings end where the record and its pieces end, whatever the counts say: writers leave
  // them 0 or count strings they never wrote. A cell that names a string the table lacks is
  // refused where it stands (GetEntryForCell).
  TRecordReader reader(record, 8);
  while (reader.HasNextPiece() || reader.Position() < reader.PieceData().size())
    FIndexList->push_back(Intern(TSSTEntry::CreateFromRecords(reader)));
}

std::u16string TSST::HeldStringsText() const {
  const int32_t held = IndexCount();
  return u"holds " + IntToText(held) + (held == 1 ? u" string" : u" strings");
}

std::u16string TSST::MissingStringText(int64_t index) const {
  if (!FIndexList) return u"it names string " + IntToText(index) + u", and no string table comes before it";
  return u"it names string " + IntToText(index) + u" (counted from 0), and the string table " + HeldStringsText();
}

TSSTEntry* TSST::AddRichString(std::u16string text, TRecordBytes runBytes) {
  TSSTEntry* entry = Intern(std::make_unique<TSSTEntry>(TExcelString::Create(2, std::move(text), false, std::move(runBytes))));
  entry->AddRef();
  return entry;
}

void TSST::AddXlsxString(std::u16string text, TRecordBytes runBytes) {
  if (!FIndexList) FIndexList = std::make_unique<std::vector<TSSTEntry*>>();
  FIndexList->push_back(
      Intern(std::make_unique<TSSTEntry>(TExcelString::Create(2, std::move(text), false, std::move(runBytes)))));
}

TSSTEntry* TSST::GetEntryForCell(int64_t index) {
  if (!FIndexList || index < 0 || index >= static_cast<int64_t>(FIndexList->size()))
    RaiseRecordFault(XlsErr::ExcelInvalid, MissingStringText(index));
  TSSTEntry* entry = (*FIndexList)[static_cast<size_t>(index)];
  entry->AddRef();
  return entry;
}

}  // namespace tabulor
