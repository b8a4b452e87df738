#pragma once
// Text input files: a byte-order mark decides the encoding (UTF-8, UTF-16 LE or BE); without one,
// text that is valid UTF-8 is read as UTF-8 and anything else as Windows-1252. The result is UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace tabulor {

enum class TTextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Cp1252 };

// Takes the file's bytes (moved in, so valid UTF-8 costs no copy) and returns UTF-8 text.
std::string DecodeText(std::string&& bytes, TTextEncoding* found = nullptr);

// Raises std::runtime_error naming the file and the reason unless `path` is a regular file (a
// folder, a pipe or a device is refused).
void RequireRegularFile(const std::string& path);

// Reads and decodes a whole regular file, up to the size it has when opened; raises
// std::runtime_error naming the file and the reason when it cannot be read.
std::string ReadTextFile(const std::string& path, TTextEncoding* found = nullptr);

// Splits text into lines at CR LF, LF or CR; a final line end adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace tabulor
