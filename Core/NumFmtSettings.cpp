/*
 * Builds the invariant settings once, on first use, with US English month and day names; all other
 * fields keep the struct's defaults.
 */
#include "Core/NumFmtSettings.h"

namespace tabulor {

const TNumFmtSettings& TNumFmtSettings::Invariant() {
  // A function-local static is initialized only once, even when the first calls are concurrent.
  static const TNumFmtSettings kInvariant = [] {
    TNumFmtSettings s;
    s.ShortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    s.LongMonthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                        u"July",    u"August",   u"September", u"October", u"November", u"December"};
    s.ShortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    s.LongDayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    return s;
  }();
  return kInvariant;
}

}  // namespace tabulor
