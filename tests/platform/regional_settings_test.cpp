/*
 * Checks that RegionalSettingsForLocale takes its separators and its month, day and AM/PM names
 * straight from ICU for four locales. It also checks that the locale's date and time patterns come
 * out rewritten into the program's own format letters. TranslateIcuDatePattern is tested on its
 * own for quoting, dropped era and zone fields, and year widening. IcuLocaleFromPosix is tested
 * for stripping the POSIX suffixes and for the en_US fallback. The last test drives
 * ProcessRegionalSettings through LC_ALL, LC_TIME and LC_NUMERIC and then restores them.
 */
#include <gtest/gtest.h>

#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <cstdlib>

#include "platform/RegionalSettings.h"

namespace tabulor {
namespace {

// ICU strings are UTF-16, so they are converted to UTF-8 before being compared with the
// std::string fields.
std::string Utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Every locale's names and separators must be ICU's own.
TEST(RegionalSettings, NamesAndSeparatorsComeFromIcu) {
    for (const char* id : {"en_US", "de_DE", "fr_FR", "ja_JP"}) {
        const RegionalSettings r = RegionalSettingsForLocale(id);
        const icu::Locale locale(id);
        UErrorCode err = U_ZERO_ERROR;
        icu::DecimalFormatSymbols numbers(locale, err);
        ASSERT_TRUE(U_SUCCESS(err));
        EXPECT_EQ(r.DecimalSeparator, Utf8(numbers.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)));
        EXPECT_EQ(r.ThousandSeparator, Utf8(numbers.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol)));
        // err is reused here. It is still U_ZERO_ERROR because the ASSERT above returns on any
        // failure.
        icu::DateFormatSymbols symbols(locale, err);
        ASSERT_TRUE(U_SUCCESS(err));
        int32_t n = 0;
        const auto* months = symbols.getMonths(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        ASSERT_EQ(n, 12);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(r.LongMonthNames[i], Utf8(months[i])) << id << i;
        const auto* days = symbols.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        // ICU's weekday array starts at index 1, with Sunday first and index 0 unused.
        // LongDayNames starts at 0, hence i + 1.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.LongDayNames[i], Utf8(days[i + 1])) << id << i;
        // AM is read from index 0 and PM from index 1. The count written to n is not checked.
        const auto* ampm = symbols.getAmPmStrings(n);
        EXPECT_EQ(r.AM, Utf8(ampm[0]));
        EXPECT_EQ(r.PM, Utf8(ampm[1]));
    }
}

TEST(RegionalSettings, PatternsInOurLetters) {
    struct Case { const char* id; const char* shortDate; const char* longTime; const char* dateSep; const char* list; };
    const Case cases[] = {
        {"en_US", "M/d/yyyy", "h:mm:ss AMPM", "/", ","},
        {"de_DE", "dd.MM.yyyy", "HH:mm:ss", ".", ";"},
        {"fr_FR", "dd/MM/yyyy", "HH:mm:ss", "/", ";"},
        {"ja_JP", "yyyy/MM/dd", "H:mm:ss", "/", ","},
    };
    for (const auto& c : cases) {
        const RegionalSettings r = RegionalSettingsForLocale(c.id);
        EXPECT_EQ(r.ShortDateFormat, c.shortDate) << c.id;
        EXPECT_EQ(r.LongTimeFormat, c.longTime) << c.id;
        EXPECT_EQ(r.DateSeparator, c.dateSep) << c.id;
        EXPECT_EQ(r.TimeSeparator, ":") << c.id;
        EXPECT_EQ(r.ListSeparator, c.list) << c.id;
    }
    EXPECT_EQ(RegionalSettingsForLocale("en_US").LongDateFormat, "dddd, MMMM d, yyyy");
    EXPECT_EQ(RegionalSettingsForLocale("en_US").ShortTimeFormat, "h:mm AMPM");
}

TEST(RegionalSettings, PatternTranslation) {
    // The true argument widens any year field to yyyy, as the dd.MM.yy pair below shows. The era
    // field G and its space are dropped, and EEEE becomes dddd.
    EXPECT_EQ(TranslateIcuDatePattern("EEEE, d. MMMM y G", true), "dddd, d. MMMM yyyy");
    // The separator bytes before 'a' come out as a plain space, and 'a' becomes AMPM.
    EXPECT_EQ(TranslateIcuDatePattern("h:mm\xE2\x80\xAF" "a", false), "h:mm AMPM");
    // ICU's single-quoted literal text becomes double-quoted.
    EXPECT_EQ(TranslateIcuDatePattern("d 'de' MMMM", false), "d \"de\" MMMM");
    EXPECT_EQ(TranslateIcuDatePattern("HH 'h' mm", false), "HH \"h\" mm");
    EXPECT_EQ(TranslateIcuDatePattern("dd.MM.yy", false), "dd.MM.yy");
    EXPECT_EQ(TranslateIcuDatePattern("dd.MM.yy", true), "dd.MM.yyyy");
    // The time-zone field and the space before it are dropped.
    EXPECT_EQ(TranslateIcuDatePattern("H:mm:ss zzzz", false), "H:mm:ss");
}

TEST(RegionalSettings, ProcessLocaleFromEnvironment) {
    EXPECT_EQ(IcuLocaleFromPosix("de_DE.UTF-8@euro"), "de_DE");
    EXPECT_EQ(IcuLocaleFromPosix("C"), "en_US");
    EXPECT_EQ(IcuLocaleFromPosix("POSIX"), "en_US");
    EXPECT_EQ(IcuLocaleFromPosix(""), "en_US");

    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    // LC_ALL overrides every category variable, so it is unset first. That lets dates follow
    // LC_TIME (de_DE) while the decimal separator follows LC_NUMERIC (en_US).
    unsetenv("LC_ALL");
    setenv("LC_TIME", "de_DE.UTF-8", 1);
    setenv("LC_NUMERIC", "en_US.UTF-8", 1);
    RegionalSettings r = ProcessRegionalSettings();
    EXPECT_EQ(r.ShortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(r.DecimalSeparator, ".");
    // Once LC_ALL=C is set, it wins over both categories, so dates fall back to the en_US pattern.
    setenv("LC_ALL", "C", 1);
    r = ProcessRegionalSettings();
    EXPECT_EQ(r.ShortDateFormat, "M/d/yyyy");
    EXPECT_EQ(r.DecimalSeparator, ".");
    unsetenv("LC_TIME");
    unsetenv("LC_NUMERIC");
    // getenv's pointer may not survive setenv or unsetenv, so LC_ALL is restored from the copy in
    // keep.
    if (saved) setenv("LC_ALL", keep.c_str(), 1);
    else unsetenv("LC_ALL");
}

}  // namespace
}  // namespace tabulor
