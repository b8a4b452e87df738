// Cell storage of one large sheet: 1,000,000 rows x 20 numbers that have no RK form, added in
// file order as the loader adds NUMBER records (straight into the cell, no record object on the
// way), then every cell looked up once.
// Prints the time of both phases and the peak resident memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "XlsAdapter/model/CellStore.h"
#include "XlsAdapter/model/RKNumber.h"

using namespace tabulor;

namespace {
constexpr int32_t kRows = 1000000;
constexpr int32_t kCols = 20;

double Value(int32_t row, int32_t col) { return row * 20.0 + col + 0.123456789; }

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }
}  // namespace

int main() {
  if (CanEncodeRK(Value(12345, 7))) {
    std::fprintf(stderr, "the benchmark values must not have an RK form\n");
    return 1;
  }
  TCellList cells;
  const auto t0 = std::chrono::steady_clock::now();
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) cells.AddCell(TCell::CreateNumber(c, 15, Value(r, c)), r);
  cells.NormalizeRowRecords(255, 0, {});
  const auto t1 = std::chrono::steady_clock::now();

  double sum = 0;
  int32_t xf;
  TCellValue value;
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) {
      cells.GetValue(r, xf, value, -1, c);
      sum += value.AsNumber();
    }
  const auto t2 = std::chrono::steady_clock::now();

  double expected = 0;
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) expected += Value(r, c);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("cells: %d rows x %d columns\n", kRows, kCols);
  std::printf("add:    %.3f s\n", Seconds(t1 - t0));
  std::printf("lookup: %.3f s\n", Seconds(t2 - t1));
  std::printf("total:  %.3f s\n", Seconds(t2 - t0));
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  std::printf("check: %s\n", sum == expected ? "ok" : "MISMATCH");
  return sum == expected ? 0 : 1;
}
