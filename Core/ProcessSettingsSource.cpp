#include "Core/ProcessSettingsSource.h"

namespace tabulor {

TFormatSettings BuildProcessFormatSettings() {
    // Until the locale provider is wired in, the process speaks US English, which is also
    // what the C locale gives.
    TFormatSettings r;
    SetInvariantFormatSettings(r);
    r.ShortTimeFormat = u"h:mm AMPM";
    return r;
}

}  // namespace tabulor
