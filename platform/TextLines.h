#pragma once
// The lines of a text as views over one shared buffer: the preview of a million-line file costs
// its bytes once plus 8 bytes a line, and the data grid can take the same buffer without a copy.
// Lines end at CR LF, LF or CR; a final line end adds no empty line.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulor {

class TTextLines {
public:
    TTextLines() = default;
    // Takes the text (UTF-8) and indexes its lines.
    explicit TTextLines(std::string text);
    // Lines given one by one (the user's edits), joined with LF into a buffer of their own.
    static TTextLines FromLines(const std::vector<std::string>& lines);

    std::size_t size() const
    {
        std::size_t n = wide_.empty() ? starts_.size() : wide_.size();
        return n == 0 ? 0 : n - 1;
    }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t line) const;

    // The buffer the lines lie in; its bytes never move while anyone holds it.
    const std::shared_ptr<const std::string>& Buffer() const { return buffer_; }
    // Where a line starts in the buffer; Offset(size()) is the buffer's end.
    std::size_t Offset(std::size_t line) const
    {
        return wide_.empty() ? starts_[line] : static_cast<std::size_t>(wide_[line]);
    }

    std::vector<std::string> ToVector() const;
    // Every line followed by LF, as the preview is saved.
    std::string JoinedWithLf() const;

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        Iterator() = default;
        Iterator(const TTextLines* lines, std::size_t at) : lines_(lines), at_(at) {}
        std::string_view operator*() const { return (*lines_)[at_]; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++at_; return old; }
        bool operator==(const Iterator& o) const { return at_ == o.at_; }

    private:
        const TTextLines* lines_ = nullptr;
        std::size_t at_ = 0;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

private:
    std::shared_ptr<const std::string> buffer_;
    // Start of every line, then the end of the text: line i ends where line i + 1 starts, less
    // its line break. Four bytes a line below 4 GiB of text, eight above.
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint64_t> wide_;
};

// The line that runs from `start` up to `next` (the following line's start, or the text's end),
// without its line break.
inline std::string_view LineAt(std::string_view text, std::size_t start, std::size_t next)
{
    std::size_t end = next;
    if (end > start && text[end - 1] == '\n')
        --end;
    if (end > start && text[end - 1] == '\r')
        --end;
    return text.substr(start, end - start);
}

}  // namespace tabulor
