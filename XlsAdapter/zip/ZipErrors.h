/*
 * RaiseZipError, defined in the reader to throw EVevaRuzException with the given text, is declared
 * noreturn. This lets it end a function that returns a value, as the decompress stream's Seek
 * does.
 */
#pragma once
// The fixed texts of the zip reader's plain exceptions.
namespace tabulor {

inline constexpr const char16_t* kInvalidZipFile = u"Invalid zip file.";
inline constexpr const char16_t* kInvalidLocalHeader = u"Invalid local header in the zip file.";
inline constexpr const char16_t* kCompressionNotSupported = u"Compression mode not supported.";
inline constexpr const char16_t* kReadAfterEnd = u"Trying to read after the end of the stream.";
inline constexpr const char16_t* kCannotSeekCompressed = u"Can't seek in a compression stream.";
inline constexpr const char16_t* kZip64NotRead =
    u"A ZIP64 package is not read. Save it as .xlsx or .xls to convert it.";
inline constexpr const char16_t* kInflateLimitPassed =
    u"The zip file expands to more than the allowed size.";

// Callers pass one of the texts above.
[[noreturn]] void RaiseZipError(const char16_t* text);

}  // namespace tabulor
