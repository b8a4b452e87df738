/*
 * Translates one locale's regional settings, held as UTF-8 strings and plain numbers, into the
 * UTF-16 TFormatSettings record. Multi-character strings are converted whole. Each separator is
 * reduced to a single UTF-16 unit, with a fixed fallback when the locale supplies none.
 */
#include "Core/ProcessSettingsSource.h"

#include "Core/Utf.h"
#include "platform/RegionalSettings.h"

namespace tabulor {

namespace {
// An empty string yields the fallback. A longer string keeps only its first unit, so a character
// outside the BMP leaves just its high surrogate.
char16_t FirstUnit(const std::string& utf8, char16_t fallback) {
    const std::u16string s = Utf8ToUtf16(utf8);
    return s.empty() ? fallback : s[0];
}
}  // namespace

TFormatSettings FormatSettingsFromRegional(const RegionalSettings& r) {
    TFormatSettings f;
    f.CurrencyString = Utf8ToUtf16(r.CurrencySymbol);
    // The cast narrows the numeric currency codes to 8 bits.
    f.CurrencyFormat = static_cast<std::uint8_t>(r.CurrencyFormat);
    f.CurrencyDecimals = static_cast<std::uint8_t>(r.CurrencyDecimals);
    f.DateSeparator = FirstUnit(r.DateSeparator, u'/');
    f.TimeSeparator = FirstUnit(r.TimeSeparator, u':');
    f.ListSeparator = FirstUnit(r.ListSeparator, u',');
    f.ShortDateFormat = Utf8ToUtf16(r.ShortDateFormat);
    f.LongDateFormat = Utf8ToUtf16(r.LongDateFormat);
    f.TimeAMString = Utf8ToUtf16(r.AM);
    f.TimePMString = Utf8ToUtf16(r.PM);
    f.ShortTimeFormat = Utf8ToUtf16(r.ShortTimeFormat);
    f.LongTimeFormat = Utf8ToUtf16(r.LongTimeFormat);
    // Index i of each source name array goes to the same index of the settings arrays.
    for (int i = 0; i < 12; ++i) {
        f.ShortMonthNames[i] = Utf8ToUtf16(r.ShortMonthNames[i]);
        f.LongMonthNames[i] = Utf8ToUtf16(r.LongMonthNames[i]);
    }
    for (int i = 0; i < 7; ++i) {
        f.ShortDayNames[i] = Utf8ToUtf16(r.ShortDayNames[i]);
        f.LongDayNames[i] = Utf8ToUtf16(r.LongDayNames[i]);
    }
    f.ThousandSeparator = FirstUnit(r.ThousandSeparator, u',');
    f.DecimalSeparator = FirstUnit(r.DecimalSeparator, u'.');
    // The two-digit-year window is fixed at 50 rather than read from the locale.
    f.TwoDigitYearCenturyWindow = 50;
    f.NegCurrFormat = static_cast<std::uint8_t>(r.NegCurrFormat);
    return f;
}

// Reads the process locale afresh on each call; nothing here caches the result.
TFormatSettings BuildProcessFormatSettings() { return FormatSettingsFromRegional(ProcessRegionalSettings()); }

}  // namespace tabulor
