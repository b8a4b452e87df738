#include "XlsAdapter/xlsx/XlsxStyles.h"

#include "Core/TextConvert.h"
#include "XlsAdapter/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxStyleReaders.h"

namespace tabulor {

namespace {

// Stop-gap of the reading path: what display texts need (number formats, fonts, cell XFs); the
// full styles reader replaces it.
void ReadXfs(TOpenXmlReader& reader, TXFRecordList& list, bool isStyle) {
    TXlsxElementLoop xfs(reader);
    while (xfs.Next()) {
        if (reader.Token() == xt_xf) {
            TXFRecord::TXlsxAttributes a;
            a.IsStyle = isStyle;
            a.LinkedStyle = TLinkedStyle::Create();
            a.LinkedStyle.AutomaticChoose = false;
            a.FormatIndex = reader.GetAttributeAsInt64(u"numFmtId", 0);
            const std::int32_t font = reader.GetAttributeAsInt(u"fontId", 0);
            a.FontIndex = font >= 4 ? font + 1 : font;
            a.FillIndex = reader.GetAttributeAsInt(u"fillId", 0);
            a.BorderIndex = reader.GetAttributeAsInt(u"borderId", 0);
            a.ParentXF = reader.GetAttributeAsInt(u"xfId", 0);
            list.Add(TXFRecord::CreateFromXlsx(a));
        }
        reader.SkipElement();
    }
}

}  // namespace

void LoadXlsxStyles(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
    reader.OpenStylesPart();
    if (!reader.HasPart()) return;
    reader.NextTag();
    while (reader.OnTag()) {
        if (reader.Token() != xt_styleSheet) {
            reader.SkipElement();
            continue;
        }
        TXlsxElementLoop children(reader);
        while (children.Next()) {
            switch (reader.Token()) {
                case xt_numFmts: {
                    TXlsxElementLoop formats(reader);
                    while (formats.Next()) {
                        if (reader.Token() == xt_numFmt)
                            globals.Formats().Add(TFormatRecord::CreateFromString(
                                reader.GetAttribute(u"formatCode"), reader.GetAttributeAsInt64(u"numFmtId", -1)));
                        reader.SkipElement();
                    }
                    break;
                }
                case xt_fonts: {
                    TXlsxElementLoop fonts(reader);
                    while (fonts.Next()) {
                        if (reader.Token() == xt_font) {
                            TVrzFont font = TVrzFont::Default();
                            ReadXlsxFont(reader, font);
                            globals.Fonts().AddFontRecord(TFontRecord::CreateFromFont(font));
                        } else {
                            reader.SkipElement();
                        }
                    }
                    break;
                }
                case xt_cellXfs: ReadXfs(reader, globals.CellXFs(), false); break;
                case xt_cellStyleXfs: ReadXfs(reader, globals.StyleXFs(), true); break;
                default: reader.SkipElement();
            }
        }
    }
    reader.ClosePart();
}

}  // namespace tabulor
