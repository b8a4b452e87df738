#pragma once
// Regional settings as the workbook code sees them: the settings in force (display texts)
// and fixed invariant ones (texts stored in files).
#include <array>
#include <cstdint>
#include <string>

namespace tabulor {

// Date and time patterns use the letters d, M, y, h, H, m, s, z, AMPM, "/" (date separator)
// and ":" (time separator); quoted text is literal.
struct TFormatSettings {
    std::u16string CurrencyString;
    std::uint8_t CurrencyFormat = 0;
    std::uint8_t CurrencyDecimals = 0;
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    char16_t ListSeparator = u',';
    std::u16string ShortDateFormat;
    std::u16string LongDateFormat;
    std::u16string TimeAMString;
    std::u16string TimePMString;
    std::u16string ShortTimeFormat;
    std::u16string LongTimeFormat;
    std::array<std::u16string, 12> ShortMonthNames;
    std::array<std::u16string, 12> LongMonthNames;
    std::array<std::u16string, 7> ShortDayNames;  // Sunday first
    std::array<std::u16string, 7> LongDayNames;   // Sunday first
    char16_t ThousandSeparator = u',';
    char16_t DecimalSeparator = u'.';
    std::uint16_t TwoDigitYearCenturyWindow = 50;
    std::uint8_t NegCurrFormat = 0;

    bool operator==(const TFormatSettings&) const = default;
};

void SetInvariantFormatSettings(TFormatSettings& r);

// The process regional settings: built once from the process locale on first use, then a
// live record that changes only through SetProcessFormatSettings, so that whatever was derived
// from the old content (compiled number formats) knows to derive it again.
const TFormatSettings& ProcessFormatSettings();
// Replaces the content of the live record; every display text from now on follows it.
void SetProcessFormatSettings(const TFormatSettings& settings);

class TVevaRuzFormatSettings {
public:
    // An instance standing for its own copy of `settings`.
    explicit TVevaRuzFormatSettings(const TFormatSettings& settings);
    TVevaRuzFormatSettings(const TVevaRuzFormatSettings&) = delete;
    TVevaRuzFormatSettings& operator=(const TVevaRuzFormatSettings&) = delete;

    const TFormatSettings& Settings() const { return *settings_; }
    // Differs between any two states of content an instance has stood for: a fixed value for an
    // instance of its own copy (unique to it), a new value for the process instance at each
    // SetProcessFormatSettings. What was derived under one stamp holds while it stays.
    std::uint64_t Stamp() const;

    static const TVevaRuzFormatSettings& GetInvariant();
    // The per-thread override when set, else the global override when set, else the
    // process instance.
    static const TVevaRuzFormatSettings& GetCurrent();

    // Overrides are not owned; nullptr clears. They let a host pin the settings for the whole
    // process or for one thread.
    static void SetGlobalOverride(const TVevaRuzFormatSettings* s);
    static void SetThreadOverride(const TVevaRuzFormatSettings* s);

private:
    struct ProcessTag {};
    explicit TVevaRuzFormatSettings(ProcessTag);
    TFormatSettings ownSettings_;
    const TFormatSettings* settings_;
    // 0 for the process instance, which takes the stamp of the live record.
    std::uint64_t stamp_ = 0;
};

void CopyCurrentFormatSettings(TFormatSettings& r);
void CopyInvariantFormatSettings(TFormatSettings& r);

}  // namespace tabulor
