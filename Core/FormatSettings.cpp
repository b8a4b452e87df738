/*
 * Keeps three sources of regional settings: a fixed invariant record, a process record built once
 * by BuildProcessFormatSettings and then overwritten in place, and instances that own a copy. Each
 * TVevaRuzFormatSettings pairs a pointer to its record with a stamp. Own-copy instances take a
 * unique stamp when they are built, while the process instance reads a shared atomic stamp that
 * SetProcessFormatSettings renews after each write. GetCurrent chooses the thread override first,
 * then the global override, then the process instance.
 */
#include "Core/FormatSettings.h"

#include <atomic>

#include "Core/ProcessSettingsSource.h"

namespace tabulor {

void SetInvariantFormatSettings(TFormatSettings& r) {
    r = TFormatSettings{};
    r.LongMonthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                        u"July",    u"August",   u"September", u"October", u"November", u"December"};
    r.ShortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    r.LongDayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    r.ShortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    r.CurrencyString = u"$";
    r.CurrencyFormat = 0;
    r.CurrencyDecimals = 2;
    r.DateSeparator = u'/';
    r.TimeSeparator = u':';
    r.ListSeparator = u',';
    r.ShortDateFormat = u"M/d/yyyy";
    r.LongDateFormat = u"dddd, MMMM dd, yyyy";
    r.TimeAMString = u"AM";
    r.TimePMString = u"PM";
    r.ShortTimeFormat = u"h:mm AMPM";
    r.LongTimeFormat = u"h:mm:ss AMPM";
    r.ThousandSeparator = u',';
    r.DecimalSeparator = u'.';
    r.TwoDigitYearCenturyWindow = 50;
    r.NegCurrFormat = 0;
}

namespace {

// Counts up from 1, so 0 is never handed out and can mean "no own stamp" in an instance and "no
// stamp" in the number format cache; relaxed order is enough because only uniqueness is needed.
std::uint64_t NewStamp() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

TFormatSettings& LiveProcessSettings() {
    // A function-local static, so the process settings are built from the locale on the first call
    // only.
    static TFormatSettings settings = BuildProcessFormatSettings();
    return settings;
}

std::atomic<std::uint64_t>& ProcessStamp() {
    // Takes a fresh stamp on first use, so the process stamp differs from every own-copy stamp
    // issued so far.
    static std::atomic<std::uint64_t> stamp{NewStamp()};
    return stamp;
}

}  // namespace

const TFormatSettings& ProcessFormatSettings() { return LiveProcessSettings(); }

void SetProcessFormatSettings(const TFormatSettings& settings) {
    LiveProcessSettings() = settings;
    // The stamp is renewed after the content is replaced, so anyone holding the old stamp gets a
    // different value from its next Stamp call and derives again.
    ProcessStamp().store(NewStamp(), std::memory_order_release);
}

// settings_ points into this instance's own member, which is why copying is deleted: a copy would
// still point at the original's ownSettings_.
TVevaRuzFormatSettings::TVevaRuzFormatSettings(const TFormatSettings& settings)
    : ownSettings_(settings), settings_(&ownSettings_), stamp_(NewStamp()) {}

// stamp_ stays 0 and ownSettings_ stays unused; Settings() reads the live process record directly.
TVevaRuzFormatSettings::TVevaRuzFormatSettings(ProcessTag) : settings_(&LiveProcessSettings()) {}

std::uint64_t TVevaRuzFormatSettings::Stamp() const {
    // For example, a process instance after two SetProcessFormatSettings calls returns the second
    // renewed stamp, while an own-copy instance built with stamp 7 returns 7 forever.
    return stamp_ != 0 ? stamp_ : ProcessStamp().load(std::memory_order_acquire);
}

namespace {
const TVevaRuzFormatSettings* g_globalOverride = nullptr;
thread_local const TVevaRuzFormatSettings* t_threadOverride = nullptr;

TFormatSettings MakeInvariant() {
    TFormatSettings r;
    SetInvariantFormatSettings(r);
    return r;
}
}  // namespace

const TVevaRuzFormatSettings& TVevaRuzFormatSettings::GetInvariant() {
    static const TVevaRuzFormatSettings invariant(MakeInvariant());
    return invariant;
}

const TVevaRuzFormatSettings& TVevaRuzFormatSettings::GetCurrent() {
    // Overrides are raw pointers that are not owned, so the caller must keep the pointed-to
    // instance alive for as long as it stays set.
    if (t_threadOverride) return *t_threadOverride;
    if (g_globalOverride) return *g_globalOverride;
    static const TVevaRuzFormatSettings process{ProcessTag{}};
    return process;
}

void TVevaRuzFormatSettings::SetGlobalOverride(const TVevaRuzFormatSettings* s) { g_globalOverride = s; }
void TVevaRuzFormatSettings::SetThreadOverride(const TVevaRuzFormatSettings* s) { t_threadOverride = s; }

// Copies by value, so later changes to the process record or the overrides do not reach r.
void CopyCurrentFormatSettings(TFormatSettings& r) { r = TVevaRuzFormatSettings::GetCurrent().Settings(); }
void CopyInvariantFormatSettings(TFormatSettings& r) { r = TVevaRuzFormatSettings::GetInvariant().Settings(); }

}  // namespace tabulor
