#pragma once
// Regional settings of a locale from ICU's data, for the workbook code's "current" format
// settings. Texts are UTF-8. Date and time patterns use the letters d, dd, ddd, dddd, M, MM,
// MMM, MMMM, yy, yyyy, h, hh, H, HH, m, mm, s, ss and AMPM; other characters are literal.
#include <array>
#include <string>

namespace tabulor {

struct RegionalSettings {
    std::string LocaleName;  // ICU locale id, e.g. "de_DE"
    std::string DecimalSeparator;
    std::string ThousandSeparator;
    std::string ListSeparator;
    std::string DateSeparator;
    std::string TimeSeparator;
    std::string ShortDateFormat;
    std::string LongDateFormat;
    std::string ShortTimeFormat;
    std::string LongTimeFormat;
    std::string AM;
    std::string PM;
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames;  // Sunday first
    std::array<std::string, 7> LongDayNames;   // Sunday first
    std::string CurrencySymbol;
    int CurrencyDecimals = 2;
    int CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;   // 0 "($1)", 5 "-1$", 8 "-1 $", 9 "-$ 1"
};

// The settings of one ICU locale id ("en_US", "de_DE", "fr_FR", "ja_JP", ...).
RegionalSettings RegionalSettingsForLocale(const std::string& localeId);

// ICU locale id of a POSIX locale name: "de_DE.UTF-8@euro" gives "de_DE"; "C", "POSIX" and
// the empty name give "en_US".
std::string IcuLocaleFromPosix(const std::string& posixName);

// The process's settings: numbers from LC_ALL, else LC_NUMERIC, else LANG; dates and times
// from LC_ALL, else LC_TIME, else LANG.
RegionalSettings ProcessRegionalSettings();

// ICU pattern ("EEEE, MMMM d, y", "h:mm a") in the pattern letters above; `fullYear` widens
// every year field to "yyyy".
std::string TranslateIcuDatePattern(const std::string& icuPattern, bool fullYear);

}  // namespace tabulor
