#include "conversion/DcvWriter.h"

#include <bit>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/DataGrid.h"

namespace tabulor {

static_assert(std::endian::native == std::endian::little,
              "row records are written as they lie in memory");

const char* const kOutputDirMessage = "The output directory cannot be created.";
const char* const kNoRowsMessage =
    "No row to convert: the date and time cells of the selected rows are all empty.";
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

}  // namespace

bool Table_to_file(const std::string& path, const TDcvWriteInput& in, std::string& error)
{
    error.clear();
    const TRowList& rows = in.rows;
    if (rows.Count() == 0) {
        error = kNoRowsMessage;
        return false;
    }
    std::vector<int> columns;
    for (int c = 1; c < in.grid.ColCount() && c < 256; ++c)
        if (in.datacols.test(static_cast<std::size_t>(c)))
            columns.push_back(c);
    const int chc = static_cast<int>(columns.size());
    if (chc == 0 || chc != rows.Channels()) {
        error = "Undefined data columns";
        return false;
    }

    const std::uint64_t R = 8 + 4 * static_cast<std::uint64_t>(chc);
    const std::uint64_t nrows = rows.Count();
    const std::uint64_t X = (4 + nrows) * R;
    if (!DcvSizeFits(nrows, chc)) {
        error = kTooLargeMessage;
        return false;
    }

    try {
        TAtomicFile out;
        out.Open(path);

        std::vector<unsigned char> header(4 * R, 0);
        PutInt32(header, 0, static_cast<std::int32_t>(R));
        PutInt32(header, 4, static_cast<std::int32_t>(nrows));
        PutInt32(header, 8, chc);
        PutInt32(header, R, static_cast<std::int32_t>(X));
        PutDouble(header, R + 4, in.now());
        PutDouble(header, 2 * R + 4, in.now());
        PutInt32(header, 3 * R + 4, 1);
        out.Write(header.data(), header.size());
        out.Write(rows.Data(), nrows * R);

        const std::string fileName = ExtractFileName(path);
        std::vector<unsigned char> block(1024);
        if (in.host) {
            in.host->ProgressStart(in.grid.ColCount() - 1);
            in.host->ProgressPosition(0);
        }
        int step = 0;
        for (int c : columns) {
            std::fill(block.begin(), block.end(), 0);
            PutShortString(block, 0, 200, fileName);
            PutShortString(block, 204, 12, "Imported");
            if (in.descrow >= 1)
                PutShortString(block, 249, 30, std::string(in.grid.Cell(c, in.descrow)));
            out.Write(block.data(), block.size());
            if (in.host)
                in.host->ProgressPosition(++step);
        }
        std::fill(block.begin(), block.end(), 0);
        PutDouble(block, 0, rows.TimeStamp(0));
        PutDouble(block, 8, rows.TimeStamp(nrows - 1));
        PutInt32(block, 16, static_cast<std::int32_t>(nrows));
        PutInt32(block, 20, static_cast<std::int32_t>(nrows));
        PutInt32(block, 24, static_cast<std::int32_t>(R));
        out.Write(block.data(), block.size());
        const unsigned char tail[4] = {0, 0, 0, 0};
        out.Write(tail, sizeof tail);
        out.Commit();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace tabulor
