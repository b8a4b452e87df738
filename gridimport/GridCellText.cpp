#include "gridimport/GridCellText.h"

#include <charconv>
#include <cmath>

#include "Core/Utf.h"

namespace tabulor {

std::string_view ShortestNumberText(double value, TNumberChars& room) {
    if (!std::isfinite(value)) return {};
    // Without a format argument to_chars gives the shortest round-trip form, locale-free.
    const auto r = std::to_chars(room.data(), room.data() + room.size(), value);
    return std::string_view(room.data(), static_cast<std::size_t>(r.ptr - room.data()));
}

std::string ShortestNumberText(double value) {
    TNumberChars room;
    return std::string(ShortestNumberText(value, room));
}

namespace {

// UTF-8 with every line break (CR, LF, CR LF) as CR LF; a lone surrogate becomes U+FFFD.
void AppendLines(std::u16string_view text, std::string& out) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        AppendUtf16AsUtf8(text.substr(run, i - run), out);
        out += "\r\n";
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        run = i + 1;
    }
    AppendUtf16AsUtf8(text.substr(run), out);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

// What AppendLines makes of a unit on its own: LF two bytes, a lone surrogate three (U+FFFD).
constexpr std::size_t kLineBreakBytes = 2;
constexpr std::size_t kLoneSurrogateBytes = 3;

}  // namespace

void GridTextInto(std::u16string_view display, std::string& out) {
    out.clear();
    // Line breaks are blanks too, so trimming first leaves only those inside to convert.
    std::size_t first = 0, last = display.size();
    while (first < last && display[first] <= u' ') ++first;
    while (last > first && display[last - 1] <= u' ') --last;
    AppendLines(display.substr(first, last - first), out);
}

void GridTextBaseInto(std::u16string_view s, std::string& out) {
    out.clear();
    AppendLines(s, out);
}

TGridTextBase GridTextBaseOf(std::u16string_view s, std::string_view t) {
    TGridTextBase out;
    out.Text = t;
    if (!s.empty()) {
        out.FirstUnit = s.front();
        out.LastUnit = s.back();
    }
    std::size_t first = 0;
    while (first < t.size() && IsBlankByte(t[first])) ++first;
    out.FirstNonBlank = first < t.size() ? first : std::string::npos;
    std::size_t last = t.size();
    while (last > 0 && IsBlankByte(t[last - 1])) --last;
    out.LastNonBlank = last > 0 ? last - 1 : std::string::npos;
    return out;
}

// AppendLines of a text is AppendLines of its pieces but where two units meet across a join: a
// CR and the LF after it are one line break, a high and a low surrogate one character. Blanks are
// single bytes in UTF-8, and every other character has a byte above the blank, so trimming the
// bytes trims what GridTextInto trims.
void ComposeGridText(const std::vector<std::u16string>& frame, const TGridTextBase& base, TComposedGridText& out) {
    using TPart = TDataGrid::TTextPart;
    out.own.clear();
    out.parts.clear();
    auto appendOwn = [&out](std::size_t from) {
        if (out.own.size() == from) return;
        if (!out.parts.empty() && !out.parts.back().shared &&
            out.parts.back().offset + out.parts.back().length == from)
            out.parts.back().length += out.own.size() - from;
        else
            out.parts.push_back(TPart{false, from, out.own.size() - from});
    };
    bool any = false;  // a unit came before; `last` is the last of them
    char16_t last = 0;
    // The units of a piece that the join leaves to it: 1 when its first unit joins the last one
    // before it. A pair takes the place of the lone surrogate already out.
    auto join = [&](char16_t first) -> std::size_t {
        if (!any) return 0;
        if (last == u'\r' && first == u'\n') return 1;
        if (!IsHighSurrogate(last) || !IsLowSurrogate(first)) return 0;
        TPart& before = out.parts.back();
        before.length -= kLoneSurrogateBytes;
        if (!before.shared) out.own.resize(out.own.size() - kLoneSurrogateBytes);
        if (before.length == 0) out.parts.pop_back();
        const std::size_t from = out.own.size();
        const char16_t pair[2] = {last, first};
        AppendUtf16AsUtf8(std::u16string_view(pair, 2), out.own);
        appendOwn(from);
        return 1;
    };
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // Every unit makes at least one byte: an empty text is an empty string.
        if (i > 0 && !base.Text.empty()) {
            const std::size_t skip =
                join(base.FirstUnit) == 0 ? 0 : base.FirstUnit == u'\n' ? kLineBreakBytes : kLoneSurrogateBytes;
            if (base.Text.size() > skip) out.parts.push_back(TPart{true, skip, base.Text.size() - skip});
            any = true;
            last = base.LastUnit;
        }
        const std::u16string_view literal = frame[i];
        if (literal.empty()) continue;
        const std::size_t skip = join(literal[0]);
        const std::size_t from = out.own.size();
        AppendLines(literal.substr(skip), out.own);
        appendOwn(from);
        any = true;
        last = literal.back();
    }

    // Blanks at both ends go, as GridTextInto trims them.
    auto bytesOf = [&](const TPart& p) {
        return std::string_view(p.shared ? base.Text : out.own).substr(p.offset, p.length);
    };
    while (!out.parts.empty()) {
        TPart& p = out.parts.front();
        std::size_t k = 0;
        if (p.shared && base.FirstNonBlank != std::string::npos && base.FirstNonBlank >= p.offset)
            k = std::min(base.FirstNonBlank - p.offset, p.length);
        else if (p.shared && base.FirstNonBlank == std::string::npos)
            k = p.length;
        const std::string_view bytes = bytesOf(p);
        while (k < bytes.size() && IsBlankByte(bytes[k])) ++k;
        p.offset += k;
        p.length -= k;
        if (p.length > 0) break;
        out.parts.erase(out.parts.begin());
    }
    while (!out.parts.empty()) {
        TPart& p = out.parts.back();
        std::size_t keep = p.length;
        if (p.shared && base.LastNonBlank != std::string::npos && base.LastNonBlank < p.offset + p.length)
            keep = base.LastNonBlank >= p.offset ? base.LastNonBlank + 1 - p.offset : 0;
        else if (p.shared && base.LastNonBlank == std::string::npos)
            keep = 0;
        const std::string_view bytes = bytesOf(p);
        while (keep > 0 && IsBlankByte(bytes[keep - 1])) --keep;
        p.length = keep;
        if (p.length > 0) break;
        out.parts.pop_back();
    }
}

std::string GridText(const std::u16string& display) {
    std::string out;
    GridTextInto(display, out);
    return out;
}

std::string DataGridNumberText(double value, bool showsDateOrTime, const std::u16string& display) {
    if (showsDateOrTime || !std::isfinite(value)) return GridText(display);
    return ShortestNumberText(value);
}

}  // namespace tabulor
