#!/usr/bin/python3
"""The command-line conversion of the bench_xlsx workbook beside its floor, inflating the sheet
part (unzip -p), in one hyperfine run (Debian package hyperfine). Every program named is timed
on the same file, so a before and an after sit side by side:

  bench/bench_xlsx_cli.py /tmp/bench_1m.xlsx [build/release/tabulor /tmp/tabulor_before ...]
                          [--runs 5]
The workbook: bench/make_bench_xlsx.py. Prints hyperfine's summary and the load average.
"""
import argparse
import os
import shlex
import subprocess
import tempfile


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("xlsx")
    ap.add_argument("programs", nargs="*", default=["build/release/tabulor"])
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    out = tempfile.mkdtemp(prefix="tabulor_bench_xlsx_")
    commands = ["unzip -p %s xl/worksheets/sheet1.xml" % shlex.quote(args.xlsx)]
    for i, program in enumerate(args.programs):
        commands.append(" ".join(shlex.quote(a) for a in [
            program, args.xlsx, "-c", "-dtf:1YYYY-MM-DD HH:NN:SS", "-sdc:2-10", "-rws:0,1,a",
            "-dcv:%s/%d/*" % (out, i)]))
    print("load average: %.1f %.1f %.1f" % os.getloadavg())
    # -N: no shell between hyperfine and the program; unzip's output goes nowhere.
    subprocess.run(["hyperfine", "-N", "-w", "1", "-r", str(args.runs)] + commands, check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    print("load average: %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
