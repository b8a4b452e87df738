#pragma once
// Reading date-time and number texts of the data grid with explicit settings, never the locale.
#include <string>
#include <string_view>

// TryEncodeDate: the workbook code's, which the program links as well.
#include "Core/DateTimeText.h"

namespace tabulor {

enum class TDateOrder { MDY, DMY, YMD };

struct TDateTimeReadSettings {
    std::string dateseparator = "/";  // one character; empty means none
    std::string timeseparator = ":";
    std::string decimalseparator = ".";
    TDateOrder order = TDateOrder::MDY;
    int currentYear = 2000;  // centre of the window for two-digit years
};

// The order of a date format: the first of the letters D, M and Y (any case) decides.
TDateOrder DateOrderOf(std::string_view format);

// Reads "date", "time" or "date blanks time" into days since 30 December 1899 with the time of
// day as the fraction. A date is two or three numbers joined by the date separator in the
// settings' order (a missing year is the current one); a time is hours and minutes, optional
// seconds and an optional fraction of a second (only its first three digits count), optionally
// with AM or PM. Blanks around the text are allowed.
bool TryReadDateTime(std::string_view text, const TDateTimeReadSettings& settings, double& value);

// The message of a date-time text that does not read.
std::string NotADateTimeMessage(std::string_view text);

// A decimal number with '.' as the point: optional sign, digits, optional fraction, optional
// exponent. Anything else (an empty text, blanks, "inf", "nan", hexadecimal) does not read.
// A number too big for a double reads as infinity with its sign (it is a number, too big for
// any file), one too small as zero.
bool TryReadNumber(std::string_view text, double& value);

// The year of the clock.
int CurrentYear();

}  // namespace tabulor
