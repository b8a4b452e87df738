// Encrypted packages: (1) the password step of an agile package (100,000 SHA-512 spins for the
// default password) on the officecrypto-tool fixture; (2) decrypting a 100 MB agile package
// (AES-256-CBC) read from a file, beside `openssl enc -d -aes-256-cbc -nopad` over the same
// encrypted bytes. Writes its inputs to a scratch folder. Run by hand:
//   build/release/bench/bench_crypto [scratch folder, default /tmp] [megabytes, default 100]
//                                    [sector shift of the compound file: 12 (default) or 9]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Core/FileStream.h"
#include "XlsAdapter/crypto/EncryptedPackage.h"
#include "../tests/XlsAdapter/xlsx_crypto_test_util.h"

using namespace tabulor;

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Reads the first field of /proc/loadavg, the one-minute load average, which is printed beside
// each timing so that a busy machine shows. It stays 0 if the file cannot be read.
double Load() {
    double load[1] = {0};
    std::ifstream in("/proc/loadavg");
    in >> load[0];
    return load[0];
}

// Writes lower-case hex, two digits per byte with the high nibble first: the bytes {0x1f, 0xa0}
// give "1fa0". This is the form openssl's -K takes.
std::string Hex(const std::vector<std::uint8_t>& b) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t x : b) {
        out.push_back(digits[x >> 4]);
        out.push_back(digits[x & 15]);
    }
    return out;
}

// Writes the bytes from index from to the end. from must not exceed the size.
void Write(const std::string& path, const std::vector<std::uint8_t>& bytes, std::size_t from = 0) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data() + from), std::streamsize(bytes.size() - from));
}

// Takes the vector by value, so sorting leaves the caller's copy alone. It returns the element at
// size/2: index 3 of 7 and index 2 of 5, the middle for an odd count. The vector must not be
// empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void PasswordStep(const std::string& fixture) {
    std::vector<double> times;
    // Seven opens, each from a fresh stream. Only OpenEncryptedPackage is timed, so opening the
    // file is left out.
    for (int i = 0; i < 7; ++i) {
        TFileStream stream(fixture);
        const auto start = std::chrono::steady_clock::now();
        auto reader = OpenEncryptedPackage(stream, nullptr);
        times.push_back(Seconds(start));
    }
    std::printf("agile open (100,000 SHA-512 spins): median %.4f s, best %.4f s  (load %.1f)\n", Median(times),
                *std::min_element(times.begin(), times.end()), Load());
}

void Decrypt(const std::string& folder, std::size_t megabytes, unsigned shift) {
    // megabytes << 20 counts binary megabytes: the default 100 gives 104,857,600 bytes.
    std::vector<std::uint8_t> plain(megabytes << 20);
    // A linear congruential generator with a fixed seed fills the plaintext with the same bytes on
    // every run. Each byte is the top 8 bits of the state.
    std::uint32_t x = 12345;
    for (auto& b : plain) {
        x = x * 1664525u + 1013904223u;
        b = std::uint8_t(x >> 24);
    }
    cryptotest::TAgileSettings settings;
    const cryptotest::TAgilePackage package = cryptotest::MakeAgilePackage(plain, settings);
    // Releasing the plaintext before the files are written keeps it out of the peak resident size
    // printed at the end.
    plain = {};
    const std::string file = folder + "/bench_crypto.xlsx", raw = folder + "/bench_crypto.raw";
    // Both streams go into a compound file. shift sets its sector size: 12 gives 4096 bytes, 9
    // gives 512.
    Write(file, cryptotest::MakeCompoundFile(
                    {{u"EncryptionInfo", package.EncryptionInfo}, {u"EncryptedPackage", package.EncryptedPackage}}, shift));
    // The raw file leaves out the stream's first 8 bytes, its size field, so openssl is given only
    // cipher blocks.
    Write(raw, package.EncryptedPackage, 8);
    const std::string iv(32, '0');
    // openssl decrypts the same bytes with the package key and writes to /dev/null, so its time is
    // only the cost of the cipher. -nopad stops it from checking padding.
    const std::string peer = "openssl enc -d -aes-256-cbc -nopad -K " + Hex(package.PackageKey) + " -iv " + iv + " -in " +
                             raw + " -out /dev/null";

    std::vector<double> ours, theirs;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (int round = 0; round < 5; ++round) {
        {
            // The password step (100,000 spins) is left out: it is measured above.
            TFileStream stream(file);
            // Opening, with its password step, happens before the clock starts, so only the reads
            // are timed.
            auto reader = OpenEncryptedPackage(stream, nullptr);
            const auto start = std::chrono::steady_clock::now();
            std::uint64_t total = 0;
            while (const std::size_t n = reader->Read(buffer.data(), buffer.size())) total += n;
            ours.push_back(Seconds(start));
            // A total other than the plaintext size is printed, but the round still counts.
            if (total != std::uint64_t(megabytes << 20)) std::printf("short read: %llu\n", (unsigned long long)total);
        }
        const auto start = std::chrono::steady_clock::now();
        if (std::system(peer.c_str()) != 0) std::printf("openssl failed\n");
        theirs.push_back(Seconds(start));
    }
    // Medians of five rounds. A ratio above 1 means ours took longer than openssl.
    const double a = Median(ours), b = Median(theirs);
    std::printf("decrypt %zu MB (sectors of %u bytes): ours median %.3f s (%.0f MB/s), openssl enc median %.3f s (%.0f MB/s), ratio %.2f  (load %.1f)\n",
                megabytes, 1u << shift, a, megabytes / a, b, megabytes / b, a / b, Load());
    std::remove(file.c_str());
    std::remove(raw.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::size_t megabytes = argc > 2 ? std::size_t(std::atoi(argv[2])) : 100;
    // The fixture path is built from TABULOR_SOURCE_DIR, so the source tree must be present at
    // that path when the benchmark runs.
    PasswordStep(std::string(TABULOR_SOURCE_DIR) + "/tests/fixtures/xlsxcrypto/oct_agile_default.xlsx");
    Decrypt(folder, megabytes, argc > 3 ? unsigned(std::atoi(argv[3])) : 12u);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %ld KiB\n", usage.ru_maxrss);
}
