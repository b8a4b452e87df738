// Opens an .xls file and renders the display text of every cell of every sheet's used range, as
// the workbook preview does; prints the best time of a few runs and, for reference, the time
// python3-xlrd takes to open the same file and read every row's values.
// Run by hand: build/release/bench/bench_xls FILE.xls [runs]
// The reference file of the goal: 65,000 rows x 20 columns (a date-time and 19 numbers with
// formats) made by LibreOffice from the workbook that bench/make_bench_xls.py writes.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "OpenAndRender.h"

using namespace tabulor;
using namespace tabulor::bench;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_xls FILE.xls [runs]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    double best = 1e9, bestOpen = 1e9;
    std::size_t cells = 0, units = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        double open = 0;
        units = OpenAndRender(path, cells, open);
        best = std::min(best, Seconds(t0, Clock::now()));
        bestOpen = std::min(bestOpen, open);
    }
    std::printf("tabulor: open + render %zu cells (%zu text units): %.3f s, of which open %.3f s (best of %d)\n",
                cells, units, best, bestOpen, runs);

    const std::string reference = "/usr/bin/python3 -c \"import xlrd\nb = xlrd.open_workbook('" + path +
                                  "')\nfor s in b.sheets():\n    for r in range(s.nrows): s.row_values(r)\"";
    const auto t0 = Clock::now();
    if (std::system(reference.c_str()) == 0) {
        const double xlrd = Seconds(t0, Clock::now());
        std::printf("xlrd open_workbook + every row_values: %.3f s; ratio %.1fx\n", xlrd, xlrd / best);
    }
    return 0;
}
