#!/usr/bin/python3
"""Writes the workbook of bench_xlsx: 1,000,000 rows x 10 columns written by openpyxl in
write-only mode, a date-time with a date format and nine numbers with common formats. The
sheet part inflates to about 470 MB, so the file is made where it is used, never committed:
    /usr/bin/python3 bench/make_bench_xlsx.py /tmp/bench_1m.xlsx [rows]
    build/release/bench/bench_xlsx /tmp/bench_1m.xlsx
    QT_QPA_PLATFORM=offscreen /usr/bin/time -v build/release/tabulor /tmp/bench_1m.xlsx -c \
        "-dtf:1YYYY-MM-DD HH:NN:SS" -sdc:2-10 -rws:0,1,a "-dcv:/tmp/*"
    bench/bench_xlsx_cli.py /tmp/bench_1m.xlsx build/release/tabulor   (the same beside unzip -p)
Needs python3-openpyxl.
"""
import datetime, sys
import openpyxl
from openpyxl.cell import WriteOnlyCell

path = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Data")
fmts = ["0.00", "#,##0.000", "0.0%", "0.00E+00", "#,##0", "0.000", "0.00", "#,##0.00", "0%"]
start = datetime.datetime(2020, 1, 1)
# No header row: the table starts at row 1, as the command line of the goal reads it
# (-rws:0,1,a).
for r in range(rows):
    t = WriteOnlyCell(ws, start + datetime.timedelta(seconds=37 * r))
    t.number_format = "yyyy-mm-dd hh:mm:ss"
    row = [t]
    for c in range(9):
        cell = WriteOnlyCell(ws, (r * 0.731 + c * 13.17) % 5000 - 1000 + r * 1e-4)
        cell.number_format = fmts[c]
        row.append(cell)
    ws.append(row)
wb.save(path)
