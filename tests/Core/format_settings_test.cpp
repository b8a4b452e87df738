/*
 * Checks the format settings objects: the invariant record's fixed US values, that the current
 * settings read the live process record by reference and get a new stamp when it changes, and that
 * a thread override wins over a global override only on the thread that set it. Tests that change
 * the process record first construct a PinnedProcessSettings for a locale, and both overrides are
 * cleared before the test ends so later tests see the process settings again.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Core/FormatSettings.h"
#include "Core/ProcessSettingsSource.h"
#include "PinnedSettings.h"
#include "platform/RegionalSettings.h"

namespace tabulor {
namespace {

TEST(FormatSettings, InvariantValues) {
    const TFormatSettings& s = TVevaRuzFormatSettings::GetInvariant().Settings();
    EXPECT_EQ(s.DecimalSeparator, u'.');
    EXPECT_EQ(s.ThousandSeparator, u',');
    EXPECT_EQ(s.ShortDateFormat, u"M/d/yyyy");
    EXPECT_EQ(s.LongDateFormat, u"dddd, MMMM dd, yyyy");
    EXPECT_EQ(s.ShortTimeFormat, u"h:mm AMPM");
    EXPECT_EQ(s.LongTimeFormat, u"h:mm:ss AMPM");
    EXPECT_EQ(s.TimeAMString, u"AM");
    // Month and day name arrays are zero-based: index 8 is the ninth month, and index 0 is the
    // first day, Sunday.
    EXPECT_EQ(s.LongMonthNames[8], u"September");
    EXPECT_EQ(s.ShortDayNames[0], u"Sun");
    EXPECT_EQ(s.CurrencyString, u"$");
    EXPECT_EQ(s.CurrencyDecimals, 2);
    EXPECT_EQ(s.TwoDigitYearCenturyWindow, 50);
}

TEST(FormatSettings, CurrentFollowsTheLiveProcessRecord) {
    const PinnedProcessSettings us("en_US");
    const TFormatSettings& live = ProcessFormatSettings();
    EXPECT_EQ(live.ShortDateFormat, u"M/d/yyyy");
    EXPECT_EQ(live.LongTimeFormat, u"h:mm:ss AMPM");
    const std::uint64_t stamp = TVevaRuzFormatSettings::GetCurrent().Stamp();
    TFormatSettings changed = live;
    changed.DecimalSeparator = u',';
    SetProcessFormatSettings(changed);
    EXPECT_EQ(TVevaRuzFormatSettings::GetCurrent().Settings().DecimalSeparator, u',');
    // The address check shows that GetCurrent hands out the process record itself, not a snapshot,
    // so the edit made through SetProcessFormatSettings is seen without fetching again.
    EXPECT_EQ(&TVevaRuzFormatSettings::GetCurrent().Settings(), &live);
    // The stamp taken before the change must differ after it, while the invariant settings below
    // stay untouched.
    EXPECT_NE(TVevaRuzFormatSettings::GetCurrent().Stamp(), stamp);
    EXPECT_EQ(TVevaRuzFormatSettings::GetInvariant().Settings().DecimalSeparator, u'.');
}

TEST(FormatSettings, OverridesPinTheSettings) {
    const TVevaRuzFormatSettings german(FormatSettingsFromRegional(RegionalSettingsForLocale("de_DE")));
    EXPECT_EQ(german.Settings().DecimalSeparator, u',');
    EXPECT_EQ(german.Settings().ThousandSeparator, u'.');
    EXPECT_EQ(german.Settings().LongMonthNames[2], u"M\u00E4rz");

    const TVevaRuzFormatSettings french(FormatSettingsFromRegional(RegionalSettingsForLocale("fr_FR")));
    TVevaRuzFormatSettings::SetGlobalOverride(&german);
    EXPECT_EQ(&TVevaRuzFormatSettings::GetCurrent(), &german);
    TVevaRuzFormatSettings::SetThreadOverride(&french);
    EXPECT_EQ(&TVevaRuzFormatSettings::GetCurrent(), &french);
    // A fresh thread has no thread override, so it sees the global one; the join keeps german and
    // french alive while the lambda reads them.
    std::thread([&] { EXPECT_EQ(&TVevaRuzFormatSettings::GetCurrent(), &german); }).join();
    TVevaRuzFormatSettings::SetThreadOverride(nullptr);
    // Both overrides are cleared so that no later test, on this thread or any other, inherits
    // them.
    TVevaRuzFormatSettings::SetGlobalOverride(nullptr);
    EXPECT_NE(&TVevaRuzFormatSettings::GetCurrent(), &german);

    TFormatSettings copy;
    // Fills the given record with invariant values, checked here by its short date format.
    CopyInvariantFormatSettings(copy);
    EXPECT_EQ(copy.ShortDateFormat, u"M/d/yyyy");
}

}  // namespace
}  // namespace tabulor
