#pragma once
// Number text conversions bound to the workbook code's format settings, and the key helpers
// of the XLSX readers.
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulor {

struct TFormatSettings;

std::u16string IntToText(std::int64_t n);
// Optional blanks, an optional sign, then decimal digits (or "$"/"0x" and hexadecimal
// digits). Anything else, or a value out of range, raises EConvertError.
std::int32_t TextToInt(std::u16string_view s);
std::int64_t TextToInt64(std::u16string_view s);
// The same grammar; false instead of raising.
bool TryTextToInt(std::u16string_view s, std::int32_t& value);
bool TryTextToInt64(std::u16string_view s, std::int64_t& value);

// mode 1: the current format settings; any other mode: the invariant ones.
// Grammar: blanks, optional sign, digits with at most one decimal separator, optional
// exponent "E"/"e" with optional sign and digits, blanks. Raises EConvertError otherwise.
double ParseFloatText(std::u16string_view s, int mode);
double ParseFloatText(std::u16string_view s, const TFormatSettings& settings);
// Returns false instead of raising.
bool TryParseFloatText(std::u16string_view s, const TFormatSettings& settings, double& value);
// General form with 15 significant digits.
std::u16string FloatToText(int mode, double x);
// General form with `precision` significant digits and a "+" after an "E" that a digit
// follows ("1E+20").
std::u16string FloatToGeneralText(double x, int precision, int digits, const TFormatSettings& settings);

// The one character of s; 65535 for longer strings; an empty string raises ERangeError.
char16_t SingleCharOf(std::u16string_view s);
// Key of the first 8 characters: the low byte of character i (1-based, n = min(len, 8)) shifted
// left by (8 * (n - i)) mod 32 and added. Readers compare its low 32 bits with their constants.
std::int64_t PackTagChars(std::u16string_view s);
// The same key for a literal, for switch labels: PackTagConst("sst").
constexpr std::int64_t PackTagConst(std::string_view s) {
    const std::size_t n = s.size() < 8 ? s.size() : 8;
    std::int64_t key = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::uint32_t shifted = static_cast<std::uint32_t>(static_cast<unsigned char>(s[i - 1]))
                                      << ((8 * (n - i)) % 32);
        key += shifted;
    }
    return key;
}

}  // namespace tabulor
