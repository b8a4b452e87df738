// The main road of a text table: a 1,000,000-row ';'-separated file ("DD.MM.YYYY HH:NN:SS.ZZZ"
// plus 9 numbers) read into the data grid, then converted to a ".dcv" file. Prints wall seconds
// and peak resident memory of each phase. The parse and the conversion use every core the
// process may run on: run it under `taskset -c 0`, `-c 0-1`, ... for the speed-up per core.
//
//   bench_textcore [rows] [work folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/DataGrid.h"
#include "platform/ParallelChunks.h"
#include "platform/TextFile.h"
#include "platform/TextLines.h"
#include "conversion/ConversionEngine.h"
#include "conversion/Params.h"
#include "conversion/TextPreparation.h"

using namespace tabulor;

namespace {

// Returns the number after a line's key prefix in /proc/self/status, in kB, or -1 if no line
// starts with key. rfind(key, 0) == 0 is the prefix test, and atol skips the spaces after the
// colon.
long ReadStatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Resets the peak resident size so that each phase reports its own.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes rows lines, each a time stamp and nine numbers separated by ';' and ended by CRLF. A file
// that cannot be created ends the process with status 1.
void WriteInput(const std::string& path, long rows)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::string line;
    char buf[64];
    for (long r = 0; r < rows; ++r) {
        long ms = r * 100;  // ten rows a second from 1 January 2021
        // Row 36,000 is at 3,600,000 ms, so s = 3600 and the stamp is "01.01.2021 01:00:00.000".
        // The day wraps after 28 days, which a million rows (100,000 s) never reach.
        long s = ms / 1000, day = s / 86400;
        std::snprintf(buf, sizeof buf, "%02ld.01.2021 %02ld:%02ld:%02ld.%03ld", 1 + day % 28,
                      (s / 3600) % 24, (s / 60) % 60, s % 60, ms % 1000);
        line = buf;
        for (int c = 0; c < 9; ++c) {
            // Gives an integer part from -5000 to 4999 and a three-digit fraction: row 0, column 1
            // gives ";-4987.001".
            std::snprintf(buf, sizeof buf, ";%ld.%03ld", (r * 7 + c * 13) % 10000 - 5000,
                          (r * 31 + c) % 1000);
            line += buf;
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
}

// Answers no save dialog and keeps only the last error or info line, which is printed with the
// conversion result.
struct QuietHost : IConversionHost {
    std::string error;
    std::optional<std::string> AskSaveFile(const std::string&, const std::string&) override { return {}; }
    void ShowError(const std::string& text) override { error = text; }
    void AppendInfoLog(const std::string& line) override { error = line; }
};

}  // namespace

int main(int argc, char** argv)
{
    long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "tabulor_bench";
    std::filesystem::create_directories(dir);
    std::string input = (dir / "bench.csv").string();
    WriteInput(input, rows);
    auto fileSize = std::filesystem::file_size(input);
    std::printf("input: %ld rows, %.1f MB\n", rows, fileSize / 1e6);

    // The resident size before reading, printed at the end as the base that both peaks include.
    long baseKb = ReadStatusKb("VmRSS:");
    ResetPeak();
    auto t0 = std::chrono::steady_clock::now();
    TDataGrid grid;
    double fileSeconds, parseSeconds;
    {
        TTextLines preview(ReadTextFile(input));
        fileSeconds = Seconds(t0);
        auto tp = std::chrono::steady_clock::now();
        TTextLoadOptions options;
        options.separator.delimiter = ';';
        LoadPreviewIntoGrid(grid, preview, options);
        parseSeconds = Seconds(tp);
    }
    double readSeconds = Seconds(t0);
    std::printf("cores: %d; file read and lines indexed: %.2f s; parse into grid: %.2f s\n",
                AvailableCores(), fileSeconds, parseSeconds);
    long readPeakKb = ReadStatusKb("VmHWM:");
    // MemoryUsed() / 1e6 / 1.048576 is bytes over 1,048,576, the same unit as the peaks.
    std::printf("read into grid: %.2f s, peak %.0f MB (grid %.0f MB), %d x %d cells\n", readSeconds,
                readPeakKb / 1024.0, grid.MemoryUsed() / 1e6 / 1.048576, grid.ColCount(), grid.RowCount());

    // The read phase's peak has already been taken, so clearing it makes VmHWM below report the
    // conversion alone.
    ResetPeak();
    auto t1 = std::chrono::steady_clock::now();
    TConversionEngine engine;
    TConversionSettings settings;
    settings.timeformat = "1DD.MM.YYYY HH:NN:SS.ZZZ";
    // Nine data columns, one for each number written after the time stamp.
    settings.datacolumns = "2-10";
    settings.start_row = 1;
    settings.end_row = grid.RowCount() - 1;
    TWizardFiles files{input, dir.string() + "/"};
    TParams params;
    // -dcv:* picks the .dcv output. After the conversion, files.current_file names the written
    // file, which the size print and the removal below use.
    params.Parse({input, "-dcv:*"});
    QuietHost host;
    int result = engine.data_to_file(grid, settings, files, params, host);
    double convertSeconds = Seconds(t1);
    long convertPeakKb = ReadStatusKb("VmHWM:");
    std::printf("conversion to .dcv: %.2f s, peak %.0f MB, result %d %s\n", convertSeconds,
                convertPeakKb / 1024.0, result, host.error.c_str());
    // The ratio is the peak in kB times 1024 over the file's bytes: a 600 MB peak for a 100 MB
    // file prints 6.00.
    std::printf("whole road: %.2f s, peak %.0f MB (%.2f x file size; %.0f MB before reading)\n",
                readSeconds + convertSeconds, std::max(readPeakKb, convertPeakKb) / 1024.0,
                std::max(readPeakKb, convertPeakKb) * 1024.0 / static_cast<double>(fileSize),
                baseKb / 1024.0);
    std::printf("output: %s, %.1f MB\n", files.current_file.c_str(),
                std::filesystem::file_size(files.current_file) / 1e6);
    // The input and the output are removed, but the work folder stays.
    std::filesystem::remove(input);
    std::filesystem::remove(files.current_file);
    // Only a result of 1 gives exit status 0.
    return result == 1 ? 0 : 1;
}
