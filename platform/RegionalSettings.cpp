/*
 * Builds RegionalSettings from ICU locale data: number and currency symbols, currency placement
 * read from the currency pattern, and month, weekday and AM/PM names. Date and time formats come
 * from ICU's short, medium and full patterns, rewritten by TranslateIcuDatePattern into the
 * d/M/y/h/m/s, ddd, dddd and AMPM codes the settings use. The date and time separators are then
 * read back out of those rewritten formats. ProcessRegionalSettings picks the locales from the
 * POSIX locale variables, taking names and formats from the time locale and number fields from the
 * numeric one.
 */
#include "platform/RegionalSettings.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>

namespace tabulor {

namespace {

std::string ToUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string PatternOf(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
                      const icu::Locale& locale) {
    // kNone for one style gives a date-only or time-only format. When the format is not a
    // SimpleDateFormat, or is null, there is no pattern to read and the result is empty.
    std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get());
    if (!simple) return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return ToUtf8(pattern);
}

bool IsPatternLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// First literal between two fields of a pattern: the separator a user sees.
std::string FirstSeparator(const std::string& pattern, const std::string& fallback) {
    // Skips to the first letter run, passes it, then takes everything up to the next letter or
    // quote and trims blanks. "dd.MM.yyyy" gives ".", and "h:mm:ss AMPM" gives ":". A pattern with
    // no literal after its first field gives `fallback`.
    std::size_t i = 0;
    while (i < pattern.size() && !IsPatternLetter(pattern[i])) ++i;
    while (i < pattern.size() && IsPatternLetter(pattern[i])) ++i;
    std::size_t j = i;
    while (j < pattern.size() && !IsPatternLetter(pattern[j]) && pattern[j] != '\'') ++j;
    std::string sep = pattern.substr(i, j - i);
    while (!sep.empty() && sep.back() == ' ') sep.pop_back();
    while (!sep.empty() && sep.front() == ' ') sep.erase(0, 1);
    return sep.empty() ? fallback : sep;
}

std::string EnvFirst(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // Empty variables are passed over like unset ones, so LC_ALL="" lets LC_NUMERIC or LANG
        // decide.
        if (v && *v) return v;
    }
    return {};
}

void DeriveCurrency(const icu::Locale& locale, RegionalSettings& r) {
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> nf(icu::NumberFormat::createCurrencyInstance(locale, err));
    auto* df = dynamic_cast<icu::DecimalFormat*>(nf.get());
    if (U_FAILURE(err) || !df) return;
    // This is set before the pattern is checked, so it holds even when the placement below cannot
    // be derived.
    r.CurrencyDecimals = df->getMinimumFractionDigits();
    icu::UnicodeString p;
    df->toPattern(p);
    // Only the positive subpattern, the part before any ';', decides the placement.
    const std::string pattern = ToUtf8(p.tempSubString(0, p.indexOf(u';') < 0 ? p.length() : p.indexOf(u';')));
    const std::string sign = "\xC2\xA4";  // the currency sign of ICU patterns
    const auto cur = pattern.find(sign);
    const auto num = pattern.find_first_of("#0");
    if (cur == std::string::npos || num == std::string::npos) return;
    const bool before = cur < num;
    // This is the text between the sign and the number, on whichever side the sign stands. Any
    // character there, such as a no-break space, counts as spacing.
    const std::string between = before ? pattern.substr(cur + sign.size(), num - cur - sign.size())
                                       : pattern.substr(pattern.find_last_of("#0") + 1,
                                                        cur - pattern.find_last_of("#0") - 1);
    const bool spaced = !between.empty();
    // A sign before the number gives 0, or 2 when spaced; a sign after gives 1, or 3 when spaced.
    // For example, "¤#,##0.00" gives 0 and 1, and "#,##0.00 ¤" gives 3 and 8.
    r.CurrencyFormat = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
    r.NegCurrFormat = before ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
}

}  // namespace

std::string TranslateIcuDatePattern(const std::string& p, bool fullYear) {
    std::string out;
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\'') {
            // Quoted literal; "''" is one quote.
            std::size_t j = i + 1;
            std::string lit;
            if (j < p.size() && p[j] == '\'') {
                // A pattern that starts with "''" here yields a single quote inside the double
                // quotes that mark literals in the output.
                out += "\"'\"";
                i = j + 1;
                continue;
            }
            while (j < p.size()) {
                if (p[j] == '\'') {
                    if (j + 1 < p.size() && p[j + 1] == '\'') {
                        lit += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += p[j++];
            }
            // Quoted text comes out in double quotes. An unclosed quote runs to the end of the
            // pattern, and i then passes p.size(), which ends the loop.
            if (!lit.empty()) out += "\"" + lit + "\"";
            i = j + 1;
            continue;
        }
        if (!IsPatternLetter(c)) {
            // Narrow and ordinary no-break spaces read as blanks.
            if (p.compare(i, 3, "\xE2\x80\xAF") == 0) { out += ' '; i += 3; continue; }
            if (p.compare(i, 2, "\xC2\xA0") == 0) { out += ' '; i += 2; continue; }
            out += c;
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < p.size() && p[i + n] == c) ++n;
        i += n;
        switch (c) {
            case 'y': case 'Y': case 'u':
                out += (fullYear || n != 2) ? "yyyy" : "yy";
                break;
            case 'M': case 'L':
                out += std::string(n > 4 ? 4 : n, 'M');
                break;
            case 'd':
                out += n >= 2 ? "dd" : "d";
                break;
            case 'E': case 'c': case 'e':
                out += n >= 4 ? "dddd" : "ddd";
                break;
            case 'h': case 'K':
                out += n >= 2 ? "hh" : "h";
                break;
            case 'H': case 'k':
                out += n >= 2 ? "HH" : "H";
                break;
            case 'm':
                out += n >= 2 ? "mm" : "m";
                break;
            case 's':
                out += n >= 2 ? "ss" : "s";
                break;
            case 'a': case 'b': case 'B':
                out += "AMPM";
                break;
            // For example, "h:mm:ss a zzzz" drops zzzz and the blank before it, ending as "h:mm:ss
            // AMPM".
            default:
                // Eras, time zones and the like have no counterpart; drop them with the
                // blank or comma that joined them.
                while (!out.empty() && (out.back() == ' ' || out.back() == ',')) out.pop_back();
                break;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(0, 1);
    return out;
}

std::string IcuLocaleFromPosix(const std::string& posixName) {
    std::string name = posixName;
    // "de_DE.UTF-8@euro" becomes "de_DE", while C, POSIX and an empty value all mean en_US.
    const auto cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.resize(cut);
    if (name.empty() || name == "C" || name == "POSIX") return "en_US";
    return name;
}

RegionalSettings RegionalSettingsForLocale(const std::string& localeId) {
    const icu::Locale locale(localeId.c_str());
    RegionalSettings r;
    r.LocaleName = locale.getName();

    UErrorCode err = U_ZERO_ERROR;
    icu::DecimalFormatSymbols numbers(locale, err);
    if (U_SUCCESS(err)) {
        r.DecimalSeparator = ToUtf8(numbers.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        r.ThousandSeparator = ToUtf8(numbers.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
        r.CurrencySymbol = ToUtf8(numbers.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
    }
    // These fallbacks apply when ICU fails or returns an empty symbol. The currency symbol has no
    // fallback and then keeps the value RegionalSettings starts with.
    if (r.DecimalSeparator.empty()) r.DecimalSeparator = ".";
    if (r.ThousandSeparator.empty()) r.ThousandSeparator = ",";
    // ICU keeps no list separator; the usual convention follows the decimal comma.
    r.ListSeparator = r.DecimalSeparator == "," ? ";" : ",";
    DeriveCurrency(locale, r);

    const std::string shortDate = PatternOf(icu::DateFormat::kShort, icu::DateFormat::kNone, locale);
    // Dates always get a four-digit year, so ICU's "M/d/yy" becomes "M/d/yyyy".
    r.ShortDateFormat = TranslateIcuDatePattern(shortDate, true);
    r.LongDateFormat = TranslateIcuDatePattern(PatternOf(icu::DateFormat::kFull, icu::DateFormat::kNone, locale), true);
    r.ShortTimeFormat = TranslateIcuDatePattern(PatternOf(icu::DateFormat::kNone, icu::DateFormat::kShort, locale), false);
    r.LongTimeFormat = TranslateIcuDatePattern(PatternOf(icu::DateFormat::kNone, icu::DateFormat::kMedium, locale), false);
    // Separators are taken from the translated formats, not ICU's, so no-break spaces there are
    // already blanks. An empty format gives the fallback.
    r.DateSeparator = FirstSeparator(r.ShortDateFormat, "/");
    r.TimeSeparator = FirstSeparator(r.LongTimeFormat, ":");

    err = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, err);
    if (U_SUCCESS(err)) {
        int32_t n = 0;
        const icu::UnicodeString* m =
            symbols.getMonths(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        // The loop is bounded by 12 and by the count ICU returns, so a shorter list leaves the
        // remaining names as they were.
        for (int32_t i = 0; i < 12 && i < n; ++i) r.LongMonthNames[i] = ToUtf8(m[i]);
        m = symbols.getMonths(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
        for (int32_t i = 0; i < 12 && i < n; ++i) r.ShortMonthNames[i] = ToUtf8(m[i]);
        // Weekday arrays start at index 1 (Sunday).
        const icu::UnicodeString* d =
            symbols.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        // The names are shifted down by one, so LongDayNames[0] holds Sunday.
        for (int32_t i = 0; i < 7 && i + 1 < n; ++i) r.LongDayNames[i] = ToUtf8(d[i + 1]);
        d = symbols.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
        for (int32_t i = 0; i < 7 && i + 1 < n; ++i) r.ShortDayNames[i] = ToUtf8(d[i + 1]);
        const icu::UnicodeString* ampm = symbols.getAmPmStrings(n);
        // Unless ICU gives both strings, AM and PM keep their defaults.
        if (n >= 2) {
            r.AM = ToUtf8(ampm[0]);
            r.PM = ToUtf8(ampm[1]);
        }
    }
    return r;
}

RegionalSettings ProcessRegionalSettings() {
    const std::string numbers = IcuLocaleFromPosix(EnvFirst({"LC_ALL", "LC_NUMERIC", "LANG"}));
    const std::string dates = IcuLocaleFromPosix(EnvFirst({"LC_ALL", "LC_TIME", "LANG"}));
    // Everything starts from the time locale. When the numeric locale differs, only the number and
    // currency fields are taken from it, so LocaleName, names and formats stay those of the time
    // locale. For example, LANG=en_US.UTF-8 with LC_NUMERIC=de_DE.UTF-8 keeps English dates but
    // takes the decimal comma from de_DE, and with it ';' as list separator.
    RegionalSettings r = RegionalSettingsForLocale(dates);
    if (numbers != dates) {
        const RegionalSettings n = RegionalSettingsForLocale(numbers);
        r.DecimalSeparator = n.DecimalSeparator;
        r.ThousandSeparator = n.ThousandSeparator;
        r.ListSeparator = n.ListSeparator;
        r.CurrencySymbol = n.CurrencySymbol;
        r.CurrencyDecimals = n.CurrencyDecimals;
        r.CurrencyFormat = n.CurrencyFormat;
        r.NegCurrFormat = n.NegCurrFormat;
    }
    return r;
}

}  // namespace tabulor
