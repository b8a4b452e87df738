#!/usr/bin/python3
"""The command-line conversion of the bench_xls workbook side by side with python3-xlrd and npm
xlsx (SheetJS) reading the same file.

In turns, each under /usr/bin/time: the whole tabulor conversion (headless: open, data grid,
.dcv), python3-xlrd open_workbook + every row_values, and SheetJS readFile + sheet_to_json of
every sheet (when --sheetjs names the folder of its npm package). Prints the median wall time
and peak resident memory of each.

  bench/bench_xls_cli.py FILE.xls [--runs 5] [--cpus 0,1] [--tabulor build/release/tabulor]
                         [--also OTHER_BINARY] [--sheetjs /path/to/node_modules/xlsx]
The workbook: bench/make_bench_xls.py, then LibreOffice's conversion to .xls (see there).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

XLRD = """
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    for r in range(sheet.nrows):
        sheet.row_values(r)
"""

SHEETJS = """
const X = require(process.argv[2]);
const book = X.readFile(process.argv[1]);
for (const name of book.SheetNames) X.utils.sheet_to_json(book.Sheets[name], {header: 1});
"""


def timed(cmd, cpus, env=None):
    prefix = ["taskset", "-c", cpus] if cpus else []
    res = subprocess.run(prefix + ["/usr/bin/time", "-f", "%e %M"] + cmd, capture_output=True, text=True, env=env)
    if res.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), res.stderr))
    wall, kb = res.stderr.strip().splitlines()[-1].split()
    return float(wall), int(kb) / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("xls")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cpus", default="")
    ap.add_argument("--tabulor", default="build/release/tabulor")
    ap.add_argument("--also", action="append", default=[])
    ap.add_argument("--sheetjs", default="")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="tabulor_bench_xls_")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print("load average: %.1f %.1f %.1f" % os.getloadavg())
    runners = [("tabulor", args.tabulor)] + [("also %d" % i, b) for i, b in enumerate(args.also)]
    results = {name: [] for name, _ in runners}
    results["xlrd open + row_values"] = []
    if args.sheetjs:
        results["SheetJS readFile + sheet_to_json"] = []
    for _ in range(args.runs):
        for name, binary in runners:
            out = os.path.join(work, name.replace(" ", "_"))
            results[name].append(timed([binary, args.xls, "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2-20",
                                        "-rws:1,2,a", "-dcv:%s/*" % out], args.cpus, env))
        results["xlrd open + row_values"].append(timed(["/usr/bin/python3", "-c", XLRD, args.xls], args.cpus))
        if args.sheetjs:
            results["SheetJS readFile + sheet_to_json"].append(
                timed(["node", "-e", SHEETJS, args.xls, args.sheetjs], args.cpus))
    for name, runs in results.items():
        print("%-34s median %.3f s (min %.3f), peak %.0f MiB" % (
            name, statistics.median(r[0] for r in runs), min(r[0] for r in runs),
            statistics.median(r[1] for r in runs)))
    print("load average: %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
