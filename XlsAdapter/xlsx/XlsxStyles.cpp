/*
 * Reads the styles part of an XLSX package into the workbook globals. LoadXlsxStyles opens the
 * part and, when its root is styleSheet, ReadStyleSheet walks each top-level list. It turns
 * numFmt, font, fill, border, xf, cellStyle, indexed colour and dxf items into model records,
 * appended in document order to the matching globals list. xf and dxf children pass through
 * ReadAlignment and ReadProtection, which record both each value and which attributes were
 * present. Elements with no reader here are either kept as XML text (on the globals, an XF or a
 * style) for writing back, or skipped. Every reader consumes its element whole, so the enclosing
 * ForEachChild resumes at the next sibling.
 */
#include "XlsAdapter/xlsx/XlsxStyles.h"

#include <limits>
#include <string_view>

#include "Core/ErrorInfo.h"
#include "Core/Exceptions.h"
#include "XlsAdapter/model/WorkbookGlobals.h"
#include "XlsAdapter/model/DxfRecords.h"
#include "XlsAdapter/xlsx/XlsxChildren.h"
#include "XlsAdapter/xlsx/XlsxStyleReaders.h"

namespace tabulor {


namespace {

// Text not in this table leaves the field at its default, and ReadXlsxChoice notes the name in the
// trace; centerContinuous becomes CenterAcrossSelection.
constexpr std::pair<std::u16string_view, THVrzAlignment> kHorizontal[] = {
    {u"general", THVrzAlignment::General}, {u"left", THVrzAlignment::Left},
    {u"center", THVrzAlignment::Center},   {u"right", THVrzAlignment::Right},
    {u"fill", THVrzAlignment::Fill},       {u"justify", THVrzAlignment::Justify},
    {u"centerContinuous", THVrzAlignment::CenterAcrossSelection},
    {u"distributed", THVrzAlignment::Distributed},
};
// There is no general entry here, so an absent or unknown vertical attribute leaves Bottom.
constexpr std::pair<std::u16string_view, TVVrzAlignment> kVertical[] = {
    {u"top", TVVrzAlignment::Top},         {u"center", TVVrzAlignment::Center},
    {u"bottom", TVVrzAlignment::Bottom},   {u"justify", TVVrzAlignment::Justify},
    {u"distributed", TVVrzAlignment::Distributed},
};

// What an alignment element says, with the attributes present (TDxfAlignmentPart bits).
struct TAlignment {
    THVrzAlignment Horizontal = THVrzAlignment::General;
    TVVrzAlignment Vertical = TVVrzAlignment::Bottom;
    // These hold the integers exactly as read; ReadXF range-checks them only when copying into the
    // narrower binary fields.
    std::int32_t Rotation = 0, Indent = 0, ReadingOrder = 0, RelativeIndent = 0;
    bool Wrap = false, JustifyLastLine = false, ShrinkToFit = false;
    // Gets a bit only for an attribute that is present, so a differential format can tell an
    // explicit default from an absent setting.
    std::uint32_t Parts = 0;
};

// Reads the attributes of the current alignment element, then skips the element with any children.
void ReadAlignment(TOpenXmlReader& reader, TAlignment& a) {
    if (ReadXlsxChoice(reader, u"horizontal", kHorizontal, a.Horizontal)) a.Parts |= TDxfAlignmentPart::Horizontal;
    if (ReadXlsxChoice(reader, u"vertical", kVertical, a.Vertical)) a.Parts |= TDxfAlignmentPart::Vertical;
    auto integer = [&](const char16_t* name, std::int32_t& field, std::uint32_t part) {
        // An absent attribute leaves both the field and Parts unchanged; one present with value 0
        // still sets its bit.
        if (!reader.HasAttribute(name)) return;
        field = reader.GetSettingAsInt(name, 0);
        a.Parts |= part;
    };
    auto flag = [&](const char16_t* name, bool& field, std::uint32_t part) {
        if (!reader.HasAttribute(name)) return;
        field = reader.GetSettingAsBool(name, false);
        a.Parts |= part;
    };
    integer(u"textRotation", a.Rotation, TDxfAlignmentPart::Rotation);
    flag(u"wrapText", a.Wrap, TDxfAlignmentPart::Wrap);
    integer(u"indent", a.Indent, TDxfAlignmentPart::Indent);
    flag(u"justifyLastLine", a.JustifyLastLine, TDxfAlignmentPart::JustifyLastLine);
    flag(u"shrinkToFit", a.ShrinkToFit, TDxfAlignmentPart::ShrinkToFit);
    integer(u"readingOrder", a.ReadingOrder, TDxfAlignmentPart::ReadingOrder);
    integer(u"relativeIndent", a.RelativeIndent, TDxfAlignmentPart::RelativeIndent);
    reader.SkipElement();
}

struct TProtection {
    bool Locked = true, Hidden = false;
    std::uint32_t Parts = 0;
};

// Parts comes from whether each attribute is present, while the values fall back to locked true
// and hidden false; an element with no attributes gives Locked true with no bit set.
void ReadProtection(TOpenXmlReader& reader, TProtection& p) {
    if (reader.HasAttribute(u"locked")) p.Parts |= TDxfProtectionPart::Locked;
    if (reader.HasAttribute(u"hidden")) p.Parts |= TDxfProtectionPart::Hidden;
    p.Locked = reader.GetSettingAsBool(u"locked", true);
    p.Hidden = reader.GetSettingAsBool(u"hidden", false);
    reader.SkipElement();
}

// A cell XF's number format: a 32-bit integer, as the format reads it (text that is no such
// integer refuses, naming the place). One below 0 names no format, so the cells show General,
// as they do for an id no numFmt defines; the trace notes it.
std::int32_t CellNumberFormat(TOpenXmlReader& reader) {
    // The attribute is read strictly, so text that is not an integer refuses the file. A negative
    // id is still returned after the note: numFmtId="-1" yields -1.
    const std::int32_t id = reader.GetAttributeAsInt(u"numFmtId", 0);
    if (id < 0)
        ReportIgnoredSetting(u"xf numFmtId", u"'" + reader.GetAttribute(u"numFmtId") + u"' names no number format" +
                                                 reader.AttributePlace(u"numFmtId") + u": the cells show General.");
    return id;
}

// An xf of cellStyleXfs (isStyle) or cellXfs.
std::unique_ptr<TXFRecord> ReadXF(TOpenXmlReader& reader, bool isStyle) {
    // Builds one XF record; cell XFs and style XFs read the same attributes but interpret the
    // apply flags and numFmtId differently.
    TXFRecord::TXlsxAttributes a;
    // A cell XF takes each part from its style unless it applies its own; a style XF marks the
    // parts it applies.
    auto linked = [&](const char16_t* name) {
        // Example: with applyFont absent, a style XF gives true and a cell XF gives !false, which
        // is true (take the style's font). With applyFont="1", a cell XF gives false and uses its
        // own font.
        return isStyle ? reader.GetSettingAsBool(name, true) : !reader.GetSettingAsBool(name, false);
    };
    a.LinkedStyle.AutomaticChoose = false;
    a.LinkedStyle.LinkedNumericFormat = linked(u"applyNumberFormat");
    a.LinkedStyle.LinkedFont = linked(u"applyFont");
    a.LinkedStyle.LinkedAlignment = linked(u"applyAlignment");
    a.LinkedStyle.LinkedBorder = linked(u"applyBorder");
    a.LinkedStyle.LinkedPattern = linked(u"applyFill");
    a.LinkedStyle.LinkedProtection = linked(u"applyProtection");
    // The number format of a cell XF is what a cell shows; everything else here serves editing.
    a.FormatIndex = isStyle ? reader.GetSettingAsIndex(u"numFmtId", 0) : CellNumberFormat(reader);
    a.FillIndex = reader.GetSettingAsInt(u"fillId", 0);
    a.BorderIndex = reader.GetSettingAsInt(u"borderId", 0);
    a.ParentXF = reader.GetSettingAsInt(u"xfId", 0);
    a.QuotePrefix = reader.GetSettingAsBool(u"quotePrefix", false);
    a.PivotButton = reader.GetSettingAsBool(u"pivotButton", false);
    // The model numbers fonts as the binary format does, which has no font 4.
    std::int32_t font = reader.GetSettingAsInt(u"fontId", 0);
    // The shift below adds 1 to any id of 4 or more, which would overflow at the int32 maximum;
    // that value is noted and replaced by font 0.
    if (font == std::numeric_limits<std::int32_t>::max()) {
        reader.NoteIgnoredSetting(u"fontId");
        font = 0;
    }
    // Example: fontId 3 stays 3, fontId 4 becomes 5 and fontId 10 becomes 11; ids below 4,
    // negatives included, are unchanged.
    a.FontIndex = font >= 4 ? font + 1 : font;
    a.IsStyle = isStyle;

    TAlignment alignment;
    TProtection protection;
    std::vector<std::u16string> kept;
    // Children other than alignment and protection are held as XML and attached to the record
    // after it is created.
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        if (name == xt_alignment) ReadAlignment(reader, alignment);
        else if (name == xt_protection) ReadProtection(reader, protection);
        else kept.push_back(reader.ReadElementXml());
    });
    a.HAlignment = alignment.Horizontal;
    a.VAlignment = alignment.Vertical;
    // Values the binary fields cannot hold are left at their defaults.
    if ((alignment.Rotation >= 0 && alignment.Rotation <= 180) || alignment.Rotation == 255)
        a.Rotation = static_cast<std::uint8_t>(alignment.Rotation);
    if (alignment.Indent >= 0 && alignment.Indent <= 255) a.Indent = static_cast<std::uint8_t>(alignment.Indent);
    // Only reading orders 0, 1 and 2 are copied; other values leave the record's default.
    if (alignment.ReadingOrder >= 0 && alignment.ReadingOrder <= 2)
        a.ReadingOrder = static_cast<TVrzReadingOrder>(alignment.ReadingOrder);
    a.WrapText = alignment.Wrap;
    a.ShrinkToFit = alignment.ShrinkToFit;
    a.Locked = protection.Locked;
    a.Hidden = protection.Hidden;
    std::unique_ptr<TXFRecord> xf = TXFRecord::CreateFromXlsx(a);
    xf->JustLast = alignment.JustifyLastLine;
    for (auto& element : kept) xf->AddFutureStorage(std::move(element));
    return xf;
}

// Each child kind fills its own section of the DXF and sets its Has flag or part bits. A repeated
// child of the same kind overwrites the earlier one, and unknown children are kept as XML.
std::unique_ptr<TDXFRecord> ReadDXF(TOpenXmlReader& reader) {
    auto dxf = std::make_unique<TDXFRecord>();
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        if (name == xt_font) {
            // Starts from a blank font rather than the default, so only the properties present in
            // the element are set, and FontParts records which they are.
            TVrzFont font = TVrzFont::Blank();
            ReadXlsxFont(reader, font, &dxf->FontParts);
            dxf->Font = font;
        } else if (name == xt_fill) {
            dxf->Fill = ReadXlsxFill(reader, true);
        } else if (name == xt_border) {
            TXlsxDifferentialBorder inner;
            dxf->Borders = ReadXlsxBorder(reader, TVrzBorders::Create(), &inner);
            dxf->InnerHorizontal = inner.Horizontal;
            dxf->InnerVertical = inner.Vertical;
            dxf->BorderParts = inner.Parts;
        } else if (name == xt_numFmt) {
            dxf->HasNumFmt = true;
            // The index defaults to -1 when numFmtId is absent, while HasNumFmt is set regardless.
            dxf->NumFmtIndex = reader.GetSettingAsIndex(u"numFmtId", -1);
            dxf->NumFmtCode = reader.GetAttribute(u"formatCode");
            reader.SkipElement();
        } else if (name == xt_alignment) {
            TAlignment a;
            ReadAlignment(reader, a);
            dxf->HasAlignment = true;
            dxf->AlignmentParts = a.Parts;
            dxf->HAlignment = a.Horizontal;
            dxf->VAlignment = a.Vertical;
            dxf->Rotation = a.Rotation;
            dxf->WrapText = a.Wrap;
            dxf->Indent = a.Indent;
            dxf->JustifyLastLine = a.JustifyLastLine;
            dxf->ShrinkToFit = a.ShrinkToFit;
            dxf->ReadingOrder = a.ReadingOrder;
            dxf->RelativeIndent = a.RelativeIndent;
        } else if (name == xt_protection) {
            TProtection p;
            ReadProtection(reader, p);
            dxf->HasProtection = true;
            dxf->ProtectionParts = p.Parts;
            dxf->Locked = p.Locked;
            dxf->Hidden = p.Hidden;
        } else {
            dxf->FutureStorage.push_back(reader.ReadElementXml());
        }
    });
    return dxf;
}

// indexedColors: children 8 to 63 are the palette; the first eight and any beyond are fixed
// colours the palette does not hold.
void ReadIndexedColors(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    // Counts only rgbColor children. Example: the ninth rgbColor (index 8) becomes palette entry 0
    // and index 63 becomes entry 55; indices 0 to 7 and anything past 63 are counted but not
    // stored.
    std::int32_t index = 0;
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        if (name != xt_rgbColor) {
            reader.SkipElement();
            return;
        }
        if (index >= 8 && index <= 63) {
            const auto rgb = static_cast<std::uint32_t>(reader.GetSettingAsHex(u"rgb", 0));
            // The alpha byte is forced to FF, whatever the file gives, and a missing rgb attribute
            // reads as 0.
            globals.SetPaletteColor(index - 8, TUIColor::FromArgbValue(rgb | 0xFF000000u));
        }
        ++index;
        reader.SkipElement();
    });
}

// Calls read() for each child named `item`; other children are dropped.
template <class F>
void ForEachItem(TOpenXmlReader& reader, TXlsxToken item, F&& read) {
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        if (name == item) read();
        else reader.SkipElement();
    });
}

// Each list is appended in document order, so the positional ids that XFs carry (fontId, fillId,
// borderId, xfId) refer to these positions.
void ReadStyleSheet(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    xlsx::ForEachChild(reader, [&](TXlsxToken name) {
        if (name == xt_numFmts) {
            ForEachItem(reader, xt_numFmt, [&] {
                // A format without its id is one no cell can name.
                const std::int64_t id = reader.GetAttributeAsIndex(u"numFmtId", -1);
                if (id < 0) throw EConvertError(u"A number format has no id" + reader.AttributePlace(u"numFmtId"));
                globals.Formats().Add(TFormatRecord::CreateFromString(reader.GetAttribute(u"formatCode"), id));
                reader.SkipElement();
            });
        } else if (name == xt_fonts) {
            ForEachItem(reader, xt_font, [&] {
                // Workbook fonts start from the default font, so an absent property takes the
                // default value, unlike DXF fonts, which start blank.
                TVrzFont font = TVrzFont::Default();
                ReadXlsxFont(reader, font);
                globals.Fonts().AddFontRecord(TFontRecord::CreateFromFont(font));
            });
        } else if (name == xt_fills) {
            ForEachItem(reader, xt_fill, [&] { globals.Fills().Add(ReadXlsxFill(reader, false)); });
        } else if (name == xt_borders) {
            ForEachItem(reader, xt_border,
                        [&] { globals.Borders().Add(ReadXlsxBorder(reader, TVrzBorders::Create())); });
        } else if (name == xt_cellStyleXfs) {
            ForEachItem(reader, xt_xf, [&] { globals.StyleXFs().Add(ReadXF(reader, true)); });
        } else if (name == xt_cellXfs) {
            ForEachItem(reader, xt_xf, [&] { globals.CellXFs().Add(ReadXF(reader, false)); });
        } else if (name == xt_cellStyles) {
            ForEachItem(reader, xt_cellStyle, [&] {
                auto style = TStyleRecord::NewXlsxStyleRecord(
                    reader.GetAttribute(u"name"), reader.GetSettingAsInt(u"xfId", 0), reader.GetSettingAsInt(u"builtinId", -1),
                    reader.GetSettingAsBool(u"customBuiltin", false), reader.GetSettingAsBool(u"hidden", false),
                    reader.GetSettingAsInt(u"iLevel", -1));
                // Every child of a cellStyle is kept as XML on the style record.
                xlsx::ForEachChild(reader, [&](TXlsxToken) { style->AddFutureStorage(reader.ReadElementXml()); });
                globals.Styles().Add(std::move(style));
            });
        } else if (name == xt_colors) {
            xlsx::ForEachChild(reader, [&](TXlsxToken child) {
                if (child == xt_indexedColors) ReadIndexedColors(reader, globals);
                else if (child == xt_mruColors) globals.XlsxKept.push_back(reader.ReadElementXml());
                else reader.SkipElement();
            });
        } else if (name == xt_dxfs) {
            ForEachItem(reader, xt_dxf, [&] { globals.Dxfs().Add(ReadDXF(reader)); });
        } else {
            // Unknown top-level children of styleSheet are kept as XML for writing back.
            globals.XlsxKept.push_back(reader.ReadElementXml());
        }
    });
}

}  // namespace

// An empty part, or a root that is not styleSheet, leaves the globals unchanged.
void LoadXlsxStyles(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    reader.OpenStylesPart();
    if (!reader.NextTag() || reader.IsEndElement()) return;
    if (reader.ElementName() == u"styleSheet") ReadStyleSheet(reader, globals);
}

}  // namespace tabulor
