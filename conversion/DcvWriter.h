#pragma once
// The ".dcv" file: four header records, one record per row, a channel block per data column,
// a summary block and four zero bytes. The file takes its name only when complete (TAtomicFile),
// so a failure or a kill leaves no partial file and keeps an existing one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/WizardError.h"
#include "conversion/ConversionEngine.h"

namespace tabulor {

class TDataGrid;
class TAtomicFile;

extern const char* const kTooLargeMessage;
extern const char* const kNoRowsMessage;

// The output path for the "-dcv" option value `v`, without the "." and ".." steps that name no
// other folder (NormalizedPath). Its folder is made only when the file is written
// (TDcvStream::Open), so a run that fails leaves no new folder behind.
std::string DcvOutputPath(const std::string& v, const std::string& current_file,
                          const std::string& data_dir);

// Whether the "-dcv" option value `v` names each output after its input: "*" as its name.
bool DcvNameFollowsInput(const std::string& v);

// Whether a file of `nrows` records of `chc` data columns keeps every size and offset within the
// format's 32-bit signed fields.
bool DcvSizeFits(std::uint64_t nrows, int chc);

// The local date and time as days since 30 December 1899.
double LocalNowAsDays();

struct TDcvWriteInput {
    const TRowList& rows;
    const t_sob& datacols;
    int descrow;
    const TDataGrid& grid;
    // Read twice, for the two creation-time fields.
    std::function<double()> now = LocalNowAsDays;
    // Steps the progress bar once per channel block (the caller hides it).
    IConversionHost* host = nullptr;
    // The missing folders of the path are made (the "-dcv" option's rule).
    bool makeFolder = false;
};

// A ".dcv" file written as its rows arrive: Open writes the header with the counts still open,
// AppendRows adds records, Finish writes the channel and summary blocks, completes the header and
// gives the file its name. Until then the target is untouched; a stream dropped unfinished
// leaves nothing behind, not even the folders that Open made for it. Every failure raises: a
// file error names the path and the reason.
class TDcvStream {
public:
    TDcvStream();
    ~TDcvStream();
    TDcvStream(const TDcvStream&) = delete;
    TDcvStream& operator=(const TDcvStream&) = delete;

    // `makeFolder`: the missing folders of `path` are made first (the "-dcv" option's rule).
    void Open(const std::string& path, int chc, const std::function<double()>& now,
              bool makeFolder = false);
    // `count` records of 8 + 4 * chc bytes each, laid out as in the file.
    void AppendRows(const unsigned char* data, std::size_t count);
    // Raises EWizardError with kNoRowsMessage when no row came, kTooLargeMessage when the rows
    // outgrow the format. Steps the host's progress bar once per channel block.
    void Finish(const TDataGrid& grid, const t_sob& datacols, int descrow, IConversionHost* host);
    std::uint64_t Rows() const { return nrows_; }

private:
    std::unique_ptr<TAtomicFile> out_;
    std::string path_;
    int chc_ = 0;
    std::uint64_t R_ = 0;
    std::uint64_t nrows_ = 0;
    double first_ = 0, last_ = 0;
    std::vector<std::string> madeFolders_;  // outermost first; removed unless the file is named
};

// Writes the file at `path`. False on failure; `error` then holds the message for the user,
// which for a file error names the path and the system's reason.
bool Table_to_file(const std::string& path, const TDcvWriteInput& input, std::string& error);

}  // namespace tabulor
