#include "conversion/DcvWriter.h"

#include <bit>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/AppFolders.h"
#include "platform/Cp1252.h"
#include "platform/DataGrid.h"

namespace tabulor {

static_assert(std::endian::native == std::endian::little,
              "row records are written as they lie in memory");

const char* const kOutputDirMessage = "The output directory cannot be created.";
const char* const kTooLargeMessage =
    "The table is too large for a .dcv file: reduce the rows or the data columns.";

std::string DcvOutputPath(const std::string& v, const std::string& current_file,
                          const std::string& data_dir)
{
    std::string folder = ExtractFilePath(v);
    std::string name = v.substr(folder.size());
    if (!folder.empty()) {
        if (!ForceDirectories(folder))
            throw EWizardError(kOutputDirMessage);
    }
    if (name != "*")
        return folder.empty() ? data_dir + v : v;
    std::string input = folder.empty() ? current_file : folder + ExtractFileName(current_file);
    return ChangeFileExt(input, ".dcv");
}

bool DcvSizeFits(std::uint64_t nrows, int chc)
{
    // Every size of the layout is computed in 64 bits; the file's fields are 32-bit signed.
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (chc < 1 || chc > 255 || nrows > kMax)
        return false;
    const std::uint64_t R = 8 + 4 * static_cast<std::uint64_t>(chc);
    const std::uint64_t X = (4 + nrows) * R;
    const std::uint64_t total = X + 1024 * (static_cast<std::uint64_t>(chc) + 1) + 4;
    return X <= kMax && total <= kMax;
}

double LocalNowAsDays()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Local wall-clock seconds since 1970 divided into days, shifted to 30 December 1899.
    long long localSeconds = static_cast<long long>(t) + local.tm_gmtoff;
    return 25569.0 + (static_cast<double>(localSeconds) + ms / 1000.0) / 86400.0;
}

namespace {

// Assembles the file in memory block by block and streams it to a file descriptor.
class BlockWriter {
public:
    explicit BlockWriter(int fd) : fd_(fd) {}
    bool Write(const void* data, std::size_t size)
    {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t n = ::write(fd_, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_;
};

void PutInt32(std::vector<unsigned char>& buf, std::size_t at, std::int32_t v)
{
    std::memcpy(buf.data() + at, &v, 4);
}
void PutDouble(std::vector<unsigned char>& buf, std::size_t at, double v)
{
    std::memcpy(buf.data() + at, &v, 8);
}
// A length byte and at most `capacity` bytes of Windows-1252 text; the rest stays zero.
void PutShortString(std::vector<unsigned char>& buf, std::size_t at, std::size_t capacity,
                    const std::string& utf8)
{
    std::string bytes = Utf8ToCp1252(utf8);
    if (bytes.size() > capacity)
        bytes.resize(capacity);
    buf[at] = static_cast<unsigned char>(bytes.size());
    std::memcpy(buf.data() + at + 1, bytes.data(), bytes.size());
}

// A temporary file beside the target, created exclusively with the usual permissions.
int CreateTemporary(const std::string& path, std::string& tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

bool Table_to_file(const std::string& path, const TDcvWriteInput& in, std::string& error)
{
    error.clear();
    const TRowList& rows = in.rows;
    if (rows.Count() == 0)
        return false;
    std::vector<int> columns;
    for (int c = 1; c < in.grid.ColCount() && c < 256; ++c)
        if (in.datacols.test(static_cast<std::size_t>(c)))
            columns.push_back(c);
    const int chc = static_cast<int>(columns.size());
    if (chc == 0 || chc != rows.Channels())
        return false;

    const std::uint64_t R = 8 + 4 * static_cast<std::uint64_t>(chc);
    const std::uint64_t nrows = rows.Count();
    const std::uint64_t X = (4 + nrows) * R;
    if (!DcvSizeFits(nrows, chc)) {
        error = kTooLargeMessage;
        return false;
    }

    std::string tempPath;
    int fd = CreateTemporary(path, tempPath);
    if (fd < 0)
        return false;
    BlockWriter out(fd);
    bool ok = true;

    std::vector<unsigned char> header(4 * R, 0);
    PutInt32(header, 0, static_cast<std::int32_t>(R));
    PutInt32(header, 4, static_cast<std::int32_t>(nrows));
    PutInt32(header, 8, chc);
    PutInt32(header, R, static_cast<std::int32_t>(X));
    PutDouble(header, R + 4, in.now());
    PutDouble(header, 2 * R + 4, in.now());
    PutInt32(header, 3 * R + 4, 1);
    ok = out.Write(header.data(), header.size());
    ok = ok && out.Write(rows.Data(), nrows * R);

    const std::string fileName = ExtractFileName(path);
    std::vector<unsigned char> block(1024);
    if (in.host) {
        in.host->ProgressStart(in.grid.ColCount() - 1);
        in.host->ProgressPosition(0);
    }
    int step = 0;
    for (int c : columns) {
        if (!ok)
            break;
        std::fill(block.begin(), block.end(), 0);
        PutShortString(block, 0, 200, fileName);
        PutShortString(block, 204, 12, "Imported");
        if (in.descrow >= 1)
            PutShortString(block, 249, 30, std::string(in.grid.Cell(c, in.descrow)));
        ok = out.Write(block.data(), block.size());
        if (in.host)
            in.host->ProgressPosition(++step);
    }
    std::fill(block.begin(), block.end(), 0);
    PutDouble(block, 0, rows.TimeStamp(0));
    PutDouble(block, 8, rows.TimeStamp(nrows - 1));
    PutInt32(block, 16, static_cast<std::int32_t>(nrows));
    PutInt32(block, 20, static_cast<std::int32_t>(nrows));
    PutInt32(block, 24, static_cast<std::int32_t>(R));
    ok = ok && out.Write(block.data(), block.size());
    const unsigned char tail[4] = {0, 0, 0, 0};
    ok = ok && out.Write(tail, sizeof tail);

    ok = (::close(fd) == 0) && ok;
    if (ok && std::rename(tempPath.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

}  // namespace tabulor
