#pragma once
#include "Core/FormatSettings.h"

namespace tabulor {

// The format settings of the process locale (LC_ALL, LC_TIME, LC_NUMERIC, LANG), built from
// the platform's regional settings provider.
TFormatSettings BuildProcessFormatSettings();

}  // namespace tabulor
