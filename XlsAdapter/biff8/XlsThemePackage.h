#pragma once
// The theme an XLS file carries: its THEME record holds a theme package, a zip archive whose
// main part (the theme manager) relates the theme part.
#include "Core/Stream.h"
#include "XlsAdapter/model/Theme.h"

namespace tabulor {

// The colours of the package's theme part into `theme`; a package without one changes nothing.
void ReadXlsThemePackage(TStream& package, TTheme& theme);

}  // namespace tabulor
