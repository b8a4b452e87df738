#!/usr/bin/python3
"""The command-line conversion of a text table side by side with pandas read_csv.

Writes the CSV of bench_textcore (same rows, same bytes) for each row count, then runs, in turns,
the whole tabulor conversion (headless) and pandas read_csv (sep ';', decimal ',') on it, each
under /usr/bin/time, and prints the median wall time and peak resident memory of each.

  bench/bench_text_cli.py [--rows 1000000,4000000] [--runs 3] [--cpus 0,1]
                          [--tabulor build/release/tabulor] [--also OTHER_BINARY]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile


def write_input(path, rows):
    # The generator of bench/bench_textcore.cpp, line for line.
    with open(path, "w", newline="") as f:
        out = []
        for r in range(rows):
            ms = r * 100
            s = ms // 1000
            day = s // 86400
            line = "%02d.01.2021 %02d:%02d:%02d.%03d" % (1 + day % 28, (s // 3600) % 24,
                                                          (s // 60) % 60, s % 60, ms % 1000)
            for c in range(9):
                a = (r * 7 + c * 13) % 10000 - 5000
                b = (r * 31 + c) % 1000
                line += ";%d.%03d" % (a, b)
            out.append(line + "\r\n")
            if len(out) >= 100000:
                f.write("".join(out))
                out = []
        f.write("".join(out))


def timed(cmd, cpus, env=None):
    prefix = ["taskset", "-c", cpus] if cpus else []
    res = subprocess.run(prefix + ["/usr/bin/time", "-f", "%e %M"] + cmd, capture_output=True,
                         text=True, env=env)
    if res.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), res.stderr))
    wall, kb = res.stderr.strip().splitlines()[-1].split()
    return float(wall), int(kb) / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rows", default="1000000,4000000")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--cpus", default="")
    ap.add_argument("--tabulor", default="build/release/tabulor")
    ap.add_argument("--also", action="append", default=[])
    ap.add_argument("--no-pandas", action="store_true")
    args = ap.parse_args()

    work = os.path.join(tempfile.gettempdir(), "tabulor_bench_cli")
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    try:
        print("load average: %.1f %.1f %.1f" % os.getloadavg())
    except OSError:
        pass
    for rows in [int(x) for x in args.rows.split(",")]:
        path = os.path.join(work, "bench_%d.csv" % rows)
        if not os.path.exists(path):
            write_input(path, rows)
        size_mb = os.path.getsize(path) / 2**20
        runners = [("tabulor", args.tabulor)] + [("also %d" % i, b) for i, b in enumerate(args.also)]
        results = {name: [] for name, _ in runners}
        if not args.no_pandas:
            results["pandas read_csv"] = []
        for _ in range(args.runs):
            for name, binary in runners:
                out = os.path.join(work, "out_%s.dcv" % name.replace(" ", "_"))
                results[name].append(timed(
                    [binary, path, "-c", "-sep:sc", "-dtf:1DD.MM.YYYY HH:NN:SS.ZZZ", "-sdc:2-10",
                     "-rws:0,1,a", "-dcv:" + out], args.cpus, env))
            if not args.no_pandas:
                results["pandas read_csv"].append(timed(
                    [sys.executable, "-c",
                     "import sys, pandas as pd; pd.read_csv(sys.argv[1], sep=';', decimal=',')",
                     path], args.cpus))
        print("%d rows, %.1f MiB%s" % (rows, size_mb, ", cpus " + args.cpus if args.cpus else ""))
        for name, vals in results.items():
            wall = statistics.median(v[0] for v in vals)
            mem = statistics.median(v[1] for v in vals)
            print("  %-16s %6.2f s  %7.0f MiB  (%.2f x file)" % (name, wall, mem, mem / size_mb))


if __name__ == "__main__":
    main()
