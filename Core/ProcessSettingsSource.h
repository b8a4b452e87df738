#pragma once
#include "Core/FormatSettings.h"

namespace tabulor {

struct RegionalSettings;

// The format settings of one locale's regional settings (separators are their first UTF-16
// unit).
TFormatSettings FormatSettingsFromRegional(const RegionalSettings& r);

// The format settings of the process locale (LC_ALL, LC_TIME, LC_NUMERIC, LANG).
TFormatSettings BuildProcessFormatSettings();

}  // namespace tabulor
