// Formats 10 million values with each of a few common formats (parse once, render many) and
// prints the rate. Run by hand: build/release/bench/bench_numfmt [count]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/FormatSettings.h"
#include "Core/NumFmtCompiled.h"
#include "Core/NumberFormat.h"

using namespace tabulor;

namespace {

// One benchmark case. Name labels the output line and Format is the format text, empty for
// General. Values start at First and move by Step for each value.
struct TRun {
  const char* Name;
  std::u16string Format;
  double First, Step;
};

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 10'000'000;
  // Every compiled format uses this one settings object, taken once before all runs.
  const TFormatSettings& settings = TVevaRuzFormatSettings::GetInvariant().Settings();
  const std::vector<TRun> runs = {
      {"General", u"", -5000.123, 0.0012345},
      {"0.00", u"0.00", -5000.123, 0.0012345},
      {"#,##0.00", u"#,##0.00", -5000000.123, 1.2345},
      {"0.00%", u"0.00%", -5.123, 0.0000012345},
      {"0.00E+00", u"0.00E+00", 1e-20, 1.0000123},
      {"# ?/?", u"# ?/?", -5000.123, 0.0012345},
      {"yyyy-mm-dd hh:mm:ss.000", u"yyyy-mm-dd hh:mm:ss.000", 1.0, 0.000123456},
  };
  for (const TRun& r : runs) {
    // Each format is compiled once per case, outside the timed loop.
    TCompiledFormat format(r.Format, settings);
    TNumFmtOutput out;
    out.Text.reserve(64);
    size_t checksum = 0;
    // The date run goes from 1.0 to about 1235.6 over 10 million values, about 10.7 seconds per
    // step, so times and day changes are both exercised.
    double x = r.First;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
      format.RenderNumber(x, false, nullptr, out);
      // Summing the text lengths keeps the rendered output in use, and the checksum lets two
      // builds be compared.
      checksum += out.Text.size();
      // The run starting at 1e-20 is the scientific one: it multiplies instead of adding and wraps
      // once it passes 1e20. At 1.0000123 per step that takes about 7.5 million steps, so 10
      // million values cross the whole range once. The other runs add Step; General goes from
      // -5000.123 to about 7344.9 and passes zero.
      x = (r.First == 1e-20) ? x * r.Step : x + r.Step;
      if (r.First == 1e-20 && x > 1e20) x = 1e-20;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-26s %10ld values  %6.3f s  %6.2f M values/s  (checksum %zu)\n", r.Name, count, secs,
                count / secs / 1e6, checksum);
  }
  // The same through the cell-value entry point: a cache lookup by format text per value.
  const long entryCount = count / 5;
  for (const TRun& r : runs) {
    size_t checksum = 0;
    double x = r.First;
    const auto start = std::chrono::steady_clock::now();
    // Uses a fifth of the count, 2,000,000 by default, since each value also builds a cell value
    // and looks up its format by the format text.
    for (long i = 0; i < entryCount; ++i) {
      checksum += TVrzNumberFormat::FormatValueToString(TCellValue::CreateNumber(x), r.Format, nullptr).size();
      x = (r.First == 1e-20) ? x * r.Step : x + r.Step;
      if (r.First == 1e-20 && x > 1e20) x = 1e-20;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("entry %-20s %10ld values  %6.3f s  %6.2f M values/s  (checksum %zu)\n", r.Name, entryCount, secs,
                entryCount / secs / 1e6, checksum);
  }
  return 0;
}
