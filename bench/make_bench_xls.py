#!/usr/bin/python3
"""Writes the workbook of bench_xls: 65,000 rows x 20 columns, a date-time and 19 numbers in
common formats; a sheet "Columns" of 10,511 columns of differing widths, which the .xlsx holds as
10,511 <col> elements (the .xls as many COLINFO records as its 256 columns allow); and a sheet
"Merged" of 65,000 rows, each a text merged over columns A and B beside a number.
Run outside the repository:
    /usr/bin/python3 bench/make_bench_xls.py /tmp/bench.xlsx
    soffice --headless --convert-to xls --outdir /tmp /tmp/bench.xlsx
    build/release/bench/bench_xls /tmp/bench.xls
    build/release/bench/bench_xls /tmp/bench.xlsx
With --merged-only N the workbook holds only the sheet "Merged", of N rows (a million is more
than an .xls holds: keep the .xlsx); --no-merges writes the same sheet without its ranges, the
twin that the merged one is timed against:
    /usr/bin/python3 bench/make_bench_xls.py --merged-only 1000000 /tmp/merged1m.xlsx
    /usr/bin/python3 bench/make_bench_xls.py --merged-only 1000000 --no-merges /tmp/plain1m.xlsx
--auto-filter puts a filter over every column (A to XFD) of the sheet "Merged", whose header
row then asks for the merged range of each of the 16,384 columns; its twin is the same file
without the option (bench_xls prints the time to open each):
    /usr/bin/python3 bench/make_bench_xls.py --merged-only 60000 --auto-filter /tmp/filtered60k.xlsx
    /usr/bin/python3 bench/make_bench_xls.py --merged-only 60000 /tmp/merged60k.xlsx
Needs python3-openpyxl and LibreOffice.
"""
import argparse, datetime, openpyxl, shutil, tempfile, zipfile
from openpyxl.cell import WriteOnlyCell
from openpyxl.utils import get_column_letter

ap = argparse.ArgumentParser()
ap.add_argument("out")
ap.add_argument("--merged-only", type=int, default=0)
ap.add_argument("--no-merges", action="store_true")
ap.add_argument("--auto-filter", action="store_true")
args = ap.parse_args()

wb = openpyxl.Workbook(write_only=True)
if not args.merged_only:
    ws = wb.create_sheet("Data")
    fmts = ["0.00", "#,##0", "#,##0.00", "0%", "0.00%", "0.00E+00", "0.000", "General", "# ?/?", '"$"#,##0.00'] * 2
    start = datetime.datetime(2020, 1, 1)
    ws.append(["time"] + ["c%d" % i for i in range(1, 20)])
    for r in range(65000 - 1):
        t = WriteOnlyCell(ws, start + datetime.timedelta(seconds=37 * r)); t.number_format = "yyyy-mm-dd hh:mm:ss"
        row = [t]
        for c in range(19):
            cell = WriteOnlyCell(ws, (r * 0.731 + c * 13.17) % 5000 - 1000 + r * 1e-4); cell.number_format = fmts[c]
            row.append(cell)
        ws.append(row)

    # The column list of a wide sheet: one format record per column.
    columns = wb.create_sheet("Columns")
    for c in range(1, 10512):
        columns.column_dimensions[get_column_letter(c)].width = 8 + c % 7
    columns.append(list(range(1, 51)))

merged_rows = args.merged_only or 65000
merged = wb.create_sheet("Merged")
for r in range(1, merged_rows + 1):
    merged.append(["row %d" % r, None, r * 0.5])
wb.save(args.out)

# A write-only sheet keeps no merged ranges nor a filter: they go into the sheet's part
# afterwards, where they belong, right after its cells.
extra = ""
if args.auto_filter:
    extra += '<autoFilter ref="A1:XFD%d"/>' % merged_rows
if not args.no_merges:
    ranges = "".join('<mergeCell ref="A%d:B%d"/>' % (r, r) for r in range(1, merged_rows + 1))
    extra += '<mergeCells count="%d">%s</mergeCells>' % (merged_rows, ranges)
if extra:
    part = "xl/worksheets/sheet%d.xml" % len(wb.sheetnames)
    tmp = tempfile.NamedTemporaryFile(delete=False, suffix=".xlsx").name
    with zipfile.ZipFile(args.out) as src, zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == part:
                data = data.replace(b"</sheetData>", ("</sheetData>" + extra).encode(), 1)
            dst.writestr(item, data)
    shutil.move(tmp, args.out)
