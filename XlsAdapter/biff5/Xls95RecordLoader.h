#pragma once
// The BIFF5/7 record loader: reads the "Book" stream of an Excel 5 to 95 workbook and hands
// each record over in its BIFF8 form, so that the workbook model loads it as it loads BIFF8.
// Framing is the BIFF8 one; 8-bit texts are decoded through the workbook's code page, cell
// texts through the code page of their font's charset.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/biff8/XlsRecordStream.h"
#include "XlsAdapter/model/ExternSheets.h"
#include "XlsAdapter/biff5/FontCodepageCache.h"

namespace tabulor {

class TWorkbookGlobals;

class TXls95RecordLoader final : public TBaseRecordLoader {
public:
    // The compound file must have the "Book" stream selected. Without a given code page the
    // workbook's CODEPAGE record decides (Windows-1252 until one is read); a given one is kept.
    TXls95RecordLoader(TOle2File& ole, TEncryptionData& encryption, TWorkbookGlobals& globals,
                       std::optional<std::int32_t> givenCodePage = std::nullopt);

    bool IsBiff8() const override { return false; }
    void ReadHeader() override;
    bool Eof() const override { return records_.Eof(); }
    // Registers the external-sheet entries met while reading.
    void AfterLoad() override;

    // The code page texts are read in now; 0 once a BIFF8 globals BOF switched to BIFF8 strings.
    std::int32_t WorkbookCodePage() const { return codePage_; }
    // The code page of a cell text: its font's charset's, else the workbook's.
    std::int32_t CellCodePage(const TRecordBytes& body);

private:
    // Keeps only BOF and EOF of a sheet the model does not read.
    std::unique_ptr<TBaseRecord> DoLoadUnparsedRecord() override;
    std::unique_ptr<TBaseRecord> DoLoadRecord(TRCX* rcx, bool inGlobals) override;
    std::unique_ptr<TBaseRecord> CreateRecord(std::uint16_t id, TRecordBytes body, bool inGlobals);
    std::unique_ptr<TBaseRecord> CreateConverted(std::uint16_t id, TRecordBytes body, bool inGlobals);
    void ApplyFollowRules(std::unique_ptr<TBaseRecord>& record, bool inGlobals);
    void ReadContinues(TBaseRecord* record);
    void Next();

    TBiff8RecordStream records_;
    TWorkbookGlobals& globals_;
    TFontCodepageCache fontCharsets_;
    std::int32_t codePage_ = 1252;
    bool codePageGiven_ = false;
    TExternSheetList externSheets_;
};

}  // namespace tabulor
