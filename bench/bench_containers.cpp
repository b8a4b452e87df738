// Streams one part of an XLSX package: inflate alone, then inflate and pull every XML event
// (every tag, its attributes and each leaf element's text), and compares with
// `unzip -p FILE PART > /dev/null` as the floor. Prints times, rates and the peak memory.
// Run by hand:
//   build/release/bench/bench_containers FILE.xlsx [part, default xl/worksheets/sheet1.xml] [inflate|xml|all]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/FileStream.h"
#include "Core/Utf.h"
#include "Core/XmlReader.h"
#include "XlsAdapter/zip/ZipReader.h"

using namespace tabulor;

namespace {

// Measures seconds from the given start to now on the steady clock, so a change of the wall clock
// cannot skew a phase.
double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// ru_maxrss is the highest resident size the process has reached so far, in KiB on Linux. It never
// falls, so each phase's figure also covers every phase run before it.
long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void InflateOnly(TZippyReader& zip, const std::u16string& part) {
    const auto start = std::chrono::steady_clock::now();
    // Reads the inflated part in 64 KiB blocks until Read returns 0 and only counts the bytes.
    // Nothing is parsed, so this is the cost of decompression alone.
    auto stream = zip.GetStream(part);
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::uint64_t total = 0;
    while (std::size_t n = stream->Read(buffer.data(), buffer.size())) total += n;
    const double s = Seconds(start);
    // The rate is total / 1e6 / s: 50,000,000 bytes in 0.25 s prints 50.0 MB and 200 MB/s.
    std::printf("inflate only:        %.3f s  %.1f MB  %.0f MB/s  peak RSS %ld KiB\n", s, total / 1e6, total / 1e6 / s,
                PeakRssKiB());
}

void InflateAndXml(TZippyReader& zip, const std::u16string& part) {
    const auto start = std::chrono::steady_clock::now();
    auto stream = zip.GetStream(part);
    // The XML reader pulls from a fresh inflating stream of the same part, so this time includes
    // the inflate cost measured above.
    TXmlReader xml(*stream);
    std::uint64_t tags = 0, attributes = 0, texts = 0, textUnits = 0;
    std::u16string text;
    bool more = xml.Read();
    while (more) {
        // Every node that Read returns counts as a tag, end elements included, so <a>x</a> counts
        // 2 tags and 1 text.
        ++tags;
        attributes += xml.AttributeCount();
        // Only start elements that are not self-closing are asked for text, and a text is counted
        // only when ReadTextContent reports that it read one.
        if (!xml.IsEndElement() && !xml.IsEmptyElement() && xml.ReadTextContent(text)) {
            ++texts;
            textUnits += text.size();
        }
        more = xml.Read();
    }
    const double s = Seconds(start);
    std::printf("inflate + XML:       %.3f s  %llu tags, %llu attributes, %llu texts (%llu units)  peak RSS %ld KiB\n", s,
                (unsigned long long)tags, (unsigned long long)attributes, (unsigned long long)texts,
                (unsigned long long)textUnits, PeakRssKiB());
}

void UnzipFloor(const std::string& file, const std::string& part) {
    // Single quotes make the shell pass a name with spaces as one argument. The time includes
    // starting the shell and unzip, and nothing is printed if the command fails.
    const std::string command = "unzip -p '" + file + "' '" + part + "' > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) == 0) std::printf("unzip -p (floor):    %.3f s\n", Seconds(start));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.xlsx [part] [inflate|xml|all]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const std::string part = argc > 2 ? argv[2] : "xl/worksheets/sheet1.xml";
    const std::string mode = argc > 3 ? argv[3] : "all";
    try {
        TZippyReader zip;
        zip.Open(new TFileStream(file), true);
        // GetStream takes the part name in UTF-16, so the command-line text is converted from
        // UTF-8.
        const std::u16string name = Utf8ToUtf16(part);
        // The unzip floor runs only in mode all. An unknown mode runs no phase and still returns
        // 0.
        if (mode == "all") UnzipFloor(file, part);
        if (mode == "inflate" || mode == "all") InflateOnly(zip, name);
        if (mode == "xml" || mode == "all") InflateAndXml(zip, name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
