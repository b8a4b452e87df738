/*
 * Indexes the lines of one shared buffer. IndexLines records each line start plus the text's size,
 * as 32-bit offsets up to 4 GiB and 64-bit ones above. A line is read back by LineAt between two
 * neighbouring offsets.
 */
#include "platform/TextLines.h"

#include <cstring>

namespace tabulor {

namespace {

// The start of every line of `text`, then the text's size.
template <class Offset>
std::vector<Offset> IndexLines(std::string_view text)
{
    std::vector<Offset> starts;
    const char* const base = text.data();
    const char* p = base;
    const char* const end = base + text.size();
    // Two library scans a line (for LF, then for a CR before it) instead of a test per byte.
    while (p < end) {
        starts.push_back(static_cast<Offset>(p - base));
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf ? lf : end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
        // A CR is a break of its own unless LF follows at once. For example, "a\rb\nc" gives
        // starts 0, 2 and 4, then 5: three lines.
        if (cr && cr + 1 != lf) {
            p = cr + 1;  // a lone CR ends the line
        } else if (lf) {
            p = lf + 1;
        } else {
            p = end;
        }
    }
    // The closing entry lets operator[] end the last line. Empty text leaves only this entry, so
    // size() is 0.
    starts.push_back(static_cast<Offset>(text.size()));
    starts.shrink_to_fit();
    return starts;
}

}  // namespace

TTextLines::TTextLines(std::string text)
{
    auto buffer = std::make_shared<std::string>(std::move(text));
    // The text's size is stored as the last entry, so it must fit too.
    if (buffer->size() <= 0xFFFFFFFFu)
        starts_ = IndexLines<std::uint32_t>(*buffer);
    else
        wide_ = IndexLines<std::uint64_t>(*buffer);
    buffer_ = std::move(buffer);
}

TTextLines TTextLines::FromLines(const std::vector<std::string>& lines)
{
    std::size_t total = 0;
    for (const std::string& l : lines)
        total += l.size() + 1;
    std::string text;
    text.reserve(total);
    for (const std::string& l : lines) {
        text += l;
        text += '\n';
    }
    return TTextLines(std::move(text));
}

std::string_view TTextLines::operator[](std::size_t line) const
{
    // There is no bounds check, so line must lie below size().
    return LineAt(*buffer_, Offset(line), Offset(line + 1));
}

std::vector<std::string> TTextLines::ToVector() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (std::string_view l : *this)
        out.emplace_back(l);
    return out;
}

std::string TTextLines::JoinedWithLf() const
{
    std::string out;
    if (empty())
        return out;
    // Each line loses its break and gains one LF, so only a last line without a break adds a byte.
    out.reserve(buffer_->size() + 1);
    for (std::string_view l : *this) {
        out += l;
        out += '\n';
    }
    return out;
}

}  // namespace tabulor
