/*
 * Writes ".dcv" files and works out their names and size limits. TDcvStream must be called in
 * order: Open, then AppendRows any number of times, then Finish. Open writes a header of four
 * R-byte records with placeholders. AppendRows streams the row records and keeps the first and
 * last time stamps. Finish adds a 1024-byte block for each channel, a closing block and four zero
 * bytes, patches the row count and data offset into the header, and commits the atomic file.
 * Table_to_file runs that sequence on an in-memory TRowList. Folders that Open creates are removed
 * by the destructor unless Finish succeeded.
 */
#include "conversion/DcvWriter.h"

#include <bit>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <vector>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/DataGrid.h"

namespace tabulor {

namespace {

// Removes the folders a run made for a file it did not write, innermost first; a folder that
// something else has put a file into meanwhile stays.
void RemoveMadeFolders(std::vector<std::string>& made) noexcept
{
    // `made` lists folders outermost first, so walking it backwards removes each child before its
    // parent.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::rmdir(it->c_str());
    made.clear();
}

// The missing folders of `folder` made with their parents; raises EWizardError that names the
// folder and the system's reason when one cannot be made. `made` gets the folders this call
// created, outermost first.
void CreateOutputFolder(const std::string& folder, std::vector<std::string>& made)
{
    made.clear();
    // Each missing level is made in turn, so that the one that fails is the one named.
    std::string path;
    std::size_t at = 0;
    // For example, "/d/out/" tries "" (skipped), then "/d", then "/d/out", and the loop ends at
    // the trailing slash.
    while (at < folder.size()) {
        std::size_t slash = folder.find('/', at);
        std::size_t end = slash == std::string::npos ? folder.size() : slash;
        path = folder.substr(0, end);
        at = end + 1;
        if (path.empty() || DirectoryExists(path))
            continue;
        // A file of that name (EEXIST, yet no folder) is told as "Not a directory".
        int error = ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST ? errno : 0;
        if (error == 0 && !DirectoryExists(path))
            error = ENOTDIR;
        if (error != 0) {
            // Folders made before the failing level are removed before the throw, so a failed call
            // leaves no new folders.
            RemoveMadeFolders(made);
            throw EWizardError(std::string("The output directory \"") + path +
                               "\" cannot be created: " + std::strerror(error));
        }
        made.push_back(path);
    }
}

}  // namespace

// Fields and records are copied in native byte order, which this check pins to little-endian.
static_assert(std::endian::native == std::endian::little,
              "row records are written as they lie in memory");

const char* const kNoRowsMessage =
    "No row to convert: the date and time cells of the selected rows are all empty.";
const char* const kTooLargeMessage =
    "The table is too large for a .dcv file: reduce the rows or the data columns.";

bool DcvNameFollowsInput(const std::string& v)
{
    return ExtractFileName(v) == "*";
}

std::string DcvOutputPath(const std::string& v, const std::string& current_file,
                          const std::string& data_dir)
{
    std::string folder = ExtractFilePath(v);
    if (!DcvNameFollowsInput(v))
        return NormalizedPath(folder.empty() ? data_dir + v : v);
    std::string input = folder.empty() ? current_file : folder + ExtractFileName(current_file);
    return NormalizedPath(ChangeFileExt(input, ".dcv"));
}

bool DcvSizeFits(std::uint64_t nrows, int chc)
{
    // Every size of the layout is computed in 64 bits; the file's fields are 32-bit signed.
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (chc < 1 || chc > 255 || nrows > kMax)
        return false;
    const std::uint64_t R = 8 + 4 * static_cast<std::uint64_t>(chc);
    const std::uint64_t X = (4 + nrows) * R;
    // The total is the file size: the header and rows are X, then chc+1 blocks of 1024 bytes and 4
    // bytes. For chc 2, R is 16 and the largest row count that fits is 134217531.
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
    // 25569 is the number of days from 30 December 1899 to 1 January 1970. tm_gmtoff moves the UTC
    // seconds to local wall-clock time.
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
    // The text is converted first and cut to `capacity` bytes after, so the field takes 1 +
    // capacity bytes.
    std::string bytes = Utf8ToCp1252(utf8);
    if (bytes.size() > capacity)
        bytes.resize(capacity);
    buf[at] = static_cast<unsigned char>(bytes.size());
    std::memcpy(buf.data() + at + 1, bytes.data(), bytes.size());
}

}  // namespace

TDcvStream::TDcvStream() = default;
TDcvStream::~TDcvStream()
{
    // The file object is released before the folders are removed, because a folder that still
    // holds anything stays. After a successful Finish, madeFolders_ is empty and nothing is
    // removed.
    out_.reset();
    RemoveMadeFolders(madeFolders_);
}

void TDcvStream::Open(const std::string& path, int chc, const std::function<double()>& now,
                      bool makeFolder)
{
    if (chc < 1 || chc > 255)
        throw EWizardError("Undefined data columns");
    path_ = path;
    chc_ = chc;
    R_ = 8 + 4 * static_cast<std::uint64_t>(chc);
    nrows_ = 0;
    const std::string folder = ExtractFilePath(path);
    if (makeFolder && !folder.empty())
        CreateOutputFolder(folder, madeFolders_);
    out_ = std::make_unique<TAtomicFile>();
    out_->Open(path);
    // The row count and the offset of the channel blocks are written by Finish.
    std::vector<unsigned char> header(4 * R_, 0);
    PutInt32(header, 0, static_cast<std::int32_t>(R_));
    PutInt32(header, 8, chc);
    PutDouble(header, R_ + 4, now());
    PutDouble(header, 2 * R_ + 4, now());
    PutInt32(header, 3 * R_ + 4, 1);
    out_->Write(header.data(), header.size());
}

void TDcvStream::AppendRows(const unsigned char* data, std::size_t count)
{
    if (count == 0)
        return;
    // The limit is checked against the total before anything is written, so rows that would
    // overflow the 32-bit fields are refused with an exception.
    if (!DcvSizeFits(nrows_ + count, chc_))
        throw EWizardError(kTooLargeMessage);
    // The first 8 bytes of a record are its time stamp. last_ is updated on each call, so it ends
    // as the last row's stamp.
    if (nrows_ == 0)
        std::memcpy(&first_, data, 8);
    std::memcpy(&last_, data + (count - 1) * R_, 8);
    out_->Write(data, count * R_);
    nrows_ += count;
}

void TDcvStream::Finish(const TDataGrid& grid, const t_sob& datacols, int descrow,
                        IConversionHost* host)
{
    if (nrows_ == 0)
        throw EWizardError(kNoRowsMessage);
    std::vector<int> columns;
    for (int c = 1; c < grid.ColCount() && c < 256; ++c)
        if (datacols.test(static_cast<std::size_t>(c)))
            columns.push_back(c);
    // The selected columns found in the grid must match the channel count given to Open.
    if (static_cast<int>(columns.size()) != chc_)
        throw EWizardError("Undefined data columns");
    // X is the offset of the first channel block: the four header records plus the rows.
    const std::uint64_t X = (4 + nrows_) * R_;

    const std::string fileName = ExtractFileName(path_);
    std::vector<unsigned char> block(1024);
    if (host) {
        host->ProgressStart(grid.ColCount() - 1);
        host->ProgressPosition(0);
    }
    int step = 0;
    std::string scratch;
    for (int c : columns) {
        std::fill(block.begin(), block.end(), 0);
        PutShortString(block, 0, 200, fileName);
        PutShortString(block, 204, 12, "Imported");
        // The cell of the description row in this column becomes the channel name, cut to 30
        // bytes.
        if (descrow >= 1)
            PutShortString(block, 249, 30, std::string(grid.Cell(c, descrow, scratch)));
        out_->Write(block.data(), block.size());
        if (host)
            host->ProgressPosition(++step);
    }
    // The closing block holds the first and last time stamps, the row count twice, and R.
    std::fill(block.begin(), block.end(), 0);
    PutDouble(block, 0, first_);
    PutDouble(block, 8, last_);
    PutInt32(block, 16, static_cast<std::int32_t>(nrows_));
    PutInt32(block, 20, static_cast<std::int32_t>(nrows_));
    PutInt32(block, 24, static_cast<std::int32_t>(R_));
    out_->Write(block.data(), block.size());
    const unsigned char tail[4] = {0, 0, 0, 0};
    out_->Write(tail, sizeof tail);

    const auto rows = static_cast<std::int32_t>(nrows_);
    const auto offset = static_cast<std::int32_t>(X);
    // These patch the placeholders that Open left in the header.
    out_->WriteAt(4, &rows, 4);
    out_->WriteAt(R_, &offset, 4);
    out_->Commit();
    out_.reset();
    // Once committed, the made folders belong to the file, so the destructor must not remove them.
    madeFolders_.clear();
}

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
    // These checks run before a stream is opened, so a refusal creates no folder and no file. The
    // stream's own errors arrive below as exception text.
    if (!DcvSizeFits(rows.Count(), chc)) {
        error = kTooLargeMessage;
        return false;
    }
    try {
        TDcvStream out;
        out.Open(path, chc, in.now, in.makeFolder);
        out.AppendRows(rows.Data(), rows.Count());
        out.Finish(in.grid, in.datacols, in.descrow, in.host);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace tabulor
