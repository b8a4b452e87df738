#include "conversion/DelimitedReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/DataGrid.h"
#include "platform/ParallelChunks.h"
#include "platform/TextLines.h"
#include "conversion/WizardError.h"

namespace tabulor {

namespace {

constexpr char kQuote = '"';
constexpr char kVerticalTab = '\v';

bool OddQuotes(std::string_view line)
{
    return (std::count(line.begin(), line.end(), kQuote) & 1) != 0;
}

// One field of a line: a span of the text (no copy) or a text of the parser's own. Twelve bytes,
// since a line may hold millions of fields.
struct Field {
    std::uint32_t offset = 0;  // in the line's base text; the parser's text number when owned
    std::uint32_t length = 0;
    bool isOwned = false;
};

class LineParser {
public:
    LineParser(std::string_view delimiter) : delim_(delimiter) {}

    // Splits the line at [lineBegin, lineEnd) of `base`; offsets of spans are into `base`.
    void Parse(std::string_view base, std::size_t lineBegin, std::size_t lineEnd,
               std::vector<Field>& fields)
    {
        fields.clear();
        owned_.clear();
        // Grid text blocks end at 4 GiB; a longer base cannot come from one.
        if (base.size() > 0xFFFFFFFFu)
            throw std::length_error("Line too long");
        std::size_t rb = lineBegin;  // r is base[rb, re)
        const std::size_t re = lineEnd;
        auto rView = [&]() { return base.substr(rb, re - rb); };
        auto findDelim = [&]() -> std::size_t {
            std::size_t p = rView().find(delim_);
            return p == std::string_view::npos ? 0 : p + 1;  // 1-based, 0 none
        };
        std::size_t d;
        while ((d = findDelim()) != 0) {
            long long dd = static_cast<long long>(d);
            while (re - rb >= 2 && base[rb] == ' ') {
                ++rb;
                --dd;
            }
            Field f;
            if (rb < re && base[rb] == kQuote) {
                ++rb;
                std::size_t k = ClosingQuotePos(kQuote, rView());
                if (k >= 1) {
                    SetField(f, base, rb, k - 1, true);
                    rb += k;
                }
                // Whatever stands between the closing quote and the next delimiter is dropped;
                // with no delimiter left, the rest of the line goes.
                std::size_t next = findDelim();
                if (next != 0) {
                    dd = static_cast<long long>(next);
                } else {
                    dd = 0;
                    rb = re;
                }
            } else if (dd > 1) {
                SetField(f, base, rb, static_cast<std::size_t>(dd - 1), false);
            }
            fields.push_back(f);
            if (dd > 0) {
                // Removes the field and the whole (possibly multi-byte) delimiter.
                rb += static_cast<std::size_t>(dd - 1) + delim_.size();
                rb = std::min(rb, re);
            }
        }
        if (rb < re) {
            while (re - rb >= 2 && base[rb] == ' ')
                ++rb;
            Field f;
            if (base[rb] == kQuote) {
                std::size_t b = rb + 1, e = re;
                if (e > b && base[e - 1] == kQuote)
                    --e;
                SetField(f, base, b, e - b, true);
            } else {
                SetField(f, base, rb, re - rb, false);
            }
            fields.push_back(f);
        }
    }

    const std::string& Owned(const Field& f) const { return owned_[f.offset]; }

private:
    void SetField(Field& f, std::string_view base, std::size_t at, std::size_t len, bool quoted)
    {
        std::string_view text = base.substr(at, len);
        bool collapse = quoted && text.find(kQuote) != std::string_view::npos;
        bool vt = text.find(kVerticalTab) != std::string_view::npos;
        if (!collapse && !vt) {
            f.offset = static_cast<std::uint32_t>(at);
            f.length = static_cast<std::uint32_t>(len);
            return;
        }
        f.isOwned = true;
        f.offset = static_cast<std::uint32_t>(owned_.size());
        owned_.push_back(collapse ? CollapseDoubledChar(kQuote, text) : std::string(text));
        if (vt)
            owned_.back() = ExpandCellLineBreaks(owned_.back());
    }

    std::string_view delim_;
    std::vector<std::string> owned_;
};

}  // namespace

std::string DelimiterText(char32_t code)
{
    std::string s;
    AppendUtf8(s, code);
    return s;
}

std::size_t ClosingQuotePos(char quote, std::string_view text)
{
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == quote) {
            ++run;
            if (i + 1 == text.size())
                return i + 1;
        } else {
            if (run & 1)
                return i;  // the 1-based position of the run's last quote
            run = 0;
        }
    }
    return 0;
}

std::string CollapseDoubledChar(char quote, std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == quote && i + 1 < text.size() && text[i + 1] == quote)
            ++i;
    }
    return out;
}

std::string ExpandCellLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == kVerticalTab)
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

void LoadFromCSVText(TDataGrid& grid, std::string&& text, const TCsvLoadOptions& options)
{
    LoadFromCSVLines(grid, TTextLines(std::move(text)), 0, options);
}

namespace {

// Rows a chunk of the parse takes when the caller leaves it open: enough to make a thread's
// start-up cost nothing, few enough to spread a table over every core and move the progress bar.
std::size_t RowsPerChunk(std::size_t rows, int threads, std::size_t requested)
{
    if (requested > 0)
        return requested;
    constexpr std::size_t kMinRows = 8192;
    std::size_t perChunk = (rows + static_cast<std::size_t>(threads) * 8 - 1) /
                           (static_cast<std::size_t>(threads) * 8);
    return std::max(perChunk, kMinRows);
}

}  // namespace

void LoadFromCSVLines(TDataGrid& grid, const TTextLines& lines, std::size_t firstLine,
                      const TCsvLoadOptions& options)
{
    if (options.delimiter.empty())
        throw EWizardError("wrong delimiter selected");
    firstLine = std::min(firstLine, lines.size());
    const std::size_t total = lines.size() - firstLine;
    if (total == 0)
        throw EWizardError("File is empty");
    std::size_t limit = options.maxRows > 0 ? std::min<std::size_t>(total, options.maxRows) : total;
    if (limit > static_cast<std::size_t>(std::numeric_limits<int>::max() - options.startRow - 1))
        throw EWizardError("The text has too many lines for the grid.");

    const int threads = ThreadsFor(options.threads);
    const int block = grid.AdoptText(lines.Buffer());
    struct Unpin {
        TDataGrid& g;
        ~Unpin() { g.UnpinText(); }
    } unpin{grid};
    // The grid keeps the bytes from here on; this view stays valid while it holds them.
    const std::string_view all = grid.AdoptedText(block);
    auto lineText = [&](std::size_t i) {
        return LineAt(all, lines.Offset(firstLine + i), lines.Offset(firstLine + i + 1));
    };

    // Which lines hold an odd number of quotes: the one scan of every byte, on every core.
    std::vector<unsigned char> odd(total);
    const std::size_t oddChunk = RowsPerChunk(total, threads, options.chunkRows);
    RunChunks((total + oddChunk - 1) / oddChunk, threads, [&](int, std::size_t c) {
        std::size_t end = std::min(total, (c + 1) * oddChunk);
        for (std::size_t i = c * oddChunk; i < end; ++i)
            odd[i] = OddQuotes(lineText(i)) ? 1 : 0;
        return true;
    });

    // The rows: a quoted field cut by a line end leaves an odd number of quotes on both lines,
    // which then make one row. The joined line is not tested again, and the last line of the
    // text joins too. Only where each chunk of rows starts is kept.
    const std::size_t rowChunk = RowsPerChunk(limit, threads, options.chunkRows);
    std::vector<std::size_t> chunkLine;  // first line of each chunk, then the line after the last
    std::size_t rows = 0, line = 0;
    while (line < total && rows < limit) {
        if (rows % rowChunk == 0)
            chunkLine.push_back(line);
        line += (line + 1 < total && odd[line] && odd[line + 1]) ? 2 : 1;
        ++rows;
    }
    chunkLine.push_back(line);
    const std::size_t chunks = chunkLine.size() - 1;

    // Rows from the start row on are replaced by the text's.
    if (grid.RowCount() > options.startRow)
        grid.SetRowCount(options.startRow);
    // One more for the header row that the wizard inserts on top.
    grid.ReserveRows(options.startRow + static_cast<int>(rows) + 1);
    grid.SetRowCount(options.startRow + static_cast<int>(rows));

    std::vector<TDataGrid::TRowWriter> writers = grid.MakeWriters(block, threads, options.roomForColumnZero);
    struct Merge {
        TDataGrid& g;
        std::vector<TDataGrid::TRowWriter>& w;
        ~Merge() { g.MergeWriters(w); }
    } merge{grid, writers};

    int lastPercent = -1;
    if (options.progress) {
        options.progress(0);
        lastPercent = 0;
    }
    auto parseChunk = [&](int worker, std::size_t c) {
        TDataGrid::TRowWriter& out = writers[static_cast<std::size_t>(worker)];
        LineParser parser(options.delimiter);
        std::vector<Field> fields;
        std::string joined;
        const std::size_t end = chunkLine[c + 1];
        int q = options.startRow + static_cast<int>(c * rowChunk);
        for (std::size_t i = chunkLine[c]; i < end; ++q) {
            std::string_view text = lineText(i);
            const std::size_t at = lines.Offset(firstLine + i);
            // The same test as the walk above, so the chunk sees the rows it saw.
            bool join = i + 1 < total && odd[i] && odd[i + 1];
            if (join) {
                joined.assign(text);
                joined += "\r\n";
                joined.append(lineText(i + 1));
                parser.Parse(joined, 0, joined.size(), fields);
                i += 2;
            } else {
                parser.Parse(all, at, at + text.size(), fields);
                i += 1;
            }
            out.BeginRow(q, options.startCol + static_cast<int>(fields.size()));
            for (std::size_t k = 0; k < fields.size(); ++k) {
                int col = options.startCol + static_cast<int>(k);
                const Field& f = fields[k];
                if (f.isOwned)
                    out.SetText(col, parser.Owned(f));
                else if (join)
                    out.SetText(col, std::string_view(joined).substr(f.offset, f.length));
                else if (f.length > 0)
                    out.SetSpan(col, f.offset, f.length);
            }
        }
        return true;
    };
    RunChunks(chunks, threads, parseChunk, [&](std::size_t done) {
        if (!options.progress)
            return;
        // Lines consumed, or rows read against the limit: each whole percentage once.
        std::size_t of = options.maxRows > 0 ? limit : total;
        std::size_t at = options.maxRows > 0 ? std::min(done * rowChunk, rows) : chunkLine[done];
        if (done == chunks)
            at = of;
        int percent = static_cast<int>(std::lround(100.0 * static_cast<double>(at) /
                                                   static_cast<double>(of)));
        for (int p = lastPercent + 1; p <= percent; ++p)
            options.progress(p);
        lastPercent = std::max(lastPercent, percent);
    });
}

}  // namespace tabulor
