#include "conversion/ConversionEngine.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "Core/Utf.h"
#include "platform/AppFolders.h"
#include "platform/AsciiText.h"
#include "platform/DataGrid.h"
#include "platform/ParallelChunks.h"
#include "conversion/DcvWriter.h"
#include "conversion/Params.h"
#include "conversion/QuotedInput.h"
#include "strings/StrMan.h"
#include "conversion/WizardError.h"

namespace tabulor {

namespace {

constexpr const char* kWrongSelection = "Wrong date/time columns selection.";
constexpr const char* kUnrecognizedColumn = "Unrecognized column number.";
constexpr const char* kFloatOverflow = "Floating point overflow";

// A copy of n characters from 1-based position p; a position of 0 reads from the first one.
std::string CopyFrom(std::string_view s, std::size_t p, std::size_t n)
{
    std::size_t start = p == 0 ? 0 : p - 1;
    if (start >= s.size())
        return {};
    return std::string(s.substr(start, n));
}

// The character after the run of `letters` that starts at the first of them in `format`; empty
// when there is no such letter or the run ends the format.
std::string SeparatorAfterRun(std::string_view format, std::string_view letters)
{
    std::string upper = AsciiUpper(format);
    std::size_t p = upper.find_first_of(letters);
    if (p == std::string::npos)
        return {};
    while (p < upper.size() && letters.find(upper[p]) != std::string_view::npos)
        ++p;
    if (p >= format.size())
        return {};
    // The separator is one character, which in UTF-8 may take several bytes (a byte that is no
    // UTF-8 stands alone).
    return std::string(format.substr(p, std::max<std::size_t>(1, Utf8SequenceLength(format, p))));
}

// The milliseconds fix: the fraction after the last decimal separator padded with '0' to three
// digits, or the separator and "000" appended when there is none.
std::string FixMilliseconds(std::string_view part, const std::string& sep)
{
    if (sep.empty())
        return std::string(part);
    std::size_t p = part.rfind(sep);
    if (p == std::string_view::npos)
        return std::string(part) + sep + "000";
    std::string out(part.substr(0, p + sep.size()));
    std::string_view fraction = part.substr(p + sep.size());
    out += fraction;
    for (std::size_t n = fraction.size(); n < 3; ++n)
        out += '0';
    return out;
}

bool ParseInt32(std::string_view s, int& value)
{
    if (s.empty())
        return false;
    std::size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    if (i == s.size())
        return false;
    long long v = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9')
            return false;
        v = v * 10 + (s[k] - '0');
        if (v > std::numeric_limits<int>::max() + 1LL)
            return false;
    }
    if (s[0] == '-')
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(v);
    return true;
}


// The buffers of one thread's rows: a composed cell text is put together in `cell` (one at a
// time, never kept), a text read differently in `text`.
struct TRowScratch {
    std::string cell;
    std::string text;
};

// One table row into one record, read-only on everything it shares, so that any number of
// threads may convert rows at once.
class TRowConverter {
public:
    TRowConverter(const TDataGrid& grid, const t_expar& e, const TDateTimeReadSettings& read,
                  const std::vector<int>& columns)
        : grid_(grid), e_(e), read_(read), columns_(columns)
    {
    }

    // Fills `rec` (8 + 4 * columns bytes) from row r; false when the row is skipped. Raises
    // EWizardError for a date or time cell that does not read; a data cell that does not read is
    // written as missing and, when not empty, counted in `misses` (one entry per data column).
    bool Row(int r, unsigned char* rec, TRowScratch& buffers, std::vector<TNonNumbers>& misses) const
    {
        const t_expar& e = e_;
        std::string& scratch = buffers.text;
        auto cellOf = [this, r, &buffers](int col) { return grid_.Cell(col, r, buffers.cell); };
        int used = e.datetimecol > 0 ? e.datetimecol : e.timecol > 0 ? e.timecol : e.datecol;
        double number;
        if (!grid_.CellNumber(used, r, number) && TrimBlanks(cellOf(used)).empty())
            return false;

        double stamp;
        if (e.datetimecol > 0) {
            std::string_view cell = cellOf(e.datetimecol);
            if (e.posmili > 0) {
                std::size_t blank = cell.find(' ');
                std::string_view first = blank == std::string_view::npos ? cell : cell.substr(0, blank);
                std::string_view second =
                    blank == std::string_view::npos ? std::string_view() : cell.substr(blank + 1);
                // An absent part is left alone: "24.12.2020" with a time format reads as
                // midnight instead of failing on a made-up " .000".
                std::string a = e.posmili == 1 && !first.empty()
                                    ? FixMilliseconds(first, e.decimalseparator) : std::string(first);
                std::string b = e.posmili == 2 && !second.empty()
                                    ? FixMilliseconds(second, e.decimalseparator) : std::string(second);
                scratch = a + " " + b;
                stamp = ReadDateTime(scratch);
            } else {
                stamp = ReadDateTime(cell);
            }
        } else {
            double d = std::trunc(ReadDateTime(cellOf(e.datecol)));
            if (d == 0)
                throw EWizardError("Incorrect DateTime format");
            if (e.timecol > 0) {
                std::string_view cell = cellOf(e.timecol);
                double t = e.posmili > 0 ? ReadDateTime(FixMilliseconds(cell, e.decimalseparator))
                                         : ReadDateTime(cell);
                d += std::fabs(t - std::trunc(t));
            }
            stamp = d;
        }

        std::memcpy(rec, &stamp, 8);
        for (std::size_t j = 0; j < columns_.size(); ++j) {
            float value;
            std::uint32_t bits = kMissingValueBits;
            // A workbook's number is in the grid as the double it was: nothing to read.
            std::string_view text;
            bool isNumber = grid_.CellNumber(columns_[j], r, number);
            if (!isNumber) {
                text = TrimBlanks(cellOf(columns_[j]));
                if (text.find(',') != std::string_view::npos) {
                    scratch.assign(text);
                    std::replace(scratch.begin(), scratch.end(), ',', '.');
                    text = scratch;
                }
                isNumber = TryReadNumber(text, number);
            }
            if (isNumber) {
                value = static_cast<float>(number);
                if (std::isinf(value))
                    throw EWizardError(kFloatOverflow);
                std::memcpy(&bits, &value, 4);
            } else if (!text.empty()) {
                TNonNumbers& m = misses[j];
                if (m.count++ == 0) {
                    m.firstRow = r;
                    m.firstText.assign(TrimBlanks(cellOf(columns_[j])));
                }
            }
            std::memcpy(rec + 8 + 4 * j, &bits, 4);
        }
        return true;
    }

private:
    double ReadDateTime(std::string_view text) const
    {
        double v;
        if (!TryReadDateTime(text, read_, v))
            throw EWizardError(NotADateTimeMessage(text));
        return v;
    }

    const TDataGrid& grid_;
    const t_expar& e_;
    const TDateTimeReadSettings& read_;
    const std::vector<int>& columns_;
};

}  // namespace

std::string NonNumbersMessage(const TNonNumbers& m)
{
    // The count with its thousands grouped, as a reader of a long column would write it; the
    // comma whatever the locale, as the rest of the message is English.
    const std::string count = StringManager.FormatSize(static_cast<std::int64_t>(m.count), ",");
    const bool one = m.count == 1;
    return "column " + std::to_string(m.column) + ": " + count +
           (one ? " value is not a number and was" : " values are not numbers and were") +
           " written as missing (first at line " + std::to_string(m.firstRow) + ": " +
           QuoteInput(m.firstText) + ")";
}

// ---- row records

double TRowList::TimeStamp(std::size_t k) const
{
    double v;
    std::memcpy(&v, bytes_.data() + k * RecordSize(), 8);
    return v;
}

float TRowList::Value(std::size_t k, int j) const
{
    float v;
    std::memcpy(&v, bytes_.data() + k * RecordSize() + 8 + 4 * static_cast<std::size_t>(j), 4);
    return v;
}

void TRowList::Clear()
{
    bytes_.clear();
    bytes_.shrink_to_fit();
    count_ = 0;
    chc_ = 0;
}

void TRowList::Start(int chc, std::size_t expectedRows)
{
    Clear();
    chc_ = chc;
    bytes_.reserve(expectedRows * RecordSize());
}

void TRowList::AppendRecords(const unsigned char* data, std::size_t count)
{
    bytes_.insert(bytes_.end(), data, data + count * RecordSize());
    count_ += count;
}

unsigned char* TRowList::Append()
{
    std::size_t at = bytes_.size();
    bytes_.resize(at + RecordSize());
    ++count_;
    return bytes_.data() + at;
}

// ---- format text and column lists

bool ParseColumnNumber(const std::string& word, int colCount, int& column)
{
    std::size_t hash = word.find('#');
    std::size_t i = hash == std::string::npos ? 0 : hash + 1;
    long long n = 0;
    std::size_t digits = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, ++digits)
        n = std::min(n * 10 + (word[i] - '0'), 1LL << 40);
    if (digits == 0 || n < 1 || n > colCount - 1 || n > 255)
        return false;
    column = static_cast<int>(n);
    return true;
}

std::string TooManyColumnsMessage(int column)
{
    return "Data column " + std::to_string(column) +
           " is selected, but a .dcv file holds data columns 1 to 255 only.";
}

bool Get_datacols(const std::string& text, int colCount, t_sob& set, int* beyond)
{
    set.reset();
    if (beyond)
        *beyond = 0;
    // Only ',', '-' and digits count; any other character between two digits separates them
    // like ',' so that "2 3" is two columns and never column 23.
    std::string kept;
    bool dropped = false;
    for (char c : text) {
        bool digit = c >= '0' && c <= '9';
        if (digit || c == ',' || c == '-') {
            if (digit && dropped && !kept.empty() && kept.back() >= '0' && kept.back() <= '9')
                kept += ',';
            kept += c;
            dropped = false;
        } else {
            dropped = true;
        }
    }
    const int last = std::min(colCount - 1, 255);
    auto add = [&](long long from, long long to) {
        for (long long c = std::max(from, 1LL); c <= std::min<long long>(to, last); ++c)
            set.set(static_cast<std::size_t>(c));
        const long long high = std::min<long long>(to, colCount - 1);
        if (beyond && high > 255) {
            long long first = std::max(from, 256LL);
            if (first <= high && (*beyond == 0 || first < *beyond))
                *beyond = static_cast<int>(first);
        }
    };
    for (const std::string& item : StringManager.ExtractWords(kept, TCharSet{','})) {
        std::size_t dash = item.find('-');
        int a, b;
        if (dash == std::string::npos || dash == 0) {
            if (!ParseInt32(item, a))
                return false;
            add(a, a);
            continue;
        }
        if (!ParseInt32(std::string_view(item).substr(0, dash), a))
            return false;
        std::string_view upper = std::string_view(item).substr(dash + 1);
        if (upper.empty())
            b = colCount - 1;
        else if (!ParseInt32(upper, b))
            return false;
        add(a, b);
    }
    return true;
}

TDateTimeDefaults DateTimeDefaultsOf(const TFormatSettings& settings)
{
    TDateTimeDefaults d;
    d.dateseparator = Utf16ToUtf8(std::u16string(1, settings.DateSeparator));
    d.shortdateformat = Utf16ToUtf8(settings.ShortDateFormat);
    d.timeseparator = Utf16ToUtf8(std::u16string(1, settings.TimeSeparator));
    d.shorttimeformat = Utf16ToUtf8(settings.ShortTimeFormat);
    d.decimalseparator = Utf16ToUtf8(std::u16string(1, settings.DecimalSeparator));
    return d;
}

bool TConversionEngine::Get_expar(const std::string& timeformat, const TDateTimeDefaults& defaults,
                                  int colCount, std::string& error)
{
    error.clear();
    t_expar& e = expar_;
    e.datacols.reset();
    e.datecols.reset();
    e.datetimecol = e.datecol = e.timecol = 0;
    e.dateseparator = defaults.dateseparator;
    e.dateformat = defaults.shortdateformat;
    e.timeseparator = defaults.timeseparator;
    e.timeformat = defaults.shorttimeformat;
    e.decimalseparator = defaults.decimalseparator;
    e.posmili = 0;

    std::vector<std::string> words = StringManager.ExtractWords(AsciiUpper(timeformat), TCharSet{'#'});
    if (words.empty() || words.size() > 2) {
        error = kWrongSelection;
        return false;
    }
    auto positions = [](const std::string& w, std::size_t& pD, std::size_t& pT, std::size_t& pZ) {
        pD = static_cast<std::size_t>(StringManager.Pos(TCharSet::Of("DMY"), w));
        pT = static_cast<std::size_t>(StringManager.Pos(TCharSet::Of("HNS"), w));
        pZ = static_cast<std::size_t>(StringManager.Pos('Z', w));
    };
    // The character before the first Z; none when Z opens the word.
    auto separatorBeforeZ = [](const std::string& w, std::size_t pZ) {
        return pZ >= 2 ? w.substr(pZ - 2, 1) : std::string();
    };

    std::size_t pD, pT, pZ;
    if (words.size() == 1) {
        const std::string& w = words[0];
        positions(w, pD, pT, pZ);
        if (!ParseColumnNumber(w, colCount, e.datetimecol)) {
            error = kUnrecognizedColumn;
            return false;
        }
        e.datecols.set(static_cast<std::size_t>(e.datetimecol));
        if (pZ > 0) {
            e.decimalseparator = separatorBeforeZ(w, pZ);
            e.posmili = pT < pD ? 1 : 2;
        }
        if (pD < pT) {
            e.dateformat = CopyFrom(w, pD, pT - pD);
            e.timeformat = CopyFrom(w, pT, std::string::npos);
        } else if (pD > pT) {
            e.timeformat = CopyFrom(w, pT, pD - pT);
            e.dateformat = CopyFrom(w, pD, std::string::npos);
        }
    } else {
        for (const std::string& w : words) {
            positions(w, pD, pT, pZ);
            if (pD > 0) {
                if (!ParseColumnNumber(w, colCount, e.datecol)) {
                    error = kUnrecognizedColumn;
                    return false;
                }
                e.datecols.set(static_cast<std::size_t>(e.datecol));
                e.dateformat = std::string(TrimBlanks(CopyFrom(w, pD, std::string::npos)));
            }
            if (pT > 0) {
                if (pZ > 0)
                    e.decimalseparator = separatorBeforeZ(w, pZ);
                if (!ParseColumnNumber(w, colCount, e.timecol)) {
                    error = kUnrecognizedColumn;
                    return false;
                }
                e.datecols.set(static_cast<std::size_t>(e.timecol));
                e.timeformat = std::string(TrimBlanks(CopyFrom(w, pT, std::string::npos)));
                if (pZ > 0)
                    e.posmili = 1;
            }
        }
    }
    e.dateseparator = SeparatorAfterRun(e.dateformat, "DMY");
    e.timeseparator = SeparatorAfterRun(e.timeformat, "HNS");
    return true;
}

// ---- the conversion

int TConversionEngine::data_to_file(const TDataGrid& grid, const TConversionSettings& settings,
                                    TWizardFiles& files, TParams& params, IConversionHost& host)
{
    int result = -1;
    int failingRow = 0;  // the row being converted when an error arose, 0 outside the rows
    int rowsAfter = 0;   // table rows after that row
    try {
        rows_.Clear();
        nonNumbers_.clear();
        t_expar& e = expar_;
        const int h = grid.RowCount() - 1;
        e.start_row = settings.start_row;
        e.end_row = std::min(settings.end_row, h);
        e.descrow = settings.descrow;

        std::string error;
        if (!Get_expar(settings.timeformat, settings.defaults, grid.ColCount(), error))
            throw EWizardError(error);
        int beyond = 0;
        if (!Get_datacols(settings.datacolumns, grid.ColCount(), e.datacols, &beyond))
            throw EWizardError("The data columns \"" + settings.datacolumns +
                               "\" are not a list of column numbers such as 2,4-6,9-.");
        // Dropping them would write a file that lacks columns the user asked for.
        if (beyond > 0)
            throw EWizardError(TooManyColumnsMessage(beyond));

        TDateTimeReadSettings read;
        read.dateseparator = e.dateseparator;
        read.timeseparator = e.timeseparator;
        read.decimalseparator = e.decimalseparator;
        read.order = DateOrderOf(AsciiLower(e.dateformat));
        read.currentYear = settings.currentYear > 0 ? settings.currentYear : CurrentYear();

        if (e.start_row < 1 || e.start_row > h)
            throw EWizardError("First line is out of range");
        if (e.end_row < 1 || e.end_row > h)
            throw EWizardError("Last line is out of range");
        if (e.end_row < e.start_row)
            throw EWizardError("Boundary lines mismatch");
        if (e.datacols.none())
            throw EWizardError("Undefined data columns");
        for (int c : {e.datetimecol, e.datecol, e.timecol})
            if (c > 0 && e.datacols.test(static_cast<std::size_t>(c)))
                throw EWizardError("Time and data columns mismatch");
        if (!((e.datetimecol == 0 && e.datecol >= 1) ||
              (e.datetimecol >= 1 && e.datecol == 0 && e.timecol == 0)))
            throw EWizardError("Incorrect DateTime format");

        std::vector<int> columns;
        for (int c = 1; c < grid.ColCount() && c < 256; ++c)
            if (e.datacols.test(static_cast<std::size_t>(c)))
                columns.push_back(c);
        const int chc = static_cast<int>(columns.size());
        const std::size_t R = 8 + 4 * static_cast<std::size_t>(chc);

        // With the output named up front the rows go straight into the new file; where that
        // file cannot be started, the rows are kept and the same failure is reported after
        // them, as without streaming.
        std::optional<TDcvStream> stream;
        std::string streamPath;
        if (params.Has(pfOutput)) {
            try {
                streamPath = DcvOutputPath(params.GetParamValue("-dcv"), files.current_file,
                                           files.data_dir);
                stream.emplace();
                stream->Open(streamPath, chc, clock_ ? clock_ : std::function<double()>(LocalNowAsDays),
                             true);
            } catch (const std::exception&) {
                stream.reset();
            }
        }

        host.ProgressStart(h);
        const std::size_t rowCount = static_cast<std::size_t>(e.end_row - e.start_row + 1);
        rows_.Start(chc, stream ? 0 : rowCount);

        // Rows are converted in chunks on every core; each chunk's records are handed on in row
        // order on this thread, so the file and the row list are those of the one-core run.
        const int threads = ThreadsFor(settings.threads);
        std::size_t perChunk = settings.chunkRows;
        if (perChunk == 0)
            // Small enough that the records waiting to be handed on stay a few megabytes.
            perChunk = std::clamp<std::size_t>(rowCount / (static_cast<std::size_t>(threads) * 8),
                                               1024, 4096);
        const std::size_t chunks = (rowCount + perChunk - 1) / perChunk;
        struct Chunk {
            std::vector<unsigned char> records;
            std::size_t count = 0;
            int failedRow = 0;  // the row that raised, 0 none
            std::exception_ptr error;
            std::vector<TNonNumbers> misses;
        };
        std::vector<Chunk> parts(chunks);
        TRowConverter convert(grid, e, read, columns);
        std::atomic<bool> abandon{false};

        auto task = [&](int, std::size_t c) {
            if (abandon.load())
                return false;
            Chunk& part = parts[c];
            const int first = e.start_row + static_cast<int>(c * perChunk);
            const int last = std::min(e.end_row, first + static_cast<int>(perChunk) - 1);
            part.records.resize(static_cast<std::size_t>(last - first + 1) * R);
            part.misses.assign(columns.size(), TNonNumbers());
            TRowScratch scratch;
            for (int r = first; r <= last; ++r) {
                try {
                    if (convert.Row(r, part.records.data() + part.count * R, scratch, part.misses))
                        ++part.count;
                } catch (...) {
                    part.failedRow = r;
                    part.error = std::current_exception();
                    return false;
                }
            }
            return true;
        };
        std::vector<TNonNumbers> misses(columns.size());
        for (std::size_t j = 0; j < columns.size(); ++j)
            misses[j].column = columns[j];
        std::size_t handed = 0;
        bool failed = false;
        std::exception_ptr writeError;
        auto done = [&](std::size_t n) {
            for (; handed < n; ++handed) {
                Chunk& part = parts[handed];
                // Rows after a failing one were never reached in the one-core run.
                if (failed) {
                    part = Chunk();
                    continue;
                }
                failed = part.failedRow > 0;
                // Chunks are handed on in row order: the first miss kept is the file's first.
                for (std::size_t j = 0; j < part.misses.size(); ++j) {
                    TNonNumbers& m = part.misses[j];
                    if (m.count == 0)
                        continue;
                    if (misses[j].count == 0) {
                        misses[j].firstRow = m.firstRow;
                        misses[j].firstText = std::move(m.firstText);
                    }
                    misses[j].count += m.count;
                }
                part.misses = std::vector<TNonNumbers>();
                if (part.count > 0) {
                    const unsigned char* data = part.records.data();
                    if (stream && !writeError) {
                        try {
                            stream->AppendRows(data, part.count);
                        } catch (...) {
                            writeError = std::current_exception();
                            abandon = true;
                        }
                    } else if (!stream) {
                        rows_.AppendRecords(data, part.count);
                    }
                }
                part.records = std::vector<unsigned char>();
                const int lastRow = part.failedRow > 0
                                        ? part.failedRow
                                        : std::min(e.end_row, e.start_row + static_cast<int>((handed + 1) * perChunk) - 1);
                host.ProgressPosition(lastRow);
            }
        };
        // A window of chunks ahead of the one being handed on keeps the waiting records to a few
        // megabytes even when this thread is slow to run.
        RunChunks(chunks, threads, task, done, static_cast<std::size_t>(threads) + 2);
        for (const Chunk& part : parts) {
            if (part.error) {
                failingRow = part.failedRow;
                rowsAfter = grid.RowCount() - 1 - part.failedRow;
                std::rethrow_exception(part.error);
            }
        }
        if (writeError)
            std::rethrow_exception(writeError);
        for (TNonNumbers& m : misses)
            if (m.count > 0)
                nonNumbers_.push_back(std::move(m));

        bool write = true;
        // The folder chosen in the save dialog becomes the data folder, and a recent one, only
        // once the file is written there: a failed save may name a folder that does not exist.
        std::string chosenFolder;
        if (stream) {
            files.current_file = streamPath;
            stream->Finish(grid, e.datacols, e.descrow, &host);
            result = 1;
            write = false;
        } else if (params.Has(pfOutput)) {
            files.current_file = DcvOutputPath(params.GetParamValue("-dcv"), files.current_file,
                                               files.data_dir);
        } else {
            std::string proposed = ChangeFileExt(ExtractFileName(files.current_file), ".dcv");
            std::optional<std::string> chosen = host.AskSaveFile(files.data_dir, proposed);
            if (chosen) {
                chosenFolder = ExtractFilePath(*chosen);
                files.current_file = *chosen;
            } else {
                write = false;
                result = 0;
            }
        }
        if (write) {
            TDcvWriteInput input{rows_, e.datacols, e.descrow, grid};
            input.host = &host;
            input.makeFolder = params.Has(pfOutput);
            if (clock_)
                input.now = clock_;
            if (!Table_to_file(files.current_file, input, error))
                throw EWizardError(error);
            result = 1;
            if (!chosenFolder.empty()) {
                files.data_dir = chosenFolder;
                host.AddRecentFolder(files.data_dir);
            }
        }
    } catch (const std::exception& ex) {
        // The full message: a cell text may hold a NUL byte, which what() would cut.
        auto* own = dynamic_cast<const EVevaRuzException*>(&ex);
        std::string text = own ? Utf16ToUtf8(own->Message()) : std::string(ex.what());
        // A table too big for the memory is told in words, not by the exception's class name.
        if (dynamic_cast<const std::bad_alloc*>(&ex))
            text = "Not enough memory to convert the table.";
        if (failingRow > 0)
            text = "Line: " + std::to_string(failingRow) + "  " + text;
        if (params.Has(pfFolder)) {
            host.AppendInfoLog(text);
        } else {
            if (!text.empty())
                host.ShowError(text);
            int lines = host.PreviewLineCount();
            if (failingRow > 0 && lines > rowsAfter)
                host.SetPreviewLine(lines - rowsAfter);
        }
        result = -1;
    }
    host.ProgressHide();
    params.Clear(pfContinue);
    return result;
}

}  // namespace tabulor
