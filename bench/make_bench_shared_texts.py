#!/usr/bin/python3
"""Writes a workbook whose cells are mostly shared strings, for the grid import's road of texts
that many cells share: ROWS rows (default 200,000) of a date-time, a number and six texts, each
text one of 40 entries of the shared-string table, in cell formats (XFs) that differ in fill and
some in number format (General, "@" and a format with literals around the text). Written part by
part with Python's zipfile (openpyxl writes texts inline). Run outside the repository:
    /usr/bin/python3 bench/make_bench_shared_texts.py /tmp/shared_texts.xlsx [ROWS]
    build/release/bench/bench_xls /tmp/shared_texts.xlsx
    QT_QPA_PLATFORM=offscreen /usr/bin/time -v build/release/tabulor /tmp/shared_texts.xlsx -c \
        "-dtf:1YYYY-MM-DD HH:NN:SS" -sdc:2 -rws:0,1,a "-dcv:/tmp/*"
"""
import datetime
import sys
import zipfile

path = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
KIND = "application/vnd.openxmlformats-officedocument.spreadsheetml."
TEXTS = ["state %d of the probe" % i for i in range(40)]
START = datetime.datetime(2024, 1, 1)
EPOCH = datetime.datetime(1899, 12, 30)
TEXT_COLUMNS = "CDEFGH"
FILLS = 64
# XF 0 plain, 1 the date-time; then per fill one XF in General, and every eighth in "@" or with
# literals around the text.
NUMFMTS = [(164, "yyyy-mm-dd hh:mm:ss"), (165, "&quot;[&quot;@&quot;]&quot;")]


def text_xf(fill):
    numfmt = 49 if fill % 8 == 3 else 165 if fill % 8 == 7 else 0
    return '<xf numFmtId="%d" fontId="0" fillId="%d" borderId="0" xfId="0" applyFill="1"/>' % (numfmt, 2 + fill)


styles = (
    '<styleSheet xmlns="%s"><numFmts count="%d">%s</numFmts>'
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="%d">'
    '<fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>%s</fills>'
    '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="%d"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>%s</cellXfs>'
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>'
    % (MAIN, len(NUMFMTS), "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % f for f in NUMFMTS), FILLS + 2,
       "".join('<fill><patternFill patternType="solid"><fgColor rgb="FF%06X"/></patternFill></fill>' % (0x203040 + i)
               for i in range(FILLS)),
       FILLS + 2, "".join(text_xf(f) for f in range(FILLS))))

parts = {
    "[Content_Types].xml":
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%sworksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="%ssharedStrings+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="%sstyles+xml"/></Types>' % (KIND, KIND, KIND, KIND),
    "_rels/.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % REL,
    "xl/workbook.xml":
        '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Texts" sheetId="1" r:id="rId1"/></sheets>'
        '</workbook>' % (MAIN, REL),
    "xl/_rels/workbook.xml.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId3" Type="%s/styles" Target="styles.xml"/></Relationships>' % (REL, REL, REL),
    "xl/styles.xml": styles,
    "xl/sharedStrings.xml":
        '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>'
        % (MAIN, rows * len(TEXT_COLUMNS), len(TEXTS), "".join("<si><t>%s</t></si>" % t for t in TEXTS)),
}
head = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, head + text)
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
        sheet.write((head + '<worksheet xmlns="%s"><sheetData>' % MAIN).encode())
        for r in range(rows):
            n = r + 1
            stamp = ((START + datetime.timedelta(seconds=10 * r)) - EPOCH).total_seconds() / 86400
            cells = ['<c r="A%d" s="1"><v>%r</v></c><c r="B%d"><v>%r</v></c>' % (n, stamp, n, r * 0.25)]
            for i, col in enumerate(TEXT_COLUMNS):
                cells.append('<c r="%s%d" s="%d" t="s"><v>%d</v></c>'
                             % (col, n, 2 + (r * 7 + i * 13) % FILLS, (r // 3 + i * 5) % len(TEXTS)))
            sheet.write(('<row r="%d">%s</row>' % (n, "".join(cells))).encode())
        sheet.write(b"</sheetData></worksheet>")
