#pragma once
// Differential formats: the parts of a cell format that a conditional format or a table style
// lays over a cell, with which of their properties the file actually gave.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CellFormat.h"
#include "XlsAdapter/model/BaseRecordLists.h"
#include "XlsAdapter/model/XlsxBaseRecords.h"

namespace tabulor {

// Bits of TDXFRecord::FontParts: the font properties present.
namespace TDxfFontPart {
inline constexpr std::uint32_t Bold = 1 << 0, Italic = 1 << 1, StrikeOut = 1 << 2, Outline = 1 << 3,
                               Shadow = 1 << 4, Condense = 1 << 5, Extend = 1 << 6, VertAlign = 1 << 7,
                               Underline = 1 << 8, Size = 1 << 9, Name = 1 << 10, Color = 1 << 11,
                               Family = 1 << 12, CharSet = 1 << 13, Scheme = 1 << 14;
}
// Bits of TDXFRecord::BorderParts: the sides and diagonal flags present.
namespace TDxfBorderPart {
inline constexpr std::uint32_t Left = 1 << 0, Right = 1 << 1, Top = 1 << 2, Bottom = 1 << 3, Diagonal = 1 << 4,
                               Horizontal = 1 << 5, Vertical = 1 << 6, DiagonalUp = 1 << 7,
                               DiagonalDown = 1 << 8;
}
// Bits of TDXFRecord::AlignmentParts and ProtectionParts.
namespace TDxfAlignmentPart {
inline constexpr std::uint32_t Horizontal = 1 << 0, Vertical = 1 << 1, Rotation = 1 << 2, Wrap = 1 << 3,
                               Indent = 1 << 4, JustifyLastLine = 1 << 5, ShrinkToFit = 1 << 6,
                               ReadingOrder = 1 << 7, RelativeIndent = 1 << 8;
}
namespace TDxfProtectionPart {
inline constexpr std::uint32_t Locked = 1 << 0, Hidden = 1 << 1;
}

class TDXFRecord final : public TXlsxBaseRecord {
public:
    std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDXFRecord>(*this); }

    std::optional<TVrzFont> Font;
    std::uint32_t FontParts = 0;
    std::optional<TVrzFillPattern> Fill;
    std::optional<TVrzBorders> Borders;
    TVrzOneBorder InnerHorizontal, InnerVertical;
    std::uint32_t BorderParts = 0;
    // numFmt: its index (-1 when the file gave none) and format code.
    bool HasNumFmt = false;
    std::int64_t NumFmtIndex = -1;
    std::u16string NumFmtCode;
    bool HasAlignment = false;
    std::uint32_t AlignmentParts = 0;
    THVrzAlignment HAlignment = THVrzAlignment::General;
    TVVrzAlignment VAlignment = TVVrzAlignment::Bottom;
    std::int32_t Rotation = 0;
    bool WrapText = false;
    std::int32_t Indent = 0;
    bool JustifyLastLine = false;
    bool ShrinkToFit = false;
    std::int32_t ReadingOrder = 0;
    std::int32_t RelativeIndent = 0;
    bool HasProtection = false;
    std::uint32_t ProtectionParts = 0;
    bool Locked = true;
    bool Hidden = false;
    std::vector<std::u16string> FutureStorage;
};

class TDXFRecordList : public TBaseRecordList<TDXFRecord> {};

}  // namespace tabulor
