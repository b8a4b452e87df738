#!/usr/bin/python3
"""Writes the workbook of bench_xls: 65,000 rows x 20 columns, a date-time and 19 numbers in
common formats; and a sheet "Columns" of 10,511 columns of differing widths, which the .xlsx
holds as 10,511 <col> elements (the .xls as many COLINFO records as its 256 columns allow).
Run outside the repository:
    /usr/bin/python3 bench/make_bench_xls.py /tmp/bench.xlsx
    soffice --headless --convert-to xls --outdir /tmp /tmp/bench.xlsx
    build/release/bench/bench_xls /tmp/bench.xls
    build/release/bench/bench_xls /tmp/bench.xlsx
Needs python3-openpyxl and LibreOffice.
"""
import datetime, openpyxl, sys
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Data")
fmts = ["0.00", "#,##0", "#,##0.00", "0%", "0.00%", "0.00E+00", "0.000", "General", "# ?/?", '"$"#,##0.00'] * 2
from openpyxl.cell import WriteOnlyCell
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
from openpyxl.utils import get_column_letter
columns = wb.create_sheet("Columns")
for c in range(1, 10512):
    columns.column_dimensions[get_column_letter(c)].width = 8 + c % 7
columns.append(list(range(1, 51)))

wb.save(sys.argv[1])
