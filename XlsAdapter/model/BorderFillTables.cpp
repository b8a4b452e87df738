/*
 * Adds a gradient check to fill lookup and seeds the two reserved fills.
 */
#include "XlsAdapter/model/BorderFillTables.h"

#include "Core/Messages.h"

namespace tabulor {

std::int32_t TPatternList::AddOrGet(const TVrzFillPattern& item) {
  if (item.Pattern == kPatternGradient && !item.Gradient) RaiseAdapterError(XlsErr::GradientPatternWithoutGradient);
  return TSharedValueTable<TVrzFillPattern>::AddOrGet(item);
}

void TPatternList::EnsureDefaultFills() {
  if (Count() == 0) {
    TVrzFillPattern none = TVrzFillPattern::Create();
    none.Pattern = kPatternNone;
    Add(none);
  }
  // This runs after the empty check, so an empty table gains both fills and a one-entry table
  // gains only grey.
  if (Count() <= 1) {
    TVrzFillPattern grey = TVrzFillPattern::Create();
    grey.Pattern = 18;  // BIFF8 pattern 17: 12.5% grey
    Add(grey);
  }
}

}  // namespace tabulor
