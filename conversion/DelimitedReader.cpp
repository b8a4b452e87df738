#include "conversion/DelimitedReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/DataGrid.h"
#include "conversion/WizardError.h"

namespace tabulor {

namespace {

constexpr char kQuote = '"';
constexpr char kVerticalTab = '\v';

struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Line ends: CR LF, LF or CR; a final line end adds no empty line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    bool Next(LineSpan& line)
    {
        if (pos_ >= text_.size())
            return false;
        const char* base = text_.data();
        std::size_t i = pos_;
        while (i < text_.size() && base[i] != '\n' && base[i] != '\r')
            ++i;
        line = {pos_, i};
        if (i < text_.size())
            i += (base[i] == '\r' && i + 1 < text_.size() && base[i + 1] == '\n') ? 2 : 1;
        pos_ = i;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::size_t CountLines(std::string_view text)
{
    LineCursor cursor(text);
    LineSpan line;
    std::size_t n = 0;
    while (cursor.Next(line))
        ++n;
    return n;
}

bool OddQuotes(std::string_view line)
{
    return (std::count(line.begin(), line.end(), kQuote) & 1) != 0;
}

// One field of a line: either a span of the text (no copy) or a text of its own.
struct Field {
    std::size_t offset = 0;  // in the line's base text when `owned` is false
    std::size_t length = 0;
    bool isOwned = false;
    std::string owned;
};

class LineParser {
public:
    LineParser(std::string_view delimiter) : delim_(delimiter) {}

    // Splits the line at [lineBegin, lineEnd) of `base`; offsets of spans are into `base`.
    void Parse(std::string_view base, std::size_t lineBegin, std::size_t lineEnd,
               std::vector<Field>& fields)
    {
        fields.clear();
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
            fields.push_back(std::move(f));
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
            fields.push_back(std::move(f));
        }
    }

private:
    static void SetField(Field& f, std::string_view base, std::size_t at, std::size_t len, bool quoted)
    {
        std::string_view text = base.substr(at, len);
        bool collapse = quoted && text.find(kQuote) != std::string_view::npos;
        bool vt = text.find(kVerticalTab) != std::string_view::npos;
        if (!collapse && !vt) {
            f.offset = at;
            f.length = len;
            return;
        }
        f.isOwned = true;
        f.owned = collapse ? CollapseDoubledChar(kQuote, text) : std::string(text);
        if (vt)
            f.owned = ExpandCellLineBreaks(f.owned);
    }

    std::string_view delim_;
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
    if (options.delimiter.empty())
        throw EWizardError("wrong delimiter selected");
    const std::size_t total = CountLines(text);
    if (total == 0)
        throw EWizardError("File is empty");
    std::size_t limit = options.maxRows > 0 ? std::min<std::size_t>(total, options.maxRows) : total;
    if (limit > static_cast<std::size_t>(std::numeric_limits<int>::max() - options.startRow - 1))
        throw EWizardError("The text has too many lines for the grid.");

    const int block = grid.AdoptText(std::move(text));
    struct Unpin {
        TDataGrid& g;
        ~Unpin() { g.UnpinText(); }
    } unpin{grid};
    // The grid keeps the bytes from here on; this view stays valid while it holds them.
    const std::string_view all = grid.AdoptedText(block);

    grid.ReserveRows(options.startRow + static_cast<int>(limit));
    if (grid.RowCount() < options.startRow + static_cast<int>(limit))
        grid.SetRowCount(options.startRow + static_cast<int>(limit));

    LineParser parser(options.delimiter);
    LineCursor cursor(all);
    LineSpan line, next;
    bool haveNext = cursor.Next(next);
    std::vector<Field> fields;
    std::string joined;
    int q = options.startRow;
    std::size_t done = 0, consumed = 0;
    int lastPercent = -1;
    if (options.progress) {
        options.progress(0);
        lastPercent = 0;
    }
    while (haveNext && done < limit) {
        line = next;
        haveNext = cursor.Next(next);
        ++consumed;
        std::string_view lineText = all.substr(line.begin, line.end - line.begin);
        // A quoted field cut by a line end: both lines hold an odd number of quotes. The joined
        // line is not tested again, and the last line of the text joins too.
        if (haveNext && OddQuotes(lineText) &&
            OddQuotes(all.substr(next.begin, next.end - next.begin))) {
            joined.assign(lineText);
            joined += "\r\n";
            joined.append(all.substr(next.begin, next.end - next.begin));
            haveNext = cursor.Next(next);
            ++consumed;
            parser.Parse(joined, 0, joined.size(), fields);
            for (Field& f : fields)
                if (!f.isOwned) {
                    f.owned = joined.substr(f.offset, f.length);
                    f.isOwned = true;
                }
        } else {
            parser.Parse(all, line.begin, line.end, fields);
        }
        int needCols = options.startCol + static_cast<int>(fields.size());
        if (needCols > grid.ColCount())
            grid.SetColCount(needCols);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            int col = options.startCol + static_cast<int>(i);
            const Field& f = fields[i];
            if (f.isOwned)
                grid.SetCell(col, q, f.owned);
            else if (f.length > 0)
                grid.SetCellSpan(col, q, block, f.offset, f.length);
        }
        ++q;
        ++done;
        if (options.progress) {
            std::size_t of = options.maxRows > 0 ? limit : total;
            std::size_t at = options.maxRows > 0 ? done : consumed;
            if (!haveNext || done >= limit)
                at = of;
            int percent = static_cast<int>(std::lround(100.0 * static_cast<double>(at) /
                                                       static_cast<double>(of)));
            if (percent != lastPercent) {
                // Each whole percentage once, none skipped.
                for (int p = lastPercent + 1; p <= percent; ++p)
                    options.progress(p);
                lastPercent = percent;
            }
        }
    }
    grid.SetRowCount(q);
}

}  // namespace tabulor
