#pragma once
// The conversion engine: reads the data grid with the settings of the settings page, turns each
// selected row into a time-stamped record of 32-bit values and writes the ".dcv" file.
// It knows no window: what it asks the user or reports goes through IConversionHost.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Core/FormatSettings.h"
#include "conversion/DateTimeText.h"

namespace tabulor {

class TDataGrid;
class TParams;

// A set of column numbers 0..255; columns above 255 can never be converted.
using t_sob = std::bitset<256>;

// The conversion parameters of the last conversion.
struct t_expar {
    int start_row = 0;
    int end_row = 0;
    int datetimecol = 0;  // date and time in one cell; 0 none
    int datecol = 0;      // date of separate date and time cells; 0 none
    int timecol = 0;      // time of separate date and time cells; 0 none
    std::string timeseparator;  // one character, empty for none
    std::string timeformat;
    std::string dateseparator;  // one character, empty for none
    std::string dateformat;
    t_sob datacols;
    int descrow = 0;  // row that names the channels; 0 or less: none
    int posmili = 0;  // 0 none, 1 first part, 2 second part of the cell gets the milliseconds fix
    std::string decimalseparator;
    t_sob datecols;
};

// The system's date and time defaults, used where the format text leaves them open: the
// process regional settings' (the C locale gives "/", "M/d/yyyy", ":", "h:mm AMPM", ".").
struct TDateTimeDefaults {
    std::string dateseparator;
    std::string shortdateformat;
    std::string timeseparator;
    std::string shorttimeformat;
    std::string decimalseparator;
};

TDateTimeDefaults DateTimeDefaultsOf(const TFormatSettings& settings);

// The controls of the settings page that the conversion reads.
struct TConversionSettings {
    std::string timeformat;   // the date-time format text, e.g. "1DD.MM.YYYY HH:NN:SS"
    std::string datacolumns;  // the data-columns text, e.g. "2,4-6,9-"
    int start_row = 0;
    int end_row = 0;
    int descrow = 0;
    TDateTimeDefaults defaults = DateTimeDefaultsOf(ProcessFormatSettings());
    // Years written with two digits fall within 50 years either side of this one; 0 takes the
    // year of the clock.
    int currentYear = 0;
    // Threads converting rows: 0 every core the process may use, 1 the one-core run; and rows
    // per chunk (0: chosen from the size). The result is the same whatever they are.
    int threads = 0;
    std::size_t chunkRows = 0;
};

// The files the window and the engine share: the input (then the written ".dcv" file) and the
// current data folder (with its trailing '/').
struct TWizardFiles {
    std::string current_file;
    std::string data_dir;
};

// What the engine needs from the window; tests answer from a script.
class IConversionHost {
public:
    virtual ~IConversionHost() = default;
    // The save dialog: opens in `folder`, proposes `proposedName`, default extension "dcv", asks
    // before replacing an existing file. No value: the user cancelled.
    virtual std::optional<std::string> AskSaveFile(const std::string& folder,
                                                   const std::string& proposedName) = 0;
    // An error message box with an OK button.
    virtual void ShowError(const std::string& text) = 0;
    // One line appended to the Info log (folder batch runs report there instead of a box).
    virtual void AppendInfoLog(const std::string& line) = 0;
    // The folder of a file chosen in the save dialog goes to the top of the recent folders.
    virtual void AddRecentFolder(const std::string& folder) {}
    // The text preview: its line count, and the line shown in the "Go to line" box.
    virtual int PreviewLineCount() const { return 0; }
    virtual void SetPreviewLine(int line) {}
    // The progress bar.
    virtual void ProgressStart(int maximum) {}
    virtual void ProgressPosition(int position) {}
    virtual void ProgressHide() {}
};

// The row records of a conversion: R = 8 + 4 * chc bytes each, laid out exactly as the rows of
// the ".dcv" file (a float64 time stamp, then chc float32 values), one after another.
class TRowList {
public:
    std::size_t Count() const { return count_; }
    int Channels() const { return chc_; }
    std::size_t RecordSize() const { return 8 + 4 * static_cast<std::size_t>(chc_); }
    double TimeStamp(std::size_t k) const;
    float Value(std::size_t k, int j) const;
    const unsigned char* Data() const { return bytes_.data(); }
    void Clear();

    // Used by the engine while converting.
    void Start(int chc, std::size_t expectedRows);
    unsigned char* Append();
    // `count` records of RecordSize() bytes each.
    void AppendRecords(const unsigned char* data, std::size_t count);

private:
    std::vector<unsigned char> bytes_;
    std::size_t count_ = 0;
    int chc_ = 0;
};

// Non-empty cells of one data column that did not read as numbers and were written as missing.
struct TNonNumbers {
    int column = 0;
    std::size_t count = 0;
    int firstRow = 0;        // the table row of the first of them
    std::string firstText;   // its text, trimmed
};

// The warning for one column: "column 4: 1,200 values are not numbers and were written as
// missing (first at line 7: '1.013,25')".
std::string NonNumbersMessage(const TNonNumbers& column);

// The 32-bit float written for an empty or non-numeric data cell.
constexpr std::uint32_t kMissingValueBits = 0xFEA58275u;

class TConversionEngine {
public:
    // Runs one conversion: -1 failed (already reported through the host), 0 the user cancelled
    // the save dialog, 1 the file was written. Clears the "-c" option whatever the result.
    int data_to_file(const TDataGrid& grid, const TConversionSettings& settings,
                     TWizardFiles& files, TParams& params, IConversionHost& host);

    // Reads the date-time format text into the date and time fields of expar. False on failure,
    // with the message in `error` (empty when the failure has no message).
    bool Get_expar(const std::string& timeformat, const TDateTimeDefaults& defaults, int colCount,
                   std::string& error);

    // The clock of the file's creation-time fields (days since 30 December 1899); tests pin it.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

    const t_expar& expar() const { return expar_; }
    // The records of the last conversion. A conversion that writes to a file named up front (the
    // "-dcv" option) streams them into it and keeps none.
    const TRowList& row_list() const { return rows_; }
    // Frees the row records of the last conversion (on closing the window).
    void FreeRows() { rows_.Clear(); }
    // The data columns of the last conversion that held text that is no number, in column order;
    // empty when every non-empty cell read.
    const std::vector<TNonNumbers>& nonNumbers() const { return nonNumbers_; }

private:
    t_expar expar_;
    TRowList rows_;
    std::vector<TNonNumbers> nonNumbers_;
    std::function<double()> clock_;
};

// The column number of one word of the format text: the digits after its first '#' (from its
// start when it has none), valid when within 1..colCount-1 and not above 255.
bool ParseColumnNumber(const std::string& word, int colCount, int& column);

// Reads a data-columns text such as "2,4-6,9-" into a column set; false when a number does not
// read. Only columns 1..colCount-1 (and not above 255) are kept; `beyond`, when given, gets the
// first selected table column above 255 (0 when none), which a ".dcv" file cannot hold.
bool Get_datacols(const std::string& text, int colCount, t_sob& set, int* beyond = nullptr);

// The message that refuses a selection reaching past what a ".dcv" file can hold.
std::string TooManyColumnsMessage(int column);

}  // namespace tabulor
