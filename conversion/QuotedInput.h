#pragma once
// Text taken from an input file, made fit to stand inside a message: a binary file or a UTF-16
// file read without its byte order mark holds NUL bytes and control characters that would cut
// the message short or garble the terminal, and a whole line of data says no more than its start.
#include <cstddef>
#include <string>
#include <string_view>

namespace tabulor {

// The text between single quotes, with control characters written as escapes (\0 for NUL,
// \t, \r, \n, \xNN for the others and for bytes that are no UTF-8) and cut after `maxChars`
// characters, "..." marking the cut.
std::string QuoteInput(std::string_view text, std::size_t maxChars = 60);

}  // namespace tabulor
