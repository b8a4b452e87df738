#pragma once
// The in-memory record model of one workbook: the globals and the sheets, and the load steps
// that fill them from a record loader.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/model/Sheet.h"
#include "XlsAdapter/model/SheetList.h"
#include "XlsAdapter/model/WorkbookGlobals.h"

namespace tabulor {

class TBaseRecordLoader;
class TEncryptionData;
class TProtection;

// A loader of a package format: fills the globals, then appends the sheets in the workbook's order.
class TWorkbookPartsLoader {
public:
    virtual ~TWorkbookPartsLoader() = default;
    virtual void LoadParts(TWorkbookGlobals& globals, TSheetList& sheets) = 0;
};

class TWorkbook {
public:
    TWorkbook();
    ~TWorkbook();

    TWorkbookGlobals& Globals() { return *globals_; }
    const TWorkbookGlobals& Globals() const { return *globals_; }
    std::int32_t SheetCount() const { return sheets_->Count(); }
    TSheet& Sheet(std::int32_t index0) { return (*sheets_)[index0]; }
    const TSheet& Sheet(std::int32_t index0) const { return (*sheets_)[index0]; }
    const TSheetList& Sheets() const { return *sheets_; }
    bool Loaded() const { return loaded_; }

    // New empty globals and sheet list; the XF map for the next load.
    void Clear();
    // Reads every section of a BIFF stream. A stream that holds no sheet is reader error 4. When
    // the loader decrypted the stream, the password of `encryption` that opened it goes to
    // `protection`.
    void LoadFromBiff(TBaseRecordLoader& loader, TProtection* protection = nullptr,
                      const TEncryptionData* encryption = nullptr);
    // Reads the parts of a package through its loader; decryptedWith: the password that opened
    // an encrypted package (nullptr for a plain one), which goes to `protection`.
    void LoadFromParts(TWorkbookPartsLoader& loader, TProtection* protection = nullptr,
                       const std::u16string* decryptedWith = nullptr);
    // 0-based index of the sheet of that name (case ignored), -1 when there is none.
    std::int32_t FindSheet(const std::u16string& name) const;
    void SetActiveSheetIndex(std::int32_t index0);
    // Inserts empty worksheets after the first sheet.
    void InsertEmptySheets(std::int32_t count);
    // Takes over the globals and the sheet contents of another loaded workbook, which must hold
    // as many sheets as this one.
    void TakeContentsFrom(TWorkbook& other);

private:
    void FinishLoad(TProtection* protection, const std::u16string* decryptedWith);

    std::unique_ptr<TWorkbookGlobals> globals_;
    std::unique_ptr<TSheetList> sheets_;
    bool loaded_ = false;
};

}  // namespace tabulor
