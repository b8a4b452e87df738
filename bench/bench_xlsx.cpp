// Opens an .xlsx file and renders the display text of every cell of every sheet; prints the best
// time of a few runs beside the floor of merely inflating the sheet part (unzip -p), and, when
// they are installed, the times of python3-openpyxl (read-only, every value) and of npm xlsx
// (readFile + sheet_to_csv) on the same file.
// Run by hand: build/release/bench/bench_xlsx FILE.xlsx [runs]
// The reference file of the goal: 1,000,000 rows x 10 columns written by openpyxl in write-only
// mode (bench/make_bench_xlsx.py).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "OpenAndRender.h"

using namespace tabulor;
using namespace tabulor::bench;

namespace {

// Wall time of a shell command, or a negative number when it failed.
double Timed(const std::string& command) {
    const auto t0 = Clock::now();
    const int rc = std::system(command.c_str());
    const double s = Seconds(t0, Clock::now());
    return rc == 0 ? s : -1;
}

void Load(const char* what) {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0) std::printf("  (%s; load average %.2f %.2f %.2f)\n", what, load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_xlsx FILE.xlsx [runs]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

    const double floor = Timed("unzip -p '" + path + "' xl/worksheets/sheet1.xml > /dev/null");
    std::printf("floor, unzip -p of the first sheet part: %.3f s\n", floor);
    Load("floor");

    double best = 1e9, bestOpen = 1e9;
    std::size_t cells = 0, units = 0;
    for (int i = 0; i < runs; ++i) {
        double open = 0;
        const auto t0 = Clock::now();
        units = OpenAndRender(path, cells, open);
        best = std::min(best, Seconds(t0, Clock::now()));
        bestOpen = std::min(bestOpen, open);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("tabulor: open %.3f s; open + display texts of %zu cells (%zu text units): %.3f s (best of %d), %.2fx the floor; peak memory %ld MB\n",
                bestOpen, cells, units, best, runs, floor > 0 ? best / floor : 0.0, usage.ru_maxrss / 1024);
    Load("tabulor");

    const double openpyxl = Timed(
        "/usr/bin/python3 -c \"import openpyxl\nwb = openpyxl.load_workbook('" + path +
        "', read_only=True)\nn = 0\nfor ws in wb.worksheets:\n    for row in ws.iter_rows(values_only=True):\n        n += len(row)\n\" 2>/dev/null");
    if (openpyxl > 0) std::printf("openpyxl read-only, every value: %.3f s; %.1fx tabulor\n", openpyxl, openpyxl / best);
    // npm xlsx cannot hold a sheet part beyond the longest string its engine allows: it then
    // reads nothing, which is reported, not timed as if it had worked.
    const std::string sheetjs = "/work/tools/npm/node_modules/xlsx";
    const std::string csvLength = "/tmp/bench_xlsx_sheetjs.txt";
    const double js = Timed("node --max-old-space-size=16000 -e \"const X = require('" + sheetjs + "'); const wb = X.readFile('" +
                            path + "'); let n = 0; for (const s of wb.SheetNames) n += X.utils.sheet_to_csv(wb.Sheets[s]).length; " +
                            "require('fs').writeFileSync('" + csvLength + "', String(n));\" 2>/dev/null");
    if (js > 0) {
        long long length = 0;
        if (FILE* f = std::fopen(csvLength.c_str(), "r")) {
            if (std::fscanf(f, "%lld", &length) != 1) length = 0;
            std::fclose(f);
        }
        if (length > 0)
            std::printf("npm xlsx readFile + sheet_to_csv: %.3f s (%lld characters of CSV); %.1fx tabulor\n", js, length, js / best);
        else
            std::printf("npm xlsx readFile + sheet_to_csv: %.3f s and read no cell (the sheet part is too large for it)\n", js);
    }
    Load("peers");
    return 0;
}
