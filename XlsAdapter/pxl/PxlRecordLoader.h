#pragma once
// The Pocket Excel loader: reads the compact records of a ".pxl" file (a plain stream, no
// compound file) and hands each over as the BIFF8 record the workbook model knows. Each record
// is a one-byte id, a body whose size the id fixes, and for some ids variable data (texts,
// formula tokens) that follows the body. Version 1 files store 8-bit texts, version 2 UTF-16LE.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Core/Stream.h"
#include "XlsAdapter/model/ExternSheets.h"
#include "XlsAdapter/model/RecordLoader.h"

namespace tabulor {

class TWorkbookGlobals;

class TPxlRecordLoader final : public TBaseRecordLoader {
public:
    // Loads into `globals` (a workbook of its own); cell, row and column XF numbers are shifted
    // by xfBase, the cell XFs of the workbook the contents move into. `fileName` fills the
    // password message. All arguments must outlive the loader.
    TPxlRecordLoader(TStream& stream, TWorkbookGlobals& globals, std::int32_t xfBase, std::u16string fileName);

    // False when fewer than 5 bytes remain or they are no Pocket Excel BOF; on true the bytes
    // are kept as the first record.
    bool CheckHeader();

    bool IsBiff8() const override { return false; }
    void ReadHeader() override;
    bool Eof() const override { return position_ >= size_; }
    std::u16string_view RecordsIn() const override { return u"the file"; }
    // The record's BIFF name alone: its id in the file is another.
    std::u16string RecordText(std::uint16_t id) const override;

    // 0 until the first BOF, then 1 or 2.
    std::int32_t Version() const { return version_; }
    const TExternSheetList& ExternSheets() const { return externSheets_; }

    // Palette index of a Pocket Excel colour byte.
    static std::uint8_t ConvertColor(std::uint8_t c) { return (c & 0x80) ? 64 : static_cast<std::uint8_t>((c + 8) % 128); }

private:
    // Pocket Excel has no sheets of kinds the model keeps unread: reader error 4.
    std::unique_ptr<TBaseRecord> DoLoadUnparsedRecord() override;
    std::unique_ptr<TBaseRecord> DoLoadRecord(TRCX* rcx, bool inGlobals) override;
    std::unique_ptr<TBaseRecord> CreateRecord(std::uint8_t pxlId, const TRecordBytes& body);
    // Exactly count bytes from the stream; the stream-read error when fewer remain.
    TRecordBytes ReadBytes(std::int64_t count);
    // count characters: bytes in version 1 (Windows-1252), UTF-16LE in version 2.
    std::u16string ReadText(std::int64_t count);
    void SetVersion(std::uint16_t fileVersion);

    std::unique_ptr<TBaseRecord> MakeBof(const TRecordBytes& body);
    std::unique_ptr<TBaseRecord> MakeFormula(const TRecordBytes& body);
    std::unique_ptr<TBaseRecord> MakeFont(const TRecordBytes& body);
    std::unique_ptr<TBaseRecord> MakeXF(const TRecordBytes& body);
    std::unique_ptr<TBaseRecord> MakeRow(const TRecordBytes& body);
    std::unique_ptr<TBaseRecord> MakeColInfo(const TRecordBytes& body);
    std::unique_ptr<TBaseRecord> MakeWindow2(const TRecordBytes& body);
    std::unique_ptr<TBaseRecord> MakeSelection(const TRecordBytes& body);

    TStream& stream_;
    TWorkbookGlobals& globals_;
    std::int64_t position_;
    std::int64_t size_;
    std::int32_t version_ = 0;
    std::int32_t xfBase_;
    std::int32_t nextFormat_ = 233;
    std::optional<std::array<std::uint8_t, 5>> header_;
    std::uint8_t pxlId_ = 0;
    std::u16string fileName_;
    TExternSheetList externSheets_;
};

}  // namespace tabulor
