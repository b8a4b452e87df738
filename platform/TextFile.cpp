/*
 * Checks, reads and decodes text files and splits text into lines. ReadTextFile accepts only a
 * regular file and reads at most the size it has when opened. It hands the bytes to DecodeText,
 * which chooses the encoding and reports it through the optional `found`. SplitLines returns views
 * that stay valid only while the text they point into lives.
 */
#include "platform/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/Cp1252.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulor {

namespace {
// Decodes 16-bit units after the mark. A surrogate pair becomes one code point; any other unit
// goes to AppendUtf8 as it stands.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        // A high surrogate needs a whole second unit behind it (i + 3 < size), or it falls through
        // alone. For example, the LE bytes 3D D8 00 DE give u = 0xD83D and low = 0xDE00, so
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
    if (i < bytes.size())
        AppendUtf8(out, 0xFFFD);  // an odd last byte
    return out;
}
}  // namespace

// A mark decides the encoding by itself, since the UTF-16 branches never test validity. Only text
// without a mark reaches the UTF-8 test, and whatever fails it falls to Windows-1252.
std::string DecodeText(std::string&& bytes, TTextEncoding* found)
{
    auto set = [&](TTextEncoding e) {
        if (found)
            *found = e;
    };
    std::string_view v(bytes);
    if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") {
        set(TTextEncoding::Utf8Bom);
        std::string_view body = v.substr(3);
        // A mark does not make the rest valid: repair stray bytes rather than pass them on.
        if (IsValidUtf8(body)) {
            // Drops the mark in place, so the moved-in buffer is returned without a copy.
            bytes.erase(0, 3);
            return std::move(bytes);
        }
        std::string out;
        std::size_t pos = 0;
        while (pos < body.size())
            AppendUtf8(out, NextUtf8(body, pos));
        return out;
    }
    if (v.size() >= 2 && v.substr(0, 2) == "\xFF\xFE") {
        set(TTextEncoding::Utf16LE);
        return DecodeUtf16(v.substr(2), false);
    }
    if (v.size() >= 2 && v.substr(0, 2) == "\xFE\xFF") {
        set(TTextEncoding::Utf16BE);
        return DecodeUtf16(v.substr(2), true);
    }
    if (IsValidUtf8(v)) {
        set(TTextEncoding::Utf8);
        return std::move(bytes);
    }
    set(TTextEncoding::Cp1252);
    return Cp1252ToUtf8(v);
}

void RequireRegularFile(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes, while a dangling one fails
    // here with the system's reason.
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("Cannot open file \"" + path + "\": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw std::runtime_error("Cannot open file \"" + path + "\": it is a folder");
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error("Cannot open file \"" + path + "\": not a regular file");
}

std::string ReadTextFile(const std::string& path, TTextEncoding* found)
{
    // A pipe or a device would block the open or never end the read: only regular files are
    // read, and never more than their size when opened.
    RequireRegularFile(path);
    // O_NONBLOCK keeps the open from waiting should the path name a pipe by now. O_CLOEXEC keeps
    // the descriptor out of programs this process starts.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Cannot open file \"" + path + "\": " + std::strerror(errno));
    // Closes the descriptor on every exit below, the throws included.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    struct stat st {};
    // Checked again on the open descriptor, since the path may by now name something other than
    // what RequireRegularFile saw.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error("Cannot open file \"" + path + "\": not a regular file");
    std::string bytes;
    // The size at this moment caps the read; bytes a writer adds later are not read.
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (have < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::runtime_error("Cannot read file \"" + path + "\": " + std::strerror(errno));
        if (n == 0)
            break;  // the file shrank since it was opened
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return DecodeText(std::move(bytes), found);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(text.substr(start, i - start));
            // CR LF counts as one break, and a lone CR or LF as one each. So "a\r\nb" gives "a",
            // "b", and "a\n\r\nb" gives "a", "", "b".
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Only text after the last break forms a line, so "a\n" gives one line and empty text gives
    // none.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

}  // namespace tabulor
