#include "XlsAdapter/model/Workbook.h"

#include "Core/Messages.h"
#include "XlsAdapter/crypto/Protection.h"
#include "XlsAdapter/crypto/XlsEncryption.h"
#include "XlsAdapter/model/BiffSections.h"
#include "XlsAdapter/model/RecordLoader.h"

namespace tabulor {

TWorkbook::TWorkbook() { Clear(); }
TWorkbook::~TWorkbook() = default;

void TWorkbook::Clear() {
    // Sheets refer to the globals: they go first.
    sheets_.reset();
    sheets_ = std::make_unique<TSheetList>();
    globals_ = std::make_unique<TWorkbookGlobals>();
    globals_->CreateXFMap();
    loaded_ = false;
}

void TWorkbook::LoadFromBiff(TBaseRecordLoader& loader, TProtection* protection, const TEncryptionData* encryption) {
    loaded_ = false;
    // Fills 0 and 1 exist before the first XF names a fill, so that the file's fill numbering holds.
    globals_->Fills().EnsureDefaultFills();
    LoadBiffSections(loader, *globals_, *sheets_);
    if (sheets_->Empty()) RaiseInvalidFile(u"no sheet follows the workbook globals");
    // A FILEPASS record gave the context its engine: the stream was decrypted.
    const bool decrypted = encryption && encryption->Engine();
    FinishLoad(protection, decrypted ? &encryption->Password() : nullptr);
}

void TWorkbook::LoadFromParts(TWorkbookPartsLoader& loader, TProtection* protection,
                              const std::u16string* decryptedWith) {
    loaded_ = false;
    loader.LoadParts(*globals_, *sheets_);
    // A package lists its fills itself; only one that lists fewer than two gets the reserved ones.
    globals_->Fills().EnsureDefaultFills();
    FinishLoad(protection, decryptedWith);
}

void TWorkbook::FinishLoad(TProtection* protection, const std::u16string* decryptedWith) {
    // Cells hold their strings now; the file's string numbering is of no further use.
    globals_->SST().ClearIndexList();
    for (std::int32_t i = 0; i < sheets_->Count(); ++i) (*sheets_)[i].NormalizeRowRecords();
    // Cells have their mapped XF numbers: the map served its purpose.
    globals_->FreeXFMap();
    // The file keeps the password that opened it (one a password handler gave, say).
    if (protection && decryptedWith) protection->SetOpenPassword(*decryptedWith);
    loaded_ = true;
}

void TWorkbook::InsertEmptySheets(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        auto sheet = std::make_unique<TWorkSheet>(globals_.get());
        sheet->FixMissingRecords();
        sheet->SetBOF(TBOFRecord::CreateForSheetType(0));
        sheet->SetEOF(std::make_unique<TEOFRecord>());
        sheets_->Insert(sheets_->Empty() ? 0 : 1, std::move(sheet));
    }
}

void TWorkbook::TakeContentsFrom(TWorkbook& other) {
    if (other.SheetCount() != SheetCount()) RaiseAdapterError(XlsErr::InternalError);
    globals_->TakeContentsFrom(*other.globals_);
    sheets_->TakeContentsFrom(*other.sheets_);
    loaded_ = true;
}

std::int32_t TWorkbook::FindSheet(const std::u16string& name) const {
    return globals_->BoundSheets().NameList.Find(name);
}

void TWorkbook::SetActiveSheetIndex(std::int32_t index0) {
    for (std::int32_t i = 0; i < sheets_->Count(); ++i) (*sheets_)[i].SetSelected(false);
    globals_->SetFirstVisibleSheet(0);
    globals_->SetActiveSheetIndex(index0);
    if (index0 >= 0 && index0 < SheetCount()) (*sheets_)[index0].SetSelected(true);
}

}  // namespace tabulor
