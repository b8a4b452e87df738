#pragma once
// The BIFF8 record loader: turns the records of a "Workbook" stream into record objects of the
// workbook model. Framing and decryption are TBiff8RecordStream's; this class creates the
// record of each id, attaches continuations and enforces the records that must follow others.
#include <cstdint>
#include <memory>
#include <vector>

#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/biff8/XlsRecordStream.h"

namespace tabulor {

class TBorderList;
class TPatternList;

class TXlsRecordLoader final : public TBaseRecordLoader {
public:
    // The compound file must have the workbook stream selected. The tables receive the borders
    // and fills of XF records; all arguments must outlive the loader.
    TXlsRecordLoader(TOle2File& ole, TEncryptionData& encryption, TSST* sst, TBiff8XFMap* xfMap,
                     TPatternList* fills, TBorderList* borders);

    bool IsBiff8() const override { return true; }
    void ReadHeader() override;
    bool Eof() const override { return records_.Eof(); }
    void SeekToSheet(std::int32_t sheetIndex) override {}
    bool ReadThemePackage(TStream& package, TTheme& theme) const override;

    // Whether a FILEPASS record set up decryption during this load.
    bool Decrypted() const { return records_.Encrypted(); }

    static bool IsContinueId(std::uint16_t id);

private:
    std::unique_ptr<TBaseRecord> DoLoadUnparsedRecord() override;
    bool DoLoadNumberCell(TRCX& rcx, TCell& cell) override;
    std::unique_ptr<TBaseRecord> DoLoadRecord(TRCX* rcx, bool inGlobals) override;
    std::unique_ptr<TBaseRecord> CreateRecord(std::uint16_t id, TRecordBytes body, bool inGlobals);
    void ReadContinues(TBaseRecord* record);
    void ApplyFollowRules(std::unique_ptr<TBaseRecord>& record, std::uint16_t id, bool inGlobals);
    // Moves to the next header, or to the synthetic EOF at the stream's end.
    void Next();

    TBiff8RecordStream records_;
    // The body of the number cell being read: reused, as sheets hold them by the million.
    std::vector<std::uint8_t> cellBody_;
    TPatternList* fills_;
    TBorderList* borders_;
};

}  // namespace tabulor
