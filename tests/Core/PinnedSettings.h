#pragma once
// Pins the process regional settings to one locale for the life of the object, so that tests
// never depend on the machine's locale.
#include "Core/FormatSettings.h"
#include "Core/ProcessSettingsSource.h"
#include "platform/RegionalSettings.h"

namespace tabulor {

class PinnedProcessSettings {
public:
    explicit PinnedProcessSettings(const char* locale = "en_US") : saved_(ProcessFormatSettings()) {
        SetProcessFormatSettings(FormatSettingsFromRegional(RegionalSettingsForLocale(locale)));
    }
    ~PinnedProcessSettings() { SetProcessFormatSettings(saved_); }
    PinnedProcessSettings(const PinnedProcessSettings&) = delete;
    PinnedProcessSettings& operator=(const PinnedProcessSettings&) = delete;

private:
    TFormatSettings saved_;
};

}  // namespace tabulor
